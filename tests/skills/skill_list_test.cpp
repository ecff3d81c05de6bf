// The player's list built from the class's template rows, and its lookups.
#include "skills/skill_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace skills_test {
namespace {

// Checks the build of the player's list and the functions that read it. The build puts the normal
// attack in row 0 and a class's twenty skills in rows 1 to 20, with levels at 0. Level, mastery
// and tier lookups then work on those shared rows, while buff icons go from the templates to the
// running list. Tests that set no class count on the fixture having built the Mechanician's list
// (group 0x01). A build keeps rows already filled, so a new class needs an emptied list first.
TEST_F(SkillTest, EachClassGetsItsTwentySkillsInListOrder) {
    struct Case {
        int classCode;
        uint32_t group; // 0: no list
    };
    const Case cases[] = {{1, 0x02}, {2, 0x01}, {3, 0x04},  {4, 0x03},  {5, 0x06}, {6, 0x05}, {7, 0x08},
                          {8, 0x07}, {9, 0x10}, {10, 0x50}, {11, 0x20}, {12, 0},   {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classCode);
        SetClass(c.classCode);
        EXPECT_EQ(SkillWindow::dwSkillGroup, c.group << 24);
        // Codes 12 and 0 have no group. They run after class 11 has filled the list, so the zeros
        // also depend on SetClass emptying it.
        if (!c.group) {
            for (const SkillRecord& r : PlayerSkillList)
                EXPECT_EQ(r.nInUse | r.nLevel | static_cast<int>(r.dwCode), 0) << "the list stays untouched";
            continue;
        }
        const SkillRecord& normal = PlayerSkillList[0];
        EXPECT_EQ(normal.dwCode, SKILL_CODE_NORMAL_ATTACK);
        EXPECT_EQ(normal.nInUse, 1);
        EXPECT_EQ(normal.bCanRaise, 1);
        EXPECT_EQ(normal.nLevel, 1);
        EXPECT_EQ(normal.Def.dwFlags, SKILL_FLAG_EITHER);
        const std::vector<uint32_t> order = ListOrder(c.group);
        for (int row = 1; row <= 20; ++row) {
            const SkillRecord& r = PlayerSkillList[row];
            SCOPED_TRACE(testing::Message() << "row " << row);
            EXPECT_EQ(r.dwCode, order[row - 1]);
            EXPECT_EQ(r.Def.dwCode, r.dwCode);
            EXPECT_EQ(r.nInUse, 1);
            EXPECT_EQ(r.nLevel, 0);
            // The definition table holds 0 here for every class row, so the build has to number
            // the copies itself, 0 to 19.
            EXPECT_EQ(r.Def.nListIndex, row - 1);
            EXPECT_EQ(r.Def.nReqLevel, RequiredLevels[row - 1]);
            EXPECT_EQ(r.Def.nMasteryKind, row >= 17 ? 2 : row >= 13 ? 1 : 0);
        }
    }
}

TEST_F(SkillTest, TheMechaniciansTierOneListsPoisonAttributeBeforePhysicalAbsorption) {
    EXPECT_EQ(PlayerSkillList[3].dwCode, 0x01010004u);
    EXPECT_EQ(PlayerSkillList[3].Def.nReqLevel, 14);
    EXPECT_EQ(PlayerSkillList[3].Def.dwFlags, SKILL_FLAG_PASSIVE);
    EXPECT_EQ(PlayerSkillList[4].dwCode, 0x01010003u);
    EXPECT_EQ(PlayerSkillList[4].Def.nReqLevel, 17);
    EXPECT_STREQ(PlayerSkillList[4].Def.szName, "Physical Absorption");
}

TEST_F(SkillTest, ASecondBuildKeepsTheRowsAndResetsTheNormalAttack) {
    Learn(5, 7).nMastery = 3300;
    PlayerSkillList[0].nLevel = 0;
    PlayerSkillList[0].bCanRaise = 0;
    PlayerSkillList[0].nHotKey = 4;
    SkillWindow::BuildSkillList();
    EXPECT_EQ(PlayerSkillList[5].nLevel, 7);
    EXPECT_EQ(PlayerSkillList[5].nMastery, 3300);
    EXPECT_EQ(PlayerSkillList[5].dwCode, 0x01020001u);
    EXPECT_EQ(PlayerSkillList[0].nLevel, 1);
    EXPECT_EQ(PlayerSkillList[0].bCanRaise, 1);
    EXPECT_EQ(PlayerSkillList[0].nHotKey, 0) << "row 0 is copied from its template again";
    // A class change keeps the first class's rows: only the normal attack is rebuilt.
    Info().classCode = 1;
    // The class is changed through Info() alone, so the list is not emptied first. The group moves
    // on to 0x02 while row 5 still holds a 0x01 code.
    SkillWindow::BuildSkillList();
    EXPECT_EQ(PlayerSkillList[5].dwCode, 0x01020001u);
    EXPECT_EQ(SkillWindow::dwSkillGroup, 0x02000000u);
}

TEST_F(SkillTest, GetSkillLevelSearchesTheClassRowsOnly) {
    Learn(6, 4);
    EXPECT_EQ(SkillWindow::GetSkillLevel(0x01020002), 4);
    EXPECT_EQ(SkillWindow::GetSkillLevel(0x01020001), 0);
    EXPECT_EQ(PlayerSkillList[0].nLevel, 1);
    // Row 0 has level 1, yet the answer is 0 because the search leaves that row out. An unlearned
    // skill, a foreign code and an unused row give the same 0, so callers can't tell them apart.
    EXPECT_EQ(SkillWindow::GetSkillLevel(SKILL_CODE_NORMAL_ATTACK), 0);
    EXPECT_EQ(SkillWindow::GetSkillLevel(0x02010003), 0) << "another class's code";
    PlayerSkillList[6].nInUse = 0;
    EXPECT_EQ(SkillWindow::GetSkillLevel(0x01020002), 0) << "a row without a skill";
}

// Tiers count from 1 here, and only 1 to 3 can give 1. Rows 1 and 3 get the same 500 and 400, so
// the passive flag alone turns the answer to 0.
TEST_F(SkillTest, TierMasteryCanRiseWhileALearnedActiveSkillIsNotMature) {
    struct Case {
        const char* what;
        int row;
        int masteryTotal, mastery;
        int tier;
        int expected;
    };
    const Case cases[] = {
        {"learned and growing", 1, 500, 400, 1, 1},
        {"mature", 1, 10000, 10000, 1, 0},
        {"never updated", 1, 0, 0, 1, 0},
        {"passive row only", 3, 500, 400, 1, 0},
        {"tier 2 row", 6, 300, 200, 2, 1},
        {"tier 3 row", 10, 300, 200, 3, 1},
        {"asked for another tier", 6, 300, 200, 1, 0},
        {"tier 4 always refuses", 13, 300, 200, 4, 0},
        {"tier 0", 1, 500, 400, 0, 0},
        {"tier 5", 17, 500, 400, 5, 0},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left, or its row could answer for this one.
        for (int row = 1; row <= 20; ++row)
            PlayerSkillList[row].nMasteryTotal = PlayerSkillList[row].nMastery = 0;
        PlayerSkillList[c.row].nMasteryTotal = c.masteryTotal;
        PlayerSkillList[c.row].nMastery = c.mastery;
        EXPECT_EQ(SkillWindow::CanRaiseTierMastery(c.tier), c.expected) << c.what;
    }
}

TEST_F(SkillTest, BuffIconsAreAttachedOneRecordAStep) {
    SkillRecord* maximize = FindSkillTemplate(0x01020002);
    SkillRecord* metal = FindSkillTemplate(0x01040001);
    ASSERT_NE(maximize, nullptr);
    ASSERT_NE(metal, nullptr);
    maximize->hBuffIcon = 41;
    metal->hBuffIcon = 42;
    Running(0x01020002, 100);
    Running(0x01040001, 100);
    Running(0x01020001, 100); // its template has no icon: it never needs one
    // Each call fills the first running record that still lacks an icon its template has, and
    // returns 1. Two records need two calls; the third call returns 0 because the iconless skill
    // doesn't count as waiting.
    EXPECT_EQ(SkillWindow::AttachBuffIcons(), 1);
    EXPECT_EQ(RunningSkillList[0].hBuffIcon, 41);
    EXPECT_EQ(RunningSkillList[1].hBuffIcon, 0);
    EXPECT_EQ(SkillWindow::AttachBuffIcons(), 1);
    EXPECT_EQ(RunningSkillList[1].hBuffIcon, 42);
    EXPECT_EQ(SkillWindow::AttachBuffIcons(), 0);
}

// Tiers count from 0 here, four rows each: 0 is rows 1 to 4, 1 is rows 5 to 8. Passive row 3 needs
// a level too.
TEST_F(SkillTest, UnlockedTiersCountAsLearnedWhenEveryRowHasALevel) {
    for (int row = 1; row <= 8; ++row)
        Learn(row, 1);
    EXPECT_EQ(AllTierSkillsLearned(0), 1);
    EXPECT_EQ(AllTierSkillsLearned(1), 1);
    EXPECT_EQ(AllTierSkillsLearned(2), 0);
    PlayerSkillList[4].nLevel = 0;
    EXPECT_EQ(AllTierSkillsLearned(0), 0);
    EXPECT_EQ(AllTierSkillsLearned(-1), 0);
    EXPECT_EQ(AllTierSkillsLearned(5), 0);
}

TEST_F(SkillTest, TheWindowStartBuildsTheListAndMakesTheNormalAttackTheLeftSkill) {
    // Without this the build inside Init would keep the Mechanician's rows, and row 1 would not
    // become 0x07010001.
    std::memset(static_cast<void*>(PlayerSkillList), 0, sizeof PlayerSkillList);
    Info().classCode = 8;
    EXPECT_EQ(SkillWindow::Init(), 1);
    EXPECT_EQ(PlayerSkillList[1].dwCode, 0x07010001u);
    EXPECT_EQ(SelectedLeftSkill, &PlayerSkillList[0]);
    EXPECT_EQ(PlayerSkillList[0].nHotKeyHand, 1);
    EXPECT_EQ(PlayerSkillList[0].nShownSlot, 1);
}

} // namespace
} // namespace skills_test
