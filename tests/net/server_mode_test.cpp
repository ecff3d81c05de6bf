// The worker pools of the server mode over loopback: reading, the wait queues, closing under a
// worker, the watch, half-sent messages and the send pool.
#include "net/send_path.h"
#include "net/server_mode_fixture.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using net_test::Concat;
using net_test::Message;
using net_test::ReadBytes;
using net_test::ReadFramed;
using net_test::SeesEndOfStream;
using net_test::SendAllBytes;
using net_test::ServerModeTest;
using net_test::ServerPeer;

// Waits, on another thread's behalf, for a condition the test cannot pump for (the window's
// thread is inside a hand-over): at most five seconds.
bool WaitFor(const std::function<bool()>& pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!pred())
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        else
            std::this_thread::yield();
    return true;
}

TEST_F(ServerModeTest, AcceptedPeersAreReadAndEachStreamIsHandedOverWholeAndInOrder) {
    ServerPeer a = Join(), b = Join();
    ASSERT_NE(a.c, nullptr);
    ASSERT_NE(b.c, nullptr);
    EXPECT_EQ(a.c->connectedByUs, 0);
    EXPECT_STREQ(a.c->peerText, "127.0.0.1");
    EXPECT_EQ(a.c->sendSerial, kFirstSendSerial);
    const auto a1 = Message(40, 0x48470040, 1), a2 = Message(8192, 0x48470041, 2),
               a3 = Message(8, 0x48470042);
    const auto b1 = Message(300, 0x48470050, 3), b2 = Message(24, 0x48470051, 4);
    const auto streamA = Concat({a1, a2, a3}), streamB = Concat({b1, b2});
    // a: in three pieces that cut through messages; b: in one send.
    ASSERT_TRUE(SendAllBytes(a.s, streamA.data(), 20));
    ASSERT_TRUE(SendAllBytes(b.s, streamB.data(), streamB.size()));
    ASSERT_TRUE(PumpUntil(
        [&] { return MessagesOf(b.c->slotIndex) == streamB && AtomicGet(a.c->stats[CONN_STAT_RECV]) == 1; }));
    ASSERT_TRUE(SendAllBytes(a.s, streamA.data() + 20, 5000));
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(a.c->stats[CONN_STAT_RECV]) >= 2; }));
    ASSERT_TRUE(SendAllBytes(a.s, streamA.data() + 5020, streamA.size() - 5020));
    ASSERT_TRUE(PumpUntil([&] { return MessagesOf(a.c->slotIndex) == streamA; }));
    int fromA = 0;
    for (const auto& h : handed)
        if (h.slot == a.c->slotIndex) ++fromA;
    EXPECT_EQ(fromA, 3);
    EXPECT_TRUE(PumpUntil([] { return CountBusyReceiveWorkers() == 0; }));
}

// The ten receive workers are all held in their hand-overs to this thread. (Nothing may pump
// the window meanwhile, which would serve them: every peer joins first.)
class ReceivePoolTest : public ServerModeTest {
  protected:
    // Joins ten peers and `more`, and holds every worker with the first ten.
    void HoldEveryWorker(int more) {
        for (int i = 0; i < RECEIVE_WORKER_COUNT; ++i)
            held.push_back(Join());
        for (int i = 0; i < more; ++i)
            waiting.push_back(Join());
        dispatchSocketEvents = false; // the test gives every read event itself
        for (int i = 0; i < RECEIVE_WORKER_COUNT; ++i)
            HoldAWorker(held[static_cast<size_t>(i)], Message(16, 0x100 + i), i + 1);
        ASSERT_EQ(CountBusyReceiveWorkers(), RECEIVE_WORKER_COUNT);
    }
    // p sends a message and reads: with every worker busy it waits.
    void Wait(const ServerPeer& p, const std::vector<BYTE>& m) {
        ASSERT_TRUE(SendAllBytes(p.s, m.data(), m.size()));
        ASSERT_TRUE(BytesWaiting(p, static_cast<ULONG>(m.size())));
        GiveReadEvent(p);
    }
    // Every worker held, and two more connections waiting with a 20-byte message each (codes
    // code and code + 1), in that order.
    void HoldEveryWorkerAndQueueTwo(uint32_t code) {
        ASSERT_NO_FATAL_FAILURE(HoldEveryWorker(2));
        for (size_t i = 0; i < 2; ++i) {
            queued.push_back(Message(20, code + static_cast<uint32_t>(i)));
            ASSERT_NO_FATAL_FAILURE(Wait(waiting[i], queued[i]));
        }
        ASSERT_EQ(CountReceiveWaiters(), 2);
    }
    std::vector<ServerPeer> held, waiting;
    std::vector<std::vector<BYTE>> queued;
};

