// The force orbs' durations and damage values by orb level, as the skill description shows them.
#pragma once

#include <cstdint>

struct sFORCE_ORB_ROW {
    int32_t seconds;
    int32_t damage; // added to both attack bonuses while the orb runs
};
constexpr int FORCE_ORB_LEVELS = 12;
// Orb levels 1..12 of the first two series (entry level - 1).
extern const sFORCE_ORB_ROW ForceOrbTable[FORCE_ORB_LEVELS];
// The Magic Force orbs (the third series), levels 1..3.
constexpr int MAGIC_FORCE_ORB_LEVELS = 3;
extern const int32_t MagicForceOrbSeconds[MAGIC_FORCE_ORB_LEVELS];
