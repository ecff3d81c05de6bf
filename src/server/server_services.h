// What the placeholders of the server's later parts were asked.
#pragma once

#include <cstdint>

// PLACEHOLDER: what the placeholders of the server's later parts were asked, until those parts are
// built.
struct ServerPlaceholderCalls {
    uint32_t lastItemCode;
    int castleSteps;     // UpdateCastleSiege
    int areaEventSteps;  // AreaEventStep
    int ruleNightSpawns; // RunRuleNightSpawns
    int lastRuleNight;
    int monsterCurses; // ApplyMonsterCurse
    int lastCurseKind;
    int clockEvents; // RunClockEvents
};
extern ServerPlaceholderCalls ServerPlaceholderLog;
