// The crafting windows' animation: the slot sparkles' layouts, the wait, the burst waves and the
// request, the hold, and a sequence tied to its window (closing it cancels and puts the items
// back); the interface particles' flight, frames and fade.
#include "effects/master/crafting_effects.h"
#include "effects/master/effect_master.h"
#include "effects/master/older_effects.h"
#include "items/box_item_links.h"
#include "items/item_windows.h"
#include "support/crafting_guard.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testing_support::ScopedBytes;

class CraftingEffectsTest : public ::testing::Test {
  protected:
    testing_support::ScopedCraftingEffects crafting;
    testing_support::ScopedRandState seed{77};
    ScopedBytes<decltype(ParImages)> par_{ParImages};
    ScopedBytes<decltype(AgingImages)> aging_{AgingImages};

    void SetUp() override {
        for (int i = 0; i < 4; ++i)
            ParImages[i] = 60 + i;
        for (int i = 0; i < 5; ++i)
            AgingImages[i] = 70 + i;
    }
    static void Fill(sITEM& slot, int x, int y) {
        slot.inUse = 1;
        slot.x = x;
        slot.y = y;
    }
    static int Particles(int mode) {
        int n = 0;
        for (const InterfaceParticle& p : InterfaceParticles)
            n += p.age && p.Mode == mode ? 1 : 0;
        return n;
    }
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            UpdateInterfaceParticles();
            StepProcessAnimation();
        }
    }
    // Starts the aging window's process as its input does.
    static void StartAging() {
        ASSERT_EQ(StartDoubleGridSparkles(), 1);
        ProcessWaiting = 1;
    }
};

