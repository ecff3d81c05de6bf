// The skill window's steps that keep the skill state: the timed states the server starts.
#include "skills/skill_fixture.h"

#include <gtest/gtest.h>

namespace skills_test {
namespace {

TEST_F(SkillTest, TheServerStartsTalariaAsTimedStateZero) {
    EXPECT_EQ(SkillWindow::StartTimedState(0), 1);
    const int slot = SkillWindow::FindRunningSkill(0x06100001);
    ASSERT_NE(slot, 0);
    EXPECT_EQ(RunningSkillList[slot - 1].nDurationSec, 120);
    EXPECT_EQ(SkillWindow::StartTimedState(0), 0) << "runs already";
    SkillWindow::RemoveRunningSkill(0x06100001);
    for (int index : {-1, 1, 1000})
        EXPECT_EQ(SkillWindow::StartTimedState(index), 0) << index;
    EXPECT_EQ(SkillWindow::FindRunningSkill(0x06100001), 0);
}

} // namespace
} // namespace skills_test
