#include "net/combat_senders_placeholder.h"

// PLACEHOLDER: waits for the combat senders; nothing is sent, the calls are counted.
sCOMBAT_SENDER_CALLS CombatSenderCalls = {};

int SendSkillCast(int skillNumber, int skillCode, int, int) {
    CombatSenderCalls.skillCasts++;
    CombatSenderCalls.lastSkillNumber = skillNumber;
    CombatSenderCalls.lastSkillCode = skillCode;
    return 1;
}
int SendItemEffectUse(int number, int, int, int) {
    CombatSenderCalls.itemEffects++;
    CombatSenderCalls.lastItemEffectNumber = number;
    return 1;
}
