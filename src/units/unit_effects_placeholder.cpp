#include "units/combat.h"
#include "units/unit.h"

// PLACEHOLDER: waits for the monster skill effects; nothing is shown.
int smUNIT::StartMonsterSkillCast() {
    return 1;
}
// PLACEHOLDER: waits for the monster skill tables; the pending attack is applied when the motion
// ends.
int MonsterSkillHit(smUNIT*) {
    return 1;
}
// PLACEHOLDER: waits for the monster hit tables; a monster's plain hit shows nothing.
int ShowMonsterPlainHit(smUNIT*) {
    return 1;
}
