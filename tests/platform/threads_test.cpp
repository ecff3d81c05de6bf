/*
 * Exercises threads, events, critical sections and interlocked calls, largely by letting threads
 * act on one another and reading what they leave behind. Test bodies hand structs on their own
 * stack to thread functions, so a body has to see its threads finish with them before it returns.
 * Where a test must know that another thread has gone to sleep, it counts the blocked threads
 * first and then waits for that count to grow, instead of sleeping for a guessed time. A wait with
 * a timeout of 0 just looks at the state.
 */
#include "win32.h"

#include "platform/blocked_calls.h"
#include "support/expected_within.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>

namespace {

// The argument comes back as the exit code, so 42 passed in is 42 read through GetExitCodeThread.
DWORD WINAPI ReturnArgument(LPVOID arg) {
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(arg));
}

TEST(ThreadTest, WaitsForTheThreadAndReadsItsExitCode) {
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, ReturnArgument, reinterpret_cast<LPVOID>(uintptr_t{42}), 0, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(h, testing_support::kExpectedWithinMs), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(h));
    // The first close ended the handle, so the second must fail; GetLastError is read straight
    // after, before another call can replace the code.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The code comes from ExitThread, which does not return, so the function needs no return
// statement.
DWORD WINAPI ExitThroughExitThread(LPVOID) {
    ExitThread(7);
}

TEST(ThreadTest, ExitThreadSetsTheCode) {
    HANDLE h = CreateThread(nullptr, 0, ExitThroughExitThread, nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(h, testing_support::kExpectedWithinMs), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, 7u);
    CloseHandle(h);
}

struct Gate {
    // Manual-reset and unset at first: a SetEvent that comes before the thread reaches its wait is
    // still seen.
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> runs{0};
    // SuspendThread's result replaces the 99, so a 0 found here was really returned by the call.
    DWORD suspendResult = 99;
    ~Gate() { CloseHandle(go); }
};

DWORD WINAPI CountRun(LPVOID p) {
    static_cast<Gate*>(p)->runs++;
    return 1;
}

// Once parked, the thread must look alive but idle: the handle unsignalled, the exit code
// STILL_ACTIVE, the count 0. ResumeThread returns the suspend count from before the call, hence 1.
TEST(ThreadTest, CreatedSuspendedThreadRunsOnlyAfterResume) {
    Gate gate;
    // Taken before the thread exists, so threads parked already do not count as the new one.
    const int parked = plat::ThreadsBlockedIn(plat::BlockedCall::SUSPENDED);
    HANDLE h = CreateThread(nullptr, 0, CountRun, &gate, CREATE_SUSPENDED, nullptr);
    // The new thread has reached its start and waits there for the resume.
    ASSERT_TRUE(plat::WaitUntilBlockedIn(plat::BlockedCall::SUSPENDED, parked + 1,
                                         testing_support::kExpectedWithinMs));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    DWORD code = 0;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(gate.runs.load(), 0);
    EXPECT_EQ(ResumeThread(h), 1u);
    EXPECT_EQ(WaitForSingleObject(h, testing_support::kExpectedWithinMs), WAIT_OBJECT_0);
    EXPECT_EQ(gate.runs.load(), 1);
    CloseHandle(h);
}

// Stops at two points: first at the event, which lets a test fix the order of resume and suspend,
// then in its own SuspendThread. The count goes up only after that call returns, so runs stays 0
// while the thread is suspended.
DWORD WINAPI SuspendAfterGo(LPVOID p) {
    auto* gate = static_cast<Gate*>(p);
    WaitForSingleObject(gate->go, INFINITE);
    gate->suspendResult = SuspendThread(GetCurrentThread());
    gate->runs++;
    return 1;
}

// The thread cannot reach SuspendThread until go is set, so the resume surely comes first. The
// kept permit lets the later suspend return at once with 0; without it the thread would park and
// the wait would run out.
TEST(ThreadTest, ResumeBeforeSuspendIsKeptAsAPermit) {
    Gate gate;
    HANDLE h = CreateThread(nullptr, 0, SuspendAfterGo, &gate, 0, nullptr);
    EXPECT_EQ(ResumeThread(h), 0u); // not suspended yet: kept for later
    SetEvent(gate.go);
    ASSERT_EQ(WaitForSingleObject(h, testing_support::kExpectedWithinMs), WAIT_OBJECT_0);
    EXPECT_EQ(gate.suspendResult, 0u);
    EXPECT_EQ(gate.runs.load(), 1);
    CloseHandle(h);
}

