// The outcome rules of mixing and aging as the server applies them to a processing request.
#include "items/aging_rules.h"
#include "items/item_process_record.h"
#include "items/items_fixture.h"
#include "items/process_outcomes.h"

#include <cstring>
#include <string>
#include <vector>

namespace items_test {
namespace {

// Builds processing requests by hand, passes them to EvaluateMix, EvaluateAging or
// AnswerProcessRequest, and compares the returned code and the changed item fields with tables
// written out here. Mix and AgeRequest fill the shared request, and since the rules write their
// outcome back into it, it is rebuilt before a further attempt. Where chance matters, Rolls points
// AgingRoll at a script that is consumed one number per draw, so a script's order must match the
// order in which the rules draw. The last two tests add a global list of carried items, searched
// through a callback by code, serial and checksum.
constexpr uint32_t SHELTOM = 0x02350000;
// The index is the charm kind used throughout the tests, and index 0 holds code 0, which stands
// for no charm.
constexpr uint32_t CHARM_A[] = {0, 0x080B0A00, 0x080B0B00, 0x080B4C00, 0x080B4D00, 0x080B6500};

// The kind goes in the second-lowest byte, so kind 6 gives 0x02350600 and kind 10 gives
// 0x02350A00. Kinds are not range checked.
uint32_t Sheltom(int kind) {
    return SHELTOM + static_cast<uint32_t>(kind) * 0x100;
}

// The rolls the aging rules take, in order (t, h, l, then the charm's), from a script.
std::vector<int> ScriptedRolls;
// Index of the next unread script entry. It must return to 0 whenever a script is replayed, or
// later draws run past the end.
size_t NextRoll = 0;
// Takes the place of the real roll through AgingRoll, so it has the same signature: inclusive
// bounds in, one number out.
int ScriptedRoll(int lo, int hi) {
    // An exhausted script yields the lowest roll rather than failing, so a script that is too
    // short shows up as a run of minimum rolls.
    const int v = NextRoll < ScriptedRolls.size() ? ScriptedRolls[NextRoll++] : lo;
    // Clamping keeps a scripted number inside the range the rules asked for; a number beyond hi
    // would be tested as hi.
    return v < lo ? lo : v > hi ? hi : v;
}

// Holds the request under test together with scoped holders for the globals that the tests and the
// rules change: the serial counter, step count, rule settings and roll function.
class ProcessOutcomesTest : public ItemsTest {
  protected:
    ScopedValue<int32_t> serials{ItemSerialCounter};
    ScopedValue<int32_t> steps{AgingStepCount, 0};
    ScopedBytes<sAGING_RULE_SETTINGS> settings{AgingRuleSettings};
    ScopedValue<int (*)(int, int)> roll{AgingRoll};
    sITEM_PROCESS_RECORD request{};

