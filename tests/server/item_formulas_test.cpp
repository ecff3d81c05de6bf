#include "server/rules/item_formulas.h"

#include "server/core/player_info.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace {

uint32_t Lookup(int classCode, uint32_t formula, uint32_t a, uint32_t b, uint32_t c) {
    auto player = std::make_unique<rsPLAYINFO>();
    std::memset(static_cast<void*>(player.get()), 0, sizeof(rsPLAYINFO));
    player->CharInfo.classCode = classCode;
    const uint32_t record[4] = {0, a, b, c};
    return LookupFormulaResult(player.get(), formula, record);
}

TEST(ItemFormulas, FamilyOneMatchesItsCombinationsInAnyOrder) {
    struct Case {
        const char* what;
        int classCode;
        uint32_t formula, a, b, c, result;
    };
    const Case cases[] = {
        {"combination 4", 1, 0x0A010100, 0x03110100, 0x03100200, 0x03100300, 0x01061000},
        {"combination 4, other order", 1, 0x0A010100, 0x03100300, 0x03110100, 0x03100200, 0x01061000},
        {"combination 5", 1, 0x0A010100, 0x03110100, 0x03100200, 0x03110300, 0x01071100},
        {"combination 5 for class 9", 9, 0x0A010100, 0x03110100, 0x03100200, 0x03110300, 0x010A0F00},
        {"combination 7 for class 10", 10, 0x0A010100, 0x03110100, 0x03110200, 0x03110300, 0x01090F00},
        {"combination 0", 1, 0x0A010100, 0x03100100, 0x03100200, 0x03100300, 0x01010E00},
        {"the next formula's first combination", 1, 0x0A010100, 0x03100200, 0x03100300, 0x03100400,
         0x010A0F00},
        {"formula 9", 1, 0x0A010900, 0x03100900, 0x03100A00, 0x03100B00, 0x01011700},
        {"formula 2 steps the index byte", 1, 0x0A010200, 0x03100200, 0x03100300, 0x03100400, 0x01010F00},
        {"formula 12 has no results", 1, 0x0A010C00, 0x03100C00, 0x03100D00, 0x03100E00, 0},
        {"no match", 1, 0x0A010100, 0x03100100, 0x03100100, 0x03100100, 0},
        {"a key no formula has", 1, 0x0A011000, 0x03101000, 0x03101100, 0x03101200, 0},
        {"a key between formulas", 1, 0x0A010180, 0x03100100, 0x03100200, 0x03100300, 0},
        {"another family", 1, 0x0A030100, 0x03100100, 0x03100200, 0x03100300, 0},
        {"formula 15 reaches the special combinations", 1, 0x0A010F00, 0x03081400, 0x03081400, 0x03081400, 0},
        {"family two, combination 3", 1, 0x0A020100, 0x03100100, 0x03110200, 0x03110300, 0x03030F00},
        {"family two, combination 8 has no result", 1, 0x0A020100, 0x03100200, 0x03100300, 0x03100400, 0},
        {"family two, formula 9", 1, 0x0A020900, 0x03100900, 0x03100A00, 0x03100B00, 0x02011900},
        {"family two, formula 9, combination 6", 1, 0x0A020900, 0x03110900, 0x03110A00, 0x03100B00,
         0x02021700},
        {"family two, formula 10", 1, 0x0A020A00, 0x03100A00, 0x03100B00, 0x03100C00, 0x03013400},
        {"family two, special 2", 1, 0x0A020F00, 0x03081600, 0x03081600, 0x03081600, 0x080E5D00},
        {"family two, special 10", 1, 0x0A020F00, 0x03082E00, 0x03082E00, 0x03082E00, 0x080E6500},
        {"family two, formula 15 without a special", 1, 0x0A020F00, 0x03100F00, 0x03101000, 0x03101100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Lookup(c.classCode, c.formula, c.a, c.b, c.c), c.result);
    }
    EXPECT_EQ(LookupFormulaResult(nullptr, 0x0A010100, nullptr), 0u);
}

TEST(ItemFormulas, FamilyTwoCombinationSevenDrawsOneOfTheSevenResults) {
    testing_support::ScopedRandState rand_;
    const std::set<uint32_t> kinds = {0x02011000, 0x02051000, 0x02040E00, 0x03030F00,
                                      0x02030E00, 0x03020E00, 0x02020E00};
    std::set<uint32_t> seen;
    for (int i = 0; i < 200; ++i) {
        const uint32_t r = Lookup(1, 0x0A020100, 0x03110100, 0x03110200, 0x03110300);
        EXPECT_EQ(kinds.count(r), 1u) << std::hex << r;
        seen.insert(r);
    }
    EXPECT_GT(seen.size(), 1u);
}

} // namespace
