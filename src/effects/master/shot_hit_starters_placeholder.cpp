#include "effects/master/shot_hit_starters.h"

#include "effects/master/skill_effects.h"

// PLACEHOLDER: waits for the effect master's hit starters; each start is only noted (with its x).
int StartFireBigHit(int x, int, int) {
    NoteSkillEffect("FireBigHit", nullptr, x);
    return 1;
}
// PLACEHOLDER: waits for the effect master's hit starters; each start is only noted (with its x).
int StartColumnOfWaterHit(int x, int, int) {
    NoteSkillEffect("ColumnOfWaterHit", nullptr, x);
    return 1;
}
// PLACEHOLDER: waits for the effect master's lightning hits; each start is only noted (with its x).
int StartDivineLightningHit(int x, int, int) {
    NoteSkillEffect("DivineLightningHit", nullptr, x);
    return 1;
}
// PLACEHOLDER: waits for the effect master's monster spark hits; each start is only noted (with its
// x).
int StartClanMonsterSparkHit(int x, int, int) {
    NoteSkillEffect("ClanMonsterSparkHit", nullptr, x);
    return 1;
}
// PLACEHOLDER: waits for the effect master's lightning hits; each start is only noted (with its x).
int StartDivineLightningSpark(int x, int, int) {
    NoteSkillEffect("DivineLightningSpark", nullptr, x);
    return 1;
}
// PLACEHOLDER: waits for the effect master's bomb explosion; each start is only noted (with its x).
int StartBombShotExplosion(int x, int, int) {
    NoteSkillEffect("BombShotExplosion", nullptr, x);
    return 1;
}
// PLACEHOLDER: waits for the effect master's Thunder Roop hit; each start is only noted (with its
// x).
int StartThunderRoopHit(int x, int, int) {
    NoteSkillEffect("ThunderRoopHit", nullptr, x);
    return 1;
}
