/*
 * Checks that tick counts, the performance counter, the calendar and Sleep follow one hand-driven
 * clock, and that without it they follow real time. Most tests set the clock to a known
 * millisecond, advance it and compare exact values. The thread that set the clock moves it by
 * sleeping, while another thread's Sleep waits until the clock is advanced past its end.
 */
#include "win32.h"

#include "platform/blocked_calls.h"
#include "support/expected_within.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class ClockTest : public ::testing::Test {
  protected:
    testing_support::ScopedManualClock clock_;
};

TEST_F(ClockTest, TickCountWrapsAtTwoToTheThirtySecondWhileDifferencesStayRight) {
    // The start is 0xFFFFFFFA. Ten more gives 0x100000004, whose low 32 bits are 4, and the
    // unsigned 4 - 0xFFFFFFFA is still 10.
    plat::ClockSetMs(0xFFFFFFFFull - 5);
    DWORD before = GetTickCount();
    EXPECT_EQ(before, 0xFFFFFFFAu);
    plat::ClockAdvance(10);
    DWORD after = GetTickCount();
    EXPECT_EQ(after, 4u);
    EXPECT_EQ(after - before, 10u);
    EXPECT_EQ(timeGetTime(), after);
    EXPECT_EQ(GetTickCount64(), 0x100000004ull);
}

TEST_F(ClockTest, StandsStillUntilAdvancedAndSleepAdvancesIt) {
    plat::ClockSetMs(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(GetTickCount(), 1000u);
    Sleep(250); // on the thread that set the manual clock a Sleep moves it: what is tested here
    EXPECT_EQ(GetTickCount(), 1250u);
    Sleep(0);
    EXPECT_EQ(GetTickCount(), 1250u);
}

// A background thread's Sleep (a stream's refill wait, a poll loop) leaves the test's time alone
// and ends when the test moves the clock past its end.
TEST_F(ClockTest, AnotherThreadsSleepWaitsForTheClockInsteadOfMovingIt) {
    plat::ClockSetMs(1000);
    // Other threads of the process may already be in a Sleep, so the wait below looks for one more
    // than this count.
    const int sleeping = plat::ThreadsBlockedIn(plat::BlockedCall::SLEEP);
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        Sleep(60000);
        woke = true;
    });
    // The sleeper must be blocked before the clock moves. If it began its Sleep after the advance,
    // its end would lie at 121000 and the join would hang.
    ASSERT_TRUE(
        plat::WaitUntilBlockedIn(plat::BlockedCall::SLEEP, sleeping + 1, testing_support::kExpectedWithinMs));
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_FALSE(woke.load());
    plat::ClockAdvance(60000);
    sleeper.join(); // well before the minute of real time
    EXPECT_TRUE(woke.load());
    EXPECT_EQ(GetTickCount(), 61000u);
}

TEST_F(ClockTest, PerformanceCounterRunsInStepWithTheTicks) {
    LARGE_INTEGER freq, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    EXPECT_EQ(freq.QuadPart, 10000000);
    plat::ClockSetMs(5000);
    QueryPerformanceCounter(&a);
    plat::ClockAdvance(16);
    QueryPerformanceCounter(&b);
    // At 10 MHz a millisecond is 10000 counts, so 16 ms are 160000 counts, and 160000 * 1000 /
    // 10000000 gives 16 again.
    EXPECT_EQ(a.QuadPart, 5000LL * 10000);
    EXPECT_EQ((b.QuadPart - a.QuadPart) * 1000 / freq.QuadPart, 16);
}

TEST_F(ClockTest, CalendarFollowsTheManualClockFromItsEpoch) {
    plat::ClockSetMs(0);
    // The epoch is the calendar second at clock zero. After 1500 ms the calendar shows second 21
    // and 500 ms, and win_time drops the fraction.
    plat::ClockSetEpoch(1700000000); // 2023-11-14 22:13:20 UTC, a Tuesday
    plat::ClockAdvance(1500);
    SYSTEMTIME st;
    GetSystemTime(&st);
    EXPECT_EQ(st.wYear, 2023);
    EXPECT_EQ(st.wMonth, 11);
    EXPECT_EQ(st.wDay, 14);
    EXPECT_EQ(st.wDayOfWeek, 2);
    EXPECT_EQ(st.wHour, 22);
    EXPECT_EQ(st.wMinute, 13);
    EXPECT_EQ(st.wSecond, 21);
    EXPECT_EQ(st.wMilliseconds, 500);
    EXPECT_EQ(win_time(nullptr), 1700000001);

    // The time zone of the machine is unknown, so the two local conversions are compared with each
    // other instead of with fixed numbers.
    time_t now = win_time(nullptr);
    tm* local = win_localtime(&now);
    ASSERT_NE(local, nullptr);
    GetLocalTime(&st);
    EXPECT_EQ(st.wYear, local->tm_year + 1900);
    EXPECT_EQ(st.wMinute, local->tm_min);
}

TEST_F(ClockTest, FileTimesConvertBothWays) {
    // The third value is the day of the week, ahead of the day: 29 February 2024, a Thursday.
    SYSTEMTIME in{2024, 2, 4, 29, 23, 59, 58, 123}, out{};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&in, &ft));
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &out));
    EXPECT_EQ(out.wYear, 2024);
    EXPECT_EQ(out.wMonth, 2);
    EXPECT_EQ(out.wDay, 29);
    EXPECT_EQ(out.wDayOfWeek, 4);
    EXPECT_EQ(out.wSecond, 58);
    EXPECT_EQ(out.wMilliseconds, 123);

    SYSTEMTIME bad{2023, 2, 0, 30, 0, 0, 0, 0};
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));

    FILETIME later = ft;
    later.dwLowDateTime += 1;
    // Adding one to a low half of 0xFFFFFFFF gives zero, and the carry then belongs in the high
    // half.
    if (later.dwLowDateTime == 0) later.dwHighDateTime++;
    EXPECT_EQ(CompareFileTime(&ft, &later), -1);
    EXPECT_EQ(CompareFileTime(&later, &ft), 1);
    EXPECT_EQ(CompareFileTime(&ft, &ft), 0);
}

TEST(RealClockTest, RealClockMovesForward) {
    DWORD a = GetTickCount();
    LARGE_INTEGER c1, c2;
    QueryPerformanceCounter(&c1);
    Sleep(20); // the real clock is what is measured: 20 ms of it must pass
    QueryPerformanceCounter(&c2);
    // The bounds are 15 ms, below the 20 slept, to allow for coarse ticks. 150000 counts are the
    // same 15 ms.
    EXPECT_GE(GetTickCount() - a, 15u);
    EXPECT_GE(c2.QuadPart - c1.QuadPart, 150000);
}

} // namespace
