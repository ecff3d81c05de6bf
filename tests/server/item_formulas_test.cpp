/*
 * Checks that a formula key and three materials give the expected result code, or 0 where nothing
 * matches. The path is the same in each test: a helper builds a blank player with a class code and
 * a four-word record, then calls LookupFormulaResult. The first test pins hand-picked rows, the
 * second the one combination whose result is drawn at random, and the third sweeps every formula
 * against small tables and rules that predict the answer. The tests share no state of their own,
 * but the draw uses the random generator, so the tests that reach it hold a guard on its state.
 */
#include "server/rules/item_formulas.h"

#include "server/core/player_info.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace {

// The player is zeroed apart from the class code, so a difference between two lookups can come
// only from the arguments or from a random draw.
uint32_t Lookup(int classCode, uint32_t formula, uint32_t a, uint32_t b, uint32_t c) {
    auto player = std::make_unique<rsPLAYINFO>();
    std::memset(static_cast<void*>(player.get()), 0, sizeof(rsPLAYINFO));
    player->CharInfo.classCode = classCode;
    // The materials sit in words 1 to 3; word 0 stays zero.
    const uint32_t record[4] = {0, a, b, c};
    return LookupFormulaResult(player.get(), formula, record);
}

// Rows differ in one respect at a time where possible. Combination 5 gives 0x01071100 for class 1
// but 0x010A0F00 for class 9, so the class can change the result of the same materials.
TEST(ItemFormulas, FamilyOneMatchesItsCombinationsInAnyOrder) {
    struct Case {
        const char* what;
        int classCode;
        uint32_t formula, a, b, c, result;
    };
    // In a formula key the second byte picks the family and the third the formula: 0x0A020900 is
    // family two, formula 9. A result of 0 means no match or no result.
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
    // Null pointers must give 0 even with a key that exists.
    EXPECT_EQ(LookupFormulaResult(nullptr, 0x0A010100, nullptr), 0u);
}

// A single lookup cannot be predicted here, so the test checks membership in the set on each draw.
TEST(ItemFormulas, FamilyTwoCombinationSevenDrawsOneOfTheSevenResults) {
    testing_support::ScopedRandState rand_;
    const std::set<uint32_t> kinds = {0x02011000, 0x02051000, 0x02040E00, 0x03030F00,
                                      0x02030E00, 0x03020E00, 0x02020E00};
    std::set<uint32_t> seen;
    // Asks only for more than one distinct result, since a finite run of draws need not show all
    // seven.
    for (int i = 0; i < 200; ++i) {
        const uint32_t r = Lookup(1, 0x0A020100, 0x03110100, 0x03110200, 0x03110300);
        EXPECT_EQ(kinds.count(r), 1u) << std::hex << r;
        seen.insert(r);
    }
    EXPECT_GT(seen.size(), 1u);
}

