#include "effects/master/effect_master.h"
#include "effects/master/skill_effects.h"

// PLACEHOLDER: waits for the effect master's monster effects; nothing is shown.
int StartMonsterSpecialHit(int, smUNIT*) {
    return 0;
}
// PLACEHOLDER: waits for the effect master's monster effects; nothing is shown.
int StartMonsterAttackEffectByCode(int, int, smUNIT*, int) {
    return 0;
}
// PLACEHOLDER: waits for the effect master's monster effects; nothing is shown.
int StartMonsterHandEffect(int, smUNIT*, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the monster effects; the death is only noted.
int StartMonsterDeathEffect(smUNIT* monster) {
    NoteSkillEffect("MonsterDeath", monster, 0);
    return 1;
}
