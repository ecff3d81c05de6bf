// The small table of events that happen a moment after their cause: firework bursts, the
// explosion after a hit and the combat notice after its message. The play loop runs it once per
// logic step against the game clock.
#pragma once

#include "protocol/skill_use_messages.h" // MSG_DELAYED_EVENT: a combat notice waits as its code
#include "win32_types.h"

#include <cstdint>

struct smUNIT;

constexpr int DELAYED_EVENT_ROWS = 16;
// Kinds: the explosion after a hit, a firework burst over a unit, the combat notice.
constexpr int DELAYED_HIT_EXPLOSION = 44002;
constexpr int DELAYED_FIREWORK = 0x12000010;
constexpr int DELAYED_COMBAT_NOTICE = static_cast<int>(MSG_DELAYED_EVENT);

struct sDELAYED_EVENT {
    int32_t kind; // 0 a free row
    DWORD dueTime;
    int32_t x; // or the firework pattern number
    int32_t y, z;
    smUNIT* unit; // the unit it belongs to, or none
};
extern sDELAYED_EVENT DelayedEventTable[DELAYED_EVENT_ROWS];