TEST_F(ReceivePoolTest, WithEveryWorkerBusyReadingConnectionsWaitAndAreServedInArrivalOrder) {
    ASSERT_NO_FATAL_FAILURE(HoldEveryWorkerAndQueueTwo(0x211));
    const ServerPeer eleventh = waiting[0], twelfth = waiting[1];
    const auto m11 = queued[0], m12 = queued[1];
    EXPECT_EQ(ReceiveWorkerOf(eleventh.c), nullptr);

    // The first worker set free takes the connection that waited longest: while the next
    // hand-over is served, the eleventh has a worker and the twelfth still waits.
    int served = 0;
    bool twelfthWaited = false, eleventhTaken = false;
    onMessage = [&](smRECV_RECORD*) {
        if (++served != 2) return;
        eleventhTaken = WaitFor([&] { return ReceiveWorkerOf(eleventh.c) != nullptr; });
        twelfthWaited = ReceiveWorkerOf(twelfth.c) == nullptr;
    };
    ASSERT_TRUE(PumpUntil([&] { return handed.size() == RECEIVE_WORKER_COUNT + 2; }));
    EXPECT_TRUE(eleventhTaken);
    EXPECT_TRUE(twelfthWaited);
    EXPECT_EQ(MessagesOf(eleventh.c->slotIndex), m11);
    EXPECT_EQ(MessagesOf(twelfth.c->slotIndex), m12);
    EXPECT_EQ(CountReceiveWaiters(), 0);
    ASSERT_TRUE(PumpUntil([] { return CountBusyReceiveWorkers() == 0; }));
}

TEST_F(ReceivePoolTest, ClosingAConnectionUnderItsWorkerDetachesTheWorkerWhichTakesTheNextWaiting) {
    ASSERT_NO_FATAL_FAILURE(HoldEveryWorker(1));
    const ServerPeer next = waiting[0];
    const auto m = Message(20, 0x311);
    ASSERT_NO_FATAL_FAILURE(Wait(next, m));
    smCONNECTION* first = held[0].c;
    WorkerRecord* worker = ReceiveWorkerOf(first);
    ASSERT_NE(worker, nullptr);
    const int releases = WorkerCounters.releases;

    EXPECT_EQ(first->Close(), 1);
    EXPECT_EQ(worker->detached.load(), 1);
    EXPECT_EQ(first->sock, 0u);
    EXPECT_FALSE(first->IsFree()); // its worker still holds it
    // The first hand-over served is the closed connection's; its worker is the next one free.
    int served = 0;
    WorkerRecord* taker = nullptr;
    onMessage = [&](smRECV_RECORD*) {
        if (++served != 2) return;
        if (WaitFor([&] { return ReceiveWorkerOf(next.c) != nullptr; })) taker = ReceiveWorkerOf(next.c);
    };
    ASSERT_TRUE(PumpUntil([&] { return MessagesOf(next.c->slotIndex) == m; }));
    EXPECT_EQ(taker, worker);
    EXPECT_EQ(WorkerCounters.releases, releases + 1);
    EXPECT_EQ(worker->detached.load(), 0);
    EXPECT_TRUE(first->IsFree());
    EXPECT_TRUE(SeesEndOfStream(held[0].s));
}

