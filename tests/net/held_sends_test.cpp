// A step's held sends: the messages to a connection wait together in its send area and leave in
// the order sent, the same bytes as one at a time, once the area is handed over.
#include "net/send_path.h"
#include "base/logger.h"
#include "net/net_atomic.h"
#include "net/server_mode.h"
#include "net/server_mode_fixture.h"

#include <sched.h>

#include <vector>

namespace {

using net_test::Concat;
using net_test::Message;
using net_test::ReadBytes;
using net_test::ServerModeTest;
using net_test::ServerPeer;

// Holds sends for the test's span; what is still held at its end is handed over.
struct HeldSendsScope {
    HeldSendsScope() { HoldSends(true); }
    ~HeldSendsScope() {
        if (SendsHeld()) HandOverHeldSends();
    }
    HeldSendsScope(const HeldSendsScope&) = delete;
    HeldSendsScope& operator=(const HeldSendsScope&) = delete;
};

class HeldSendsTest : public ServerModeTest {
  protected:
    static std::vector<BYTE> Joined(const std::vector<std::vector<BYTE>>& parts) {
        std::vector<BYTE> all;
        for (const auto& m : parts)
            all.insert(all.end(), m.begin(), m.end());
        return all;
    }
    static int Put(const ServerPeer& p, const std::vector<BYTE>& m, int queueIfBusy = 1) {
        return p.c->Transmit(m.data(), static_cast<int>(m.size()), queueIfBusy);
    }
};

TEST_F(HeldSendsTest, AConnectionsMessagesWaitInItsAreaAndLeaveTogetherInOrder) {
    ServerPeer a = Join(), b = Join();
    ASSERT_NE(a.c, nullptr);
    ASSERT_NE(b.c, nullptr);
    const auto a1 = Message(40, 0x48470101, 1), a2 = Message(4000, 0x48470102, 2),
               a3 = Message(8, 0x48470103);
    const auto b1 = Message(300, 0x48470201, 4);
    const uint64_t messagesBefore = SendCounters.messages.load(), callsBefore = SendCounters.calls.load();
    {
        HeldSendsScope hold;
        ASSERT_EQ(Put(a, a1), 1);
        ASSERT_EQ(Put(b, b1), 1);
        ASSERT_EQ(Put(a, a2), 1);
        ASSERT_EQ(Put(a, a3), 1);
        // All in the areas, none in the ring, no worker given either connection yet.
        EXPECT_EQ(a.c->send.length, static_cast<int32_t>(a1.size() + a2.size() + a3.size()));
        EXPECT_EQ(b.c->send.length, static_cast<int32_t>(b1.size()));
        for (const ServerPeer* p : {&a, &b}) {
            EXPECT_EQ(p->c->sendAreaHeld, 1);
            EXPECT_EQ(AtomicGet(p->c->pendingSends), 0);
            EXPECT_EQ(AtomicGet(p->c->sendWorker), nullptr);
            EXPECT_EQ(AtomicGet(p->c->send.hasData), 0);
        }
        EXPECT_EQ(HandOverHeldSends(), 2);
        EXPECT_FALSE(SendsHeld());
    }
    const auto streamA = Concat({a1, a2, a3});
    EXPECT_EQ(ReadBytes(a.s, streamA.size()), streamA);
    EXPECT_EQ(ReadBytes(b.s, b1.size()), b1);
    EXPECT_EQ(a.c->sendAreaHeld, 0);
    // One send call a connection for the step's four messages (a socket with room takes each area
    // whole), not a call a message.
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(a.c->send.idle) != 0 && AtomicGet(b.c->send.idle) != 0; }));
    EXPECT_EQ(SendCounters.messages.load() - messagesBefore, 4u);
    EXPECT_EQ(SendCounters.calls.load() - callsBefore, 2u);
    // Not held any more: the next message goes out at once.
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(a.c->send.idle) != 0; }));
    const auto a4 = Message(16, 0x48470104, 5);
    ASSERT_EQ(Put(a, a4), 1);
    EXPECT_EQ(ReadBytes(a.s, a4.size()), a4);
}

