// A step's held sends: the messages to a connection wait together in its send area and leave in
// the order sent, the same bytes as one at a time, once the area is handed over.
#include "net/send_path.h"
#include "base/logger.h"
#include "net/net_atomic.h"
#include "net/server_mode_fixture.h"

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