TEST_F(ReceivePoolTest, AWaitingConnectionThatIsClosedLeavesTheQueueAndTheNextIsServed) {
    ASSERT_NO_FATAL_FAILURE(HoldEveryWorkerAndQueueTwo(0x321));
    const ServerPeer gone = waiting[0], next = waiting[1];
    const auto mNext = queued[1];
    const int releases = WorkerCounters.releases;

    EXPECT_EQ(gone.c->Close(), 1);
    EXPECT_EQ(CountReceiveWaiters(), 1);
    EXPECT_TRUE(gone.c->IsFree()); // no worker ever held it
    ASSERT_TRUE(PumpUntil([&] { return MessagesOf(next.c->slotIndex) == mNext; }));
    ASSERT_TRUE(PumpUntil([] { return CountBusyReceiveWorkers() == 0; }));
    EXPECT_TRUE(MessagesOf(gone.c->slotIndex).empty());
    EXPECT_EQ(handed.size(), static_cast<size_t>(RECEIVE_WORKER_COUNT + 1));
    // No worker was given the closed connection to let go of.
    EXPECT_EQ(WorkerCounters.releases, releases);
    EXPECT_EQ(CountReceiveWaiters(), 0);
}

TEST_F(ReceivePoolTest, AConnectionThatReadsAgainWhileItWaitsWaitsOnce) {
    ASSERT_NO_FATAL_FAILURE(HoldEveryWorker(1));
    const ServerPeer again = waiting[0];
    const auto m = Message(20, 0x411);
    ASSERT_NO_FATAL_FAILURE(Wait(again, m));
    for (int i = 0; i < 3; ++i)
        GiveReadEvent(again);
    EXPECT_EQ(CountReceiveWaiters(), 1);
    ASSERT_TRUE(PumpUntil([&] { return MessagesOf(again.c->slotIndex) == m; }));
    ASSERT_TRUE(PumpUntil([] { return CountBusyReceiveWorkers() == 0; }));
    EXPECT_EQ(CountReceiveWaiters(), 0);
    EXPECT_EQ(AtomicGet(again.c->stats[CONN_STAT_RECV]), 1);
}

TEST_F(ServerModeTest, AReadEventGivenWhileTheWorkerFinishesItsHandOverIsNotLost) {
    ServerPeer p = Join();
    dispatchSocketEvents = false; // only the events given here reach the layer
    const auto m1 = Message(16, 0x501), m2 = Message(24, 0x502);
    ASSERT_NO_FATAL_FAILURE(HoldAWorker(p, m1, 1));
    WorkerRecord* worker = ReceiveWorkerOf(p.c);
    ASSERT_NE(worker, nullptr);
    // The worker has used up what it read and would let go right after this hand-over.
    ASSERT_TRUE(SendAllBytes(p.s, m2.data(), m2.size()));
    ASSERT_TRUE(BytesWaiting(p, static_cast<ULONG>(m2.size())));
    GiveReadEvent(p);
    EXPECT_EQ(ReceiveWorkerOf(p.c), worker);
    ASSERT_TRUE(PumpUntil([&] { return handed.size() == 2; }));
    EXPECT_EQ(MessagesOf(p.c->slotIndex), Concat({m1, m2}));
}

// Waits, without serving the window, until no send worker holds a connection.
bool SendWorkersLetGo() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (CountActiveSendWorkers() == 0) return true;
        std::this_thread::yield();
    }
    return false;
}

// A send worker reports a finished send without waiting for the main thread: it lets the
// connection go while this thread serves nothing, the next message goes out at once, and the
// reports come in order when this thread looks at its queue.
TEST_F(ServerModeTest, ASendWorkerReportsAFinishedSendWithoutWaitingForTheMainThread) {
    ServerPeer p = Join();
    const auto m1 = Message(40, 0x601, 1), m2 = Message(48, 0x602, 2);
    ASSERT_EQ(p.c->Transmit(m1.data(), static_cast<int>(m1.size()), 0), 1);
    EXPECT_EQ(ReadBytes(p.s, m1.size()), m1);
    ASSERT_TRUE(SendWorkersLetGo());
    EXPECT_EQ(AtomicGet(p.c->sendWorker), nullptr);
    EXPECT_EQ(plat::ThreadsBlockedIn(plat::BlockedCall::SEND_MESSAGE), blockedBefore);
    EXPECT_EQ(sendCompletes, 0);
    ASSERT_EQ(p.c->Transmit(m2.data(), static_cast<int>(m2.size()), 0), 1);
    EXPECT_EQ(ReadBytes(p.s, m2.size()), m2);
    ASSERT_TRUE(PumpUntil([&] { return sendCompletes == 2; }));
}

