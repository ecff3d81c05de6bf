// PLACEHOLDER: the combat senders this branch calls, until the combat messages are merged.
#pragma once

#include <cstdint>

// MSG_SKILL_CAST on the area link: 1 regardless.
int SendSkillCast(int skillNumber, int skillCode, int target, int value);
// MSG_ITEM_EFFECT on the area link: 1 regardless.
int SendItemEffectUse(int number, int value, int a, int b);

// PLACEHOLDER: what the senders above were asked, so that their callers can be followed.
struct sCOMBAT_SENDER_CALLS {
    int skillCasts;
    int lastSkillNumber, lastSkillCode;
    int itemEffects;
    int lastItemEffectNumber;
};
extern sCOMBAT_SENDER_CALLS CombatSenderCalls;