// The opposite order: no resume is given beforehand, so the thread parks in SuspendThread until
// one arrives.
TEST(ThreadTest, SuspendedThreadWaitsForTheResume) {
    Gate gate;
    const int parked = plat::ThreadsBlockedIn(plat::BlockedCall::SUSPENDED);
    HANDLE h = CreateThread(nullptr, 0, SuspendAfterGo, &gate, 0, nullptr);
    SetEvent(gate.go);
    ASSERT_TRUE(plat::WaitUntilBlockedIn(plat::BlockedCall::SUSPENDED, parked + 1,
                                         testing_support::kExpectedWithinMs));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    EXPECT_EQ(gate.runs.load(), 0);
    EXPECT_EQ(ResumeThread(h), 1u); // it was suspended, and goes on once
    ASSERT_EQ(WaitForSingleObject(h, testing_support::kExpectedWithinMs), WAIT_OBJECT_0);
    EXPECT_EQ(gate.runs.load(), 1);
    CloseHandle(h);
}

DWORD WINAPI RunUntilAbandoned(LPVOID p) {
    auto* running = static_cast<std::atomic<bool>*>(p);
    *running = true;
    // An abandoned thread is only told by this flag, which has nothing to wait on: it is looked at
    // every millisecond, as the game's own loops do.
    while (!plat::IsCurrentThreadAbandoned())
        Sleep(1);
    return 5;
}

// The hook receives nothing but a thread id, so what it saw has to go through a global.
std::atomic<DWORD> g_terminatedId{0};
void RememberTerminated(DWORD id) {
    g_terminatedId = id;
}

// TerminateThread sets the flag that RunUntilAbandoned polls, and the thread leaves by its own
// return. The exit code reads 1 right after the call and must still be 1 when the thread has
// returned 5.
TEST(ThreadTest, TerminateMarksAbandonedInsteadOfKilling) {
    plat::AddThreadTerminateHook(RememberTerminated);
    std::atomic<bool> running{false};
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, RunUntilAbandoned, &running, 0, &id);
    while (!running) // the thread's first step; looked at every millisecond
        Sleep(1);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateThread(h, 1));
    // Read with no wait in between: the hook has to run before TerminateThread returns.
    EXPECT_EQ(g_terminatedId.load(), id);
    DWORD code = 0;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, 1u);
    ASSERT_EQ(WaitForSingleObject(h, testing_support::kExpectedWithinMs), WAIT_OBJECT_0);
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, 1u); // the terminate code stands, as on Windows
    CloseHandle(h);
}

TEST(ThreadTest, ClosingTheHandleLeavesTheThreadRunning) {
    Gate gate;
    HANDLE h = CreateThread(nullptr, 0, SuspendAfterGo, &gate, 0, nullptr);
    // The permit is left while the handle still exists. After the close nobody could resume the
    // thread, and it would stay parked in SuspendThread.
    EXPECT_EQ(ResumeThread(h), 0u);
    CloseHandle(h);
    SetEvent(gate.go);
    // The handle is closed, so nothing can be waited on: the count is looked at every millisecond,
    // for at most 5 s.
    for (int i = 0; i < 5000 && gate.runs.load() == 0; ++i)
        Sleep(1);
    // Adding to runs is the thread's last use of the gate, so a count of 1 also means that the
    // gate may be destroyed.
    EXPECT_EQ(gate.runs.load(), 1);
}

// Each case runs on a thread of its own: a lowered nice value cannot be raised again, and the
// test's own thread keeps its own.
TEST(ThreadTest, BelowNormalPrioritiesLowerOnlyTheCallingThread) {
    struct Case {
        int priority;
        bool ownHandle; // GetCurrentThread(), else another thread's handle
        // The nice value wanted when the run starts at 0; 0 here means that the call leaves the
        // value alone. If the run starts at 7, the 5 gives max(7, 5) = 7 and the 10 gives 10.
        int nice;
    };
    const Case cases[] = {
        {THREAD_PRIORITY_BELOW_NORMAL, true, 5}, {THREAD_PRIORITY_LOWEST, true, 10},
        {THREAD_PRIORITY_IDLE, true, 19},        {THREAD_PRIORITY_NORMAL, true, 0},
        {THREAD_PRIORITY_ABOVE_NORMAL, true, 0}, {THREAD_PRIORITY_LOWEST, false, 0},
    };
    const int before = GetThreadNice();
    for (const Case& c : cases) {
        HANDLE other = CreateThread(nullptr, 0, ReturnArgument, nullptr, 0, nullptr);
        ASSERT_NE(other, nullptr);
        int seen = -1;
        BOOL result = FALSE;
        std::thread t([&] {
            result = SetThreadPriority(c.ownHandle ? GetCurrentThread() : other, c.priority);
            seen = GetThreadNice();
        });
        // The lambda writes result and seen by reference; they may be read only after the join.
        t.join();
        // The call reports success even where it changes nothing, as for another thread's handle.
        EXPECT_TRUE(result) << c.priority;
        // A run under nice starts higher: a lowering never raises it back.
        EXPECT_EQ(seen, c.nice ? std::max(before, c.nice) : before)
            << c.priority << (c.ownHandle ? " own" : " other");
        WaitForSingleObject(other, 5000);
        CloseHandle(other);
    }
    // A second lowering to a weaker priority keeps the lower weight.
    int seen = -1;
    // LOWEST brings the value to 10, and BELOW_NORMAL, which asks for 5, must leave it there.
    std::thread t([&] {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
        seen = GetThreadNice();
    });
    t.join();
    EXPECT_EQ(seen, std::max(before, 10));
    EXPECT_EQ(GetThreadNice(), before);
}

