// The lengths of the items used up by their throw: the force orbs' seconds by orb index, and the
// timers of the premium item window each premium item starts. The client starts its timers by
// them and the server keeps the same ends in the character's record.
#pragma once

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
