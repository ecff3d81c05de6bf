/*
 * Checks the message queue and the basic window calls: posting, quitting, filtering, sends and
 * notices between threads, text, styles, focus and closing at a frame. The test's thread owns the
 * windows, so a message sent from another thread runs only when this thread looks at its queue,
 * and its answer then releases the sender. Tests that need a blocked sender note how many threads
 * are blocked, start the sender, wait for one more, and only then pump or destroy the window. An
 * untimed sender must be answered before it is joined, or both threads wait forever. The tests
 * count on RecordingProc answering WM_USER + 11 with twice its wParam and noting what it runs in
 * seen.
 */
#include "window_fixture.h"

#include "platform/blocked_calls.h"
#include "support/expected_within.h"
#include "support/guards.h"

#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

using namespace window_test;

namespace {

class WindowQueueTest : public WindowFixture {};

TEST_F(WindowQueueTest, PostedMessagesComeOutInOrderAndQuitAfterThem) {
    PostMessageA(window, WM_USER + 1, 1, 0);
    // The quit waits until no posted message is left, so WM_USER + 2 still comes out before it
    // although it is posted later.
    PostQuitMessage(7);
    PostMessageA(window, WM_USER + 2, 2, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1)); // still there
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 7u);
    // The quit is handed out once; after it the queue is empty again.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowQueueTest, GetMessageReturnsZeroForQuitWhichStillDispatchesHarmlessly) {
    PostQuitMessage(3);
    MSG m;
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    // WM_QUIT belongs to no window, so dispatching it finds no procedure to call and gives 0.
    EXPECT_EQ(DispatchMessageA(&m), 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(WindowQueueTest, FilterRangeLeavesOtherMessagesWaiting) {
    PostMessageA(window, WM_USER + 5, 0, 0);
    PostMessageA(window, WM_KEYDOWN, 'A', 0);
    MSG m;
    // The filter skips the older WM_USER + 5 without removing it. In the next call the range 0, 0
    // means no filter, so that message is found then.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 5));
}

TEST_F(WindowQueueTest, SendFromAnotherThreadWaitsUntilTheOwnerPumps) {
    std::atomic<bool> returned{false};
    LRESULT result = 0;
    // Taken before the thread starts, so that waiting + 1 can only mean this sender has blocked.
    // Read afterwards, the number might already include it.
    const int waiting = plat::ThreadsBlockedIn(plat::BlockedCall::SEND_MESSAGE);
    std::thread sender([&] {
        // result is a plain variable: the sender writes it and this thread reads it only after
        // join, which puts the two in order. returned is atomic because it is read while the
        // sender still runs.
        result = SendMessageA(window, WM_USER + 11, 21, 0);
        returned = true;
    });
    // Not served while the owner does not pump: the sender is still waiting inside SendMessage.
    ASSERT_TRUE(plat::WaitUntilBlockedIn(plat::BlockedCall::SEND_MESSAGE, waiting + 1,
                                         testing_support::kExpectedWithinMs));
    EXPECT_FALSE(returned.load());
    EXPECT_TRUE(seen.empty());
    // Served inside PeekMessage, before a posted message, and not returned as a message itself.
    PostMessageA(window, WM_USER + 1, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
    // The peek above has answered the send, so this join can finish. Joined before the peek, the
    // sender would wait for this thread and this thread for the sender.
    sender.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(result, 42);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_USER + 11));
}

TEST_F(WindowQueueTest, SendToADestroyedWindowCompletesWithZero) {
    std::atomic<bool> returned{false};
    // Starts at -1 so that the 0 expected below must have been written by the send.
    LRESULT result = -1;
    const int waiting = plat::ThreadsBlockedIn(plat::BlockedCall::SEND_MESSAGE);
    std::thread sender([&] {
        result = SendMessageA(window, WM_USER + 11, 5, 0);
        returned = true;
    });
    ASSERT_TRUE(plat::WaitUntilBlockedIn(plat::BlockedCall::SEND_MESSAGE, waiting + 1,
                                         testing_support::kExpectedWithinMs));
    // Destroying the window ends the send that waits for it. The answer is 0 and not 10, which is
    // what the procedure would have returned for wParam 5.
    DestroyWindow(window);
    sender.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(result, 0);
}