TEST_F(HeldSendsTest, AMessageThatDoesNotFitWaitsInTheRingAndTheLaterOnesBehindIt) {
    ServerPeer p = Join();
    ASSERT_NE(p.c, nullptr);
    const auto m1 = Message(5000, 0x48470301, 1), m2 = Message(kMaxMessageSize, 0x48470302, 2),
               m3 = Message(24, 0x48470303, 3);
    {
        HeldSendsScope hold;
        ASSERT_EQ(Put(p, m1), 1);
        ASSERT_EQ(Put(p, m2), 1);
        EXPECT_EQ(AtomicGet(p.c->pendingSends), 1);
        // It would fit in the area, but goes behind the waiting one.
        ASSERT_EQ(Put(p, m3), 1);
        EXPECT_EQ(AtomicGet(p.c->pendingSends), 2);
        EXPECT_EQ(p.c->send.length, static_cast<int32_t>(m1.size()));
        // Refused rather than queued when the caller does not queue, as with a busy area.
        const auto unqueued = Message(5000, 0x48470304);
        EXPECT_EQ(Put(p, unqueued, 0), 0);
        EXPECT_EQ(HandOverHeldSends(), 1);
    }
    // The ring's entries follow the area by the workers alone, with nothing pumped.
    const auto stream = Concat({m1, m2, m3});
    EXPECT_EQ(ReadBytes(p.s, stream.size()), stream);
    EXPECT_TRUE(PumpUntil([&] { return AtomicGet(p.c->pendingSends) == 0; }));
}

TEST_F(HeldSendsTest, TheHeldAreaOfAConnectionClosedMeanwhileIsDropped) {
    ServerPeer gone = Join(), kept = Join();
    ASSERT_NE(gone.c, nullptr);
    ASSERT_NE(kept.c, nullptr);
    const auto m = Message(64, 0x48470401, 7);
    {
        HeldSendsScope hold;
        ASSERT_EQ(Put(gone, m), 1);
        ASSERT_EQ(Put(kept, m), 1);
        EXPECT_EQ(gone.c->Close(), 1);
        EXPECT_EQ(HandOverHeldSends(), 1);
    }
    EXPECT_EQ(gone.c->sendAreaHeld, 0);
    EXPECT_EQ(AtomicGet(gone.c->sendWorker), nullptr);
    EXPECT_EQ(ReadBytes(kept.s, m.size()), m);
    EXPECT_TRUE(PumpUntil([&] { return gone.c->IsFree(); }));
}

// More held areas than send workers: the workers take the first ones and the others wait in the
// send queue, taken up as the workers finish; every connection gets its step's messages whole.
TEST_F(HeldSendsTest, MoreHeldAreasThanSendWorkersAllLeaveAsWorkersFinish) {
    const int connections = SEND_WORKER_COUNT + 4;
    std::vector<ServerPeer> joined;
    for (int i = 0; i < connections; ++i) {
        joined.push_back(Join());
        ASSERT_NE(joined.back().c, nullptr) << i;
    }
    std::vector<std::vector<BYTE>> streams;
    {
        HeldSendsScope hold;
        for (int i = 0; i < connections; ++i) {
            const auto m1 = Message(64 + i, 0x48470900 + i, static_cast<BYTE>(i)),
                       m2 = Message(200, 0x48470A00 + i, static_cast<BYTE>(i + 1));
            ASSERT_EQ(Put(joined[static_cast<size_t>(i)], m1), 1);
            ASSERT_EQ(Put(joined[static_cast<size_t>(i)], m2), 1);
            streams.push_back(Concat({m1, m2}));
        }
        EXPECT_EQ(HandOverHeldSends(), connections);
    }
    for (int i = 0; i < connections; ++i)
        EXPECT_EQ(ReadBytes(joined[static_cast<size_t>(i)].s, streams[static_cast<size_t>(i)].size()),
                  streams[static_cast<size_t>(i)])
            << i;
    EXPECT_TRUE(PumpUntil([] { return CountSendWaiters() == 0 && CountActiveSendWorkers() == 0; }));
}

