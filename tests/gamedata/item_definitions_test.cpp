/*
 * Checks the chain from random ranges to finished items. The first tests pin down the range
 * helpers, because the item rolls express their bounds through the same rules. The definition
 * tests then write small text files into a temporary game folder and have the loader turn them
 * into an sDEF_ITEMINFO, where d.item holds the template and most ranges sit beside it. The roll
 * tests pass that record to the MakeItemFromDefinition functions and compare the resulting items
 * with the bounds, percentages and job codes. The random state and the global RollMiddleHalf are
 * shared by these calls, so tests that depend on them set them first.
 */
#include "gamedata/item_definitions.h"

#include "gamedata/item_short_codes.h"
#include "gamedata/job_table.h"
#include "items/item_table.h"
#include "base/random_range.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <set>
#include <string>

namespace {

using testing_support::ScopedGameDir;

// ---------------------------------------------------------------------------------------------
// Random helpers

TEST(RandomRangeTest, StaysInsideTheRangeAndReachesBothEnds) {
    testing_support::ScopedRandState rolls(7);
    std::set<int> seen;
    // Both ends are included, so -2..3 has 3 - (-2) + 1 = 6 possible values. With 500 draws,
    // missing one of them by chance is practically impossible, which lets the size check below
    // stand for full coverage.
    for (int i = 0; i < 500; ++i) {
        const int v = RandomRange(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST(RandomRangeTest, EmptySpanGivesTheUpperEnd) {
    EXPECT_EQ(RandomRange(5, 5), 5);
    EXPECT_EQ(RandomRange(5, 4), 4);                         // b - a + 1 == 0
    // The true span is 2^32, which does not fit in 32 bits and becomes 0. It must therefore take
    // the same path as the reversed pair above instead of being used as a divisor.
    EXPECT_EQ(RandomRange(INT32_MIN, INT32_MAX), INT32_MAX); // the span wraps to 0
}

TEST(RandomRangeTest, MiddleHalfModeLeavesOutTheOuterQuarters) {
    // The expected bounds move inwards by a quarter of b - a, with a half rounded up. For 10..30
    // the quarter is 5, giving 15..25. For 10..11 it is 0.25, so nothing is cut. For 10..12 it is
    // 0.5, which counts as 1 and leaves only 11. For the reversed pair the quarter is -5, so the
    // bounds become 35 and 15, and an empty span gives its upper end, 15.
    struct Case {
        int a, b, lo, hi;
    } cases[] = {
        {10, 30, 15, 25}, {10, 11, 10, 11}, {10, 12, 11, 11},
        {0, 100, 25, 75}, {30, 10, 15, 15}, // reversed: the empty middle gives b - q
    };
    testing_support::ScopedValue middleHalf(RollMiddleHalf, 1);
    testing_support::ScopedRandState rolls(3);
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) {
            const int v = RandomRangeMiddle(c.a, c.b);
            ASSERT_GE(v, c.lo) << c.a << ".." << c.b;
            ASSERT_LE(v, c.hi) << c.a << ".." << c.b;
            seen.insert(v);
        }
        // The bounds alone would also pass if the range were cut too far, so both ends must
        // actually turn up.
        EXPECT_TRUE(seen.count(c.lo) && seen.count(c.hi)) << c.a << ".." << c.b;
    }
    // With the mode off, the same call has to cover the whole range again. 10 and 12, which the
    // middle-half mode cuts away, come back.
    RollMiddleHalf = 0;
    std::set<int> seen;
    for (int i = 0; i < 400; ++i)
        seen.insert(RandomRangeMiddle(10, 12));
    EXPECT_EQ(seen, (std::set<int>{10, 11, 12}));
}

TEST(RandomRangeTest, TenthsAndHundredthsStepFromTheMinimum) {
    // The span is half a step, so there is no whole step to roll, and the result is the maximum
    // and not the minimum.
    EXPECT_FLOAT_EQ(RandomTenths(1.0f, 1.05f), 1.05f); // less than one step
    EXPECT_FLOAT_EQ(RandomHundredths(2.0f, 2.005f), 2.005f);
    testing_support::ScopedRandState rolls(11);
    std::set<int> tenths;
    for (int i = 0; i < 300; ++i) {
        const float v = RandomTenths(1.0f, 1.5f);
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 1.5f + 1e-5f);
        // Adding 0.5 before the cast rounds to the nearest step number. A value such as 1.2,
        // stored slightly too low, still counts as step 2 instead of being cut to 1.
        tenths.insert((int)((v - 1.0f) * 10 + 0.5f));
    }
    EXPECT_EQ(tenths, (std::set<int>{0, 1, 2, 3, 4, 5}));
    // The step count is taken in single precision: 1.3 - 1.0 is just under three tenths.
    for (int i = 0; i < 100; ++i)
        ASSERT_LT(RandomTenths(1.0f, 1.3f), 1.25f);
}

// From 1.0 to 0.9 is minus one tenth step. Counting both ends adds one, which makes the number of
// choices 0, so this case must return the maximum before any remainder is taken.
TEST(RandomRangeTest, AMaximumOneStepBelowTheMinimumDoesNotDivideByZero) {
    EXPECT_FLOAT_EQ(RandomTenths(1.0f, 0.9f), 0.9f);
    EXPECT_FLOAT_EQ(RandomHundredths(1.0f, 0.99f), 0.99f);
    // Values that do not fit a whole number are held, not converted blindly.
    const float v = RandomTenths(-3e38f, 3e38f);
    // The span of 6e38 is beyond the largest float, about 3.4e38, and becomes infinite. The
    // comparison also fails for a NaN, so it checks that the result is still a number.
    EXPECT_GE(v, -3e38f);
}

TEST(RandomRangeTest, HalfwayBetweenTruncates) {
    EXPECT_EQ(HalfwayBetween(-25, -15), -20);
    EXPECT_EQ(HalfwayBetween(5, 10), 7);
    // This case fixes the formula as a + (b - a) / 2, which gives -5 + 2 = -3. Computing (a + b) /
    // 2 would give -2. Item requirements depend on this rounding when a percent range has an odd
    // width.
    EXPECT_EQ(HalfwayBetween(-5, 0), -3);
}

// ---------------------------------------------------------------------------------------------
// Definition files

class ItemDefinitionTest : public ::testing::Test {
  protected:
    // Writes the text as a definition file and loads it by its bare name. The record is filled
    // with 0x5A first, so a field the loader fails to clear shows up as garbage instead of passing
    // as 0. EXPECT is used because gtest's ASSERT macros cannot return from a function with a
    // result, so a failed load is reported and the test carries on.
    sDEF_ITEMINFO Load(const std::string& text, const char* name = "item.txt") {
        game.dir().write(name, text);
        sDEF_ITEMINFO d;
        std::memset(&d, 0x5A, sizeof(d));
        EXPECT_EQ(LoadItemDefinitionFile(name, &d), 1);
        return d;
    }