// Carries the window to the thread and the outcome back, through the single pointer that
// CreateThread passes. It lives on the test's stack, so the thread has to be finished before the
// test returns.
struct SendJob {
    HWND window;
    std::atomic<bool> returned{false};
    LRESULT result = -1;
};

DWORD WINAPI SendFromThread(LPVOID arg) {
    auto* job = static_cast<SendJob*>(arg);
    job->result = SendMessageA(job->window, WM_USER + 11, 9, 0);
    // Set after result, so whoever sees returned as true also sees the final result.
    job->returned = true;
    return 1;
}

TEST_F(WindowQueueTest, TerminatingABlockedSenderCompletesItsSendWithZero) {
    SendJob job;
    job.window = window;
    DWORD id = 0;
    const int waiting = plat::ThreadsBlockedIn(plat::BlockedCall::SEND_MESSAGE);
    HANDLE thread = CreateThread(nullptr, 0, SendFromThread, &job, 0, &id);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(plat::WaitUntilBlockedIn(plat::BlockedCall::SEND_MESSAGE, waiting + 1,
                                         testing_support::kExpectedWithinMs));
    EXPECT_FALSE(job.returned.load());
    // The termination ends the blocked send, and the thread still runs the lines after it: the
    // checks below expect returned to be true and result to be 0, in place of the initial -1.
    TerminateThread(thread, 1);
    EXPECT_EQ(WaitForSingleObject(thread, testing_support::kExpectedWithinMs), WAIT_OBJECT_0);
    EXPECT_TRUE(job.returned.load());
    EXPECT_EQ(job.result, 0);
    MSG m;
    // One look at the queue would run the sent message if it were still waiting there.
    PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    EXPECT_TRUE(seen.empty()); // never handled
    CloseHandle(thread);
}

TEST_F(WindowQueueTest, ATimedSendGivesUpOnAnOwnerThatDoesNotPump) {
    std::atomic<bool> returned{false};
    LRESULT sent = -1;
    DWORD error = 0;
    // The 7 shows that a timed-out send writes 0 to the result and does not leave it untouched.
    DWORD_PTR result = 7;
    std::thread sender([&] {
        sent = SendMessageTimeoutA(window, WM_USER + 11, 21, 0, SMTO_ABORTIFHUNG, 50, &result);
        // The last error is kept per thread, so it must be read here on the sending thread, right
        // after the call.
        error = GetLastError();
        returned = true;
    });
    // This thread goes straight into join and never looks at its queue, so the 50 ms limit is the
    // only thing that ends the send.
    sender.join();
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(result, 0u);
    // The message it gave up on is not run later.
    Drain();
    EXPECT_TRUE(seen.empty());
}

TEST_F(WindowQueueTest, ATimedSendReturnsTheResultOnceTheOwnerPumps) {
    std::atomic<bool> returned{false};
    LRESULT sent = 0;
    DWORD_PTR result = 0;
    const int waiting = plat::ThreadsBlockedIn(plat::BlockedCall::SEND_MESSAGE);
    std::thread sender([&] {
        // The limit of a minute is far longer than the test should take, so that the answer and
        // not the timeout ends the wait.
        sent = SendMessageTimeoutA(window, WM_USER + 11, 21, 0, SMTO_NORMAL, 60000, &result);
        returned = true;
    });
    ASSERT_TRUE(plat::WaitUntilBlockedIn(plat::BlockedCall::SEND_MESSAGE, waiting + 1,
                                         testing_support::kExpectedWithinMs));
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
    sender.join();
    // The return value only says that the send worked; the procedure's answer, 2 * 21, comes
    // through result.
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(result, 42u);
    ASSERT_EQ(seen.size(), 1u);
}