// The report of a send whose connection closed before the main thread looked at its queue comes
// all the same and is harmless: the slot is free and no worker holds it.
TEST_F(ServerModeTest, TheReportOfASendWhoseConnectionClosedMeanwhileIsHarmless) {
    ServerPeer p = Join();
    const auto m = Message(40, 0x611, 1);
    ASSERT_EQ(p.c->Transmit(m.data(), static_cast<int>(m.size()), 0), 1);
    EXPECT_EQ(ReadBytes(p.s, m.size()), m);
    ASSERT_TRUE(SendWorkersLetGo());
    EXPECT_EQ(p.c->Close(), 1);
    ASSERT_TRUE(PumpUntil([&] { return sendCompletes == 1 && p.c->IsFree(); }));
    EXPECT_EQ(AtomicGet(p.c->sendWorker), nullptr);
}

TEST_F(ServerModeTest, HalfSentMessagesHoldNoWorkerAndAreClosedAtTheirDeadline) {
    testing_support::ScopedManualClock clock;
    std::vector<ServerPeer> slow;
    for (int i = 0; i < RECEIVE_WORKER_COUNT; ++i) {
        slow.push_back(Join());
        const auto m = Message(100, 0x700 + i);
        ASSERT_TRUE(SendAllBytes(slow.back().s, m.data(), 50));
    }
    ASSERT_TRUE(PumpUntil([&] {
        for (const ServerPeer& p : slow)
            if (!AtomicGet(p.c->partialMessage)) return false;
        return CountBusyReceiveWorkers() == 0;
    }));
    // An eleventh connection is served at once.
    ServerPeer quick = Join();
    const auto whole = Message(32, 0x7FF);
    ASSERT_TRUE(SendAllBytes(quick.s, whole.data(), whole.size()));
    ASSERT_TRUE(PumpUntil([&] { return MessagesOf(quick.c->slotIndex) == whole; }));
    EXPECT_EQ(handed.size(), 1u);

    // The rest of one of them still completes it.
    const auto m0 = Message(100, 0x700);
    ASSERT_TRUE(SendAllBytes(slow[0].s, m0.data() + 50, 50));
    ASSERT_TRUE(PumpUntil(
        [&] { return MessagesOf(slow[0].c->slotIndex) == m0 && !AtomicGet(slow[0].c->partialMessage); }));

    plat::ClockAdvance(static_cast<ULONGLONG>(MessageTimeoutMs) - 1);
    EXPECT_EQ(CheckReceiveDeadlines(), 0);
    plat::ClockAdvance(1);
    EXPECT_EQ(CheckReceiveDeadlines(), RECEIVE_WORKER_COUNT - 1);
    for (size_t i = 1; i < slow.size(); ++i) {
        EXPECT_EQ(slow[i].c->sock, 0u) << i;
        EXPECT_TRUE(SeesEndOfStream(slow[i].s)) << i;
    }
    EXPECT_NE(slow[0].c->sock, 0u);
    EXPECT_NE(quick.c->sock, 0u);
    const std::string log = ErrorLog();
    size_t lines = 0;
    for (size_t at = log.find("a message has been arriving for"); at != std::string::npos;
         at = log.find("a message has been arriving for", at + 1))
        ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(RECEIVE_WORKER_COUNT - 1)) << log;
}

TEST_F(ServerModeTest, AStreamWithASizeThatIsNoMessageIsClosedAndCounted) {
    ServerPeer p = Join();
    const int badStreams = WorkerCounters.badStreams;
    const auto good = Message(12, 0x801);
    std::vector<BYTE> bad(64, 0xAB);
    const int size = 9000;
    std::memcpy(bad.data(), &size, 4);
    const auto stream = Concat({good, bad});
    ASSERT_TRUE(SendAllBytes(p.s, stream.data(), stream.size()));
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(p.c->sock) == 0 && p.c->IsFree(); }));
    EXPECT_EQ(MessagesOf(p.c->slotIndex), good);
    EXPECT_EQ(WorkerCounters.badStreams, badStreams + 1);
    EXPECT_TRUE(SeesEndOfStream(p.s));
    EXPECT_NE(ErrorLog().find("declared message size 9000 is not 8..8192; stream closed"), std::string::npos);
}