    ScopedGameDir game;
};

// The readers name items by short code through the lookup the items' definition table hands down
// when it fills (the table is above them); every reader below relies on it, as the programs do.
TEST(ItemShortCodeTest, TheReadersLookUpTheItemTablesRows) {
    uint32_t code = 0;
    const int row = FindItemDefByShortCode("WA101", &code);
    // The row is compared with other lookups below, so a missing table entry has to stop the test
    // here. Otherwise two lookups that both return -1 would seem to agree.
    ASSERT_GE(row, 0);
    uint32_t looked = 0;
    // The lower-case spelling must find the same row as "WA101", since definition files may write
    // the code either way.
    EXPECT_EQ(LookUpItemShortCode("wa101", &looked), row);
    EXPECT_EQ(looked, code);
    EXPECT_EQ(looked, 0x01010100u);
    EXPECT_EQ(FindItemTableIndex(looked), row);
    looked = 7;
    EXPECT_EQ(LookUpItemShortCode("zz999", &looked), -1);
    EXPECT_EQ(looked, 7u); // an unknown code leaves the item code alone
}

TEST_F(ItemDefinitionTest, MissingFileLeavesTheRecordCleared) {
    sDEF_ITEMINFO d;
    std::memset(&d, 0x5A, sizeof(d));
    EXPECT_EQ(LoadItemDefinitionFile("none.txt", &d), 0);
    const sDEF_ITEMINFO zero{};
    // Failure still has an effect on the caller's record: it is zeroed, not left as it was. A
    // caller that wants to keep old values must load into a separate record.
    EXPECT_EQ(std::memcmp(&d, &zero, sizeof(d)), 0);
}

TEST_F(ItemDefinitionTest, ReadsFixedValuesRangesAndRequirements) {
    // One file covers many keys. The short code is in lower case, the quoted name keeps its
    // spaces, and the closing *NAME_TYPE line must not be mistaken for a name key, or the name
    // would become "x".
    const sDEF_ITEMINFO d =
        Load("*이름 \"Long Name Here\"\r\n*코드 wa101\r\n*무게 28\r\n*가격 120\r\n*내구력 40 60\r\n"
             "*공격력 4 6 9 12\r\n*명중력 20\r\n*흡수력 1.5 2.5\r\n*블럭율 0.25 0.5\r\n*마법숙련도 3.5\r\n"
             "*레벨 4\r\n*힘 30\r\n*건강 9\r\n*생명력상승 2 3\r\n*세트아이템 5 3\r\n*불 1 3\r\n*바람 7 9\r\n"
             "*기력재생 0.5 1.5\r\n*근력추가 10 20\r\n*발생제한 20\r\n*NAME_TYPE x\r\n");
    EXPECT_STREQ(d.item.name, "Long Name Here");
    EXPECT_EQ(d.item.code, 0x01010100u);
    EXPECT_EQ(d.item.weight, 28);
    EXPECT_EQ(d.item.price, 120);
    EXPECT_EQ(d.durability[0], 40);
    EXPECT_EQ(d.durability[1], 60);
    EXPECT_EQ(d.attack[0], 4);
    EXPECT_EQ(d.attack[3], 12);
    EXPECT_EQ(d.attackRating[0], 20);
    EXPECT_EQ(d.attackRating[1], 0); // a missing maximum is 0
    EXPECT_FLOAT_EQ(d.absorb[1], 2.5f);
    EXPECT_FLOAT_EQ(d.blockRate[0], 0.25f);
    EXPECT_FLOAT_EQ(d.item.magicMastery, 3.5f);
    EXPECT_EQ(d.item.reqLevel, 4);
    EXPECT_EQ(d.item.reqStrength, 30);
    EXPECT_EQ(d.item.reqHealth, 9);
    EXPECT_EQ(d.item.lifeGain[0], 2);
    EXPECT_EQ(d.item.lifeGain[1], 3);
    EXPECT_EQ(d.item.setId, 5);
    EXPECT_EQ(d.item.setPieces, 3);
    // The resistance key picks the row and the two numbers fill its minimum and maximum. Here the
    // first key lands in row 2 and the other in row 7.
    EXPECT_EQ(d.resist[2][0], 1);
    EXPECT_EQ(d.resist[7][1], 9);
    EXPECT_FLOAT_EQ(d.manaRegen[1], 1.5f);
    EXPECT_EQ(d.addStamina[1], 20);
    EXPECT_EQ(d.occurrenceLimit, 20);
    EXPECT_EQ(d.item.unique, 0);
}

TEST_F(ItemDefinitionTest, EnglishNameKeysIgnoreCaseAndTheLastNameWins) {
    EXPECT_STREQ(Load("*name First\r\n*J_name \"Second One\"\r\n").item.name, "Second One");
    // Keys are matched as whole words. The second file's longer key only begins with the name key,
    // so its value is ignored and "Only" stays.
    EXPECT_STREQ(Load("*이름 Only\r\n*이름X Other\r\n").item.name, "Only");
}

TEST_F(ItemDefinitionTest, UnknownShortCodeLeavesTheCodeZero) {
    // An unknown short code does not make the load fail, since Load still expects 1. Code 0 is the
    // only sign of it, so callers have to check the code themselves.
    EXPECT_EQ(Load("*코드 ZZ999\r\n").item.code, 0u);
}

TEST_F(ItemDefinitionTest, UniqueColourSumsTheEffectAndTheColours) {
    // 65539 is 0x10003, so its low 16 bits are 3 and the sum becomes 3 + 40 + 120 + 200 + 255 =
    // 618.
    const sDEF_ITEMINFO d = Load("*유니크\r\n*유니크색상 40 120 200 255 1 1.5\r\n*이펙트설정 65539\r\n");
    EXPECT_EQ(d.item.unique, 1);
    EXPECT_EQ(d.item.glowColour[3], 255);
    EXPECT_EQ(d.item.glowParam, 1);
    // The scale is stored as a whole number in 256ths: 1.5 x 256 = 384.
    EXPECT_EQ(d.item.glowScale, 384);
    EXPECT_EQ(d.item.glowSum, (int16_t)(3 + 40 + 120 + 200 + 255)); // low 16 bits of the effect
    // Without the flag the sum stays 0.
    EXPECT_EQ(Load("*유니크색상 1 2 3 4 0\r\n*이펙트설정 7\r\n").item.glowSum, 0);
}

TEST_F(ItemDefinitionTest, SpecialisationTakesTheLastJobNameAndListsRandomJobs) {
    // Names without a job row are skipped, case is ignored and a later known name replaces an
    // earlier one. "Fighter" therefore gives way to "warrior", while the random list takes Archer
    // and Atalanta and drops Nobody without using up a slot.
    sDEF_ITEMINFO d = Load("**특화 Fighter\r\n**특화 nobody warrior\r\n"
                           "**특화랜덤 Archer atalanta Nobody\r\n**명중력 10 20\r\n**공격력 1 7\r\n"
                           "**라이프재생 0.5\r\n**사정거리 20\r\n");
    EXPECT_EQ(d.item.specClass, 0x20); // "Warrior", a second-tier row
    EXPECT_EQ(d.specRandomJobCount, 2);
    EXPECT_EQ(d.specRandomJobs[0], JOB_CODE_ARCHER);
    EXPECT_EQ(d.specRandomJobs[1], JOB_CODE_ATALANTA);
    EXPECT_EQ(d.specAttackRating[1], 20);
    EXPECT_EQ(d.item.special.attack[1], 7);
    EXPECT_FLOAT_EQ(d.item.special.lifeRegen, 0.5f);
    EXPECT_EQ(d.item.special.range, 20);

    // The random list holds at most twelve jobs.
    d = Load("**특화랜덤 Fighter Fighter Fighter Fighter Fighter Fighter Fighter\r\n"
             "**특화랜덤 Archer Archer Archer Archer Archer Archer Archer\r\n");
    // The two lines add up instead of replacing each other. Seven Fighters fill slots 0 to 6, five
    // Archers fill 7 to 11, and the last two Archers are dropped without writing past the array.
    EXPECT_EQ(d.specRandomJobCount, ITEM_SPEC_RANDOM_JOBS);
    EXPECT_EQ(d.specRandomJobs[11], JOB_CODE_ARCHER);
}

TEST_F(ItemDefinitionTest, LinkContinuesInTheFolderOfTheFirstFileAndSkipsTheRest) {
    // The chain runs from a.txt to base.inc to loop.txt and back to base.inc. The linked names
    // carry no folder, so they are found only if the folder of the first file is used. Values read
    // before a link are kept, and a link ends the file it stands in.
    game.dir().write("items/base.inc", "*무게 7\r\n*연결파일 loop.txt\r\n");
    game.dir().write("items/loop.txt", "*가격 99\r\n*연결파일 base.inc\r\n*크리티컬 5\r\n");
    game.dir().write("items/a.txt", "*이름 A\r\n*연결파일 \"base.inc\"\r\n*가격 1\r\n");
    sDEF_ITEMINFO d;
    ASSERT_EQ(LoadItemDefinitionFile("items/a.txt", &d), 1);
    EXPECT_STREQ(d.item.name, "A");
    EXPECT_EQ(d.item.weight, 7);
    EXPECT_EQ(d.item.price, 99);   // the line after the first link was never read
    EXPECT_EQ(d.item.critical, 0); // the link back to base.inc was refused, reading ended
}

// A broken link is not a load failure. The loader still returns 1 and keeps what it read before
// the link, but the lines after the link are not read.
TEST_F(ItemDefinitionTest, LinkToAMissingFileEndsReading) {
    const sDEF_ITEMINFO d = Load("*무게 3\r\n*연결파일 gone.txt\r\n*가격 1\r\n");
    EXPECT_EQ(d.item.weight, 3);
    EXPECT_EQ(d.item.price, 0);
}

// ---------------------------------------------------------------------------------------------
// Rolls

class ItemRollTest : public ItemDefinitionTest {
  protected:
    // A fixed start for each test makes the counts and the "both ends were seen" checks below
    // repeatable.
    testing_support::ScopedRandState rolls{12345};
};

TEST_F(ItemRollTest, ZeroRangesKeepTheTemplateValues) {
    const sDEF_ITEMINFO d = Load("*무게 5\r\n*내구력 0 0\r\n*공격력 0 0 0 0\r\n");
    // The item is deliberately left uninitialised, so the values checked below must all be written
    // by the roll itself.
    sITEMINFO it;
    ASSERT_EQ(MakeItemFromDefinition(&it, &d, 0), 1);
    EXPECT_EQ(it.durability, 0);
    EXPECT_EQ(it.maxDurability, 0);
    EXPECT_EQ(it.attackMin, 0);
    EXPECT_EQ(it.attackMax, 0);
    EXPECT_EQ(it.weight, 5);
    EXPECT_EQ(it.specClass, 0);
}

TEST_F(ItemRollTest, RangesRollInsideTheirBounds) {
    const sDEF_ITEMINFO d = Load("*내구력 40 60\r\n*공격력 5 10 20 30\r\n*방어력 7\r\n*흡수력 1.0 1.5\r\n"
                                 "*블럭율 0.1 0.2\r\n*라이프추가 3 6\r\n*독 2 4\r\n");
    for (int i = 0; i < 200; ++i) {
        sITEMINFO it;
        MakeItemFromDefinition(&it, &d, 0);
        ASSERT_GE(it.maxDurability, 40);
        ASSERT_LE(it.maxDurability, 60);
        // Current durability is rolled after the maximum and depends on it, from half of it up to
        // all of it. A maximum of 40 allows 20 to 40.
        ASSERT_GE(it.durability, it.maxDurability / 2);
        ASSERT_LE(it.durability, it.maxDurability);
        ASSERT_GE(it.attackMin, 5);
        ASSERT_LE(it.attackMin, 10);
        ASSERT_GE(it.attackMax, 20);
        ASSERT_LE(it.attackMax, 30);
        ASSERT_EQ(it.defence, 7); // no maximum: the minimum
        ASSERT_GE(it.absorb, 1.0f);
        // Fractional values are built by adding steps in single precision and can end slightly
        // above the written maximum, hence the small tolerance.
        ASSERT_LE(it.absorb, 1.5f + 1e-5f);
        ASSERT_GE(it.blockRate, 0.1f - 1e-6f);
        ASSERT_LE(it.blockRate, 0.2f + 1e-6f);
        ASSERT_GE(it.addLife, 3.0f);
        ASSERT_LE(it.addLife, 6.0f);
        ASSERT_GE(it.resist[5], 2);
        ASSERT_LE(it.resist[5], 4);
    }
}

TEST_F(ItemRollTest, MiddleHalfNarrowsTheWholeNumberRanges) {
    const sDEF_ITEMINFO d = Load("*방어력 10 30\r\n*명중력 10 12\r\n");
    for (int i = 0; i < 200; ++i) {
        sITEMINFO it;
        MakeItemFromDefinitionEx(&it, &d, 0, 1);
        ASSERT_GE(it.defence, 15);
        ASSERT_LE(it.defence, 25);
        ASSERT_EQ(it.attackRating, 11);
    }
    // The last argument is stored in the global and stays there after the call. Code that calls
    // RandomRangeMiddle directly afterwards gets whichever mode the last roll left behind.
    EXPECT_EQ(RollMiddleHalf, 1);
    sITEMINFO it;
    MakeItemFromDefinition(&it, &d, 0);
    EXPECT_EQ(RollMiddleHalf, 0); // every roll sets its own mode
}

TEST_F(ItemRollTest, ItemMadeForArcherLowersStrengthAndRaisesThePrice) {
    const sDEF_ITEMINFO d = Load("*가격 100\r\n*힘 100\r\n*민첩성 50\r\n*레벨 10\r\n**특화 Archer\r\n"
                                 "**흡수력 0.5 0.9\r\n**명중력 10 20\r\n**블럭율 1 2\r\n");
    std::set<int> strengths;
    for (int i = 0; i < 300; ++i) {
        sITEMINFO it;
        MakeItemFromDefinition(&it, &d, 3); // class 3: the archer's first tier
        ASSERT_EQ(it.specClass, JOB_CODE_ARCHER);
        // A specialised item costs a fifth more: 100 becomes 120. This part is not random, so the
        // value is exact.
        ASSERT_EQ(it.price, 120);
        ASSERT_GE(it.reqStrength, 75);
        ASSERT_LE(it.reqStrength, 85);
        // The archer's agility change is positive. 50 raised by 15 to 25 percent is 57.5 to 62.5,
        // and dropping the fraction gives 57 to 62.
        ASSERT_GE(it.reqAgility, 57); // +15..25 %
        ASSERT_LE(it.reqAgility, 62);
        ASSERT_EQ(it.reqLevel, 10); // the row's level change is 0
        ASSERT_GE(it.special.absorb, 0.5f - 1e-6f);
        ASSERT_LE(it.special.absorb, 0.9f + 1e-6f);
        ASSERT_GE(it.special.attackRating, 10);
        ASSERT_LE(it.special.attackRating, 20);
        ASSERT_GE(it.special.blockRate, 1.0f);
        strengths.insert(it.reqStrength);
    }
    EXPECT_TRUE(strengths.count(75) && strengths.count(85));

    // The basic roll keeps the template's specialisation block rate.
    sITEMINFO it;
    MakeItemFromDefinitionBasic(&it, &d, 3, 0);
    EXPECT_EQ(it.specClass, JOB_CODE_ARCHER);
    // The range 1..2 is kept outside d.item, so the template's own specialisation block rate is
    // still 0. The basic roll leaves that 0 in place, while the full roll above replaces it.
    EXPECT_EQ(it.special.blockRate, 0.0f);
}

TEST_F(ItemRollTest, WithoutAJobTheSpecialisationComesSometimes) {
    const sDEF_ITEMINFO d = Load("**특화 Fighter\r\n**방어력 5 9\r\n**공격속도 2\r\n");
    int with = 0, without = 0;
    for (int i = 0; i < 400; ++i) {
        sITEMINFO it;
        MakeItemFromDefinition(&it, &d, 0);
        if (it.specClass == JOB_CODE_FIGHTER) {
            ++with;
            ASSERT_GE(it.special.defence, 5);
            // Values given as a single number, like this one, come straight from the template,
            // while the defence range above is rolled.
            ASSERT_EQ(it.special.attackSpeed, 2);
        } else {
            ++without;
            ASSERT_EQ(it.specClass, 0);
            const sITEM_SPEC zero{};
            // An item without a specialisation must not carry leftovers from the template. The
            // attack speed of 2 is wiped as well, so the whole block compares equal to zero.
            ASSERT_EQ(std::memcmp(&it.special, &zero, sizeof(zero)), 0);
        }
    }
    // Four draws in ten go on to a specialisation.
    EXPECT_GT(with, 100);
    EXPECT_GT(without, 180);
}

// A class number of 100 plus a class excludes that class, so 103 rules out the archer, class 3.
// With only Archer in the list nothing is left and the item stays plain. With Knight beside it,
// the result is Knight or no specialisation.
TEST_F(ItemRollTest, ExcludedClassNeverGetsItsJobFromTheList) {
    const sDEF_ITEMINFO onlyArcher = Load("**특화랜덤 Archer\r\n");
    const sDEF_ITEMINFO archerOrKnight = Load("**특화랜덤 Archer Knight\r\n", "b.txt");
    int knights = 0;
    for (int i = 0; i < 300; ++i) {
        sITEMINFO it;
        MakeItemFromDefinition(&it, &onlyArcher, 103);
        ASSERT_EQ(it.specClass, 0);
        MakeItemFromDefinition(&it, &archerOrKnight, 103);
        ASSERT_NE(it.specClass, JOB_CODE_ARCHER);
        knights += it.specClass == JOB_CODE_KNIGHT;
    }
    EXPECT_GT(knights, 0);
}

TEST_F(ItemRollTest, JobOutsideTheListAndTheTemplateCountsForNothing) {
    // Class 6 (knight) is neither the template's job nor in the list: rolled as with no job.
    const sDEF_ITEMINFO d = Load("**특화랜덤 Archer\r\n");
    for (int i = 0; i < 200; ++i) {
        sITEMINFO it;
        MakeItemFromDefinition(&it, &d, 6);
        ASSERT_TRUE(it.specClass == 0 || it.specClass == JOB_CODE_ARCHER);
    }
    // A job in the list is always taken.
    for (int i = 0; i < 50; ++i) {
        sITEMINFO it;
        MakeItemFromDefinition(&it, &d, 3);
        ASSERT_EQ(it.specClass, JOB_CODE_ARCHER);
    }
}

TEST_F(ItemRollTest, JobNumberWithoutARowCountsAsNoJob) {
    // Classes 12 and up have no row in the job table: the roll goes on as with no job.
    const sDEF_ITEMINFO d = Load("*가격 100\r\n**특화 Archer\r\n");
    // 99 lies just below the numbers used for exclusion. 0x05000003 has 3 in its low part and must
    // not be cut down to the archer's class: that would specialise all 200 rolls, and excluding
    // the archer would give none.
    for (int job : {12, 50, 99, 0x05000003}) {
        int with = 0;
        for (int i = 0; i < 200; ++i) {
            sITEMINFO it;
            ASSERT_EQ(MakeItemFromDefinition(&it, &d, job), 1);
            ASSERT_TRUE(it.specClass == 0 || it.specClass == JOB_CODE_ARCHER) << job;
            with += it.specClass == JOB_CODE_ARCHER;
        }
        EXPECT_GT(with, 0) << job;
        EXPECT_LT(with, 200) << job; // a job would always take the specialisation
    }
}

TEST_F(ItemRollTest, FixedItemTakesTheLowestValuesAndHalfwayRequirements) {
    sDEF_ITEMINFO d = Load("*내구력 40 60\r\n*공격력 5 10 20 30\r\n*방어력 10 30\r\n*흡수력 1.2 1.8\r\n"
                           "*힘 100\r\n*민첩성 40\r\n**특화 Archer\r\n**명중력 10 21\r\n**흡수력 0.3 0.9\r\n"
                           "*마나추가 4 8\r\n");
    // This variant writes the result back into d.item, so the template values are replaced and the
    // record should not be used for another roll afterwards.
    ASSERT_EQ(MakeItemFromDefinitionFixed(&d), 1);
    const sITEMINFO& it = d.item;
    EXPECT_EQ(it.durability, 40);
    // Nothing is rolled here, so current and maximum durability are both the range's minimum. The
    // item starts undamaged instead of somewhere between half and full.
    EXPECT_EQ(it.maxDurability, 40);
    EXPECT_EQ(it.attackMin, 5);
    // The four attack numbers are two ranges, 5..10 for the low value and 20..30 for the high one.
    // The lowest of the second range is 20.
    EXPECT_EQ(it.attackMax, 20);
    EXPECT_EQ(it.defence, 10);
    EXPECT_FLOAT_EQ(it.absorb, 1.2f);
    EXPECT_FLOAT_EQ(it.addMana, 4.0f);
    EXPECT_EQ(it.reqStrength, 80); // 100 x -20 / 100
    EXPECT_EQ(it.reqAgility, 48);  // 40 x 20 / 100
    // Specialised attack rating follows the halfway rule, 10 + 11 / 2 = 15 in whole numbers, while
    // the specialised absorb below takes its minimum.
    EXPECT_EQ(it.special.attackRating, 15);
    EXPECT_FLOAT_EQ(it.special.absorb, 0.3f);

    // Lines starting with ** only supply values. Without a job name there is no specialisation for
    // them to belong to.
    sDEF_ITEMINFO plain = Load("*방어력 3 9\r\n**방어력 1 2\r\n**사정거리 9\r\n", "c.txt");
    MakeItemFromDefinitionFixed(&plain);
    EXPECT_EQ(plain.item.defence, 3);
    EXPECT_EQ(plain.item.special.range, 0); // no specialisation: the block is cleared
}

TEST_F(ItemDefinitionTest, EveryJobRowChangesTheRequirementsByItsHalfwayPercent) {
    struct Row {
        const char* job;
        // Codes are whole values, not sets of flags. Assassin 0x5 shares its bits with Mechanician
        // 0x1 and Pikeman 0x4, and Shaman 0x50000 with Knight and Priestess, so they must be
        // compared for equality and not tested bit by bit.
        int32_t code;
        int percent[6][2]; // level, strength, spirit, talent, agility, health
    };
    static const Row rows[] = {
        {"Mechanician", 0x1, {{0, 0}, {5, 15}, {-20, -10}, {0, 0}, {-25, -15}, {0, 0}}},
        {"Fighter", 0x2, {{0, 0}, {10, 15}, {-20, -15}, {0, 0}, {-20, -15}, {0, 0}}},
        {"Pikeman", 0x4, {{0, 0}, {10, 15}, {-20, -15}, {0, 0}, {-25, -15}, {0, 0}}},
        {"Archer", 0x8, {{0, 0}, {-25, -15}, {-20, -10}, {0, 0}, {15, 25}, {0, 0}}},
        {"Assassin", 0x5, {{0, 0}, {10, 15}, {-20, -15}, {0, 0}, {-20, -15}, {0, 0}}},
        {"Knight", 0x10000, {{0, 0}, {5, 15}, {-15, -10}, {5, 10}, {-25, -15}, {0, 0}}},
        {"Atalanta", 0x20000, {{0, 0}, {-20, -15}, {-20, -10}, {0, 0}, {15, 25}, {0, 0}}},
        {"Priestess", 0x40000, {{0, 0}, {-25, -20}, {15, 20}, {-15, -10}, {-20, -15}, {0, 0}}},
        {"Magician", 0x80000, {{0, 0}, {-25, -20}, {15, 25}, {-15, -10}, {-20, -15}, {0, 0}}},
        {"Shaman", 0x50000, {{0, 0}, {-25, -20}, {15, 20}, {-15, -10}, {-20, -15}, {0, 0}}},
        {"MartialArtist", 0x6, {{0, 0}, {10, 15}, {-20, -15}, {0, 0}, {-20, -15}, {0, 0}}},
    };
    // Each requirement starts at 1000 so every percent shows in whole numbers; a requirement
    // changes only where its row minimum is not 0.
    for (const Row& row : rows) {
        sDEF_ITEMINFO d = Load(std::string("*레벨 1000\r\n*힘 1000\r\n*정신력 1000\r\n*재능 1000\r\n"
                                           "*민첩성 1000\r\n*건강 1000\r\n**특화 ") +
                               row.job + "\r\n");
        ASSERT_EQ(MakeItemFromDefinitionFixed(&d), 1);
        const sITEMINFO& it = d.item;
        EXPECT_EQ(it.specClass, row.code) << row.job;
        const int got[6] = {it.reqLevel,  it.reqStrength, it.reqSpirit,
                            it.reqTalent, it.reqAgility,  it.reqHealth};
        for (int k = 0; k < 6; ++k) {
            const int lo = row.percent[k][0], hi = row.percent[k][1];
            // For the knight's spirit, -15..-10 gives -15 + 5 / 2 = -13 percent, so 1000 becomes
            // 870. The fighter's strength, 10..15, gives 12 percent and 1120.
            const int expected = lo ? 1000 + 1000 * (lo + (hi - lo) / 2) / 100 : 1000;
            EXPECT_EQ(got[k], expected) << row.job << " requirement " << k;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Sample data

TEST(ItemSampleDataTest, EverySampleDefinitionLoadsWithAKnownCode) {
    const std::string folder = std::string(GAME_DATA_DIR) + "/gameserver/openitem";
    DIR* dir = opendir(folder.c_str());
    ASSERT_NE(dir, nullptr);
    int loaded = 0;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // The length check must come first. For "." and ".." the unsigned size() - 4 would wrap to
        // a huge position and substr would throw.
        if (name.size() < 5 || name.substr(name.size() - 4) != ".txt") continue;
        sDEF_ITEMINFO d;
        ASSERT_EQ(LoadItemDefinitionFile((folder + "/" + name).c_str(), &d), 1) << name;
        // Loading succeeds even with an unknown short code, so the code has to be checked
        // separately. A sample naming an item that is not in the table shows up here as 0.
        EXPECT_NE(d.item.code, 0u) << name;
        EXPECT_NE(d.item.name[0], 0) << name;
        sITEMINFO it;
        MakeItemFromDefinitionEx(&it, &d, 0, 1);
        EXPECT_EQ(it.code, d.item.code);
        ++loaded;
    }
    closedir(dir);
    // Without a minimum count, an empty folder would let the test pass with nothing checked.
    EXPECT_GE(loaded, 5);

    sDEF_ITEMINFO jerkin; // follows its link for the resistances
    ASSERT_EQ(LoadItemDefinitionFile((folder + "/da101.txt").c_str(), &jerkin), 1);
    EXPECT_EQ(jerkin.resist[0][1], 4);
}

} // namespace