    void SetUp() override {
        ItemsTest::SetUp();
        // Starts with the event switch and the level cap at zero, so a test sees them active only
        // when it sets them itself.
        AgingRuleSettings = {};
    }
    // Resets only the script. The script lives in globals, so entries left over would otherwise
    // reach the next test.
    void TearDown() override {
        ScriptedRolls.clear();
        NextRoll = 0;
    }
    // Clears the whole request first, so kind, keys and charm bytes from an earlier attempt cannot
    // influence this one. Materials fill the codes from slot 0 in the order given; the list must
    // fit the array, as no bound is checked.
    void Mix(uint32_t code, std::initializer_list<uint32_t> materials) {
        request = {};
        request.item = Make(code);
        int i = 0;
        for (uint32_t m : materials)
            request.codes[i++] = m;
    }
    // An item of that level with exactly the stones of its plan.
    void AgeRequest(uint32_t code, int level, int charmA = 0) {
        // Lowest sheltom kind in the plan, indexed by current level 0 to 24.
        static const int First[] = {3, 3, 3, 3, 3, 3, 3, 3,  4,  4,  5,  5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12};
        request = {};
        request.item = Make(code);
        request.item.info.agingLevel = static_cast<int16_t>(level);
        // Levels 0 to 7 ask for 5 to 12 stones; from level 8 on it alternates, 11 for even levels
        // and 12 for odd ones. Level 25 has no plan and gets none.
        const int count = level >= 25 ? 0 : level < 8 ? 5 + level : 11 + (level & 1);
        // Two stones of a kind, then the next kind up. Level 0 gives kinds 3, 3, 4, 4, 5; level 8
        // gives eleven stones from 4, 4 up to a single 9; level 24 ends with a single 17. The
        // fallback index keeps the table access in range for level 25.
        for (int i = 0; i < count; ++i)
            request.codes[i] = Sheltom(First[level < 25 ? level : 0] + i / 2);
        // The charm's code is written at byte 956 of the record, apart from the material codes, so
        // it does not count as a stone. Its serial and checksum follow at 960 and 964, as the
        // carried-charm test uses them.
        std::memcpy(reinterpret_cast<uint8_t*>(&request) + 956, &CHARM_A[charmA], 4);
    }
    // Installs the script and rewinds it. Call it again before another scripted evaluation,
    // because the previous one has used up entries.
    void Rolls(std::initializer_list<int> rolls) {
        ScriptedRolls = rolls;
        NextRoll = 0;
        AgingRoll = ScriptedRoll;
    }
};

// Takes one or more rows from different item groups and checks the row number the rules write into
// kind, which is also the index into MixRecipes, along with the field that the row raises.
TEST_F(ProcessOutcomesTest, TheStatedRowsAskTheirSheltomsAndChangeTheirFields) {
    Mix(AXE, {Sheltom(6)});
    request.item.info.critical = 5;
    EXPECT_EQ(EvaluateMix(&request), 1);
    EXPECT_EQ(request.kind, 5);
    EXPECT_EQ(request.result, 1);
    EXPECT_EQ(request.item.info.critical, 6);
    EXPECT_EQ(request.item.info.specialKind, 1);
    EXPECT_EQ(request.item.info.agingLevel, 6) << "the highest sheltom kind is the mix stone";
    // The mask has one bit per sheltom kind, starting at bit 0 for kind 1, so kind 6 sets bit 5,
    // which is 0x20.
    EXPECT_EQ(request.item.info.mixMask, 0x20);
    EXPECT_EQ(std::string(MixRecipes[5].text), "Critical +1%\r");

    Mix(CLAW, {Sheltom(2), Sheltom(1)});
    request.item.info.attackRating = 150;
    EXPECT_EQ(EvaluateMix(&request), 1);
    EXPECT_EQ(request.kind, 8);
    // A percentage row works on the item's present value: 150 plus a fifth of 150 is 180.
    EXPECT_EQ(request.item.info.attackRating, 180) << "+20 percent";

    Mix(AXE, {Sheltom(1), Sheltom(3), Sheltom(4), Sheltom(1), Sheltom(3), Sheltom(4)});
    EXPECT_EQ(EvaluateMix(&request), 1);
    EXPECT_EQ(request.kind, 12);

    Mix(ARMOUR, {Sheltom(7)});
    request.item.info.absorb = 1.0f;
    EXPECT_EQ(EvaluateMix(&request), 1);
    EXPECT_EQ(request.kind, 41);
    EXPECT_NEAR(request.item.info.absorb, 1.6f, 1e-5);

    Mix(ROBE, {Sheltom(1), Sheltom(2), Sheltom(3), Sheltom(4), Sheltom(5), Sheltom(6), Sheltom(1), Sheltom(2),
               Sheltom(3), Sheltom(4), Sheltom(5), Sheltom(6)});
    EXPECT_EQ(EvaluateMix(&request), 1);
    EXPECT_EQ(request.kind, 60);
    for (int resist : {0, 2, 3, 4, 5})
        EXPECT_EQ(request.item.info.resist[resist], 5) << resist;

    Mix(ORB, {Sheltom(6)});
    EXPECT_EQ(EvaluateMix(&request), 1);
    EXPECT_EQ(request.kind, 103);
    EXPECT_NEAR(request.item.info.manaRegen, 0.3f, 1e-5);

    // Twelve stones in all: three of kind 9, two of kind 10, one of kind 11 and six of kind 12.
    Mix(0x02020100, {Sheltom(9), Sheltom(9), Sheltom(9), Sheltom(10), Sheltom(10), Sheltom(11), Sheltom(12),
                     Sheltom(12), Sheltom(12), Sheltom(12), Sheltom(12), Sheltom(12)});
    EXPECT_EQ(EvaluateMix(&request), 1);
    EXPECT_EQ(request.kind, 141);
    EXPECT_EQ(request.item.info.defence, 50);
}

TEST_F(ProcessOutcomesTest, CountsAreComparedExactlyAndEachGroupFirstAsksResistances) {
    Mix(AXE, {Sheltom(6), Sheltom(6)});
    EXPECT_NE(EvaluateMix(&request), 1) << "one sheltom too many is another row or none";
    EXPECT_NE(request.kind, 5);
    Mix(AXE, {Sheltom(1), Sheltom(2), Sheltom(2)});
    EXPECT_EQ(EvaluateMix(&request), 0);
    EXPECT_EQ(request.result, 0);
    EXPECT_EQ(request.item.info.specialKind, 0) << "no match leaves the item";

    // Kinds 1..5 add to the organic, poison, frost, fire and lightning resistances, in the record's
    // order organic, nature, fire, frost, lightning, poison.
    const int resistOfKind[] = {0, 0, 5, 3, 2, 4};
    // These are the first row numbers of the four groups: axe, armour, shield and orb. The five
    // resistance rows follow from there in kind order, so a shield with five sheltoms of kind 3
    // must match row 68 + 3 - 1 = 70.
    for (int first : {0, 35, 68, 98}) {
        const uint32_t code = first == 0 ? AXE : first == 35 ? ARMOUR : first == 68 ? SHIELD : ORB;
        for (int k = 1; k <= 5; ++k) {
            Mix(code, {Sheltom(k), Sheltom(k), Sheltom(k), Sheltom(k), Sheltom(k)});
            EXPECT_EQ(EvaluateMix(&request), 1);
            EXPECT_EQ(request.kind, first + k - 1) << first << " kind " << k;
            // All eight slots are checked, so a row that also touched a neighbouring resistance
            // would fail.
            for (int r = 0; r < 8; ++r)
                EXPECT_EQ(request.item.info.resist[r], r == resistOfKind[k] ? 5 : 0)
                    << first << " kind " << k;
        }
    }
    Mix(RING, {Sheltom(6)});
    EXPECT_EQ(EvaluateMix(&request), 0) << "rows apply only to their families";
    Mix(AXE, {Sheltom(6), 0x03070100});
    EXPECT_EQ(EvaluateMix(&request), 0) << "a rune among the materials fails the mix";
}

// Only sheltoms count as sheltoms: a material of another family whose low word is a sheltom's
// (an ore, a crystal) counts as none, so the row it would imitate does not match.
TEST_F(ProcessOutcomesTest, OnlySheltomsCountTowardsARow) {
    // An ore such as 0x03080600 shares the low word 0x0600 with Sheltom(6), so comparing low words
    // alone would confuse them. The last case shows that an ore beside the right sheltom is
    // ignored, unlike a rune, which fails the mix.
    struct Case {
        const char* what;
        std::vector<uint32_t> materials;
        int result;
    } cases[] = {
        {"the sheltom of row 5", {Sheltom(6)}, 1},
        {"an ore of the same low word", {0x03080600}, 0},
        {"a crystal of the same low word", {0x03090600}, 0},
        {"the sheltom with an ore beside it", {Sheltom(6), 0x03080600}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        request = {};
        request.item = Make(AXE);
        for (size_t i = 0; i < c.materials.size(); ++i)
            request.codes[i] = c.materials[i];
        EXPECT_EQ(EvaluateMix(&request), c.result);
        // The result doubles as the expected specialKind here: 1 marks a mixed item, and 0 shows
        // that a failed mix left the item unmarked.
        EXPECT_EQ(request.item.info.specialKind, c.result);
    }
}

TEST_F(ProcessOutcomesTest, ARuneRecipeNeedsTheRuneTablesCount) {
    struct Case {
        std::vector<uint32_t> runes;
        int result;
    } cases[] = {
        {{0x03070100, 0x03070100}, RUNE_RECIPE_KIND},
        {{0x03070100}, 0},
        {{0x03070300, 0x03070300, 0x03070300, 0x03070300, 0x03070300, 0x03070300, 0x03070300, 0x03070300},
         RUNE_RECIPE_KIND},
        {{0x03070200, 0x03070200, 0x03070200, 0x03070400}, 0},
        {{Sheltom(1), Sheltom(1)}, 0},
    };
    for (const Case& c : cases) {
        request = {};
        request.item = Make(AXE);
        // For runes, kind is an input: it has to be set before the call to select the rune recipe.
        // In the sheltom tests it starts at zero and is read back as the matched row.
        request.kind = RUNE_RECIPE_KIND;
        for (size_t i = 0; i < c.runes.size(); ++i)
            request.codes[i] = c.runes[i];
        EXPECT_EQ(EvaluateMix(&request), c.result) << std::hex << c.runes[0] << " x" << c.runes.size();
        // The return value and the stored result differ for runes: the function returns
        // RUNE_RECIPE_KIND, while the record holds plain 1 for success.
        EXPECT_EQ(request.result, c.result ? 1 : 0);
    }
}

// Runs without a script, on a seeded random state, so the 240 attempts are repeatable. Result 3 is
// a rise of one level and 4 a rise of two, hence the lower bound of level + 1.
TEST_F(ProcessOutcomesTest, ItemsBelowLevelSixNeverLoseLevels) {
    testing_support::ScopedRandState seeded(20261214u);
    for (int level = 0; level < 6; ++level)
        for (int i = 0; i < 40; ++i) {
            AgeRequest(AXE, level);
            const int result = EvaluateAging(&request, 0);
            EXPECT_TRUE(result == 3 || result == 4) << "level " << level << " gave " << result;
            EXPECT_GE(request.item.info.agingLevel, level + 1);
        }
}

// Uses seeded rolls rather than a script, so the charm's protection is tried over many
// combinations. Levels may still drop; only result 0, the loss of the item, is ruled out.
TEST_F(ProcessOutcomesTest, WithCharmKindTwoNothingAtLevelNineOrBelowIsLost) {
    testing_support::ScopedRandState seeded(7u);
    for (int level = 6; level <= 9; ++level)
        for (int i = 0; i < 60; ++i) {
            AgeRequest(AXE, level, 2);
            EXPECT_NE(EvaluateAging(&request, 0), 0) << "level " << level;
            EXPECT_NE(request.item.info.code, 0u);
        }
}

// Level 8 without a charm has threshold 20, double chance 5 and down bounds 70 and 85. So t 20
// rises, t 19 falls, and on a fall h 69 costs one level, h 84 two, and h 85 the item. The charm's
// roll is the fourth entry, which means l is drawn even when the item falls.
TEST_F(ProcessOutcomesTest, TheRollsPickTheOutcome) {
    struct Case {
        const char* what;
        int level, charmA;
        std::initializer_list<int> rolls; // t, h, l, then the charm's
        int result, newLevel;
    } cases[] = {
        {"a pass", 8, 0, {20, 0, 100}, 3, 9},
        {"a pass with the double step", 8, 0, {20, 0, 4}, 4, 10},
        {"charm 1 doubles the chance", 8, 1, {11, 0, 9}, 4, 10},
        {"charm 4 never doubles", 8, 4, {5, 0, 0}, 3, 9},
        {"below the threshold, one down", 8, 0, {19, 69, 0}, 1, 7},
        {"two down", 8, 0, {19, 84, 0}, 2, 6},
        {"lost", 8, 0, {19, 85, 0}, 0, 0},
        {"charm 5 keeps what would be lost", 9, 5, {4, 80, 0}, 5, 9},
        {"charm 2 turns a loss into one down", 8, 2, {19, 85, 0, 80}, 1, 7},
        {"charm 2 turns a loss into two down", 8, 2, {19, 85, 0, 81}, 2, 6},
        {"charm 2 does not save level 10", 10, 2, {34, 70, 0, 0}, 0, 0},
        {"charm 3 saves up to level 19", 15, 3, {0, 99, 0, 0}, 1, 14},
    };
    for (const Case& c : cases) {
        AgeRequest(AXE, c.level, c.charmA);
        Rolls(c.rolls);
        EXPECT_EQ(EvaluateAging(&request, 0), c.result) << c.what;
        EXPECT_EQ(request.result, c.result) << c.what;
        EXPECT_EQ(request.item.info.agingLevel, c.newLevel) << c.what;
        // Result 5 passes through here too: an item kept by charm 5 stays at its level but is
        // marked as aged and starts maturing again, with the maximum for that level. A lost item
        // has none of this to check.
        if (c.result != 0) {
            EXPECT_EQ(request.item.info.specialKind, 2) << c.what;
            EXPECT_EQ(request.item.info.maturingState, 1) << c.what;
            EXPECT_EQ(request.item.info.maturingMax, MaturingMaxFor(AXE, c.newLevel)) << c.what;
        }
    }
}

// The four threshold rows by charm A, levels 0..19: a roll at the threshold rises, one below it
// drops (h 0: one level down). Charms 2 and 3 read the first row.
TEST_F(ProcessOutcomesTest, EachCharmRowsThresholdSplitsARiseFromADropAtEveryLevel) {
    struct Row {
        std::vector<int> charms;
        int thresholds[20];
    } rows[] = {
        {{0, 2, 3}, {0, 0, 0, 0, 0, 5, 10, 15, 20, 30, 35, 40, 45, 50, 55, 65, 75, 85, 95, 95}},
        {{1}, {0, 0, 0, 0, 0, 3, 5, 8, 11, 18, 21, 25, 29, 33, 38, 48, 60, 74, 90, 90}},
        {{4}, {0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11, 18, 25, 33, 38, 48, 60, 74, 90, 90}},
        {{5}, {0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11, 25, 38, 48, 60, 74, 74, 80, 85}},
    };
    for (const Row& row : rows)
        for (int charm : row.charms)
            for (int level = 6; level < 20; ++level) {
                SCOPED_TRACE(testing::Message() << "charm " << charm << " level " << level);
                const int threshold = row.thresholds[level];
                AgeRequest(AXE, level, charm);
                // With h 0 and l 100 only t can decide: the rise is never doubled, and a fall
                // costs one level without reaching the charms that act on a loss.
                Rolls({threshold, 0, 100});
                EXPECT_EQ(EvaluateAging(&request, 0), 3) << "at the threshold";
                // No roll lies below a threshold of 0, so there is no drop to test; charm 4 at
                // level 6 is such a case.
                if (threshold == 0) continue;
                AgeRequest(AXE, level, charm);
                Rolls({threshold - 1, 0, 100});
                EXPECT_EQ(EvaluateAging(&request, 0), 1) << "one below it";
            }
}

// The double-step chance by level: with no charm a roll below it doubles the rise below level 10,
// with charm 1 a roll below twice it up to level 9.
TEST_F(ProcessOutcomesTest, TheDoubleStepChanceByLevel) {
    const int chance[] = {30, 25, 20, 10, 10, 10, 10, 5, 5, 5};
    for (int level = 0; level < 10; ++level)
        for (int charm : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "charm " << charm << " level " << level);
            // At level 0 the chance is 30, so without a charm l 29 doubles and l 30 does not; with
            // charm 1 the bound is 60, so 59 doubles and 60 does not.
            const int bound = charm == 1 ? 2 * chance[level] : chance[level];
            AgeRequest(AXE, level, charm);
            // A t of 100 clears the highest threshold in the table, 95, so the attempt rises and l
            // alone chooses between one step and two.
            Rolls({100, 0, bound - 1});
            EXPECT_EQ(EvaluateAging(&request, 0), 4);
            AgeRequest(AXE, level, charm);
            Rolls({100, 0, bound});
            EXPECT_EQ(EvaluateAging(&request, 0), 3);
        }
    AgeRequest(AXE, 10);
    Rolls({100, 0, 0});
    EXPECT_EQ(EvaluateAging(&request, 0), 3) << "no double step from level 10 on";
}

// The down table on h by level, below the threshold: one level down below the first bound, two
// below the second, else lost (levels 6 and 7 never lose the item).
TEST_F(ProcessOutcomesTest, TheDownTableByLevel) {
    struct Case {
        int level, one, two;
    } cases[] = {{6, 90, 101}, {7, 80, 101}, {8, 70, 85},  {9, 60, 80},  {10, 50, 70},
                 {11, 40, 60}, {12, 30, 50}, {13, 30, 40}, {14, 20, 30}, {15, 10, 20},
                 {16, 10, 20}, {17, 10, 20}, {18, 10, 20}, {19, 10, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Probes both sides of each bound. For level 8 that is h 69, 70, 84 and 85, expecting one
        // down, two down, two down and lost.
        const struct { int h, result; } rolls[] = {{c.one - 1, 1}, {c.one, 2}, {c.two - 1, 2}, {c.two, 0}};
        for (const auto& r : rolls) {
            // Levels 6 and 7 have 101 as their second bound, meaning it cannot be reached. The
            // probe at 101 is skipped because a clamped roll would land back below the bound and
            // give two down.
            if (r.h > 100) continue;
            AgeRequest(AXE, c.level);
            Rolls({0, r.h, 100});
            EXPECT_EQ(EvaluateAging(&request, 0), r.result) << "h " << r.h;
        }
    }
}

// The maturing table: every family of each group, every level 0..24.
TEST_F(ProcessOutcomesTest, TheMaturingTableByGroupAndLevel) {
    struct Group {
        std::vector<uint32_t> families;
        int values[25];
    } groups[] = {
        {{0x0101, 0x0103, 0x0104, 0x0106, 0x0108, 0x0109},
         {100,  130,  169,  219,  284,  369,   479,   622,   808,   1049,  1362,  1769, 2297,
          2983, 3874, 5031, 6534, 8486, 11021, 14313, 16848, 19391, 21934, 24477, 27020}},
        {{0x0102, 0x0105, 0x0107, 0x010A, 0x010B},
         {12,  16,  21,  27,  35,   45,   58,   75,   97, 126, 164, 213, 277,
          360, 468, 608, 790, 1026, 1332, 1730, 2128, 0,  0,   0,   0}},
        {{0x0204}, {15,  19,  25,  32,  42,   55,   71,   92,   119,  155,  201,  261, 339,
                    440, 571, 742, 964, 1252, 1626, 2112, 2526, 2924, 3322, 3720, 4118}},
        {{0x0201, 0x0202, 0x0203, 0x0205, 0x0212, 0x0213, 0x0302, 0x0303},
         {45,   58,   75,   97,   126,  164,  213,  277,  360,  468,   608,   790,  1026,
          1332, 1730, 2247, 2918, 3790, 4922, 6392, 7862, 9332, 10802, 12272, 13742}},
    };
    for (const Group& g : groups)
        for (uint32_t family : g.families)
            for (int level = 0; level < 25; ++level)
                EXPECT_EQ(MaturingMaxFor(family << 16 | 0x0100, level), g.values[level])
                    << std::hex << family << std::dec << " level " << level;
}

TEST_F(ProcessOutcomesTest, TheMaturingCountStartsAfreshOnARiseAndHalfwayAfterALoss) {
    AgeRequest(AXE, 8);
    // A stale count, so that the 0 expected below can only come from the rules resetting it.
    request.item.info.maturingCount = 77; // what the last maturing left
    Rolls({50, 0, 100});
    ASSERT_EQ(EvaluateAging(&request, 0), 3);
    EXPECT_EQ(request.item.info.maturingMax, 1049);
    EXPECT_EQ(request.item.info.maturingCount, 0);
    AgeRequest(AXE, 8);
    Rolls({0, 0, 100});
    ASSERT_EQ(EvaluateAging(&request, 0), 1);
    EXPECT_EQ(request.item.info.maturingMax, 622);
    // Half of the new level's maximum: falling from 8 to 7 gives 622, and 622 / 2 is 311.
    EXPECT_EQ(request.item.info.maturingCount, 311);
    EXPECT_EQ(MaturingMaxFor(0x03050100, 3), 1200);
    EXPECT_EQ(MaturingMaxFor(CLAW, 22), 0);
}

TEST_F(ProcessOutcomesTest, TheServerSwitchesAndModesOverrideTheRoll) {
    AgeRequest(AXE, 15);
    // At level 15 these rolls would lose the item: t 0 is below the threshold of 65 and h 99 is
    // past both down bounds. A rise can therefore only come from the event switch.
    Rolls({0, 99, 0});
    AgingRuleSettings.eventSwitch = 1;
    EXPECT_EQ(EvaluateAging(&request, 0), 3) << "the event makes level 15 succeed";
    AgeRequest(AXE, 12);
    Rolls({0, 99, 0});
    // Replaces the whole settings record, which turns the event switch off again and sets the cap
    // to level 12.
    AgingRuleSettings = {0, 12};
    EXPECT_EQ(EvaluateAging(&request, 0), 0) << "from the cap on every aging is lost";
    AgingRuleSettings = {};
    AgeRequest(AXE, 18);
    // In mode -1 t is not drawn, so the script is read one place earlier: 0 becomes h and 99
    // becomes l.
    Rolls({0, 99, 100});
    EXPECT_EQ(EvaluateAging(&request, -1), 3) << "mode -1 forces the roll";
    AgeRequest(AXE, 3);
    EXPECT_EQ(EvaluateAging(&request, 1), 0) << "mode 1 tries the making recipes only";
}

// Works at level 2, where an accepted aging never loses the item, so result 0 here means the
// request was refused and not that a roll went badly. Each attempt is rebuilt in full, leaving a
// single thing wrong with it.
TEST_F(ProcessOutcomesTest, TheStonesMustMatchThePlanAndTheItemMustBeAgable) {
    AgeRequest(AXE, 2);
    request.codes[0] = Sheltom(5);
    EXPECT_EQ(EvaluateAging(&request, 0), 0) << "a wrong stone";
    AgeRequest(AXE, 2);
    // Level 2 asks for 5 + 2 = 7 stones, so slot 6 holds the last one.
    request.codes[6] = 0;
    EXPECT_EQ(EvaluateAging(&request, 0), 0) << "a missing stone";
    AgeRequest(RING, 2);
    EXPECT_EQ(EvaluateAging(&request, 0), 0) << "rings are never aged";
    // Mend: the server holds the item to the window's agable families.
    AgeRequest(0x02060100, 2);
    EXPECT_EQ(EvaluateAging(&request, 0), 0) << "a family the window never ages";
    AgeRequest(AXE, 2);
    request.item.info.specialKind = 1;
    EXPECT_EQ(EvaluateAging(&request, 0), 0) << "a mixed item";
    AgeRequest(AXE, 25);
    EXPECT_EQ(EvaluateAging(&request, 0), 0) << "no plan past level 24";
}

TEST_F(ProcessOutcomesTest, ThePlansStonesAsTheWindowPlacesThemAgeAtEveryLevel) {
    // The window takes a stone of kind k (1..17) as the sheltom 0x02350000 + k x 0x100 (kinds 15
    // to 17 are asked from level 20 on); the rolls are fixed, so only the stones decide.
    for (int level = 0; level < 25; ++level) {
        SCOPED_TRACE(level);
        AgeRequest(AXE, level);
        Rolls({100, 100}); // h and l: no double step
        EXPECT_EQ(EvaluateAging(&request, -1), 3);
        EXPECT_EQ(request.item.info.agingLevel, level + 1);
    }
}

// The count must match exactly: nine of the first material make the item and ten do not, seven of
// the second do and six do not. Success returns 1 and replaces the item's code with the made one.
TEST_F(ProcessOutcomesTest, AMakingRecipeTurnsItsMaterialsIntoTheMadeItem) {
    struct Case {
        uint32_t material;
        int count;
        uint32_t made;
    } cases[] = {
        {0x09020100, 9, 0x07010400}, {0x09020200, 7, 0x07010500}, {0x09020200, 6, 0}, {0x09020100, 10, 0}};
    for (const Case& c : cases) {
        request = {};
        request.item.info.code = 0x09010100;
        for (int i = 0; i < c.count; ++i)
            request.codes[i] = c.material;
        const int result = EvaluateAging(&request, 1);
        EXPECT_EQ(result, c.made ? 1 : 0) << c.count;
        if (c.made) {
            EXPECT_EQ(request.item.info.code, c.made);
        }
    }
}

// The server's carried items of the test: found by all three keys.
std::vector<sITEM> ServerItems;
// The callback handed to AnswerProcessRequest. It returns a pointer into ServerItems, so the list
// must not grow while that pointer is in use; null means that no carried item has all three keys.
// The context argument is unused.
const sITEM* FindServerItem(uint32_t code, int32_t serial, int32_t checksum, void*) {
    for (const sITEM& item : ServerItems)
        if (item.info.code == code && item.info.serial == serial && item.info.checksum == checksum)
            return &item;
    return nullptr;
}

TEST_F(ProcessOutcomesTest, TheServerAnswersFromItsOwnItemsFoundByTheirKeys) {
    sITEM own = Make(AXE, 4100);
    // With the server's critical at 3, the row's +1 must give 4. Had the forged 90 in the request
    // been used, the answer would be 91.
    own.info.critical = 3;
    sITEM stone = Make(AXE, 4101);
    stone.info.code = Sheltom(6);
    ServerItems = {own, stone};
    struct Case {
        const char* what;
        bool forgeItem, forgeKeys, unknownMaterial;
        int result;
    } cases[] = {
        {"the keys match", false, false, false, 1},
        {"the sent item's bytes are not trusted", true, false, false, 1},
        {"an item the server does not know", false, true, false, 0},
        {"a material the server does not know", false, false, true, 0},
    };
    for (const Case& c : cases) {
        request = {};
        request.item = own;
        if (c.forgeItem) request.item.info.critical = 90;
        if (c.forgeKeys) request.item.info.serial = 9999;
        request.codes[0] = stone.info.code;
        // Serial 1 belongs to neither carried item, so the lookup for this material finds nothing.
        request.serials[0] = c.unknownMaterial ? 1 : stone.info.serial;
        request.checksums[0] = stone.info.checksum;
        EXPECT_EQ(AnswerProcessRequest(&request, 0, FindServerItem, nullptr), c.result) << c.what;
        if (c.result) {
            EXPECT_EQ(request.item.info.critical, 4) << c.what;
        }
    }
    ServerItems.clear();
}

// Runs both kinds of request through AnswerProcessRequest with different faults in the keys.
// ServerItems is rebuilt for each case, with the processed item at index 0 and the materials after
// it.
TEST_F(ProcessOutcomesTest, EachKeyNamesOneCarriedItemAndCharmsCountOnlyWhenCarried) {
    // Lists the request's materials with the keys of server items made for them: each material
    // its own item, or (sameKeys) every material the keys of the first one.
    auto keyMaterials = [this](bool sameKeys) {
        // Stops at the first empty code, so it must run after the materials are placed and before
        // slot 11 is filled, which lies beyond the five used here.
        for (int i = 0; i < ITEM_PROCESS_KEYS && request.codes[i]; ++i) {
            ServerItems.push_back(Make(request.codes[i], 5000 + i));
            // Index 1 is the first material, since index 0 is the processed item. The reference is
            // taken after push_back because growing the vector would invalidate an earlier one.
            const sITEM& named = sameKeys ? ServerItems[1] : ServerItems.back();
            request.serials[i] = named.info.serial;
            request.checksums[i] = named.info.checksum;
        }
    };
    // At level 0 the threshold is 0, so t 0 already rises, and l 99 is past the double chance; an
    // accepted aging therefore gives exactly 3.
    Rolls({0, 0, 99});
    struct Case {
        const char* what;
        bool aging, sameKeys, itemAsMaterial, charm, charmCarried;
        int result;
    } cases[] = {
        {"five sheltoms, five items", false, false, false, false, false, 1},
        {"one sheltom named five times", false, true, false, false, false, 0},
        {"an aging with its own stones", true, false, false, false, false, 3},
        {"an aging with a carried charm", true, false, false, true, true, 3},
        {"an aging with a charm not carried", true, false, false, true, false, 0},
        {"the item named again as a material", true, false, true, false, false, 0},
    };
    for (const Case& c : cases) {
        ServerItems = {Make(c.aging ? AXE : ARMOUR, 4100)};
        if (c.aging) {
            AgeRequest(AXE, 0, c.charm ? 5 : 0);
        } else {
            Mix(ARMOUR, {Sheltom(1), Sheltom(1), Sheltom(1), Sheltom(1), Sheltom(1)});
        }
        // Puts the carried item in place of the one the helper made, so the request's keys match
        // an entry in the list.
        request.item = ServerItems[0];
        keyMaterials(c.sameKeys);
        if (c.itemAsMaterial) {
            request.codes[11] = request.item.info.code;
            request.serials[11] = request.item.info.serial;
            request.checksums[11] = request.item.info.checksum;
        }
        if (c.charm) {
            const sITEM charm = Make(CHARM_A[5], 7000);
            // The request names the charm's keys either way; only its presence in the carried list
            // differs between the two charm cases.
            if (c.charmCarried) ServerItems.push_back(charm);
            std::memcpy(reinterpret_cast<uint8_t*>(&request) + 960, &charm.info.serial, 4);
            std::memcpy(reinterpret_cast<uint8_t*>(&request) + 964, &charm.info.checksum, 4);
        }
        // An earlier aging case has consumed entries, so the script is rewound to give each case
        // the same rolls.
        NextRoll = 0;
        // The second argument chooses aging with 1 and mixing with 0. It is not EvaluateAging's
        // mode, where 1 would limit the attempt to the making recipes.
        EXPECT_EQ(AnswerProcessRequest(&request, c.aging ? 1 : 0, FindServerItem, nullptr), c.result)
            << c.what;
    }
    // The list is a global and outlives the test, so it is emptied here.
    ServerItems.clear();
}

} // namespace
} // namespace items_test
