#include "effects/master/shot_hit_starters.h"

#include "effects/master/skill_effects.h"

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
