// The premium item window's timed states as the timer messages clear them, and the guide pets they
// hide.
#pragma once

#include "interface/interface_states.h"

#include "win32_types.h"

#include <cstdint>

constexpr int PREMIUM_SLOT_MAX = 22;
constexpr int PREMIUM_KIND_MAX = 22; // kinds 1..21

struct sPREMIUM_SLOT {
    int32_t kind;
    DWORD time[2]; // equal once the slot has run out
};
struct sPREMIUM_STATE {
    sPREMIUM_SLOT slots[PREMIUM_SLOT_MAX];
    // One value per kind (two for kinds 4, 5, 6, 7, 12 and 13), read by the premium effects.
    int32_t values[PREMIUM_KIND_MAX][2];
    int32_t guidePetValue;
    // The premium time of the progress messages and its kind.
    int32_t premiumTime;
    int32_t premiumTimeKind;
};
extern sPREMIUM_STATE PremiumState;

// A copy of the server time of the last server list, for the quest window's item-age test.
extern DWORD QuestServerTime;

// The guide pets (GuidePet, PcBangGuidePet) are declared in interface/interface_states.h.
