// The premium item window's table of running timed items and the effect values of their kinds,
// which the timer messages clear and the guide pets follow.
#pragma once

#include "interface/interface_states.h"

#include "win32_types.h"

#include <cstdint>
#include <string>

constexpr int PREMIUM_SLOT_MAX = 22;
constexpr int PREMIUM_KIND_MAX = 22; // kinds 1..21

constexpr int PREMIUM_NAME_SIZE = 32;

struct sPREMIUM_SLOT {
    int32_t kind;  // 1..21
    DWORD time[2]; // current and end (server seconds); equal once the slot has run out
    uint8_t active;
    uint8_t hovered;
    char name[PREMIUM_NAME_SIZE];
    int32_t iconX, iconY; // screen pixels
    int32_t reserved;
    int32_t value;   // the effect's amount, such as a percent
    int16_t alpha;   // 0..255
    int16_t blinkUp; // the blink of the last seconds is rising
};
struct sPREMIUM_STATE {
    sPREMIUM_SLOT slots[PREMIUM_SLOT_MAX];
    // One value per kind (two for kinds 4, 5, 6, 7, 12 and 13), read by the premium effects. A
    // slot ages only while its kind's first value is not 0: the effect is on.
    int32_t values[PREMIUM_KIND_MAX][2];
    int32_t guidePetValue;
    // Seconds left of the boosters, wings and warehouse pages while they run.
    int32_t timeLeft[PREMIUM_KIND_MAX];
    // The premium time of the progress messages and its kind.
    int32_t premiumTime;
    int32_t premiumTimeKind;
};
extern sPREMIUM_STATE PremiumState;

// Height of the covered part of an icon, 0..32, from the seconds left: the bands of an hour,
// three hours, a day, a week and thirty days fill at their own pace.
int PremiumGaugeHeight(int kind, int32_t secondsLeft);

// The tooltip's effect line of a kind with its value ("Tỉ lệ XP tăng thêm 30%").
std::string PremiumEffectText(int kind, int value);

// A copy of the server time of the last server list, for the quest window's item-age test.
extern DWORD QuestServerTime;

// The guide pets (GuidePet, PcBangGuidePet) are declared in interface/interface_states.h.
