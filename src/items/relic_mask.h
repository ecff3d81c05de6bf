// The relics a character owns: their count adds to the stats an item's requirements are tested
// against, on both sides.
#pragma once

#include <cstdint>

constexpr int RELIC_COUNT = 11;
// Bit k set: relic k owned; kept in the saved character record.
extern int32_t RelicMask;
