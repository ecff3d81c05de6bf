// The evaluation of an attack by class and skill, until its tables are built: it fills nothing and
// lets the attack go on with the records as the handler set them up.
#include "server/combat/combat.h"

// PLACEHOLDER: waits for the area skill rows by class (damage, effect kind, radius and targets).
int EvaluateAreaSkill(rsPLAYINFO* player, smUNIT*, TargetAttackRecord*, AreaAttackRecord*, uint8_t* message) {
    return player && message ? 1 : 0;
}

// PLACEHOLDER: waits for the single-target skill rows by class (damage and hit flags).
int EvaluateSkillAttack(rsPLAYINFO* player, smUNIT*, TargetAttackRecord* record, uint8_t* message) {
    return player && record && message ? 1 : 0;
}

// PLACEHOLDER: waits for the attacker's timed effects on a single-target attack.
int ApplyAttackerEffects(rsPLAYINFO*, void*, TargetAttackRecord*, uint8_t*) {
    return 1;
}

// PLACEHOLDER: waits for the level steps and the learned skills of the skill rows.
int HasSkillLevelFor(rsPLAYINFO* player, int) {
    return player ? 1 : 0;
}