TEST_F(ServerModeTest, TheWatchClosesAConnectionHeldLongerThanFifteenSeconds) {
    testing_support::ScopedManualClock clock;
    ServerPeer p = Join();
    dispatchSocketEvents = false;
    ASSERT_NO_FATAL_FAILURE(HoldAWorker(p, Message(16, 0x901), 1));
    WorkerRecord* worker = ReceiveWorkerOf(p.c);
    ASSERT_NE(worker, nullptr);
    plat::ClockAdvance(WORKER_HOLD_LIMIT_MS);
    EXPECT_EQ(WatchWorkers(), 0);
    plat::ClockAdvance(1);
    EXPECT_EQ(WatchWorkers(), 1);
    EXPECT_EQ(p.c->sock, 0u);
    EXPECT_EQ(worker->detached.load(), 1);
    EXPECT_TRUE(SeesEndOfStream(p.s));
    EXPECT_NE(ErrorLog().find("held by a worker for more than 15000 ms; closed"), std::string::npos);
    // The hand-over ends and the worker lets go.
    ASSERT_TRUE(PumpUntil([&] { return p.c->IsFree() && worker->connection.load() == nullptr; }));
    EXPECT_EQ(WatchWorkers(), 0);
}

TEST_F(ServerModeTest, TheWatchDetachesAWorkerAsleepOnAConnectionThatNamesAnotherAfterThirtySeconds) {
    testing_support::ScopedManualClock clock;
    ServerPeer p = Join();
    // A send worker asleep with p's connection, which names no send worker: the state a lost
    // hand-back leaves.
    WorkerRecord* worker = &SendWorkerPool[SEND_WORKER_COUNT - 1];
    EnterCriticalSection(&WorkerLock);
    ASSERT_TRUE(worker->sleeping.load());
    ASSERT_EQ(worker->connection.load(), nullptr);
    worker->connection = p.c;
    worker->sleepStart = GetTickCount();
    LeaveCriticalSection(&WorkerLock);
    const int releases = WorkerCounters.releases;

    // The worker lock held around each watch keeps the woken worker from letting go, so the
    // detach mark the watch left is seen before the release clears it.
    plat::ClockAdvance(WORKER_SLEEP_LIMIT_MS);
    EnterCriticalSection(&WorkerLock);
    EXPECT_EQ(WatchWorkers(), 0);
    EXPECT_EQ(worker->detached.load(), 0) << "detached at exactly thirty seconds";
    LeaveCriticalSection(&WorkerLock);
    EXPECT_EQ(worker->connection.load(), p.c);
    plat::ClockAdvance(1);
    EnterCriticalSection(&WorkerLock);
    EXPECT_EQ(WatchWorkers(), 0); // nothing closed: the connection is not the worker's
    EXPECT_EQ(worker->detached.load(), 1);
    LeaveCriticalSection(&WorkerLock);
    ASSERT_TRUE(PumpUntil([&] { return worker->connection.load() == nullptr; }));
    EXPECT_EQ(WorkerCounters.releases, releases + 1);
    EXPECT_EQ(worker->detached.load(), 0);
    EXPECT_NE(p.c->sock, 0u);
}

TEST_F(ServerModeTest, ClosingAConnectionThatNamesAWorkerServingAnotherOnlyClearsItsPointer) {
    ServerPeer p = Join();
    // p names a send worker that holds no connection of p's: the state a lost hand-back leaves.
    WorkerRecord* other = &SendWorkerPool[SEND_WORKER_COUNT - 1];
    EnterCriticalSection(&WorkerLock);
    ASSERT_EQ(other->connection.load(), nullptr);
    AtomicSet(p.c->sendWorker, other);
    LeaveCriticalSection(&WorkerLock);
    const int mismatches = WorkerCounters.mismatches;

    EXPECT_EQ(p.c->Close(), 1);
    EXPECT_EQ(WorkerCounters.mismatches, mismatches + 1);
    EXPECT_EQ(AtomicGet(p.c->sendWorker), nullptr);
    EXPECT_EQ(other->detached.load(), 0);
    EXPECT_TRUE(p.c->IsFree());
}

// A peer that reads nothing: its send worker sends until the socket takes no more, then waits
// with the connection for room.
class SendRoomTest : public ServerModeTest {
  protected:
    // Far more than any socket buffers hold.
    static constexpr int MAX_MESSAGES = 4096;

