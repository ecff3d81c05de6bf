// The skill level tables the companion effects read: the scout hawk's laps and the falcon's
// duration and pair of values by level.
#pragma once

#include <cstdint>

struct sCOMPANION_SKILL_TABLES {
    int32_t hawkValues[11];     // by level 1..10 (0 unused)
    int32_t falconSeconds[10];  // by level index 0..9
    int16_t falconPairs[10][2]; // by level index 0..9
};

extern const sCOMPANION_SKILL_TABLES CompanionSkillTables;