// A worker that still sends a connection's area when the step sends to it: the step's messages
// wait behind the area without a look at the ring, and join it after the step as entries of whole
// messages up to the ring's largest entry each. The test stands in for the worker: it takes the area (not
// idle, no worker named) and gives it back as a finished send does.
TEST_F(HeldSendsTest, MessagesBehindABusyAreaJoinTheRingAfterTheStepAsFewEntries) {
    ServerPeer p = Join();
    ASSERT_NE(p.c, nullptr);
    AtomicSet(p.c->send.idle, 0);
    std::vector<std::vector<BYTE>> sent;
    size_t bytes = 0;
    {
        HeldSendsScope hold;
        for (int i = 0; i < 40; ++i) {
            sent.push_back(Message(200 + i * 37, 0x48470500 + i, static_cast<BYTE>(i)));
            bytes += sent.back().size();
            ASSERT_EQ(Put(p, sent.back()), 1) << i;
        }
        EXPECT_EQ(AtomicGet(p.c->pendingSends), 0);
        EXPECT_EQ(p.c->sendAreaHeld, 0);
        EXPECT_EQ(HandOverHeldSends(), 0);
    }
    const int entries = AtomicGet(p.c->pendingSends);
    EXPECT_GE(entries, static_cast<int>((bytes + kMaxMessageSize - 1) / kMaxMessageSize));
    EXPECT_LE(entries, static_cast<int>(bytes / (kMaxMessageSize / 2)) + 1);
    // The worker's send ends: the waiting entries follow, every message whole and in order.
    AtomicSet(p.c->send.idle, 1);
    OnSendComplete(&p.c->send);
    const auto stream = Joined(sent);
    EXPECT_EQ(ReadBytes(p.s, stream.size()), stream);
    EXPECT_TRUE(PumpUntil([&] { return AtomicGet(p.c->pendingSends) == 0; }));
}

// The worker finishes the busy area before the step ends. With nothing of the connection left in
// the ring, the area takes the step's messages at once, as many as it holds, and goes out with the
// step's held areas; the rest wait in the ring behind it. With an older message still in the ring,
// the step's go behind that one. Either way every message leaves whole and in the order sent.
TEST_F(HeldSendsTest, AnAreaFreedDuringTheStepTakesItsMessagesUnlessOlderOnesWaitInTheRing) {
    struct Case {
        const char* name;
        bool olderWaiting; // a message sent before the step waits in the ring
        int handedOver;    // areas HandOverHeldSends gives the workers
    };
    for (const Case& c : {Case{"nothing waiting", false, 1}, Case{"an older message waiting", true, 0}}) {
        SCOPED_TRACE(c.name);
        ServerPeer p = Join();
        ASSERT_NE(p.c, nullptr);
        AtomicSet(p.c->send.idle, 0);
        std::vector<std::vector<BYTE>> sent;
        if (c.olderWaiting) {
            sent.push_back(Message(120, 0x48470800, 1));
            ASSERT_EQ(Put(p, sent.back()), 1);
            ASSERT_EQ(AtomicGet(p.c->pendingSends), 1);
        }
        {
            HeldSendsScope hold;
            // More than one area holds: some of them must wait in the ring.
            for (int i = 0; i < 30; ++i) {
                sent.push_back(Message(400 + i * 11, 0x48470810 + i, static_cast<BYTE>(i)));
                ASSERT_EQ(Put(p, sent.back()), 1) << i;
            }
            AtomicSet(p.c->send.idle, 1); // the worker's send ended (its completion saw nothing waiting)
            EXPECT_EQ(HandOverHeldSends(), c.handedOver);
            EXPECT_EQ(p.c->sendAreaHeld, 0);
        }
        const auto stream = Joined(sent);
        EXPECT_EQ(ReadBytes(p.s, stream.size()), stream);
        EXPECT_TRUE(PumpUntil([&] { return AtomicGet(p.c->pendingSends) == 0; }));
        EXPECT_EQ(AtomicGet(p.c->pendingRefused), 0);
    }
}