// Every formula with every one of its eight combinations (and, for the first family, the three
// combinations that run on into the next formula): results for formulas 1 and 9 as the item list
// gives them, formulas 2 to 8 a step of the index byte per formula, none from formula 10 on except
// the second family's first result of formula 10.
TEST(ItemFormulas, EveryFormulaAndCombinationGivesItsRow) {
    // Needed because combination 7 of the second family draws at random in the sweep below.
    testing_support::ScopedRandState rand_;
    // Indexed by combination: 0 to 7 are the formula's own, 8 to 10 the ones that run on. The
    // values hold for class 1, which the sweep uses.
    const uint32_t firstA[11] = {0x01010E00, 0x01020E00, 0x01030F00, 0x01050F00, 0x01061000, 0x01071100,
                                 0x01080F00, 0x01040F00, 0x010A0F00, 0x01090F00, 0x010B0F00};
    // Formula 9 has its own row because the step rule does not reach it: formula 8 starts at
    // 0x01011500, formula 9 at 0x01011700.
    const uint32_t ninthA[11] = {0x01011700, 0x01021700, 0x01031800, 0x01051800, 0x01061900, 0x01072A00,
                                 0x01081800, 0x01041800, 0x010A1800, 0x01091800, 0x010B1800};
    const uint32_t firstB[7] = {0x02011000, 0x02051000, 0x02040E00, 0x03030F00,
                                0x02030E00, 0x03020E00, 0x02020E00};
    const uint32_t ninthB[7] = {0x02011900, 0x02051900, 0x02041700, 0x03031800,
                                0x02031700, 0x03021700, 0x02021700};
    // For example k = 2, j = 0 gives 0x01010E00 + 0x100 = 0x01010F00, as in the first test's
    // table.
    auto resultA = [&](int k, int j) -> uint32_t {
        if (k == 9) return ninthA[j];
        return k <= 8 ? firstA[j] + 0x100u * static_cast<uint32_t>(k - 1) : 0;
    };
    auto resultB = [&](int k, int j) -> uint32_t {
        if (j >= 7) return 0;
        if (k == 9) return ninthB[j];
        if (k == 10) return j == 0 ? 0x03013400u : 0;
        return k <= 8 ? firstB[j] + 0x100u * static_cast<uint32_t>(k - 1) : 0;
    };
    // Combination c of formula k: three material indices from k, each from the higher family when
    // its bit of c is set (first material the highest bit).
    auto material = [](int k, int c, int i) -> uint32_t {
        // For k = 1, c = 5 (binary 101) the materials are 0x03110100, 0x03100200 and 0x03110300.
        const uint32_t family = (c >> (2 - i)) & 1 ? 0x0311u : 0x0310u;
        return family << 16 | static_cast<uint32_t>(k + i) << 8;
    };
    for (int k = 1; k <= 15; ++k)
        for (int c = 0; c < 8; ++c) {
            SCOPED_TRACE(testing::Message() << "formula " << k << " combination " << c);
            const uint32_t a = material(k, c, 0), b = material(k, c, 1), m = material(k, c, 2);
            EXPECT_EQ(Lookup(1, 0x0A010000u | static_cast<uint32_t>(k) << 8, a, b, m), resultA(k, c));
            // The materials go in rotated, third one first, so this also checks that order does
            // not matter for the second family.
            const uint32_t r = Lookup(1, 0x0A020000u | static_cast<uint32_t>(k) << 8, m, a, b);
            if (k == 15) {
                EXPECT_EQ(r, 0u) << "the last formula answers only its special combinations";
            } else if (c == 7) {
                // Any entry of the formula's row is accepted. For formulas 11 to 14 the whole row
                // is 0, so only 0 passes; for formula 10 either 0 or 0x03013400 does.
                bool known = false;
                for (int j = 0; j < 7; ++j)
                    known = known || r == resultB(k, j);
                EXPECT_TRUE(known) << std::hex << r;
            } else {
                EXPECT_EQ(r, resultB(k, c));
            }
        }
    // The materials belong to formula k + 1 but the expected row is still that of k: 0x03100200,
    // 0x03100300, 0x03100400 give 0x010A0F00 under formula 1 and 0x01010F00 under formula 2. The
    // loop stops at 14 because 15 has no following formula.
    for (int k = 1; k < 15; ++k)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "formula " << k << " running on to combination " << c);
            EXPECT_EQ(Lookup(1, 0x0A010000u | static_cast<uint32_t>(k) << 8, material(k + 1, c, 0),
                             material(k + 1, c, 1), material(k + 1, c, 2)),
                      resultA(k, 8 + c));
        }
    // The index byte jumps from 0x19 to 0x2A, so these are listed and not computed.
    const uint32_t specials[11] = {0x03081400, 0x03081500, 0x03081600, 0x03081700, 0x03081800, 0x03081900,
                                   0x03082A00, 0x03082B00, 0x03082C00, 0x03082D00, 0x03082E00};
    // Results stay consecutive across that jump: j = 5 gives 0x080E6000 and j = 6 gives
    // 0x080E6100.
    for (int j = 0; j < 11; ++j) {
        SCOPED_TRACE(testing::Message() << "special " << j);
        EXPECT_EQ(Lookup(1, 0x0A020F00, specials[j], specials[j], specials[j]),
                  0x080E5B00u + 0x100u * static_cast<uint32_t>(j));
        // The same triple under formula 14 must give 0, so the second family does not run on into
        // the special combinations.
        EXPECT_EQ(Lookup(1, 0x0A020E00, specials[j], specials[j], specials[j]), 0u);
    }
}

} // namespace
