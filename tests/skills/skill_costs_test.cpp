// Whether a skill may be used now (the checks in their order), the cost of one use with the
// premium discounts, and the mastery step after it.
#include "skills/skill_fixture.h"

#include "gamedata/job_table.h"

#include <functional>

#include <gtest/gtest.h>

namespace skills_test {
namespace {

// Exercises three steps of using a skill: the yes or no of CanUseSkill, the mana and stamina taken
// by PaySkillCost, and the mastery added by AdvanceSkillMastery. The tests take a record straight
// from the player's list, change it, the character, the worn items or the premium state, and then
// call the function on it. That state is shared by the cases of a test, so a case has to clear or
// overwrite what the one before it left. A class must be set before a record is taken, because
// setting it clears and rebuilds the list the record lives in.
constexpr uint32_t SHIELD = 0x02040000;

class SkillCostsTest : public SkillTest {
  protected:
    // The row of a code in the player's list after a class is set.
    SkillRecord& Row(uint32_t code) {
        // The search starts at 1 because row 0 holds the normal attack.
        for (int row = 1; row < PLAYER_SKILL_ROWS; ++row)
            if (PlayerSkillList[row].dwCode == code) return PlayerSkillList[row];
        // ADD_FAILURE marks the test as failed without leaving the function, so row 0 is returned
        // just to give the caller a valid reference.
        ADD_FAILURE() << std::hex << code << " is not in the list";
        return PlayerSkillList[0];
    }
    // Works on the list row itself, not on a copy. After another SetClass the row has to be
    // fetched and set up again, since the rebuild wipes the level and the charge.
    SkillRecord& Ready(uint32_t code, int level) {
        SkillRecord& r = Row(code);
        r.nLevel = level;
        r.bUsable = 1;
        return r;
    }
    // A case of a table starts with nothing running, nothing worn or carried, and plenty of
    // every stat, so only what the case arranges can refuse the skill.
    void Fresh(int classCode) {
        // Running and Wear write to these three tables, and a shield or a running skill left by
        // one case would decide the next one.
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        std::memset(EquipSlotTable, 0, sizeof EquipSlotTable);
        std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
        // The rebuild also drops a code or charge that a case changed in its row, and it puts back
        // the class code after the cases that set 11 or 12.
        SetClass(classCode);
        SetStats(500, 500, 500);
    }
    void Discounts(int manaPercent, bool companion, int staminaPercent) {
        // The companion takes 20 % of the mana cost, whatever non-zero value its slot holds, and
        // needs premiumAttack to be 1 as well. Both are therefore switched together.
        PremiumState.values[6][0] = manaPercent;
        PremiumState.values[8][0] = companion ? 30 : 0;
        Info().premiumAttack = companion ? 1 : 0;
        PremiumState.values[13][0] = staminaPercent;
    }
};

TEST_F(SkillCostsTest, TheChecksRefuseInTheirOrder) {
    struct Case {
        const char* what;
        int classCode;
        uint32_t code;
        // Gets the fixture and the prepared row, and spoils or supplies the one thing the case is
        // about.
        std::function<void(SkillCostsTest&, SkillRecord&)> arrange;
        int expected;
    };
    const Case cases[] = {
        {"charged, no weapon rule", 2, 0x01010002, [](auto&, auto&) {}, 1},
        {"not charged", 2, 0x01010002, [](auto&, SkillRecord& r) { r.bUsable = 0; }, 0},
        {"another class's skill", 2, 0x01010002, [](auto&, SkillRecord& r) { r.dwCode = 0x02010003; }, 0},
        {"a class outside 1..11 is not checked", 2, 0x01010002,
         [](SkillCostsTest& t, SkillRecord& r) {
             // The same foreign code is refused for class 2 in the case above. With class 12 the
             // comparison of code and class is skipped, so the skill passes.
             r.dwCode = 0x02010003;
             t.Info().classCode = 12;
         },
         1},
        {"level 0 has no cost entry", 2, 0x01010002, [](auto&, SkillRecord& r) { r.nLevel = 0; }, 0},
        {"level 11 has no cost entry", 2, 0x01010002, [](auto&, SkillRecord& r) { r.nLevel = 11; }, 0},
        {"too little mana", 2, 0x01010002, [](SkillCostsTest& t, auto&) { t.Info().mana = 11; }, 0},
        {"just enough mana", 2, 0x01010002, [](SkillCostsTest& t, auto&) { t.Info().mana = 12; }, 1},
        {"runs itself (exclusive)", 2, 0x01020002,
         [](SkillCostsTest& t, auto&) { t.Running(0x01020002, 100); }, 0},
        {"weapon of its kinds", 2, 0x01020001, [](SkillCostsTest& t, auto&) { t.Wear(1, 0x01020300); }, 1},
        {"weapon of another kind", 2, 0x01020001, [](SkillCostsTest& t, auto&) { t.Wear(1, 0x01040300); }, 0},
        {"no weapon", 2, 0x01020001, [](auto&, auto&) {}, 0},
        {"Metal Armor without body armour", 2, 0x01040001, [](auto&, auto&) {}, 0},
        {"Metal Armor with its class's armour", 2, 0x01040001,
         [](SkillCostsTest& t, auto&) { t.Wear(3, 0x02010100).info.specClass = JOB_CODE_MECHANICIAN; }, 1},
        {"Metal Armor with the armour of a later mechanician job", 2, 0x01040001,
         [](SkillCostsTest& t, auto&) { t.Wear(3, 0x02010100).info.specClass = 0x1001; }, 1},
        {"Metal Armor with another class's armour", 2, 0x01040001,
         [](SkillCostsTest& t, auto&) { t.Wear(3, 0x02010100).info.specClass = JOB_CODE_FIGHTER; }, 0},
        {"Metal Armor not charged", 2, 0x01040001,
         [](SkillCostsTest& t, SkillRecord& r) {
             // The armour alone would let the skill pass, so the refusal can only come from the
             // missing charge.
             t.Wear(3, 0x02010100).info.specClass = JOB_CODE_MECHANICIAN;
             r.bUsable = 0;
         },
         0},
        {"Extreme Shield with a shield only in the left hand", 2, 0x01010001,
         [](SkillCostsTest& t, auto&) { t.Wear(2, SHIELD | 0x0300); }, 1},
        {"Extreme Shield with a shield but not charged", 2, 0x01010001,
         [](SkillCostsTest& t, SkillRecord& r) {
             // A shield that satisfies the weapon rule must not make up for a missing charge.
             t.Wear(2, SHIELD | 0x0300);
             r.bUsable = 0;
         },
         0},
        {"Soul Sucker with a special shield but not charged", 5, 0x06020003,
         [](SkillCostsTest& t, SkillRecord& r) {
             t.Wear(2, SHIELD | 0x0100).info.specialKind = 1;
             r.bUsable = 0;
         },
         0},
        {"Extreme Shield without a shield", 2, 0x01010001,
         [](SkillCostsTest& t, auto&) { t.Wear(1, 0x01020300); }, 0},
        {"Soul Sucker with a special shield", 5, 0x06020003,
         [](SkillCostsTest& t, auto&) { t.Wear(2, SHIELD | 0x0100).info.specialKind = 2; }, 1},
        {"Soul Sucker with a plain shield", 5, 0x06020003,
         [](SkillCostsTest& t, auto&) { t.Wear(2, SHIELD | 0x0100); }, 0},
        {"own Force of Natural runs", 3, 0x04080004,
         [](SkillCostsTest&, auto&) { SkillWindow::AddForceOfNature(100, 1, 0); }, 0},
        {"a received Force of Natural runs", 3, 0x04080004,
         [](SkillCostsTest&, auto&) { SkillWindow::AddForceOfNature(100, 1, 1); }, 1},
        {"own Hell of Vahalla runs", 5, 0x06080001,
         [](SkillCostsTest&, auto&) { SkillWindow::AddHellOfValhalla(100, 1, 0, 0, 0); }, 0},
        {"Spirit elemental while Third Anima runs", 7, 0x08040003,
         [](SkillCostsTest& t, auto&) { t.Running(0x08100004, 100); }, 0},
        {"Third Anima while Spirit elemental runs", 7, 0x08100004,
         [](SkillCostsTest& t, auto&) { t.Running(0x08040003, 100); }, 0},
        {"a charged skill whose weapon fails and that has no shield rule", 1, 0x02010003,
         [](SkillCostsTest& t, auto&) { t.Wear(1, 0x01060100); }, 0},
        {"Metal Armor while it runs (an exclusive skill)", 2, 0x01040001,
         [](SkillCostsTest& t, auto&) {
             // The right armour is worn so that the running copy is the only reason left to
             // refuse.
             t.Wear(3, 0x02010100).info.specClass = JOB_CODE_MECHANICIAN;
             t.Running(0x01040001, 100);
         },
         0},
        {"the last class, 11, is checked", 2, 0x01010002,
         [](SkillCostsTest& t, auto&) { t.Info().classCode = 11; }, 0},
        {"Soul Sucker with a special shield of kind 1", 5, 0x06020003,
         [](SkillCostsTest& t, auto&) { t.Wear(2, SHIELD | 0x0100).info.specialKind = 1; }, 1},
        {"Soul Sucker with a special item that is no shield", 5, 0x06020003,
         [](SkillCostsTest& t, auto&) { t.Wear(2, 0x01020300).info.specialKind = 2; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: Fresh rebuilds the list, Ready then finds and charges the row in it,
        // and arrange comes last so that its changes are not overwritten.
        Fresh(c.classCode);
        SkillRecord& r = Ready(c.code, 3);
        c.arrange(*this, r);
        EXPECT_EQ(CanUseSkill(&r), c.expected);
    }
    // A null record is refused rather than read.
    EXPECT_EQ(CanUseSkill(nullptr), 0);
}

TEST_F(SkillCostsTest, EveryShieldSkillPassesWithAShieldInTheLeftHandOnly) {
    struct Case {
        const char* what;
        int classCode;
        uint32_t code;
    };
    const Case cases[] = {
        {"Shield Strike", 5, 0x06010001}, {"Extreme Shield", 2, 0x01010001}, {"Divine Shield", 6, 0x05040002},
        {"Spark Shield", 2, 0x01040004},  {"Godly Shield", 6, 0x05080002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(c.classCode);
        SkillRecord& r = Ready(c.code, 1);
        // The steps below mean something only if the skill's first weapon kind is the shield.
        // ASSERT ends the whole test if the table says otherwise.
        ASSERT_EQ(r.Def.dwWeaponKinds[0], SHIELD);
        EXPECT_EQ(CanUseSkill(&r), 0) << "no shield";
        Wear(2, SHIELD | 0x0200);
        EXPECT_EQ(CanUseSkill(&r), 1) << "a shield in the left hand";
        // The shield is still worn here, so only the charge differs from the step that passed.
        r.bUsable = 0;
        EXPECT_EQ(CanUseSkill(&r), 0) << "not charged";
    }
}

TEST_F(SkillCostsTest, TheManaDiscountsAreTakenTermByTerm) {
    struct Case {
        const char* what;
        uint32_t code;
        int level;
        int mana;
        int manaPercent;
        bool companion;
        int usable;
    };
    // Each percentage is taken from the full cost and cut to a whole number on its own. For 34
    // with 20 % and the companion that is 6 + 6, so 22 is needed. A single cut of 40 % would take
    // 13 and need 21, which is why 21 must be refused.
    const Case cases[] = {
        {"34 less 20 %: 28 needed", 0x01010001, 8, 30, 20, false, 1},
        {"34 without the item", 0x01010001, 8, 30, 0, false, 0},
        {"55 less 10 % and the companion: 39", 0x01100001, 1, 39, 10, true, 1},
        {"55 less 10 % and the companion: 38 is short", 0x01100001, 1, 38, 10, true, 0},
        {"34 less 20 % and the companion, each term truncated: 22", 0x01010001, 8, 22, 20, true, 1},
        {"34 less 20 % and the companion, each term truncated: 21 is short", 0x01010001, 8, 21, 20, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkillRecord& r = Ready(c.code, c.level);
        // Both hands are filled so that the weapon rules of the two skills are met and mana alone
        // decides.
        Wear(2, SHIELD | 0x0100);
        Wear(1, 0x01020300);
        // Only the current mana is lowered. Stamina keeps its 500 from SetUp and cannot refuse the
        // skill.
        Info().mana = static_cast<int16_t>(c.mana);
        Discounts(c.manaPercent, c.companion, 0);
        EXPECT_EQ(CanUseSkill(&r), c.usable);
    }
    // The companion counts only with its kind on the character.
    Discounts(10, true, 0);
    // The slot value stays set, but with kind 2 only the 10 % item counts: 55 - 5 = 50.
    Info().premiumAttack = 2;
    EXPECT_EQ(DiscountedManaCost(55, CurrentSkillDiscounts()), 50);
}

TEST_F(SkillCostsTest, APaidUseTakesTheDiscountedCostsAndRestartsTheCharge) {
    SkillRecord& r = Ready(0x01100001, 1); // mana 55, stamina 65
    // Any value but 0 would do; it makes the restart of the charge visible.
    r.nChargePeriod = 44;
    Discounts(10, true, 30);
    EXPECT_EQ(PaySkillCost(&r), 1);
    // 10 % of 55 is cut to 5 and the companion's 20 % is 11, which leaves 39.
    EXPECT_EQ(Info().mana, 500 - 39);
    // 30 % of 65 is 19.5, cut to 19. The companion does not lower the stamina cost.
    EXPECT_EQ(Info().stamina, 500 - (65 - 19));
    EXPECT_EQ(r.nChargePeriod, 0);
    EXPECT_EQ(r.nUseCount, 1);
    // A passive record costs nothing.
    SkillRecord& passive = Ready(0x01010004, 2);
    // The first payment has changed both values, so they are set to a round number before the
    // passive record is tried.
    Info().mana = 100;
    Info().stamina = 100;
    PaySkillCost(&passive);
    EXPECT_EQ(Info().mana, 100);
    EXPECT_EQ(Info().stamina, 100);
    // Without a stamina base no stamina is taken, whatever the step per level.
    SkillRecord& noBase = Ready(0x01080003, 3);
    // Def is part of the record, so this edit stays in the player's list. At level 3 a step of 5
    // would come to 10 if the zero base did not switch the cost off.
    noBase.Def.nStaminaBase = 0;
    noBase.Def.nStaminaPerLevel = 5;
    Discounts(0, false, 0);
    PaySkillCost(&noBase);
    EXPECT_EQ(Info().stamina, 100);
    // The setters hold the values at 0.
    Info().mana = 10;
    // The discounts are off by now, so the use costs the full 55 and 65, well above the 10 left of
    // each.
    Info().stamina = 10;
    PaySkillCost(&r);
    EXPECT_EQ(Info().mana, 0);
    EXPECT_EQ(Info().stamina, 0);
}

TEST_F(SkillCostsTest, MasteryGrowsAtTheUseCountOfItsPositionAndLevel) {
    struct Case {
        int row, level;
        int usesPerStep; // 0: never grows
    };
    // In row 1, level 3 still needs 5 uses and level 4 needs 6. Rows 17 and 20 stand for those
    // that gain nothing.
    const Case cases[] = {{1, 3, 5},   {1, 4, 6},   {1, 1, 5},  {5, 1, 7},  {9, 10, 12},
                          {13, 1, 14}, {16, 7, 19}, {17, 5, 0}, {20, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " level " << c.level);
        SkillRecord& r = Learn(c.row, c.level);
        // Row 1 comes up three times, so the counts of the earlier case must not carry over.
        r.nUseCount = r.nMastery = 0;
        // Two full steps show that the counting starts again after a gain; a row without growth is
        // tried 50 times.
        const int uses = c.usesPerStep ? 2 * c.usesPerStep : 50;
        for (int use = 1; use <= uses; ++use) {
            AdvanceSkillMastery(&r);
            // The division drops the remainder: with 5 uses per step, uses 1 to 4 expect 0, uses 5
            // to 9 expect 100, and use 10 expects 200.
            const int expected = c.usesPerStep ? 100 * (use / c.usesPerStep) : 0;
            ASSERT_EQ(r.nMastery, expected) << "use " << use;
        }
    }
}

TEST_F(SkillCostsTest, TheHandlersCostTestFillsTheStaminaCost) {
    SkillRecord& r = Ready(0x01100001, 1); // mana 55, stamina 65
    Discounts(10, true, 30);
    // CanPaySkillCost is given only the mana cost. It takes the charge and the stamina cost from
    // the current skill, so this must be set first.
    lpCurrentSkill = &r;
    EXPECT_EQ(ComputeSkillManaCost(&r), 39);
    EXPECT_EQ(nSkillManaCost, 39);
    EXPECT_EQ(CanPaySkillCost(39), 1);
    // Filled by the call just before: 65 - 19 = 46.
    EXPECT_EQ(nSkillStaminaCost, 46);
    // 38 is one short of the cost and 39 is exactly enough, so the comparison must let equal
    // values pass.
    Info().mana = 38;
    EXPECT_EQ(CanPaySkillCost(39), 0);
    Info().mana = 39;
    EXPECT_EQ(CanPaySkillCost(39), 1);
    // Mana goes back up so that the next refusal can come only from stamina, one below the 46
    // needed.
    Info().mana = 500;
    Info().stamina = 45;
    EXPECT_EQ(CanPaySkillCost(39), 0);
    Info().stamina = 500;
    r.bUsable = 0;
    EXPECT_EQ(CanPaySkillCost(39), 0);
    // Without a current skill even a cost of 0 is refused.
    lpCurrentSkill = nullptr;
    EXPECT_EQ(CanPaySkillCost(0), 0);
}

} // namespace
} // namespace skills_test