TEST(EventTest, AutoResetReleasesOneWaitAndManualStaysSet) {
    HANDLE autoEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE manualEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
    SetEvent(autoEvent);
    // This wait takes the signal with it, so the next one finds the event unset and times out. The
    // manual event below passes two waits in a row and stops only after ResetEvent.
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 10), WAIT_TIMEOUT);

    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
    ResetEvent(manualEvent);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 30), WAIT_TIMEOUT);
    CloseHandle(autoEvent);
    CloseHandle(manualEvent);
    // A closed handle makes the wait fail at once, which is a different answer from a timeout.
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_FAILED);
}

struct SetWhenWaited {
    HANDLE event;
    // The number of threads in a wait before the test's own; one more means that the test has gone
    // to sleep.
    int waitingBefore;
};

// Sets the event once the test's thread waits on it, so the wait is ended from outside.
DWORD WINAPI SetOnceWaitedOn(LPVOID p) {
    auto* s = static_cast<SetWhenWaited*>(p);
    plat::WaitUntilBlockedIn(plat::BlockedCall::WAIT, s->waitingBefore + 1,
                             testing_support::kExpectedWithinMs);
    SetEvent(s->event);
    return 0;
}

TEST(EventTest, WaitEndsWhenAnotherThreadSetsTheEvent) {
    HANDLE ev = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Counted before the helper starts and before this thread waits, so this thread's wait is the
    // one that makes up the + 1.
    SetWhenWaited s{ev, plat::ThreadsBlockedIn(plat::BlockedCall::WAIT)};
    HANDLE h = CreateThread(nullptr, 0, SetOnceWaitedOn, &s, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(ev, testing_support::kExpectedWithinMs), WAIT_OBJECT_0);
    // The helper still uses s and the event, so it has to end before they go.
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    CloseHandle(ev);
}

struct PingPong {
    HANDLE ping;
    HANDLE pong;
    int rounds;
    std::atomic<int> missed{0};
};

DWORD WINAPI AnswerPings(LPVOID p) {
    auto* s = static_cast<PingPong*>(p);
    for (int i = 0; i < s->rounds; ++i) {
        // A missed ping is counted but still answered, so both sides go through all the rounds and
        // do not fall out of step.
        if (WaitForSingleObject(s->ping, 5000) != WAIT_OBJECT_0) ++s->missed;
        SetEvent(s->pong);
    }
    return 0;
}

// The exit code carries the outcome: 1 when the event released the wait, 0 when it did not.
DWORD WINAPI WaitForTheGate(LPVOID p) {
    return WaitForSingleObject(static_cast<HANDLE>(p), 5000) == WAIT_OBJECT_0 ? 1 : 0;
}