TEST_F(WindowQueueTest, ATimedSendOnTheOwnerThreadOrToNoWindow) {
    DWORD_PTR result = 0;
    // On the window's own thread the procedure is called directly, so the 10 ms limit does not
    // come into play.
    EXPECT_EQ(SendMessageTimeoutA(window, WM_USER + 11, 4, 0, SMTO_NORMAL, 10, &result), 1);
    EXPECT_EQ(result, 8u);
    EXPECT_EQ(SendMessageTimeoutA(nullptr, WM_USER + 11, 4, 0, SMTO_NORMAL, 10, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowQueueTest, SendOnTheOwnerThreadCallsTheProcedureAtOnce) {
    EXPECT_EQ(SendMessageA(window, WM_USER + 11, 4, 0), 8);
    ASSERT_EQ(seen.size(), 1u);
}

TEST_F(WindowQueueTest, ManySendersAreEachServedOnce) {
    constexpr int kThreads = 8;
    std::vector<std::thread> senders;
    std::atomic<int> done{0};
    std::vector<LRESULT> results(kThreads);
    for (int i = 0; i < kThreads; ++i)
        senders.emplace_back([&, i] {
            // The vector has its full size before the first thread starts, and each thread writes
            // only its own element, so no lock is needed. done goes up after the write.
            results[i] = SendMessageA(window, WM_USER + 11, static_cast<WPARAM>(i), 0);
            ++done;
        });
    MSG m;
    // A single look serves only the sends that have arrived by then, so this keeps looking until
    // all eight threads have their answer.
    while (done < kThreads) {
        PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
        std::this_thread::yield();
    }
    for (auto& t : senders)
        t.join();
    // Each sender must get the answer to its own wParam. A mixed-up reply would show here, and a
    // message run twice would show in the count below.
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(results[i], 2 * i);
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads));
}

// What a procedure sees of the sent message it runs: for its own message, another wParam and
// another message, in that order.
std::vector<bool> servingSeen;
LRESULT CALLBACK ServingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    // Other messages leave servingSeen as it is, so it keeps the answers noted for the message
    // under test.
    if (message == WM_USER + 11) {
        servingSeen = {plat::IsServingSentMessage(hwnd, message, wParam),
                       plat::IsServingSentMessage(hwnd, message, wParam + 1),
                       plat::IsServingSentMessage(hwnd, message + 1, wParam)};
    }
    return 0;
}

TEST_F(WindowQueueTest, ASentMessageIsKnownToTheThreadRunningItOnlyWhileItRuns) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ServingProc;
    wc.lpszClassName = "ServingWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND w =
        CreateWindowExA(0, "ServingWindow", "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);

    servingSeen.clear();
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        SendMessageA(w, WM_USER + 11, 21, 0);
        returned = true;
    });
    MSG m;
    // The time limit turns a send that is never answered into a failed check instead of a test
    // that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!returned && std::chrono::steady_clock::now() < deadline)
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_TRUE(returned.load());
    if (!returned) DestroyWindow(w); // completes the send, so the sender can be joined
    sender.join();
    EXPECT_EQ(servingSeen, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(plat::IsServingSentMessage(w, WM_USER + 11, 21)); // over once it returned

    // A message sent on the window's own thread is a plain call: nobody waits on another thread.
    servingSeen.clear();
    SendMessageA(w, WM_USER + 11, 21, 0);
    EXPECT_EQ(servingSeen, (std::vector<bool>{false, false, false}));
}

// A window whose procedure, for WM_USER + 12, runs what the test hands it; every message it runs
// is noted, with "end" when that hook returns.
std::function<void()> batchHook;
// Only BatchProc adds to this, and it runs on the window's thread, the same one that reads the
// list in the tests, so there is no lock.
std::vector<std::string> batchOrder;
// The answer is wParam + 1, so each result shows which send it belongs to: 1 gives 2 and 7 gives
// 8.
LRESULT CALLBACK BatchProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_USER + 12) {
        batchOrder.push_back("hook " + std::to_string(wParam));
        // Called between the two entries, so a message that the hook itself causes to run is
        // listed between "hook" and "end".
        if (batchHook) batchHook();
        batchOrder.push_back("end " + std::to_string(wParam));
    } else if (message == WM_USER + 11) {
        batchOrder.push_back("plain " + std::to_string(wParam));
    }
    return static_cast<LRESULT>(wParam) + 1;
}