    static std::vector<BYTE> Numbered(int k) {
        std::vector<BYTE> m = Message(kMaxMessageSize, 0x48470B00, static_cast<BYTE>(k));
        std::memcpy(m.data() + 8, &k, 4);
        return m;
    }
    // Hands messages to the layer for p until its worker waits for room; `sent` says how many.
    void FillUntilTheWorkerWaits(const ServerPeer& p) {
        auto waits = [&] { return AtomicGet(p.c->send.sleeping) == 1; };
        for (sent = 0; sent < MAX_MESSAGES && !waits(); ++sent) {
            const std::vector<BYTE> m = Numbered(sent);
            ASSERT_TRUE(PumpUntil([&] {
                return p.c->Transmit(m.data(), static_cast<int>(m.size()), 1) == 1;
            })) << sent;
        }
        ASSERT_TRUE(PumpUntil(waits));
        ASSERT_NE(AtomicGet(p.c->sendWorker), nullptr);
        // The worker marks itself sleeping a moment before it leaves the active count.
        EXPECT_TRUE(PumpUntil([] { return CountActiveSendWorkers() == 0; }));
    }
    int sent = 0;
};

TEST_F(SendRoomTest, AWorkerWaitingForRoomIsResumedByTheWriteEventAndSendsTheRestInOrder) {
    ServerPeer p = Join();
    ASSERT_NO_FATAL_FAILURE(FillUntilTheWorkerWaits(p));
    std::vector<std::vector<BYTE>> got;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (int k = 0; k < sent; ++k) {
            std::vector<BYTE> m = ReadFramed(p.s, 20000);
            if (m.empty()) break;
            got.push_back(std::move(m));
        }
        done = true;
    });
    const bool finished = PumpUntil([&] { return done.load(); }, 30000);
    reader.join();
    ASSERT_TRUE(finished);
    ASSERT_EQ(got.size(), static_cast<size_t>(sent));
    for (int k = 0; k < sent; ++k)
        ASSERT_EQ(got[static_cast<size_t>(k)], Numbered(k)) << k;
    EXPECT_TRUE(
        PumpUntil([&] { return AtomicGet(p.c->sendWorker) == nullptr && CountActiveSendWorkers() == 0; }));
    EXPECT_GT(AtomicGet(p.c->stats[CONN_STAT_SEND_ERROR]), 0); // it did find the socket full
}

TEST_F(SendRoomTest, TheWatchClosesAConnectionWhosePeerReadsNothingForFifteenSeconds) {
    testing_support::ScopedManualClock clock;
    ServerPeer p = Join();
    ASSERT_NO_FATAL_FAILURE(FillUntilTheWorkerWaits(p));
    WorkerRecord* worker = AtomicGet(p.c->sendWorker);
    plat::ClockAdvance(WORKER_HOLD_LIMIT_MS);
    EXPECT_EQ(WatchWorkers(), 0);
    plat::ClockAdvance(1);
    EXPECT_EQ(WatchWorkers(), 1);
    EXPECT_EQ(p.c->sock, 0u);
    ASSERT_TRUE(PumpUntil([&] { return p.c->IsFree() && worker->connection.load() == nullptr; }));
    EXPECT_EQ(AtomicGet(p.c->pendingSends), 0); // what still waited is dropped with it
}

// The send pool: every connection sends 100 messages through Send (wrapped) while the main
// thread keeps handing more; each peer receives all of its own, whole and in order.
class SendPoolTest : public ServerModeTest, public ::testing::WithParamInterface<int> {
  protected:
    int TableSize() const override { return GetParam(); }
};

