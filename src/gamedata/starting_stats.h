// Each class's stats at level 1: the status window's points left and the character record a new
// character gets both start from them.
#pragma once

#include <cstdint>

// The class's starting stats (strength, spirit, talent, agility, health); null for an unknown
// class.
const int32_t* StartingStatsOf(int classCode);