// Adds a window whose procedure can be made to do something in the middle of a sent message. Tests
// set batchHook before they pump, then read the order of events from batchOrder.
class SentBatchTest : public WindowQueueTest {
  protected:
    HWND batchWindow = nullptr;
    void SetUp() override {
        WindowQueueTest::SetUp();
        // The list and the hook are globals that outlive a test, so both are reset before the new
        // window can receive anything.
        batchOrder.clear();
        batchHook = nullptr;
        WNDCLASSA wc{};
        wc.lpfnWndProc = BatchProc;
        wc.lpszClassName = "BatchWindow";
        ASSERT_NE(RegisterClassA(&wc), 0);
        batchWindow =
            CreateWindowExA(0, "BatchWindow", "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(batchWindow, nullptr);
    }
    // A hook may refer to local variables of the test body, which are gone by now, so it must not
    // stay callable.
    void TearDown() override { batchHook = nullptr; }
    // A thread that sends the message and keeps the answer; it is waiting inside SendMessage when
    // this returns.
    std::thread StartSender(UINT message, WPARAM wParam, LRESULT* result) {
        // Counting from the present number lets several senders wait at once: three calls in a row
        // expect one, two and three more than at the start. As each call returns only when its
        // sender is blocked, the sends also arrive in the order of the calls.
        const int waiting = plat::ThreadsBlockedIn(plat::BlockedCall::SEND_MESSAGE);
        // The lambda copies the result pointer, not the value behind it, so the caller's variable
        // has to live until the thread is joined.
        std::thread t([=] { *result = SendMessageA(batchWindow, message, wParam, 0); });
        EXPECT_TRUE(plat::WaitUntilBlockedIn(plat::BlockedCall::SEND_MESSAGE, waiting + 1,
                                             testing_support::kExpectedWithinMs));
        return t;
    }
};

// A message sent while the window's thread runs a batch waits for its next look at the queue:
// senders that send again as soon as they are answered cannot hold the thread in one look.
TEST_F(SentBatchTest, AMessageSentWhileABatchRunsWaitsForTheNextLook) {
    LRESULT first = 0, late = 0;
    std::thread lateSender;
    // The hook runs on the window's thread inside the batch, and StartSender returns only once the
    // late sender is blocked. The second message is therefore certain to arrive while the first is
    // still running.
    batchHook = [&] { lateSender = StartSender(WM_USER + 11, 7, &late); };
    std::thread firstSender = StartSender(WM_USER + 12, 1, &first);
    MSG m;
    // The look runs the sent message but has no posted message to return, hence false.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    firstSender.join();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(batchOrder, (std::vector<std::string>{"hook 1", "end 1"}));
    // The first sender has been answered and joined, so the one thread still blocked is the late
    // sender.
    EXPECT_EQ(plat::ThreadsBlockedIn(plat::BlockedCall::SEND_MESSAGE), 1);

    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    lateSender.join();
    EXPECT_EQ(late, 8);
    EXPECT_EQ(batchOrder, (std::vector<std::string>{"hook 1", "end 1", "plain 7"}));
}

// A procedure that looks at the queue while it runs a sent message runs the rest of its batch
// there, in the order sent: a thread waiting for a sender that is already in the batch (as a
// connection's close waits for its receive thread) is not left waiting.
TEST_F(SentBatchTest, APumpingProcedureRunsTheRestOfItsBatchFirst) {
    LRESULT pumping = 0, second = 0, third = 0;
    // The look comes from inside BatchProc, so the queue is entered a second time while the first
    // sent message has not returned.
    batchHook = [] {
        MSG m;
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
    };
    std::thread a = StartSender(WM_USER + 12, 1, &pumping);
    std::thread b = StartSender(WM_USER + 11, 2, &second);
    std::thread c = StartSender(WM_USER + 11, 3, &third);
    MSG m;
    // One outer look is enough for all three: it takes the whole batch, and the nested look in the
    // hook runs what remains of it.
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
    a.join();
    b.join();
    c.join();
    // Messages 2 and 3 run inside the hook. Had they been held back until it returned, "end 1"
    // would come before them.
    EXPECT_EQ(batchOrder, (std::vector<std::string>{"hook 1", "plain 2", "plain 3", "end 1"}));
    EXPECT_EQ(pumping, 2);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(third, 4);
}

// A notice sent from another thread does not wait for the window's thread; that thread runs it
// at its next look at the queue, ahead of posted messages, once.
TEST_F(WindowQueueTest, ANoticeFromAnotherThreadReturnsAtOnceAndRunsAtTheNextLook) {
    BOOL queued = FALSE;
    std::thread sender([&] { queued = SendNotifyMessageA(window, WM_USER + 11, 5, 0); });
    sender.join(); // returned without this thread looking at its queue
    EXPECT_TRUE(queued);
    EXPECT_TRUE(seen.empty());
    PostMessageA(window, WM_USER + 1, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_USER + 11));
    EXPECT_EQ(seen[0].wParam, 5u);
    // A second look neither returns the notice as a message nor runs it again, so the count stays
    // at 1.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(WindowQueueTest, ANoticeOnTheOwnerThreadRunsAtOnceAndOneToAGoneWindowIsDropped) {
    EXPECT_TRUE(SendNotifyMessageA(window, WM_USER + 11, 3, 0));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(SendNotifyMessageA(nullptr, WM_USER + 11, 3, 0));