TEST_P(SendPoolTest, ThirtyWorkersDeliverEveryMessageOfEveryConnectionInOrder) {
    constexpr int MESSAGES = 100;
    const int connections = TableSize();
    std::vector<ServerPeer> all;
    for (int i = 0; i < connections; ++i)
        all.push_back(Join());
    ASSERT_EQ(static_cast<int>(all.size()), connections);
    // Readers beside the main thread, so no socket fills up.
    std::vector<std::vector<BYTE>> got(static_cast<size_t>(connections));
    std::atomic<int> readersDone{0};
    std::vector<std::thread> readers;
    constexpr int READERS = 4;
    for (int r = 0; r < READERS; ++r)
        readers.emplace_back([&, r] {
            for (int i = r; i < connections; i += READERS)
                for (int k = 0; k < MESSAGES; ++k) {
                    std::vector<BYTE> wrapped = ReadFramed(all[static_cast<size_t>(i)].s, 20000);
                    if (wrapped.size() < 12) break;
                    std::vector<BYTE> inner(wrapped.size() - 8);
                    if (!UnwrapMessage(wrapped.data(), inner.data())) break;
                    got[static_cast<size_t>(i)].insert(got[static_cast<size_t>(i)].end(), inner.begin(),
                                                       inner.end());
                }
            ++readersDone;
        });
    for (int k = 0; k < MESSAGES; ++k) {
        for (int i = 0; i < connections; ++i) {
            std::vector<BYTE> m = Message(64 + (k % 5) * 100, 0x48470A00, static_cast<BYTE>(k));
            std::memcpy(m.data() + 8, &i, 4);
            std::memcpy(m.data() + 12, &k, 4);
            // A full pending ring refuses: the workers drain it while the window is served.
            ASSERT_TRUE(PumpUntil([&] {
                return all[static_cast<size_t>(i)].c->Send(m.data(), static_cast<int>(m.size()), 1) == 1;
            }));
        }
    }
    ASSERT_TRUE(PumpUntil([&] { return readersDone == READERS; }, 60000));
    for (std::thread& t : readers)
        t.join();
    for (int i = 0; i < connections; ++i) {
        SCOPED_TRACE(i);
        std::vector<BYTE> want;
        for (int k = 0; k < MESSAGES; ++k) {
            std::vector<BYTE> m = Message(64 + (k % 5) * 100, 0x48470A00, static_cast<BYTE>(k));
            std::memcpy(m.data() + 8, &i, 4);
            std::memcpy(m.data() + 12, &k, 4);
            want.insert(want.end(), m.begin(), m.end());
        }
        ASSERT_EQ(got[static_cast<size_t>(i)], want);
    }
    ASSERT_TRUE(PumpUntil([] { return CountActiveSendWorkers() == 0 && CountSendWaiters() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(TableSizes, SendPoolTest, ::testing::Values(64, 256));

// The receive pool grows with the table: each worker is one message under way to the main thread.
class ReceivePoolSizeTest : public ServerModeTest, public ::testing::WithParamInterface<std::pair<int, int>> {
  protected:
    int TableSize() const override { return GetParam().first; }
};

TEST_P(ReceivePoolSizeTest, ALargerTableStartsMoreReceiveWorkersAndEachServes) {
    const int expected = GetParam().second;
    int started = 0;
    for (const WorkerRecord& w : ReceiveWorkerPool)
        started += w.thread != nullptr;
    EXPECT_EQ(started, expected);
    // As many peers as workers, each with a message: every one is handed over.
    std::vector<ServerPeer> all;
    for (int i = 0; i < expected; ++i)
        all.push_back(Join());
    for (int i = 0; i < expected; ++i) {
        const auto m = Message(24, 0x900 + i);
        ASSERT_TRUE(SendAllBytes(all[static_cast<size_t>(i)].s, m.data(), m.size()));
    }
    ASSERT_TRUE(PumpUntil([&] { return static_cast<int>(handed.size()) == expected; }));
    for (int i = 0; i < expected; ++i)
        EXPECT_EQ(MessagesOf(all[static_cast<size_t>(i)].c->slotIndex), Message(24, 0x900 + i)) << i;
}

INSTANTIATE_TEST_SUITE_P(TableSizes, ReceivePoolSizeTest,
                         ::testing::Values(std::pair<int, int>{DEFAULT_CONNECTION_TABLE_SIZE,
                                                               RECEIVE_WORKER_COUNT},
                                           std::pair<int, int>{1024, 1024 / CONNECTIONS_PER_RECEIVE_WORKER}));

TEST(ReceivePoolSize, TheLargestTableStopsAtThePoolsSize) {
    EXPECT_EQ(ReceiveWorkersFor(MAX_CONNECTION_TABLE_SIZE), RECEIVE_WORKER_MAX);
    EXPECT_EQ(ReceiveWorkersFor(CONNECTIONS_PER_RECEIVE_WORKER * (RECEIVE_WORKER_COUNT + 1)),
              RECEIVE_WORKER_COUNT + 1);
}

} // namespace
