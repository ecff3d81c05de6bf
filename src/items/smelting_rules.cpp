/*
 * Answers which item codes the smelting recipe accepts, which sheltom kind goes with a material
 * and what the smelting costs. The answers come from the code alone: its high 16 bits name the
 * family and its low 16 bits the item within it. The functions hold no state, so they can be
 * called in any order, and a code outside the rules yields false or 0.
 */
#include "items/smelting_rules.h"

#include "items/process_outcomes.h"

namespace {

constexpr uint32_t SecondSeriesLowWords[SHELTOM_KINDS] = {0x1500, 0x1600, 0x1700, 0x1800, 0x1900,
                                                          0x2A00, 0x2B00, 0x2C00, 0x2D00, 0x2E00,
                                                          0x2F00, 0x3000, 0x3100, 0x3200};

constexpr int8_t OreKinds[] = {6, 7, 8, 9, 10, 11, 12, 13};
constexpr int8_t CrystalKinds[] = {7, 8, 9, 10, 11, 12, 13, 14, 3, 4, 5, 3, 4, 5};
constexpr int8_t SpinelKinds[] = {9, 10, 11, 12, 13, 14, 15};

} // namespace

bool IsSheltom(uint32_t code) {
    return (code & 0xFFFF0000u) == SHELTOM_FAMILY;
}

int SheltomKind(uint32_t code) {
    if (!IsSheltom(code)) return 0;
    const uint32_t low = code & 0xFFFF;
    if (low >= 0x0100 && low <= 0x1100 && (low & 0xFF) == 0) return static_cast<int>(low >> 8);
    // The second series has gaps, so the kind is the table position plus one: 0x1900 gives 5 and
    // 0x2A00 gives 6.
    for (int k = 0; k < SHELTOM_KINDS; ++k)
        if (low == SecondSeriesLowWords[k]) return k + 1;
    return 0;
}

bool IsSmeltMaterial(uint32_t code) {
    const uint32_t family = code & 0xFFFF0000u;
    return family == SMELT_ORE_FAMILY || family == SMELT_CRYSTAL_FAMILY || family == SMELT_SPINEL_FAMILY;
}

int SmeltingSheltomKindFor(uint32_t code) {
    if (code & 0xFF) return 0;
    const int number = static_cast<int>((code >> 8) & 0xFF);
    // Numbers count from 1 and a table entry is one byte, so sizeof gives the count. Crystal
    // 0x03090900 has number 9 and asks for kind 3.
    auto pick = [number](const int8_t* kinds, int count) {
        return number >= 1 && number <= count ? kinds[number - 1] : 0;
    };
    switch (code & 0xFFFF0000u) {
    case SMELT_ORE_FAMILY:
        return pick(OreKinds, static_cast<int>(sizeof OreKinds));
    case SMELT_CRYSTAL_FAMILY:
        return pick(CrystalKinds, static_cast<int>(sizeof CrystalKinds));
    case SMELT_SPINEL_FAMILY:
        return pick(SpinelKinds, static_cast<int>(sizeof SpinelKinds));
    default:
        return 0;
    }
}

int32_t SmeltingFeeFor(uint32_t code) {
    const uint32_t family = code & 0xFFFF0000u;
    if (family == SMELT_ORE_FAMILY) return SMELT_ORE_FEE;
    if (family == SMELT_CRYSTAL_FAMILY || family == SMELT_SPINEL_FAMILY) return SMELT_CRYSTAL_FEE;
    return 0;
}
