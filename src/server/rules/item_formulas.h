// The formula items: a formula combined with three materials makes a new item.
#pragma once

#include <cstdint>

struct rsPLAYINFO;

constexpr int FORMULA_COUNT = 15;
constexpr int FORMULA_COMBINATIONS = 8;
constexpr int FORMULA_SPECIALS = 11;
constexpr int FORMULA_RESULTS = 11;

// The item a formula (codes 0x0A01xxxx, 0x0A02xxxx) makes of three materials, for the player's
// class; 0 for none. The material record holds the three material codes from its second 32-bit
// word on; their order does not matter.
uint32_t LookupFormulaResult(const rsPLAYINFO* player, uint32_t formulaCode, const void* materials);
