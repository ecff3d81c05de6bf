// The charge gauges by period, the mastery totals and the usable flag of the learned skills.
#include "skills/skill_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace skills_test {
namespace {

// Drives UpdateSkillCharge step by step and reads the results from PlayerSkillList. For a learned
// row one update works out the mastery total, takes it off the charge period, moves the gauge and
// sets the usable flag. Charging makes a row whose period is simply the number given, and
// StepsPerPoint then measures how fast its gauge climbs. Premium values, the field and the timed
// boost are shared state that the tests set before stepping.
class SkillChargeTest : public SkillTest {
  protected:
    static constexpr int ROW = 2; // Mechanic Bomb

    // A learned row whose charge period is `period` (level 1, no mastery).
    SkillRecord& Charging(int period, int row = ROW) {
        SkillRecord& r = Learn(row, 1);
        r.Def.nChargeBase = period;
        r.Def.nChargePerLevel = 0;
        r.Def.nMasteryKind = 0;
        r.nMastery = 0;
        // 0 makes the next update start the gauge anew.
        r.nChargePeriod = 0;
        return r;
    }
    // Steps between the first two gauge points.
    int StepsPerPoint(int row = ROW) {
        // Counts from one gauge change to the next, so a part-filled point from before does not
        // matter. A change in step 0 leaves first at 0 and is passed over: with a point a step,
        // steps 1 and 2 give the answer 1.
        int step = 0, first = 0, last = PlayerSkillList[row].nChargeGauge;
        for (; step < 400; ++step) {
            SkillWindow::UpdateSkillCharge();
            const int gauge = PlayerSkillList[row].nChargeGauge;
            if (gauge == last) continue;
            last = gauge;
            if (!first) {
                first = step;
                continue;
            }
            return step - first;
        }
        return -1;
    }
};

TEST_F(SkillChargeTest, PeriodsGiveTheirStepsPerGaugePoint) {
    struct Case {
        int period;
        bool premium; // the charge item of the row's tier runs
        int field;
        int steps;
    };
    // The steps do not grow evenly with the period: 6 gives 2, 8 gives 4, and both 10 and 12 give
    // 5. The item brings 70 from 35 steps to 25, but not on field 33.
    const Case cases[] = {
        {70, false, 7, 35}, {6, false, 7, 2},  {8, false, 7, 4},   {12, false, 7, 5}, {10, false, 7, 5},
        {2, false, 7, 1},   {70, true, 7, 25}, {70, true, 33, 35}, {8, true, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << c.period << (c.premium ? " with the item" : "")
                                        << " on field " << c.field);
        Charging(c.period);
        PremiumState.values[14][0] = c.premium ? 30 : 0;
        SetField(0, c.field);
        EXPECT_EQ(StepsPerPoint(), c.steps);
        // The item changes the steps per point, not the period.
        EXPECT_EQ(PlayerSkillList[ROW].nChargePeriod, c.period);
    }
}

// Each of the four charge items serves one tier's four rows; tier 5 has none.
TEST_F(SkillChargeTest, TheChargeItemServesTheRowsOfItsOwnTier) {
    struct Case {
        int row;
        int item; // the premium kind that runs
        int steps;
    };
    const Case cases[] = {
        {1, 14, 25},  {4, 14, 25},  {5, 14, 35},  {5, 15, 25},  {8, 15, 25},  {9, 16, 25},
        {12, 15, 35}, {13, 17, 25}, {16, 17, 25}, {16, 16, 35}, {17, 17, 35}, {20, 14, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " item " << c.item);
        // Unlearns the row of the case before, so only one row charges.
        for (int row = 1; row <= 20; ++row)
            PlayerSkillList[row].nLevel = 0;
        std::memset(&PremiumState, 0, sizeof PremiumState);
        Charging(70, c.row);
        PremiumState.values[c.item][0] = 30;
        EXPECT_EQ(StepsPerPoint(c.row), c.steps);
    }
}

TEST_F(SkillChargeTest, ASeventyStepPeriodFillsAfterThirtyFivePointsAndDecidesTheUsableFlag) {
    SkillRecord& r = Learn(1, 1); // Extreme Shield: 110 + 4 x level
    r.nChargePeriod = 0;
    // Enough for the skill's cost, so the flag hangs on the gauge alone.
    SetStats(500, 500, 500);
    int steps = 0;
    while (r.nChargeGauge < SKILL_CHARGE_FULL && steps < 5000) {
        SkillWindow::UpdateSkillCharge();
        ++steps;
        if (r.nChargeGauge < SKILL_CHARGE_FULL) {
            EXPECT_EQ(r.bUsable, 0);
        }
    }
    EXPECT_EQ(r.nChargePeriod, 70);
    // 110 + 4 is held to 70; that period takes 35 steps a point and the gauge 35 points, 1225
    // steps in all.
    EXPECT_EQ(steps, 35 * 35);
    EXPECT_EQ(r.bUsable, 1);
    EXPECT_EQ(r.nChargeTarget, SKILL_CHARGE_FULL);
    SkillWindow::UpdateSkillCharge();
    EXPECT_EQ(r.nChargeGauge, SKILL_CHARGE_FULL) << "held full";
    // A use restarts the charge.
    r.nChargePeriod = 0;
    SkillWindow::UpdateSkillCharge();
    EXPECT_LE(r.nChargeGauge, 1);
    EXPECT_EQ(r.bUsable, 0);
}

TEST_F(SkillChargeTest, TheSkillDelayBoosterChargesAPointEveryStep) {
    Charging(70);
    TimedBoosts[BOOST_SKILL_DELAY].amount = SKILL_DELAY_FLAG;
    SkillWindow::UpdateSkillCharge();
    EXPECT_EQ(PlayerSkillList[ROW].nChargePeriod, 1);
    // Read after the first update, which brings the period down to 1; from there on one update is
    // one point.
    const int before = PlayerSkillList[ROW].nChargeGauge;
    SkillWindow::UpdateSkillCharge();
    EXPECT_EQ(PlayerSkillList[ROW].nChargeGauge, before + 1);
}

TEST_F(SkillChargeTest, MasteryTotalsCountTalentBonusAndKind) {
    struct Case {
        int talent;
        float bonus;
        int mastery;
        int kind;
        int total, bar;
    };
    // Talent gives 100 for each 3, up to 5000, and the bonus 100 for each whole point: 90 and 5.9
    // with mastery 400 give 3000 + 500 + 400 = 3900. The sum stops at 10000, which kinds 1 and 2
    // give outright. The bar is total x 35 / 10000 cut down, so 3900 gives 13.
    const Case cases[] = {
        {90, 0.0f, 0, 0, 3000, 10},      {90, 5.9f, 400, 0, 3900, 13}, {300, 0.0f, 0, 0, 5000, 17},
        {300, 0.0f, 7000, 0, 10000, 35}, {0, 0.0f, 0, 1, 10000, 35},   {0, 0.0f, 0, 2, 10000, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "talent " << c.talent << " mastery " << c.mastery << " kind " << c.kind);
        SkillRecord& r = Charging(70);
        Info().talent = c.talent;
        SkillMasteryBonus = c.bonus;
        r.nMastery = c.mastery;
        r.Def.nMasteryKind = c.kind;
        SkillWindow::UpdateSkillCharge();
        EXPECT_EQ(r.nMasteryTotal, c.total);
        EXPECT_EQ(r.nMasteryBar, c.bar);
    }
    // Mastery shortens the period by a point per hundred.
    SkillRecord& r = Charging(70);
    r.Def.nChargeBase = 90;
    // Talent 60 gives 2000, so 20 points off. The cut comes before the hold at 70: 90 - 20 = 70,
    // not 70 - 20 = 50.
    Info().talent = 60;
    SkillMasteryBonus = 0.0f;
    SkillWindow::UpdateSkillCharge();
    EXPECT_EQ(r.nChargePeriod, 70);
    r.Def.nChargeBase = 80;
    SkillWindow::UpdateSkillCharge();
    EXPECT_EQ(r.nChargePeriod, 60);
}

TEST_F(SkillChargeTest, UnlearnedButtonSkillsLoseTheirUsableFlag) {
    SkillRecord& left = PlayerSkillList[3];
    left.bUsable = 1;
    SelectedLeftSkill = &left;
    SelectedRightSkill = &PlayerSkillList[4];
    PlayerSkillList[4].bUsable = 1;
    PlayerSkillList[4].nLevel = 2;
    SkillWindow::UpdateSkillCharge();
    EXPECT_EQ(left.bUsable, 0);
    EXPECT_EQ(PlayerSkillList[4].nChargePeriod, 70) << "110 + 5 x 2 held to 70";
}

TEST_F(SkillChargeTest, TheUsableFlagNeedsTheDiscountedManaAndStamina) {
    // Land Mining at level 1: mana 55, stamina 65.
    struct Case {
        int mana, stamina;
        int manaPercent, staminaPercent;
        bool companion;
        int usable;
    };
    // A cost met exactly is enough. The companion takes a fifth off the mana, 55 to 44; 10 percent
    // alone gives 49.5, so 50 will do; with both the limit is 39. 30 percent off the stamina
    // leaves 45.5, so 46 will do and 45 will not.
    const Case cases[] = {
        {55, 65, 0, 0, false, 1},  {54, 65, 0, 0, false, 0},  {55, 64, 0, 0, false, 0},
        {39, 65, 10, 0, true, 1},  {38, 65, 10, 0, true, 0},  {44, 65, 0, 0, true, 1},
        {43, 65, 0, 0, true, 0},   {50, 65, 10, 0, false, 1}, {55, 46, 0, 30, false, 1},
        {55, 45, 0, 30, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mana " << c.mana << " stamina " << c.stamina);
        SkillRecord& r = Learn(17, 1);
        // Starts as the opposite, so the call has to write it in every case.
        r.bUsable = 1 - c.usable;
        SetStats(500, 500, 500);
        Info().mana = static_cast<int16_t>(c.mana);
        Info().stamina = static_cast<int16_t>(c.stamina);
        PremiumState.values[6][0] = c.manaPercent;
        PremiumState.values[13][0] = c.staminaPercent;
        PremiumState.values[8][0] = c.companion ? 30 : 0;
        Info().premiumAttack = c.companion ? 1 : 0;
        SkillWindow::UpdateSkillUsable(&r);
        EXPECT_EQ(r.bUsable, c.usable);
    }
    // A passive record keeps its flag.
    SkillRecord& passive = Learn(3, 1);
    passive.bUsable = 1;
    // No mana at all, which would clear the flag of a skill with a mana cost.
    Info().mana = 0;
    SkillWindow::UpdateSkillUsable(&passive);
    EXPECT_EQ(passive.bUsable, 1);
}

} // namespace
} // namespace skills_test
