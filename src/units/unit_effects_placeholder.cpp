#include "units/unit.h"

// PLACEHOLDER: waits for the skill cast effects; nothing is shown.
int smUNIT::StartSkillEffect(int, int, smUNIT*, int, int, int) {
    return 1;
}
// PLACEHOLDER: waits for the monster attack effects; nothing is shown.
int smUNIT::StartMonsterAttackEffect() {
    return 1;
}
// PLACEHOLDER: waits for the monster skill effects; nothing is shown.
int smUNIT::StartMonsterSkillCast() {
    return 1;
}
