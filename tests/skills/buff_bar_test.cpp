// The buff bar: its places, slide, fade, blink and order, rebuilt every step.
#include "skills/skill_fixture.h"
#include "skills/skill_info.h"

#include <gtest/gtest.h>

namespace skills_test {
namespace {

// Drives the bar by hand: each UpdateBuffBar call is one step, and the tests compare the records
// in RunningSkillList with the display copies in BuffBar. Buff starts a record through Running and
// gives it an icon and an age; Steps then moves the bar on. UpdateBuffBar reads nElapsedSteps
// without advancing it, so an age set by a test stands until the test changes it. A second is 70
// steps, so a 10 second record lasts 700.
class BuffBarTest : public SkillTest {
  protected:
    // A running record with an icon, `elapsed` steps into `seconds`.
    SkillRecord& Buff(uint32_t code, int seconds, int elapsed) {
        SkillRecord& r = Running(code, seconds);
        // Must not be 0, since a record without an icon is left out of the bar; code 0x0f000101
        // gives 101.
        r.hBuffIcon = 100 + static_cast<int>(code & 0xff);
        r.nElapsedSteps = elapsed;
        return r;
    }
    static void Steps(int n) {
        for (int i = 0; i < n; ++i)
            UpdateBuffBar();
    }
};

TEST_F(BuffBarTest, ElevenIconsStandThirtyTwoPixelsApartAndAnEndedOneLeavesNoTrace) {
    for (int i = 0; i < 11; ++i)
        Buff(0x0f000100 + i, 1000, 1000 - i); // the first slot is the oldest
    Running(0x0f000200, 1000);                // no icon: not shown
    // The last icon has 320 pixels to go at 2 a step, so 160 steps bring it home and 200 leave
    // room.
    Steps(200);
    ASSERT_EQ(BuffBarCount, 11);
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(BuffBar[k].nBuffX, 32 * k) << k;
        EXPECT_EQ(BuffBar[k].dwCode, 0x0f000100u + k) << k;
    }
    EXPECT_EQ(BuffBar[10].nBuffX, 320);
    RunningSkillList[4].nInUse = 0;
    UpdateBuffBar();
    EXPECT_EQ(BuffBarCount, 10);
    EXPECT_EQ(BuffBar[10].nInUse, 0);
    EXPECT_EQ(BuffBar[10].hBuffIcon, 0) << "no stale icon";
    EXPECT_EQ(BuffBar[4].dwCode, 0x0f000105u);
}

TEST_F(BuffBarTest, IconsSlideTwoPixelsAStepTowardsTheirPlace) {
    Buff(0x0f000101, 1000, 10);
    SkillRecord& second = Buff(0x0f000102, 1000, 5);
    UpdateBuffBar();
    EXPECT_EQ(second.nBuffX, 2);
    Steps(14);
    EXPECT_EQ(second.nBuffX, 30);
    Steps(5);
    EXPECT_EQ(second.nBuffX, 32) << "stops at its place";
    RunningSkillList[0].nInUse = 0;
    UpdateBuffBar();
    EXPECT_EQ(second.nBuffX, 30) << "and slides back when a place frees";
}

TEST_F(BuffBarTest, TheOldestBuffStandsLeftmostAndEachPlaceKeepsItsX) {
    Buff(0x0f000101, 1000, 20);
    Buff(0x0f000102, 1000, 90);
    Buff(0x0f000103, 1000, 50);
    Steps(40);
    EXPECT_EQ(BuffBar[0].dwCode, 0x0f000102u);
    EXPECT_EQ(BuffBar[1].dwCode, 0x0f000103u);
    EXPECT_EQ(BuffBar[2].dwCode, 0x0f000101u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(BuffBar[k].nBuffX, 32 * k) << k;
    // A count of 0 does not move right.
    std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
    Buff(0x0f000104, 1000, 0);
    Buff(0x0f000105, 1000, 60);
    UpdateBuffBar();
    EXPECT_EQ(BuffBar[0].dwCode, 0x0f000104u);
    EXPECT_EQ(BuffBar[1].dwCode, 0x0f000105u);
}

TEST_F(BuffBarTest, AlphaRisesAndStandsStillInTheLastSteps) {
    SkillRecord& fresh = Buff(0x0f000101, 1000, 0);
    Steps(10);
    EXPECT_EQ(fresh.nBuffAlpha, 10);
    Steps(300);
    EXPECT_EQ(fresh.nBuffAlpha, 255);
    // Of its 700 steps 179 are left, already inside the last stretch, so its alpha does not start
    // to rise.
    SkillRecord& ending = Buff(0x0f000102, 10, 700 - 179);
    Steps(100);
    EXPECT_EQ(ending.nBuffAlpha, 0) << "below 255 it stands still";
    // A full icon loses one point in the last stretch; then it is below 255 and stands still too.
    fresh.nElapsedSteps = 1000 * 70 - 100;
    UpdateBuffBar();
    EXPECT_EQ(fresh.nBuffAlpha, 254);
    UpdateBuffBar();
    EXPECT_EQ(fresh.nBuffAlpha, 254);
}

TEST_F(BuffBarTest, ABuffBlinksEveryThirtyOneStepsInItsLastSteps) {
    SkillRecord& r = Buff(0x0f000101, 10, 700 - 281);
    Steps(40);
    EXPECT_EQ(r.bBuffBlink, 0) << "not yet in the last 280 steps";
    EXPECT_EQ(r.nBuffBlinkCount, 0);
    // With 279 steps left each update counts, and the 31st flips the blink and sets the count back
    // to 0.
    r.nElapsedSteps = 700 - 279;
    Steps(30);
    EXPECT_EQ(r.bBuffBlink, 0);
    Steps(1);
    EXPECT_EQ(r.bBuffBlink, 1);
    EXPECT_EQ(r.nBuffBlinkCount, 0);
    Steps(31);
    EXPECT_EQ(r.bBuffBlink, 0);
    EXPECT_EQ(BuffBar[0].bBuffBlink, 0) << "the display copy follows";
}

TEST_F(BuffBarTest, HoveringAnIconMarksIt) {
    Buff(0x0f000101, 1000, 20);
    Buff(0x0f000102, 1000, 10);
    // Hover boxes begin at 10 + 32 k, so 47 lies in box 1. The second icon has slid only to x = 2
    // by then: the hover goes by the place.
    FrameMouseX = 10 + 32 + 5;
    FrameMouseY = 20;
    UpdateBuffBar();
    EXPECT_EQ(BuffBarHover, 1);
    // The description stands at the icon's place x = 32 k, not at the hover box's left edge.
    EXPECT_EQ(nInfoBoxX, 32);
    EXPECT_EQ(nInfoBoxY, 42);
    FrameMouseY = 50;
    UpdateBuffBar();
    EXPECT_EQ(BuffBarHover, -1);
    FrameMouseX = 10 + 3 * 32 + 5;
    FrameMouseY = 20;
    UpdateBuffBar();
    EXPECT_EQ(BuffBarHover, -1) << "no third icon";
}

TEST_F(BuffBarTest, TheWindowStepAttachesIconsAndRunsTheBar) {
    SkillRecord* tpl = FindSkillTemplate(0x01020002);
    tpl->hBuffIcon = 77;
    Running(0x01020002, 100);
    ASSERT_EQ(RunningSkillList[0].hBuffIcon, 0);
    // Main copies the template's icon into the record before it runs the bar; the other order
    // would leave the count and the alpha at 0 after this step.
    EXPECT_EQ(SkillWindow::Main(), 1);
    EXPECT_EQ(RunningSkillList[0].hBuffIcon, 77);
    EXPECT_EQ(BuffBarCount, 1);
    EXPECT_EQ(RunningSkillList[0].nBuffAlpha, 1);
}

} // namespace
} // namespace skills_test
