// The lengths of the items used up by their throw: the force orbs' seconds by orb index, and the
// timers of the premium item window each premium item starts. The client starts its timers by
// them and the server keeps the same ends in the character's record.
#pragma once

#include "win32_types.h"

#include <cstdint>

// A timer of the premium item window a used premium item starts: its kind, name and strength.
struct sPREMIUM_TIMER {
    int kind;
    const char* name;
    int value;
};
// Kind 7 is the second guide pet's timer; kinds 8..11 the guide pet's of kinds 1..4.
constexpr int PREMIUM_PHOENIX_KIND = 7;
// The timers (at most two, for the same seconds) a used premium item of the code starts: their
// count, 0 for a code that starts none.
int GetPremiumTimers(uint32_t code, sPREMIUM_TIMER timers[2], int* seconds);
// The force-orb seconds of an orb index (byte 1 of its code), 0 for an index that is no orb.
int GetForceOrbSeconds(int index);

// The premium item window's table of running timed items and the effect values of their kinds:
// the skill costs and a character's values read the values on both sides.
constexpr int PREMIUM_SLOT_MAX = 22;
constexpr int PREMIUM_KIND_MAX = 22; // kinds 1..21

constexpr int PREMIUM_NAME_SIZE = 32;

struct TimedItemSlot {
    int32_t kind; // 1..21
    uint8_t active;
    uint8_t hovered;
    char name[PREMIUM_NAME_SIZE];
    int32_t iconX, iconY; // screen pixels
    DWORD time[2];        // current and end (server seconds); equal once the slot has run out
    int32_t reserved;
    int32_t value;   // the effect's amount, such as a percent
    int16_t alpha;   // 0..255
    int16_t blinkUp; // the blink of the last seconds is rising
};
struct sPREMIUM_STATE {
    TimedItemSlot slots[PREMIUM_SLOT_MAX];
    // One value per kind (two for kinds 4, 5, 6, 7, 12 and 13), read by the premium effects. A
    // slot ages only while its kind's first value is not 0: the effect is on.
    int32_t values[PREMIUM_KIND_MAX][2];
    int32_t guidePetValue;
    // Seconds left of the boosters, wings and warehouse pages while they run.
    int32_t timeLeft[PREMIUM_KIND_MAX];
    // The premium time of the progress messages and its kind.
    int32_t premiumTime;
    int32_t premiumTimeKind;
    // PREMIUM_TELEPORT_CHOICE while the teleport core's field list is open, else 0.
    int32_t subState;
    // The shown page of the field list (0..3) and the row the player took from it (1..35, 0
    // none), with the arrows under the mouse (left, right).
    int16_t teleportChoice;
    int16_t teleportNumber;
    int32_t arrowHover[2];
    // The NPC shop window was opened by the remote-shop ticket rather than by an NPC.
    int32_t remoteShop;
};
extern sPREMIUM_STATE PremiumState;
// Set by a premium item's or a booster's use that took effect: the inventory consumes the used
// item only then.
extern int32_t PremiumConsumeFlag;