// The ring entries the step's messages will need count against the connection's share at once:
// the message that would need one past it is refused when it is sent, and said in the log.
TEST_F(HeldSendsTest, AMessageBehindABusyAreaPastTheConnectionsShareIsRefusedWhenSent) {
    ServerPeer p = Join();
    ASSERT_NE(p.c, nullptr);
    AtomicSet(p.c->send.idle, 0);
    std::vector<std::vector<BYTE>> accepted;
    for (int i = 0; i < PENDING_SENDS_PER_CONNECTION - 1; ++i) {
        accepted.push_back(Message(16, 0x48470600 + i, static_cast<BYTE>(i)));
        ASSERT_EQ(Put(p, accepted.back()), 1) << i;
    }
    ASSERT_EQ(AtomicGet(p.c->pendingSends), PENDING_SENDS_PER_CONNECTION - 1);
    const auto big = Message(kMaxMessageSize / 2 + 8, 0x48470700, 9);
    {
        HeldSendsScope hold;
        ASSERT_EQ(Put(p, big), 1);
        accepted.push_back(big);
        // A second one would need a second entry: past the share.
        EXPECT_EQ(Put(p, big), 0);
        const auto small = Message(24, 0x48470701, 10);
        ASSERT_EQ(Put(p, small), 1); // it fits behind the first
        accepted.push_back(small);
        EXPECT_EQ(AtomicGet(p.c->pendingRefused), 1);
        HandOverHeldSends();
    }
    EXPECT_EQ(AtomicGet(p.c->pendingSends), PENDING_SENDS_PER_CONNECTION);
    AtomicSet(p.c->send.idle, 1);
    OnSendComplete(&p.c->send);
    const auto stream = Joined(accepted);
    EXPECT_EQ(ReadBytes(p.s, stream.size()), stream);
    EXPECT_TRUE(PumpUntil([&] { return AtomicGet(p.c->pendingSends) == 0; }));
    Logger::Instance()->FlushHeld();
    EXPECT_NE(ErrorLog().find("connection " + std::to_string(p.c->slotIndex) + ": its share"),
              std::string::npos)
        << ErrorLog();
}

} // namespace

namespace {

// The pools started as on a server pinned to one processor: a hand-over wakes one idle send worker
// and queues the other connections for it. The test's thread keeps its own processors (the pools
// are started again with the narrow set and it is given back at once).
class OneProcessorHandOverTest : public HeldSendsTest {
  protected:
    void SetUp() override {
        HeldSendsTest::SetUp();
        if (HasFatalFailure()) return;
        cpu_set_t all, one;
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        CPU_ZERO(&one);
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &all)) {
                CPU_SET(i, &one);
                break;
            }
        StopWorkerPools();
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        StartWorkerPools();
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    }
};

// The one woken worker takes a connection whose peer has stopped reading: while it waits for room
// in that socket, the connections queued behind it are served by another worker.
TEST_F(OneProcessorHandOverTest, AStalledConnectionDoesNotHoldUpTheConnectionsQueuedBehindIt) {
    ServerPeer stalled = Join();
    std::vector<ServerPeer> behind = {Join(), Join(), Join()};
    ASSERT_NE(stalled.c, nullptr);
    // Its socket is full already (its peer reads nothing); its send area is free.
    ULONG nonBlocking = 1; // as the layer keeps it; said again so that a full socket refuses
    ASSERT_EQ(ioctlsocket(AtomicGet(stalled.c->sock), FIONBIO, &nonBlocking), 0);
    const std::vector<BYTE> junk(4096, 0x5A);
    int sent = 0;
    while (send(AtomicGet(stalled.c->sock), reinterpret_cast<const char*>(junk.data()),
                static_cast<int>(junk.size()), 0) > 0 &&
           sent < 4096)
        ++sent;
    ASSERT_LT(sent, 4096) << "the socket never filled";
    std::vector<std::vector<BYTE>> messages;
    {
        HeldSendsScope hold;
        ASSERT_EQ(Put(stalled, Message(300, 0x48470B00)), 1);
        for (size_t i = 0; i < behind.size(); ++i) {
            messages.push_back(Message(100 + static_cast<int>(i), 0x48470B10 + static_cast<int>(i)));
            ASSERT_EQ(Put(behind[i], messages.back()), 1);
        }
        EXPECT_EQ(HandOverHeldSends(), 1 + static_cast<int>(behind.size()));
    }
    for (size_t i = 0; i < behind.size(); ++i)
        EXPECT_EQ(ReadBytes(behind[i].s, messages[i].size()), messages[i]) << i;
}

} // namespace
