/*
 * Checks two sets of quest rules: the bonus points that completed-quest bits grant at a given
 * level, and the lookup in the ring of finished quest codes. The point rules share one signature,
 * take level and flags as arguments and are run from a single table. The ring is a global, so its
 * test saves it, works on an emptied one and puts it back at the end.
 */
#include "world/quest_allowances.h"
#include "world/quest_ring.h"

#include <gtest/gtest.h>

namespace {

TEST(QuestAllowancesTest, BonusPointsByQuestBitsAndLevel) {
    // Bits add up once each level is reached: 0xE at level 80 gives 1 + 1 + 2 = 4. Bit 0x40 grows
    // with level, giving 2 at level 80 and 22 at level 90.
    struct Case {
        const char* what;
        int (*rule)(int, int);
        int level, flags, points;
    } cases[] = {
        {"skill 0x2 below 55", GetQuestSkillPointBonus, 54, 0x2, 0},
        {"skill 0x2 from 55", GetQuestSkillPointBonus, 55, 0x2, 1},
        {"skill 0x4 from 70", GetQuestSkillPointBonus, 70, 0x4, 1},
        {"skill 0x8 from 80", GetQuestSkillPointBonus, 80, 0x8, 2},
        {"skill all at 80", GetQuestSkillPointBonus, 80, 0xE, 4},
        {"upper 0x10000 below 106", GetQuestTier4SkillPointBonus, 105, 0x10000, 0},
        {"upper 0x10000 from 106", GetQuestTier4SkillPointBonus, 106, 0x10000, 2},
        {"upper both at 110", GetQuestTier4SkillPointBonus, 110, 0x1010000, 5},
        {"upper 0x1000000 at 109", GetQuestTier4SkillPointBonus, 109, 0x1000000, 0},
        {"stat 0x1 from 30", GetQuestStatPointBonus, 30, 0x1, 5},
        {"stat 0x1 at 29", GetQuestStatPointBonus, 29, 0x1, 0},
        {"stat 0x4 and 0x8 at 80", GetQuestStatPointBonus, 80, 0xC, 10},
        {"stat 0x40 at 80", GetQuestStatPointBonus, 80, 0x40, 2},
        {"stat 0x1, 0x40, 0x80 at 90", GetQuestStatPointBonus, 90, 0xC1, 5 + 22 + 3},
        {"stat 0x80 at 89", GetQuestStatPointBonus, 89, 0x80, 0},
        {"extra, level not used", GetExtraStatPointBonus, 1, 0x602, 15},
        {"extra, other bits", GetExtraStatPointBonus, 150, 0x1FD & ~0x2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule(c.level, c.flags), c.points) << c.what;
}

TEST(QuestAllowancesTest, QuestDoneLooksAtTheLast32Codes) {
    const sCOMPLETED_QUEST_RING saved = CompletedQuestRing;
    // Declared after the saved copy it refers to, so it is destroyed first and restores the ring
    // on every way out of the test.
    struct Guard {
        const sCOMPLETED_QUEST_RING& ring;
        ~Guard() { CompletedQuestRing = ring; }
    } guard{saved};
    CompletedQuestRing = {};
    EXPECT_EQ(IsQuestDone(0), 0) << "an empty ring holds nothing, not even code 0";
    // Forty codes, 2000 to 2039, go into 32 places, so 2000 to 2007 drop out and 2008 is the
    // oldest one still found.
    for (int i = 0; i < 40; ++i)
        PushCompletedQuest(2000 + i);
    EXPECT_EQ(IsQuestDone(2039), 1);
    EXPECT_EQ(IsQuestDone(2008), 1);
    EXPECT_EQ(IsQuestDone(2007), 0);
    EXPECT_EQ(IsQuestDone(0x10000 + 2010), 1) << "the low 16 bits are compared";
    CompletedQuestRing = {};
    // With one code pushed, the other slots still hold 0 from the reset; a search over the whole
    // array would wrongly find code 0.
    PushCompletedQuest(5);
    EXPECT_EQ(IsQuestDone(5), 1);
    EXPECT_EQ(IsQuestDone(0), 0) << "unwritten slots are not searched";
}

} // namespace
