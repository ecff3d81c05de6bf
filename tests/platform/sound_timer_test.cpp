#include "mmsystem.h"
#include "win32.h"

#include "platform/blocked_calls.h"
#include "support/expected_within.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits in real time until `done` holds, up to 5 s: the callbacks run on the timer's thread, and
// the counters they move have nothing to wait on, so they are looked at every millisecond.
template <class F> bool WaitFor(F done) {
    for (int i = 0; i < 5000; i++) {
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

struct Counter {
    std::atomic<int> calls{0};
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::atomic<bool> otherThread{true};
    std::thread::id mainThread = std::this_thread::get_id();
};

void CALLBACK Count(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    Counter* c = reinterpret_cast<Counter*>(user);
    int now = ++c->inside;
    int seen = c->maxInside.load();
    while (now > seen && !c->maxInside.compare_exchange_weak(seen, now)) {
    }
    if (std::this_thread::get_id() == c->mainThread) c->otherThread = false;
    // Stays inside a while, so that a second call running at the same time would be seen.
    std::this_thread::sleep_for(2ms);
    --c->inside;
    ++c->calls;
}

// Returns once timer `id` has gone back to waiting with the clock where it is now: every callback
// due by now has run, and a check that one did not come can be made.
bool Settled(UINT id) {
    return plat::WaitUntilTimerIdleAt(id, plat::ClockManualMs(), 5000);
}

class SoundTimerTest : public ::testing::Test {
  protected:
    testing_support::ScopedManualClock clock;
};

TEST_F(SoundTimerTest, FiresEveryPeriodOfTheDrivenClockOnItsOwnThreadOneCallAtATime) {
    EXPECT_EQ(timeBeginPeriod(50), (MMRESULT)TIMERR_NOERROR);
    Counter c;
    UINT id = timeSetEvent(50, 10, Count, reinterpret_cast<DWORD_PTR>(&c), TIME_PERIODIC);
    ASSERT_NE(id, 0u);

    plat::ClockAdvance(49);
    ASSERT_TRUE(Settled(id));
    EXPECT_EQ(c.calls, 0);
    plat::ClockAdvance(1);
    EXPECT_TRUE(WaitFor([&] { return c.calls == 1; }));
    plat::ClockAdvance(200); // four periods at once: each fires, one after the other
    EXPECT_TRUE(WaitFor([&] { return c.calls == 5; }));
    ASSERT_TRUE(Settled(id));
    EXPECT_EQ(c.calls, 5);
    EXPECT_EQ(c.maxInside, 1);
    EXPECT_TRUE(c.otherThread);

    EXPECT_EQ(timeKillEvent(id), (MMRESULT)TIMERR_NOERROR); // its thread has ended when this returns
    plat::ClockAdvance(500);
    EXPECT_EQ(c.calls, 5);
    EXPECT_EQ(timeEndPeriod(50), (MMRESULT)TIMERR_NOERROR);
}

TEST_F(SoundTimerTest, AOneShotTimerFiresOnce) {
    Counter c;
    UINT id = timeSetEvent(30, 10, Count, reinterpret_cast<DWORD_PTR>(&c), TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    plat::ClockAdvance(100);
    EXPECT_TRUE(WaitFor([&] { return c.calls == 1; }));
    plat::ClockAdvance(100);
    // A one-shot timer's thread ends after its call: killing it waits for that, and any second
    // call would have come before.
    EXPECT_EQ(timeKillEvent(id), (MMRESULT)TIMERR_NOERROR);
    EXPECT_EQ(c.calls, 1);
}

struct Blocking {
    std::atomic<bool> entered{false}, release{false}, finished{false};
};

void CALLBACK Block(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    Blocking* b = reinterpret_cast<Blocking*>(user);
    b->entered = true;
    // Holds the timer's thread inside its callback until the test lets go (looked at every ms).
    while (!b->release)
        std::this_thread::sleep_for(1ms);
    b->finished = true;
}

TEST_F(SoundTimerTest, KillReturnsOnlyAfterARunningCallbackHasEnded) {
    Blocking b;
    UINT id = timeSetEvent(50, 10, Block, reinterpret_cast<DWORD_PTR>(&b), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    plat::ClockAdvance(50);
    ASSERT_TRUE(WaitFor([&] { return b.entered.load(); }));

    std::atomic<bool> killReturned{false}, finishedAtReturn{false};
    const int killing = plat::ThreadsBlockedIn(plat::BlockedCall::TIMER_KILL);
    std::thread killer([&] {
        timeKillEvent(id);
        finishedAtReturn = b.finished.load();
        killReturned = true;
    });
    ASSERT_TRUE(plat::WaitUntilBlockedIn(plat::BlockedCall::TIMER_KILL, killing + 1,
                                         testing_support::kExpectedWithinMs));
    EXPECT_FALSE(killReturned);
    b.release = true;
    killer.join();
    EXPECT_TRUE(killReturned);
    EXPECT_TRUE(finishedAtReturn);
}

struct SelfKill {
    std::atomic<UINT> id{0};
    std::atomic<int> calls{0};
    std::atomic<MMRESULT> result{99};
};

void CALLBACK KillSelf(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    SelfKill* s = reinterpret_cast<SelfKill*>(user);
    ++s->calls;
    s->result = timeKillEvent(id);
}

TEST_F(SoundTimerTest, ATimerCanKillItselfFromItsCallback) {
    static SelfKill s; // outlives the detached timer thread
    s.calls = 0;
    s.result = 99;
    UINT id = timeSetEvent(10, 1, KillSelf, reinterpret_cast<DWORD_PTR>(&s), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    plat::ClockAdvance(10);
    ASSERT_TRUE(WaitFor([&] { return s.result.load() == TIMERR_NOERROR; }));
    plat::ClockAdvance(100);
    ASSERT_TRUE(Settled(id)); // its thread has ended
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(timeKillEvent(id), (MMRESULT)MMSYSERR_INVALPARAM);
}

TEST_F(SoundTimerTest, RefusesWhatItCannotDo) {
    Counter c;
    EXPECT_EQ(timeSetEvent(0, 10, Count, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(50, 10, nullptr, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeKillEvent(0), (MMRESULT)MMSYSERR_INVALPARAM);
    EXPECT_EQ(timeBeginPeriod(0), (MMRESULT)TIMERR_NOCANDO);
    TIMECAPS caps{};
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps), (MMRESULT)MMSYSERR_NOERROR);
    EXPECT_LE(caps.wPeriodMin, 50u);
}

} // namespace
