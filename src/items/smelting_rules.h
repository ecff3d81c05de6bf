// The smelting window's rules that the client and the server both apply: which materials smelt,
// which sheltom their kind asks for, and the fee.
#pragma once

#include <cstdint>

constexpr uint32_t SMELT_ORE_FAMILY = 0x03080000, SMELT_CRYSTAL_FAMILY = 0x03090000,
                   SMELT_SPINEL_FAMILY = 0x08300000;
constexpr int32_t SMELT_ORE_FEE = 25000, SMELT_CRYSTAL_FEE = 50000;

bool IsSheltom(uint32_t code);
// A sheltom's kind: 1..17 in series 1 by its low word 0x0100..0x1100 (the spinels ask up to 15,
// the aging plan up to 17), 1..14 in series 2 by 0x1500..0x1900 and 0x2A00..0x3200; 0 for anything
// else.
int SheltomKind(uint32_t code);
// An ore, crystal or spinel of any number.
bool IsSmeltMaterial(uint32_t code);
// The sheltom kind a material asks for, by its item number; 0 for none.
int SmeltingSheltomKindFor(uint32_t code);
// The fee of a smelting whose first material is this one: 0 for no material.
int32_t SmeltingFeeFor(uint32_t code);