TEST(EventTest, NoSetIsLostBetweenTwoThreadsAndAManualSetReleasesEverySleeper) {
    // Each side sets the other's event as soon as its own wait ends, many times over: a set that
    // raced with the other side going to sleep and was lost shows as a wait that runs out.
    PingPong s{CreateEventA(nullptr, FALSE, FALSE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr),
               20000};
    HANDLE answer = CreateThread(nullptr, 0, AnswerPings, &s, 0, nullptr);
    int missed = 0;
    for (int i = 0; i < s.rounds; ++i) {
        SetEvent(s.ping);
        if (WaitForSingleObject(s.pong, 5000) != WAIT_OBJECT_0) ++missed;
    }
    EXPECT_EQ(WaitForSingleObject(answer, testing_support::kExpectedWithinMs), WAIT_OBJECT_0);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(s.missed.load(), 0);
    CloseHandle(answer);
    CloseHandle(s.ping);
    CloseHandle(s.pong);

    HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const int before = plat::ThreadsBlockedIn(plat::BlockedCall::WAIT);
    HANDLE sleepers[4];
    for (HANDLE& h : sleepers)
        h = CreateThread(nullptr, 0, WaitForTheGate, gate, 0, nullptr);
    // Four more waiting threads mean that all the sleepers are in their wait, so the single
    // SetEvent has to wake four at once.
    plat::WaitUntilBlockedIn(plat::BlockedCall::WAIT, before + 4, testing_support::kExpectedWithinMs);
    SetEvent(gate);
    for (HANDLE h : sleepers) {
        EXPECT_EQ(WaitForSingleObject(h, testing_support::kExpectedWithinMs), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeThread(h, &code);
        EXPECT_EQ(code, 1u);
        CloseHandle(h);
    }
    CloseHandle(gate);
}

struct Shared {
    CRITICAL_SECTION cs;
    // A plain long, neither atomic nor volatile: the critical section alone keeps the additions
    // from being lost.
    long counter = 0;
    // As a BOOL, -1 counts as true, so the first EXPECT_FALSE passes only if the other thread ran
    // and stored FALSE.
    BOOL otherTry = -1;
};

// Enters twice for each addition, so the first leave must not let another thread in; only the
// second gives the section up.
DWORD WINAPI AddUnderNestedLock(LPVOID p) {
    auto* s = static_cast<Shared*>(p);
    for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&s->cs);
        EnterCriticalSection(&s->cs);
        s->counter++;
        LeaveCriticalSection(&s->cs);
        LeaveCriticalSection(&s->cs);
    }
    return 0;
}

DWORD WINAPI TryFromOtherThread(LPVOID p) {
    auto* s = static_cast<Shared*>(p);
    s->otherTry = TryEnterCriticalSection(&s->cs);
    // Only a successful try is undone. Leaving without having entered would upset the owner's
    // count.
    if (s->otherTry) LeaveCriticalSection(&s->cs);
    return 0;
}

TEST(CriticalSectionTest, ReEntersAndReportsWhetherHeld) {
    Shared s;
    InitializeCriticalSection(&s.cs);
    EXPECT_FALSE(plat::IsCriticalSectionHeld(&s.cs));
    EnterCriticalSection(&s.cs);
    EXPECT_TRUE(TryEnterCriticalSection(&s.cs)); // the owner gets in again
    EXPECT_TRUE(plat::IsCriticalSectionHeld(&s.cs));

    HANDLE h = CreateThread(nullptr, 0, TryFromOtherThread, &s, 0, nullptr);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    EXPECT_FALSE(s.otherTry);

    // The section was entered twice, so this leave brings the depth from 2 to 1 and it is still
    // held; the next one frees it.
    LeaveCriticalSection(&s.cs);
    EXPECT_TRUE(plat::IsCriticalSectionHeld(&s.cs));
    LeaveCriticalSection(&s.cs);
    EXPECT_FALSE(plat::IsCriticalSectionHeld(&s.cs));

    h = CreateThread(nullptr, 0, TryFromOtherThread, &s, 0, nullptr);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    EXPECT_TRUE(s.otherTry);
    DeleteCriticalSection(&s.cs);
}

TEST(CriticalSectionTest, ExcludesOtherThreads) {
    Shared s;
    InitializeCriticalSection(&s.cs);
    HANDLE threads[4];
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0, AddUnderNestedLock, &s, 0, nullptr);
    for (HANDLE t : threads) {
        EXPECT_EQ(WaitForSingleObject(t, 30000), WAIT_OBJECT_0);
        CloseHandle(t);
    }
    // 4 threads x 20000 additions. A smaller total means that two threads were inside together.
    EXPECT_EQ(s.counter, 80000);
    DeleteCriticalSection(&s.cs);
}

// Increment and decrement return the new value, the others the old one. The variable goes 5, 9,
// 10, 9, 12, stays 12 when compared with 7, and ends at 1.
TEST(InterlockedTest, ReturnsTheDocumentedValues) {
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedIncrement(&v), 10);
    EXPECT_EQ(InterlockedDecrement(&v), 9);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12); // no match: unchanged
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
    v = 0x7FFFFFFF;
    // The increment wraps from the largest LONG to the smallest.
    EXPECT_EQ(InterlockedIncrement(&v), static_cast<LONG>(0x80000000u));
}

} // namespace
