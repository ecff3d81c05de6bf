/*
 * Checks window timers against a clock that the tests step by hand, so no test sleeps. A test sets
 * a timer, moves the clock with plat::ClockAdvance and then looks in the message queue with
 * PeekMessageA. Advancing to one millisecond before the due time and then by one more pins down
 * the exact moment of the tick.
 */
#include "window_fixture.h"

using namespace window_test;

namespace {

class WindowTimerTest : public WindowFixture {};

TEST_F(WindowTimerTest, TicksFollowTheDrivenClock) {
    ASSERT_NE(SetTimer(window, 0, 200, nullptr), 0u);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    plat::ClockAdvance(199);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    plat::ClockAdvance(1);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(m.hwnd, window);
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTimerTest, AtMostOneTickIsPendingAfterALongStall) {
    SetTimer(window, 7, 100, nullptr);
    // Ten periods of 100 ms pass here (1000 / 100), yet one WM_TIMER comes out and the queue is
    // then empty.
    plat::ClockAdvance(1000);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTimerTest, PostedMessagesGoBeforeTicks) {
    SetTimer(window, 1, 50, nullptr);
    // The timer is already 10 ms overdue when WM_USER is posted, so the expected order comes from
    // priority and not from age.
    plat::ClockAdvance(60);
    PostMessageA(window, WM_USER, 0, 0);
    EXPECT_EQ(Messages(Drain()), (std::vector<UINT>{WM_USER, WM_TIMER}));
}

TEST_F(WindowTimerTest, KilledTimerStopsAndResetTimerRestartsThePeriod) {
    SetTimer(window, 2, 100, nullptr);
    plat::ClockAdvance(90);
    SetTimer(window, 2, 100, nullptr); // same id: period starts again
    // 90 + 20 = 110 ms since the first SetTimer, but only 20 of the restarted period; the 80 below
    // complete its 100.
    plat::ClockAdvance(20);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    plat::ClockAdvance(80);
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(KillTimer(window, 2));
    plat::ClockAdvance(500);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(KillTimer(window, 2));
}

TEST_F(WindowTimerTest, PeriodZeroUsesTheTenMillisecondMinimum) {
    SetTimer(window, 0xCC11, 0, nullptr);
    MSG m;
    plat::ClockAdvance(9);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    plat::ClockAdvance(1);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 0xCC11u);
}

TEST_F(WindowTimerTest, TicksAcrossTheTickCountWrap) {
    // The start is 0xFFFFFFCD, so a 100 ms period ends at 0x100000031, which is 0x31 in 32 bits. A
    // plain 32-bit comparison with that due time would make the timer look due at once.
    plat::ClockSetMs(0xFFFFFFFFull - 50);
    SetTimer(window, 3, 100, nullptr);
    MSG m;
    plat::ClockAdvance(99);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    plat::ClockAdvance(1);
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

} // namespace
