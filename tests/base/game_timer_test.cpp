/*
 * Drives a timer that measures milliseconds between its own calls, and a linked list of timers
 * stepped by such measurements, against a clock that the tests advance by hand. Elapsed time goes
 * into the list's Update, which adds it to the timers, counts their firings, deletes a finished
 * one and drops nodes left without a timer. A counter raised by a test subclass's destructor shows
 * who deleted what and when. The list's destructor frees nodes alone, so a test calls
 * DeleteAllTimers or deletes the timers itself.
 */
#include "base/events.h"
#include "base/game_timer.h"
#include "win32.h"
#include "support/guards.h"

#include <gtest/gtest.h>

namespace {

class CTimerTest : public ::testing::Test {
  protected:
    testing_support::ScopedManualClock clock_;
};

TEST_F(CTimerTest, FirstCallMeasuresFromTheCounterOriginThenBetweenCalls) {
    CTimer timer;
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    // With no earlier reading to subtract, the first result is the whole counter value in
    // milliseconds, so callers that want an interval must discard it.
    EXPECT_DOUBLE_EQ(timer.GetElapsedTime(),
                     static_cast<double>(counter.QuadPart) * 1000.0 / frequency.QuadPart);
    struct Step {
        ULONGLONG advance;
        double elapsed;
    } steps[] = {{16, 16.0}, {0, 0.0}, {1, 1.0}, {1000, 1000.0}, {70000, 70000.0}};
    for (const Step& s : steps) {
        plat::ClockAdvance(s.advance);
        EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), s.elapsed) << s.advance;
    }
}

TEST_F(CTimerTest, PinnedReadsMeasureTheSame) {
    CTimer timer;
    timer.oneProcessor = 1;
    // Throws away the reading that runs from the counter origin; without this call the next result
    // would be that value plus 33.
    timer.GetElapsedTime();
    plat::ClockAdvance(33);
    EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 33.0);
}

// A timer that counts its destruction, to see the list delete what it owns.
int g_destroyed = 0;
class CountedTimer : public Base::Timer {
  public:
    using Base::Timer::Timer;
    ~CountedTimer() override { ++g_destroyed; }
};

class CGameTimerTest : public CTimerTest {
  protected:
    void SetUp() override {
        CTimerTest::SetUp();
        // The counter is shared by all the tests in the process, so it is zeroed before each one;
        // otherwise the exact totals below would depend on which tests ran earlier.
        g_destroyed = 0;
    }
};

TEST_F(CGameTimerTest, InitSucceedsOnAnEmptyList) {
    CGameTimer timers;
    EXPECT_EQ(timers.Init(), 1);
    EXPECT_EQ(timers.GetNodeCount(), 0);
    timers.Update(100); // nothing to step
    EXPECT_EQ(timers.GetFirstTimer(), nullptr);
}

TEST_F(CGameTimerTest, AFinishedFirstTimerLeavesTheSecondAsHead) {
    CGameTimer timers;
    auto* first = new CountedTimer(10);
    // One firing finishes this timer, so the 10 ms step below makes Update delete it and unlink
    // its node while the second has gathered 10 of its 100 ms.
    first->repeatLimit = 1;
    auto* second = new CountedTimer(100);
    timers.AddTimer(first);
    timers.AddTimer(second);
    EXPECT_EQ(timers.GetNodeCount(), 2);

    timers.Update(10);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(timers.GetNodeCount(), 1);
    EXPECT_EQ(timers.GetFirstTimer(), second);

    auto* third = new CountedTimer(5);
    timers.AddTimer(third); // walks from the new head and appends
    EXPECT_EQ(timers.GetNodeCount(), 2);
    EXPECT_EQ(timers.GetFirstTimer(), second);
    // Reaching the interval exactly is enough to fire: the third gets 5 of 5 ms, while the second
    // stands at 10 + 5 = 15 of 100.
    timers.Update(5);
    EXPECT_EQ(third->GetFireCount(), 1);
    EXPECT_EQ(second->GetFireCount(), 0);
    timers.DeleteAllTimers();
    // One was deleted by Update and two by DeleteAllTimers.
    EXPECT_EQ(g_destroyed, 3);
}

TEST_F(CGameTimerTest, DeletedTimersLeaveNodesForReuseUntilTheNextUpdate) {
    CGameTimer timers;
    timers.AddTimer(new CountedTimer(10));
    timers.AddTimer(new CountedTimer(10));
    timers.DeleteAllTimers();
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_EQ(timers.GetNodeCount(), 2);
    EXPECT_EQ(timers.GetTimerCount(), 0);

    // AddTimer prefers a node without a timer to a new one, so the node count stays at 2 and the
    // first emptied node becomes the holder.
    auto* reused = new CountedTimer(10);
    timers.AddTimer(reused);
    EXPECT_EQ(timers.GetNodeCount(), 2);
    EXPECT_EQ(timers.GetFirstTimer(), reused);

    timers.Update(1); // drops the empty node
    EXPECT_EQ(timers.GetNodeCount(), 1);
    EXPECT_EQ(timers.GetTimerCount(), 1);
    timers.DeleteAllTimers(); // as the owner does before the list goes
}

TEST_F(CGameTimerTest, ANullTimerTakesAnEmptyNodeThatTheNextUpdateDrops) {
    CGameTimer timers;
    timers.AddTimer(nullptr);
    EXPECT_EQ(timers.GetNodeCount(), 1);
    EXPECT_EQ(timers.GetTimerCount(), 0);
    timers.AddTimer(new CountedTimer(10)); // fills the empty first node
    EXPECT_EQ(timers.GetNodeCount(), 1);
    timers.AddTimer(nullptr); // every node full: a new, empty, last node
    EXPECT_EQ(timers.GetNodeCount(), 2);
    timers.Update(1);
    EXPECT_EQ(timers.GetNodeCount(), 1);
    EXPECT_EQ(timers.GetTimerCount(), 1);
    timers.DeleteAllTimers();
}

TEST_F(CGameTimerTest, StepsTimersWithTheFrameClock) {
    CGameTimer timers;
    auto* timer = new CountedTimer(100);
    timers.AddTimer(timer);
    timers.GetElapsedTime();
    for (int frame = 0; frame < 10; ++frame) {
        plat::ClockAdvance(35);
        timers.Update(timers.GetElapsedTime());
    }
    EXPECT_EQ(timer->GetFireCount(), 3); // 350 ms
    // Time beyond the interval is carried over: the timer fires at totals of 105, 210 and 315 ms,
    // and 350 - 3 * 100 leaves 50. Starting again from zero at each firing would also give 3
    // firings but leave 35.
    EXPECT_DOUBLE_EQ(timer->GetAccumulated(), 50);
    timers.DeleteAllTimers();
}

TEST_F(CGameTimerTest, DestroyingTheListFreesItsNodesButNotTheTimers) {
    auto* first = new CountedTimer(10);
    auto* second = new CountedTimer(10);
    {
        CGameTimer timers;
        timers.AddTimer(first);
        timers.AddTimer(second);
    }
    EXPECT_EQ(g_destroyed, 0); // the owner deletes them, as the game core does before the list
    delete first;
    delete second;

    {
        CGameTimer timers;
        timers.AddTimer(new CountedTimer(10));
        timers.AddTimer(new CountedTimer(10));
        timers.DeleteAllTimers();
    }
    // Two were deleted by hand above and two by DeleteAllTimers; the list's destructor adds
    // nothing to either pair.
    EXPECT_EQ(g_destroyed, 4);
}

} // namespace