TEST_F(CraftingEffectsTest, EachLayoutPutsItsSparklesOnTheSlots) {
    ItemWindowOriginY = 100;
    struct Case {
        const char* name;
        int (*start)();
        int count;
        struct {
            int x, y;
        } first, last;
    } cases[] = {
        {"double grid", StartDoubleGridSparkles, 24, {49, 284}, {253, 350}},
        {"grid and trio", StartGridAndTrioSparkles, 15, {49, 284}, {255, 329}},
        {"grid and one", StartGridAndOneSparkles, 13, {49, 284}, {231, 312}},
        {"small grid", StartSmallGridSparkles, 5, {60, 301}, {231, 312}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(InterfaceParticles, 0, sizeof InterfaceParticles);
        SlotSparklesShown = 0;
        EXPECT_EQ(c.start(), 1);
        EXPECT_EQ(Particles(INTERFACE_PARTICLE_SPARKLE), c.count);
        const InterfaceParticle& first = InterfaceParticles[0];
        const InterfaceParticle& last = InterfaceParticles[c.count - 1];
        EXPECT_EQ(first.x, c.first.x);
        EXPECT_EQ(first.y, c.first.y);
        EXPECT_EQ(first.image, 70);
        EXPECT_EQ(first.width, 40);
        EXPECT_EQ(first.life, 50);
        EXPECT_EQ(first.direction, -1);
        EXPECT_EQ(last.x, c.last.x);
        EXPECT_EQ(last.y, c.last.y);
        EXPECT_EQ(c.start(), 0) << "a second start while shown";
        EXPECT_EQ(Particles(INTERFACE_PARTICLE_SPARKLE), c.count);
    }
    // The rows of the first grid take frame and image by row; the right grid only the frame.
    SlotSparklesShown = 0;
    std::memset(InterfaceParticles, 0, sizeof InterfaceParticles);
    StartDoubleGridSparkles();
    EXPECT_EQ(InterfaceParticles[3 * 3].frame, 3);
    EXPECT_EQ(InterfaceParticles[3 * 3].image, 73);
    EXPECT_EQ(InterfaceParticles[12 + 3 * 3].frame, 3);
    EXPECT_EQ(InterfaceParticles[12 + 3 * 3].image, 70);
}

TEST_F(CraftingEffectsTest, TwoAgingSlotsBurstAt110And120AndTheRequestGoesOutAt131) {
    AgingWindow::isOpen = 1;
    Fill(AgingWindow::items[1], 120, 200);
    Fill(AgingWindow::items[2], 142, 200);
    StartAging();
    std::vector<int> bursts;
    int done = 0, sent = 0;
    for (int step = 1; step <= 200; ++step) {
        const int parked = (AgingWindow::items[1].x == 10000) + (AgingWindow::items[2].x == 10000);
        Steps(1);
        if ((AgingWindow::items[1].x == 10000) + (AgingWindow::items[2].x == 10000) > parked)
            bursts.push_back(step);
        if (!done && ProcessDone) done = step;
        if (!sent && ProcessRequestLog.aging) sent = step;
        if (step == 110) {
            EXPECT_EQ(Particles(INTERFACE_PARTICLE_BURST), 25);
        }
    }
    EXPECT_EQ(bursts, (std::vector<int>{110, 120}));
    EXPECT_EQ(done, 130);
    EXPECT_EQ(sent, 131);
    EXPECT_EQ(ProcessRequestLog.aging, 1);
    EXPECT_EQ(ItemRequestPending, 1);
    EXPECT_EQ(AgingCraftSlotIndex, 1);
    Steps(700);
    EXPECT_EQ(ProcessDone, 0) << "held 700 steps";
    EXPECT_EQ(SlotSparklesShown, 0);
    EXPECT_EQ(ItemRequestPending, 0);
}

TEST_F(CraftingEffectsTest, ClosingTheWindowDuringTheHoldClearsTheDoneState) {
    AgingWindow::isOpen = 1;
    Fill(AgingWindow::items[1], 120, 200);
    StartAging();
    Steps(125);
    ASSERT_EQ(ProcessDone, 1);
    ASSERT_EQ(ProcessRequestLog.aging, 1);
    AgingWindow::isOpen = 0;
    Steps(1);
    EXPECT_EQ(ProcessDone, 0);
    EXPECT_EQ(ItemRequestPending, 0);
    EXPECT_EQ(SlotSparklesShown, 0);
    EXPECT_EQ(AgingWindow::items[1].x, 10000) << "its request went out: the item stays gone";
}

TEST_F(CraftingEffectsTest, ClosingTheWindowMidSequenceCancelsItAndPutsItsItemsBack) {
    struct Case {
        const char* name;
        int closeAt;
    } cases[] = {{"while waiting", 50}, {"between bursts", 115}, {"after the last burst", 135}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedCraftingEffects fresh;
        AgingWindow::isOpen = 1;
        Fill(AgingWindow::items[1], 120, 200);
        Fill(AgingWindow::items[2], 142, 200);
        Fill(AgingWindow::items[3], 164, 200);
        StartAging();
        Steps(c.closeAt);
        AgingWindow::isOpen = 0;
        Steps(1);
        EXPECT_EQ(ProcessWaiting, 0);
        EXPECT_EQ(ProcessBursting, 0);
        EXPECT_EQ(ProcessDone, 0);
        EXPECT_EQ(SlotSparklesShown, 0);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(AgingWindow::items[k].x, 98 + 22 * k) << k;
        EXPECT_EQ(AgingWindow::items[1].y, 200);
        EXPECT_EQ(AgingCraftSlotIndex, 1);
        // A window opened later neither bursts nor sends what the player never started.
        CraftWindow::isOpen = 1;
        Fill(CraftWindow::items[1], 50, 60);
        Steps(400);
        EXPECT_EQ(CraftWindow::items[1].x, 50);
        EXPECT_EQ(ProcessRequestLog.craft + ProcessRequestLog.aging, 0);
    }
}

TEST_F(CraftingEffectsTest, OnlyTheStartingWindowBurstsAndSends) {
    AgingWindow::isOpen = 1;
    Fill(AgingWindow::items[1], 120, 200);
    CraftWindow::isOpen = 1;
    CraftWindow::ownPendingMark = 1;
    Fill(CraftWindow::items[1], 50, 60);
    // The craft window's confirmation starts its sequence; the aging window opens beside it.
    AgingWindow::isOpen = 0;
    ASSERT_EQ(StartCraftingEffect(), 1);
    AgingWindow::isOpen = 1;
    EXPECT_EQ(ProcessWindow, PROCESS_WINDOW_CRAFT);
    EXPECT_EQ(ProcessWaiting, 1);
    EXPECT_EQ(StartCraftingEffect(), 0) << "refused while its sparkles show";
    Steps(140);
    EXPECT_EQ(CraftWindow::items[1].x, 10000);
    EXPECT_EQ(AgingWindow::items[1].x, 120) << "the other window's slot stays";
    EXPECT_EQ(ProcessRequestLog.craft, 1);
    EXPECT_EQ(ProcessRequestLog.aging, 0);
}

TEST_F(CraftingEffectsTest, SmeltingBurstsItsFilledSlotsUpToTheFifth) {
    SmeltingWindow::isOpen = 1;
    for (int k : {0, 1, 2, 4})
        Fill(SmeltingWindow::items[k], 10 * k, 20);
    ASSERT_EQ(StartSmallGridSparkles(), 1);
    ProcessWaiting = 1;
    std::vector<int> order;
    for (int step = 0; step < 200 && !ProcessDone; ++step) {
        bool before[5];
        for (int k = 0; k < 5; ++k)
            before[k] = SmeltingWindow::items[k].x == 10000;
        Steps(1);
        for (int k = 0; k < 5; ++k)
            if (!before[k] && SmeltingWindow::items[k].x == 10000) order.push_back(k);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(SmeltingSlotIndex, 0);
    Steps(1);
    EXPECT_EQ(ProcessRequestLog.smelting, 1);
}

TEST_F(CraftingEffectsTest, ParticlesMoveByDirectionAndFade) {
    struct Case {
        int direction, dx, dy;
    } cases[] = {{0, -2, -3}, {1, -2, 3}, {2, 2, -3}, {3, 2, 3}, {4, 2, 0},
                 {5, -2, 0},  {6, 0, -3}, {7, 0, 3},  {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        std::memset(InterfaceParticles, 0, sizeof InterfaceParticles);
        InterfaceParticle& p = InterfaceParticles[0];
        p = {};
        p.Mode = INTERFACE_PARTICLE_BURST;
        p.age = 1;
        p.life = 20;
        p.alpha = 255;
        p.x = 100;
        p.y = 100;
        p.stepX = 2;
        p.stepY = 3;
        p.direction = c.direction;
        UpdateInterfaceParticles();
        EXPECT_EQ(p.x, 100 + c.dx);
        EXPECT_EQ(p.y, 100 + c.dy);
    }
    // A burst particle fades by 50 a step after its life and is gone within six steps.
    InterfaceParticle& burst = InterfaceParticles[0];
    burst.age = 1;
    burst.life = 3;
    burst.alpha = 255;
    UpdateInterfaceParticles();
    UpdateInterfaceParticles();
    EXPECT_EQ(burst.alpha, 255);
    int steps = 0;
    while (burst.age && steps < 10) {
        UpdateInterfaceParticles();
        ++steps;
    }
    EXPECT_EQ(steps, 6);
}

TEST_F(CraftingEffectsTest, ASlotSparkleShinesThenFadesFromItsFirstFrameThree) {
    ASSERT_EQ(StartSmallGridSparkles(), 1);
    InterfaceParticle& p = InterfaceParticles[0]; // frame 0, image 70
    std::vector<int> frames;
    int fadeFrom = 0, goneAt = 0;
    for (int step = 1; step <= 200 && !goneAt; ++step) {
        UpdateInterfaceParticles();
        if (p.age % 5 == 0 && frames.size() < 8) frames.push_back(p.frame);
        if (!fadeFrom && p.fading) fadeFrom = p.age;
        if (!p.age) goneAt = step;
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 2, 1, 0, 1, 2}));
    EXPECT_GT(fadeFrom, 50);
    EXPECT_EQ(fadeFrom, 76) << "the first frame 3 after its life";
    EXPECT_EQ(goneAt, 111) << "37 fading steps";
}

} // namespace
