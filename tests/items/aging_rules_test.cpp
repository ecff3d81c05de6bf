// The aging step-down by family and the maturing counter of worn items.
#include "items/aging_rules.h"
#include "items/items_fixture.h"

#include <cmath>
#include <vector>

namespace items_test {
namespace {

constexpr uint32_t BOOTS = 0x02020100, GLOVES = 0x02030100;

// Both counters are held by members, so they are set up before each test body and released after
// it. AgingStepCount starts at 0 here because AgeItemDown writes it and the first test reads it
// back.
class AgingRulesTest : public ItemsTest {
  protected:
    ScopedValue<int32_t> steps{AgingStepCount, 0};
    ScopedValue<int32_t> serials{ItemSerialCounter};

    // Builds a bare record instead of a generated item, so each expected loss can be read against
    // round numbers. A field the step-down touches must start above zero, or a loss could not be
    // told from a field that was empty anyway. The three maturing fields are non-zero for the same
    // reason: the tests check that they are cleared.
    static sITEMINFO Aged(uint32_t code, int level) {
        sITEMINFO info{};
        info.code = code;
        info.agingLevel = static_cast<int16_t>(level);
        info.attackMin = 50;
        info.attackMax = 60;
        info.attackRating = 300;
        info.critical = 10;
        info.absorb = 5.0f;
        info.blockRate = 10.0f;
        info.defence = 210;
        info.addMana = 100;
        info.maxDurability = info.durability = 200;
        info.reqLevel = 60;
        info.maturingState = 1;
        info.maturingCount = 7;
        info.maturingMax = 90;
        return info;
    }
};

// The depth is one less than the number of levels taken back (N), so depth 1 from level 12 ends at
// level 10. Durability rises where the other values fall: a sword gains 3 per level, 200 to 206
// for N2. Defence shrinks by division with the fraction dropped: armlets go 210, 190, 172, 156 by
// 1.1 each time, and armour goes 210, 200, 190 by 1.05.
TEST_F(AgingRulesTest, TheStepDownTakesBackWhatTheLevelsGaveByFamily) {
    struct Case {
        const char* what;
        uint32_t code;
        int level, depth;
        // The loss columns hold differences from the values of Aged, while newLevel, reqLevel,
        // maxDurability, defence and mana hold the final value. A new row must keep the two kinds
        // apart: a sword that loses no defence has 210 there, not 0.
        int newLevel, attackLoss, ratingLoss, criticalLoss, reqLevel, maxDurability;
        float absorbLoss, blockLoss;
        int defence;
        float mana;
    } cases[] = {
        {"sword L12 N2", 0x01010100, 12, 1, 10, 4, 20, 0, 59, 206, 0, 0, 210, 100},
        {"sword L21 N3, new level even", 0x01010100, 21, 2, 18, 8, 30, 0, 59, 209, 0, 0, 210, 100},
        {"sword below level 10 loses N", 0x01030100, 5, 1, 3, 2, 20, 0, 59, 206, 0, 0, 210, 100},
        {"sword N4 from level 10 keeps its attack", 0x01010100, 14, 3, 10, 0, 40, 0, 59, 212, 0, 0, 210, 100},
        {"claw L12 N3, new level odd", 0x01020100, 12, 2, 9, 6, 15, 2, 58, 200, 0, 0, 210, 100},
        {"staff loses mana", 0x01040100, 8, 1, 6, 2, 20, 0, 59, 200, 0, 0, 210, 80},
        {"shield L9 N3", 0x02040100, 9, 2, 6, 0, 0, 0, 59, 209, 0.6f, 1.0f, 210, 100},
        {"shield L10 N3", 0x02040100, 10, 2, 7, 0, 0, 0, 58, 209, 0.8f, 2.0f, 210, 100},
        {"armour N2 from L11", 0x02010100, 11, 1, 9, 0, 0, 0, 59, 206, 2.0f, 0, 190, 100},
        {"boots N1 from L12 keep the absorb", 0x02020100, 12, 0, 11, 0, 0, 0, 59, 203, 0, 0, 190, 100},
        {"a family outside the table", 0x03040100, 6, 1, 4, 0, 0, 0, 59, 200, 0, 0, 210, 100},
        {"scythe L12 N2: attack, critical, durability", 0x01060100, 12, 1, 10, 4, 0, 1, 59, 206, 0, 0, 210,
         100},
        {"bow L21 N3: attack and critical only", 0x01080100, 21, 2, 18, 8, 0, 1, 59, 200, 0, 0, 210, 100},
        {"armlets L11 N3: defence 10 three times, rating 5", 0x03020100, 11, 2, 8, 0, 15, 0, 59, 209, 0, 0,
         156, 100},
    };
    for (const Case& c : cases) {
        sITEMINFO info = Aged(c.code, c.level);
        EXPECT_EQ(AgeItemDown(&info, c.depth), 1);
        EXPECT_EQ(AgingStepCount, c.depth + 1) << c.what;
        EXPECT_EQ(info.agingLevel, c.newLevel) << c.what;
        EXPECT_EQ(50 - info.attackMin, c.attackLoss) << c.what;
        EXPECT_EQ(60 - info.attackMax, c.attackLoss) << c.what;
        EXPECT_EQ(300 - info.attackRating, c.ratingLoss) << c.what;
        // The critical rows fit one point for each even level taken back. The claw from level 12
        // with N3 gives up 12, 11 and 10 and loses 2; the bow from 21 gives up 21, 20 and 19 and
        // loses 1. The shield's block follows the same pattern.
        EXPECT_EQ(10 - info.critical, c.criticalLoss) << c.what;
        EXPECT_EQ(info.reqLevel, c.reqLevel) << c.what;
        EXPECT_EQ(info.maxDurability, c.maxDurability) << c.what;
        EXPECT_NEAR(5.0f - info.absorb, c.absorbLoss, 1e-4) << c.what;
        EXPECT_NEAR(10.0f - info.blockRate, c.blockLoss, 1e-4) << c.what;
        EXPECT_EQ(info.defence, c.defence) << c.what;
        EXPECT_NEAR(info.addMana, c.mana, 1e-4) << c.what;
        // One sum covers all three fields, which works because Aged starts them at 1, 7 and 90.
        // Leaving one of them as it was would already make the sum differ from 0.
        EXPECT_EQ(info.maturingState + info.maturingCount + info.maturingMax, 0) << c.what;
    }
}

// Every family of the step table takes back its own steps and no other: two levels from level 12
// (attack 4, absorb multiple 4, one critical, one block).
TEST_F(AgingRulesTest, EveryFamilyOfTheStepTableTakesBackItsOwnSteps) {
    struct Steps {
        int attack, rating, critical, maxDurability, defence;
        float mana, block, absorb;
    };
    // As in the first table, maxDurability and defence are final values and the rest are losses.
    // NoneSteps therefore carries 200 and 210, the untouched values. The absorb figures are the
    // multiple 4 times the family's unit: 0.8 for a unit of 0.2, 2.0 for a unit of 0.5.
    constexpr Steps SwordSteps{4, 20, 0, 206, 210, 0, 0, 0}, ClawSteps{4, 10, 1, 200, 210, 0, 0, 0},
        StaffSteps{4, 20, 0, 200, 210, 20, 0, 0}, ScytheSteps{4, 0, 1, 206, 210, 0, 0, 0},
        BowSteps{4, 0, 1, 200, 210, 0, 0, 0}, ShieldSteps{0, 0, 0, 206, 210, 0, 1.0f, 0.8f},
        ArmourSteps{0, 0, 0, 206, 190, 0, 0, 2.0f}, BootsSteps{0, 0, 0, 206, 172, 0, 0, 2.0f},
        ArmletsSteps{0, 10, 0, 206, 172, 0, 0, 0}, NoneSteps{0, 0, 0, 200, 210, 0, 0, 0};
    struct Row {
        std::vector<uint32_t> families;
        Steps steps;
    } rows[] = {
        {{0x01010000, 0x01030000}, SwordSteps},
        {{0x01020000, 0x01050000, 0x01070000, 0x010A0000, 0x010B0000}, ClawSteps},
        {{0x01040000, 0x01090000}, StaffSteps},
        {{0x01060000}, ScytheSteps},
        {{0x01080000}, BowSteps},
        {{0x02040000}, ShieldSteps},
        {{0x02010000, 0x02050000, 0x02120000, 0x02130000}, ArmourSteps},
        {{0x02020000, 0x02030000, 0x03030000}, BootsSteps},
        {{0x03020000}, ArmletsSteps},
        {{0x02060000, 0x03010000, 0x03040000, 0x04010000, 0x010C0000}, NoneSteps},
    };
    for (const Row& row : rows) {
        for (uint32_t family : row.families) {
            SCOPED_TRACE(testing::Message() << std::hex << family);
            // Only the upper half of the code names the family; the low part is the same 0x0100 in
            // every row, so a difference between rows comes from the family alone.
            sITEMINFO info = Aged(family | 0x0100, 12);
            AgeItemDown(&info, 1);
            const Steps& s = row.steps;
            EXPECT_EQ(info.agingLevel, 10);
            EXPECT_EQ(50 - info.attackMin, s.attack);
            EXPECT_EQ(60 - info.attackMax, s.attack);
            EXPECT_EQ(300 - info.attackRating, s.rating);
            EXPECT_EQ(10 - info.critical, s.critical);
            EXPECT_EQ(info.maxDurability, s.maxDurability);
            EXPECT_EQ(info.defence, s.defence);
            EXPECT_NEAR(100.0f - info.addMana, s.mana, 1e-4);
            EXPECT_NEAR(10.0f - info.blockRate, s.block, 1e-4);
            EXPECT_NEAR(5.0f - info.absorb, s.absorb, 1e-4);
        }
    }
}

// Every cell of the two step-down tables, read through a sword (attack) and a shield (absorb by
// 0.2), from each level column and below level 10.
TEST_F(AgingRulesTest, EveryCellOfTheAttackAndAbsorbTablesIsTakenBack) {
    // The attack cells add up level by level: 1 for a level below 10, 2 from 10 to 19, 3 from 20.
    // From level 21 with N = 3 that is 3 + 3 + 2 = 8. The absorb cells are the same, except that a
    // single level taken back from 10 or above takes nothing.
    struct Column {
        int level;
        int attack[3]; // N = 1, 2, 3
        int absorb[3]; // multiples of 0.2
    } columns[] = {
        {5, {1, 2, 3}, {1, 2, 3}},  {9, {1, 2, 3}, {1, 2, 3}},  {10, {2, 3, 4}, {0, 3, 4}},
        {11, {2, 4, 5}, {0, 4, 5}}, {12, {2, 4, 6}, {0, 4, 6}}, {19, {2, 4, 6}, {0, 4, 6}},
        {20, {3, 5, 7}, {0, 5, 7}}, {21, {3, 6, 8}, {0, 6, 8}}, {22, {3, 6, 9}, {0, 6, 9}},
        {30, {3, 6, 9}, {0, 6, 9}},
    };
    for (const Column& c : columns) {
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(testing::Message() << "level " << c.level << " N " << n);
            sITEMINFO sword = Aged(0x01010100, c.level);
            // The depth argument is N - 1, and the expected arrays are indexed the same way.
            AgeItemDown(&sword, n - 1);
            EXPECT_EQ(50 - sword.attackMin, c.attack[n - 1]);
            EXPECT_EQ(60 - sword.attackMax, c.attack[n - 1]);
            sITEMINFO shield = Aged(0x02040100, c.level);
            AgeItemDown(&shield, n - 1);
            EXPECT_NEAR(5.0f - shield.absorb, 0.2f * static_cast<float>(c.absorb[n - 1]), 1e-4);
        }
        // Four levels taken back from level 10 or more take nothing; below 10 they take four.
        sITEMINFO sword = Aged(0x01010100, c.level);
        // Fresh items are needed here, since the ones in the loop above have already lost levels
        // and values.
        sITEMINFO shield = Aged(0x02040100, c.level);
        AgeItemDown(&sword, 3);
        AgeItemDown(&shield, 3);
        EXPECT_EQ(50 - sword.attackMin, c.level < 10 ? 4 : 0) << c.level;
        EXPECT_NEAR(5.0f - shield.absorb, c.level < 10 ? 0.8f : 0.0f, 1e-4) << c.level;
    }
}

// An ordinary step-down lowers the requirement by one, but a requirement of exactly 100 is exempt
// from that. From level 12, N2 ends at the even level 10 and leaves 100. N3 ends at the odd level
// 9, where a separate reduction applies regardless and gives 99; the claw in the first table loses
// both and drops from 60 to 58.
TEST_F(AgingRulesTest, TheLevelRequirementOfOneHundredStaysButTheOddStepStillTakesOne) {
    sITEMINFO info = Aged(0x01010100, 12);
    info.reqLevel = 100;
    AgeItemDown(&info, 1);
    EXPECT_EQ(info.reqLevel, 100);
    info = Aged(0x01010100, 12);
    info.reqLevel = 100;
    AgeItemDown(&info, 2);
    EXPECT_EQ(info.agingLevel, 9);
    EXPECT_EQ(info.reqLevel, 99);
}

// The maximum is clamped at 0 after the step's own gain, which is far too small to lift -500. The
// current durability of 10 follows the maximum down, so it does not stay above it.
TEST_F(AgingRulesTest, ANegativeDurabilityBecomesZero) {
    sITEMINFO info = Aged(0x01010100, 3);
    info.maxDurability = -500;
    info.durability = 10;
    AgeItemDown(&info, 0);
    EXPECT_EQ(info.maxDurability, 0);
    EXPECT_EQ(info.durability, 0);
}

TEST_F(AgingRulesTest, AMixedItemCannotBeAged) {
    sITEM item = Make(AXE);
    EXPECT_EQ(CanAgeItem(&item), 1);
    item.info.specialKind = 1;
    EXPECT_EQ(CanAgeItem(&item), 0);
}

// An item is counted when its state is 1, its specialKind is 2 and its family belongs to the slot
// kind asked for. Each refused row breaks one of these conditions and leaves the others intact, so
// a failure points at the condition that stopped working.
TEST_F(AgingRulesTest, TheMaturingCounterCountsWornAgedItemsOfItsSlotKind) {
    struct Case {
        const char* what;
        uint32_t code;
        int position, slotKind;
        int16_t state;
        int32_t specialKind;
        int counted;
    } cases[] = {
        {"an axe in the right hand", AXE, 1, 100, 1, 2, 1},
        {"a claw counts with kind 101", CLAW, 1, 101, 1, 2, 1},
        {"a claw is not kind 100", CLAW, 1, 100, 1, 2, 0},
        {"a shield in the left hand", SHIELD, 2, 102, 1, 2, 1},
        {"an orb in the left hand", ORB, 2, 103, 1, 2, 1},
        {"armour on the body", ARMOUR, 3, 104, 1, 2, 1},
        {"armlets", ARMLETS, 8, 107, 1, 2, 1},
        {"boots at position 10", BOOTS, 10, 105, 1, 2, 1},
        {"gloves at position 9", GLOVES, 9, 106, 1, 2, 1},
        {"gloves are not the boots' kind", GLOVES, 9, 105, 1, 2, 0},
        {"not maturing", ARMOUR, 3, 104, 0, 2, 0},
        {"not aged", ARMOUR, 3, 104, 1, 1, 0},
        {"a kind outside 100..107", ARMOUR, 3, 108, 1, 2, 0},
    };
    for (const Case& c : cases) {
        // Every row must find only its own item worn. Both the slot table and the page are
        // emptied, because an item left over from the row before could be counted in place of the
        // new one.
        for (sEQUIP_SLOT& slot : EquipSlotTable)
            slot.itemIndex = 0;
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        sITEM item = Make(c.code);
        item.info.maturingState = c.state;
        item.info.specialKind = c.specialKind;
        item.info.maturingMax = 0;
        // Put returns the item on the page, not the local one, and that is where the counter is
        // written. Reading item instead of worn would not show the count.
        sITEM& worn = Put(10, item, 0, 0, c.position);
        EXPECT_EQ(AddEquippedAgingCount(c.slotKind, 0), c.counted) << c.what;
        EXPECT_EQ(worn.info.maturingCount, c.counted) << c.what;
    }
}

TEST_F(AgingRulesTest, ACounterWithoutAnEndCountsOnAndModeOneFillsIt) {
    sITEM item = Make(ARMOUR);
    item.info.maturingState = 1;
    item.info.specialKind = 2;
    sITEM& worn = Put(3, item, 0, 0, 3);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(AddEquippedAgingCount(104, 0), 1);
    // The 500 calls each return 1 and the count matches them exactly, so a zero maximum is not
    // taken as already reached.
    EXPECT_EQ(worn.info.maturingCount, 500) << "a maximum of 0 never completes";
    worn.info.maturingMax = 900;
    // Mode 1 jumps straight to the maximum: the count goes from 500 to 900 in a single call, not
    // to 501.
    EXPECT_EQ(AddEquippedAgingCount(104, 1), 1);
    EXPECT_EQ(worn.info.maturingCount, 900);
}

} // namespace
} // namespace items_test
