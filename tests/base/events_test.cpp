/*
 * Checks lists of event handlers and a periodic timer by the traces their callbacks leave. The
 * callbacks append their arguments to one global vector, which the fixture clears before each
 * test, so its order and length tell what fired. The timer tests feed elapsed time to Tick, then
 * read the fire count and the time left over. Tick answers 1 once the repeat limit is reached and
 * 0 while the timer is still running.
 */
#include "base/events.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

std::vector<int> g_calls;
void Record0() {
    g_calls.push_back(0);
}
void Record1(int a) {
    g_calls.push_back(a);
}
void Record2(int a, int b) {
    g_calls.push_back(a);
    g_calls.push_back(b);
}

class EventTest : public ::testing::Test {
  protected:
    void SetUp() override { g_calls.clear(); }
};

TEST_F(EventTest, FiresHandlersInTheOrderTheyWereAddedAndSkipsNullCallbacks) {
    Base::Event event;
    event.AddHandler(new Base::EventHandler1(Record1, 1));
    event.AddHandler(new Base::EventHandler(nullptr));
    // The bound 99, and the 98 and 97 below, would turn up in g_calls if they were recorded by
    // mistake.
    event.AddHandler(new Base::EventHandler1(nullptr, 99));
    event.AddHandler(new Base::EventHandler2(nullptr, 98, 97));
    event.AddHandler(new Base::EventHandler1(Record1, 2));
    event.AddHandler(new Base::EventHandler(Record0));
    event.Fire();
    EXPECT_EQ(g_calls, (std::vector<int>{1, 2, 0}));
}

TEST_F(EventTest, MadeEventsCallTheirCallbackWithTheBoundValues) {
    Base::Event* events[] = {Base::MakeEvent(Record0), Base::MakeEvent1(Record1, 5),
                             Base::MakeEvent2(Record2, 7, 9)};
    for (Base::Event* e : events) {
        EXPECT_EQ(e->GetHandlerCount(), 1);
        EXPECT_EQ(e->id, -1);
        e->Fire();
        // The Make functions return heap events, and nothing else takes these over, so the loop
        // deletes them.
        delete e;
    }
    EXPECT_EQ(g_calls, (std::vector<int>{0, 5, 7, 9}));
}

class TimerTest : public EventTest {};

// 250 is two periods and 50 left; 50 + 60 fires once more and leaves 10; 10 + 89 is 99, just short
// of a period.
TEST_F(TimerTest, CatchesUpWholePeriodsAndCarriesTheRemainder) {
    Base::Timer timer(100, Base::MakeEvent1(Record1, 1));
    EXPECT_EQ(timer.Tick(250), 0);
    EXPECT_EQ(timer.GetFireCount(), 2);
    EXPECT_DOUBLE_EQ(timer.GetAccumulated(), 50);
    EXPECT_EQ(timer.Tick(60), 0);
    EXPECT_EQ(timer.GetFireCount(), 3);
    EXPECT_DOUBLE_EQ(timer.GetAccumulated(), 10);
    EXPECT_EQ(timer.Tick(89), 0);
    EXPECT_EQ(timer.GetFireCount(), 3);
    EXPECT_EQ(g_calls.size(), 3u);
}

TEST_F(TimerTest, FinishesAtItsRepeatLimitAndNeverFiresAgain) {
    Base::Timer timer(100, Base::MakeEvent1(Record1, 1));
    timer.repeatLimit = 2;
    // There is time for ten periods, but catching up stops after the second: 1000 - 2 * 100 leaves
    // 900.
    EXPECT_EQ(timer.Tick(1000), 1);
    EXPECT_EQ(timer.GetFireCount(), 2);
    EXPECT_DOUBLE_EQ(timer.GetAccumulated(), 900); // kept as it was when the limit was reached
    EXPECT_EQ(timer.Tick(1000), 1);
    // A finished timer reports so even when no time has passed.
    EXPECT_EQ(timer.Tick(0), 1);
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(TimerTest, TimerWithoutEventStillCounts) {
    Base::Timer timer(10);
    EXPECT_EQ(timer.Tick(35), 0);
    EXPECT_EQ(timer.GetFireCount(), 3);
}

// NaN compares false with everything, so a check for period <= 0 would let it through; the rule
// has to be "not above zero". The short periods 0.25 and 0.5 are exact in binary, so 3.5 divides
// into 14 and 7 fires with nothing left.
TEST_F(TimerTest, ReplacesOnlyPeriodsThatAreNotAboveZero) {
    struct Case {
        double period, kept;
        int fires; // of one tick of 3.5
        double remainder;
    } cases[] = {
        {0.0, 1.0, 3, 0.5}, // would never end: one instead
        {-5.0, 1.0, 3, 0.5},   {std::numeric_limits<double>::quiet_NaN(), 1.0, 3, 0.5},
        {0.25, 0.25, 14, 0.0}, // a short period is a period
        {0.5, 0.5, 7, 0.0},
    };
    for (const Case& c : cases) {
        Base::Timer timer(c.period);
        EXPECT_DOUBLE_EQ(timer.GetPeriod(), c.kept) << c.period;
        EXPECT_EQ(timer.Tick(3.5), 0) << c.period;
        EXPECT_EQ(timer.GetFireCount(), c.fires) << c.period;
        EXPECT_DOUBLE_EQ(timer.GetAccumulated(), c.remainder) << c.period;
    }
}

TEST_F(TimerTest, CatchesUpEveryPeriodOfALongStall) {
    Base::Timer timer(10, Base::MakeEvent(Record0));
    // Catching up has no cap here: all 100000 periods fire within one call, and the 7 left over
    // needs only 3 more for the next.
    EXPECT_EQ(timer.Tick(1000000 + 7), 0);
    EXPECT_EQ(timer.GetFireCount(), 100000);
    EXPECT_EQ(g_calls.size(), 100000u);
    EXPECT_DOUBLE_EQ(timer.GetAccumulated(), 7);
    EXPECT_EQ(timer.Tick(3), 0);
    EXPECT_EQ(timer.GetFireCount(), 100001);
}

// Taking 1 from 1e300 or from infinity gives the same value back, so a loop that subtracts periods
// would not end. Such a tick fires once and drops its time; the following 2.5 adds two fires,
// making 3, and leaves 0.5.
TEST_F(TimerTest, EndsATickWhoseTimeNoLongerShrinksBySubtraction) {
    const double elapsed[] = {1e300, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (double e : elapsed) {
        Base::Timer timer(1);
        EXPECT_EQ(timer.Tick(e), 0) << e;
        EXPECT_EQ(timer.GetFireCount(), 1) << e;
        EXPECT_EQ(timer.GetAccumulated(), 0.0) << e;
        EXPECT_EQ(timer.Tick(2.5), 0) << e; // the timer goes on as before
        EXPECT_EQ(timer.GetFireCount(), 3) << e;
        EXPECT_DOUBLE_EQ(timer.GetAccumulated(), 0.5) << e;
    }
}

TEST_F(EventTest, ANullHandlerIsNotKept) {
    Base::Event event;
    // Dropped on adding, so it is not counted, unlike a real handler object that merely holds a
    // null callback.
    event.AddHandler(nullptr);
    event.AddHandler(new Base::EventHandler1(Record1, 4));
    EXPECT_EQ(event.GetHandlerCount(), 1);
    event.Fire();
    EXPECT_EQ(g_calls, (std::vector<int>{4}));
}

} // namespace
