// The force orbs by series and orb level: their item codes, the user levels that may use them,
// their durations and damage values.
#pragma once

#include <cstdint>

struct sFORCE_ORB_ROW {
    int32_t seconds;
    int32_t damage; // added to both attack bonuses while the orb runs
};
constexpr int FORCE_ORB_LEVELS = 12;
// Orb levels 1..12 of the first two series (entry level - 1).
extern const sFORCE_ORB_ROW ForceOrbTable[FORCE_ORB_LEVELS];
// The Magic Force orbs (the third series), levels 1..3; any user level 1..200 may use them.
constexpr int MAGIC_FORCE_ORB_LEVELS = 3;
extern const int32_t MagicForceOrbSeconds[MAGIC_FORCE_ORB_LEVELS];
// The low 16 bits of each series' codes (family 0x0306), by orb level - 1; the third series has 3.
extern const uint16_t ForceOrbCodes[3][FORCE_ORB_LEVELS];
struct sFORCE_ORB_RANGE {
    int32_t low, high;
};
// The user levels an orb level of the first two series admits.
extern const sFORCE_ORB_RANGE ForceOrbRanges[FORCE_ORB_LEVELS];