    // Queued for a window that goes before its thread looks: never run, and freed with the window.
    std::thread sender([&] { SendNotifyMessageA(window, WM_USER + 11, 4, 0); });
    sender.join();
    // Forgets the notice with wParam 3, which did run, so that the loop below can only find the
    // one that must not.
    seen.clear();
    DestroyWindow(window);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Destroying the window may put messages of its own in the record, so only WM_USER + 11 is
    // ruled out and the list need not be empty.
    for (const Seen& x : seen)
        EXPECT_NE(x.message, static_cast<UINT>(WM_USER + 11));
}

TEST_F(WindowQueueTest, WindowTextAndStylesRoundTrip) {
    SetWindowTextA(window, "Title");
    char buf[8];
    // The size of 4 includes the terminator, so three characters fit. The length call below still
    // reports all 5, as only the copy was cut.
    EXPECT_EQ(GetWindowTextA(window, buf, 4), 3);
    EXPECT_STREQ(buf, "Tit");
    EXPECT_EQ(GetWindowTextLengthA(window), 5);
    LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(static_cast<DWORD>(style), static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP)), style);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), static_cast<DWORD>(WS_POPUP));
}

TEST_F(WindowQueueTest, AdjustedRectangleGivesTheAskedClientSize) {
    RECT r{0, 0, 800, 600};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    // AdjustWindowRect moves the left and top edges outwards too, so the window size is the
    // difference of the edges and not right and bottom alone.
    HWND w = CreateWindowExA(0, "TestWindow", "t", WS_OVERLAPPEDWINDOW, 10, 10, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    RECT c;
    ASSERT_TRUE(GetClientRect(w, &c));
    EXPECT_EQ(c.right, 800);
    EXPECT_EQ(c.bottom, 600);
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
    HWND popup =
        CreateWindowExA(0, "TestWindow", "t", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    // A popup has no frame, so its client area is the full size asked for, with no adjustment.
    ASSERT_TRUE(GetClientRect(popup, &c));
    EXPECT_EQ(c.right, 640);
    EXPECT_EQ(c.bottom, 480);
}

TEST_F(WindowQueueTest, FindWindowComparesTheClassNameByteForByte) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    // The last byte is above 0x7F and is not valid UTF-8 by itself, so a conversion or clean-up of
    // the name on the way could lose it.
    wc.lpszClassName = "Game Class\xA0";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // The class is registered but has no window yet, and the search is for windows, so it finds
    // nothing.
    EXPECT_EQ(FindWindowA("Game Class\xA0", nullptr), nullptr);
    HWND w =
        CreateWindowExA(0, "Game Class\xA0", "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(FindWindowA("Game Class\xA0", nullptr), w);
    EXPECT_EQ(FindWindowA("Game Class", nullptr), nullptr);
    EXPECT_EQ(FindWindowA("VoiceChat", nullptr), nullptr);
}

TEST_F(WindowQueueTest, SubclassingReturnsTheOldProcedureWhichStillWorks) {
    HWND edit = CreateWindowExA(0, "EDIT", "", 0x40801004, 10, 400, 500, 40, window,
                                reinterpret_cast<HMENU>(101), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    // These are static because only a lambda without captures can become a plain procedure
    // pointer, and such a lambda can still use static variables.
    static WNDPROC old;
    static int calls;
    // Statics keep their values if the test runs again in the same process, so the count starts
    // afresh here.
    calls = 0;
    old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            ++calls;
            return CallWindowProcA(old, h, m, w, l);
        })));
    ASSERT_NE(old, nullptr);
    SetWindowTextA(edit, "abc");
    char buf[16];
    EXPECT_EQ(GetWindowTextA(edit, buf, sizeof(buf)), 3);
    EXPECT_STREQ(buf, "abc");
    // Setting and reading the text each send one message through the new procedure, which passes
    // it on to the old one; that makes two calls.
    EXPECT_EQ(calls, 2);
}

TEST_F(WindowQueueTest, FocusChangesSendKillAndSetFocus) {
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
    // Gives the main window the focus first, so that it has something to lose when the edit takes
    // it.
    SetFocus(window);
    seen.clear();
    EXPECT_EQ(SetFocus(edit), window);
    EXPECT_EQ(GetFocus(), edit);
    ASSERT_EQ(seen.size(), 1u); // the edit's procedure is not the recording one
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_KILLFOCUS));
    // WM_KILLFOCUS names the window that receives the focus, here the edit.
    EXPECT_EQ(reinterpret_cast<HWND>(seen[0].wParam), edit);
}

TEST_F(WindowQueueTest, ShowingTheWindowMakesItForeground) {
    // Creating the window does not bring it to the foreground; only showing it does.
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(WindowQueueTest, FrameHookPostsCloseOnlyWhenAsked) {
    // The count is compared with its earlier value because it need not start at 0 in this test.
    unsigned before = plat::FrameCount();
    plat::NoteFrame();
    EXPECT_EQ(plat::FrameCount(), before + 1);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)); // GAME_EXIT_AFTER_FRAMES is not set
}

// A stop asked by the system becomes a close of the window at the next frame, once, and only
// when the program asked for it.
TEST_F(WindowQueueTest, ATerminateSignalClosesTheWindowAtTheNextFrame) {
    struct sigaction oldTerm {
    }, oldInt{};
    sigaction(SIGTERM, nullptr, &oldTerm);
    sigaction(SIGINT, nullptr, &oldInt);
    // The old handlers are saved first and put back when this object goes out of scope, so they
    // return even if an ASSERT leaves the test early.
    testing_support::OnExit restore([&] {
        sigaction(SIGTERM, &oldTerm, nullptr);
        sigaction(SIGINT, &oldInt, nullptr);
    });
    plat::CloseOnTerminateSignal();
    ASSERT_EQ(raise(SIGTERM), 0); // the handler has run when raise returns
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)); // not before the frame
    // The signal by itself queued nothing; this call turns the noted request into WM_CLOSE, with a
    // wParam that tells the system's stop from the player's close box.
    plat::NoteFrame();
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(m.wParam, plat::CLOSE_FROM_SYSTEM);
    EXPECT_EQ(m.hwnd, window);
    plat::NoteFrame();
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)); // once per signal
}

} // namespace
