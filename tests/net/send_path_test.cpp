#include "support/loopback.h"
#include "support/guards.h"
#include "support/temp_dir.h"

#include "net/area_links.h"
#include "messages/request_senders.h"
#include "base/logger.h"
#include "net/send_path.h"
#include "net/server_links.h"

#include <atomic>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>

namespace {

using net_test::LoopbackTest;
using net_test::Message;
using net_test::ReadFramed;

int32_t Word(const std::vector<BYTE>& b, size_t at) {
    int32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

class SendPathTest : public LoopbackTest {
  protected:
    testing_support::ScopedGameDir game; // the layer's log lines land here
    std::string ErrorLog() { return game.dir().read("error.log"); }
    // Sends as a caller that must not lose the message: a refusal (the connection holds its share
    // of the pending ring) is followed by a wait until its queue has room, at most 20 s in all.
    bool SendWaitingForRoom(smCONNECTION* c, const std::vector<BYTE>& m) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (c->Send(m.data(), static_cast<int>(m.size()), 1) != 1) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 ||
                !PumpUntil([&] { return AtomicGet(c->pendingSends) < PENDING_SENDS_PER_CONNECTION; },
                           static_cast<int>(left.count())))
                return false;
        }
        return true;
    }
};

TEST_F(SendPathTest, WrapsOrdinaryMessagesForThePeer) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    int expectedSerial = kFirstSendSerial;
    for (int size : {8, 100, kMaxWrappedInner}) {
        SCOPED_TRACE(size);
        const auto m = Message(size, 0x48470080, static_cast<BYTE>(size));
        ASSERT_EQ(c->Send(m.data(), size, 1), 1);
        std::vector<BYTE> wire = ReadFramedPumping(peer);
        ASSERT_EQ(wire.size(), static_cast<size_t>(size + 8));
        EXPECT_EQ(static_cast<uint32_t>(Word(wire, 4)) & 0xFFFF0000u, kWrapTag);
        std::vector<BYTE> inner(static_cast<size_t>(size));
        const DWORD serialWord = UnwrapMessage(wire.data(), inner.data());
        ASSERT_NE(serialWord, 0u);
        EXPECT_EQ(static_cast<int>(serialWord & 0xFFFF), expectedSerial++);
        EXPECT_EQ(serialWord >> 24, 127u); // the first octet of the peer's address
        EXPECT_LT((serialWord >> 16) & 0xFF, 255u);
        EXPECT_EQ(inner, m);
    }
}

TEST_F(SendPathTest, SendsLongMessagesPlain) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    for (int size : {kMaxWrappedInner + 1, kMaxMessageSize}) {
        const auto m = Message(size, 0x48470014);
        ASSERT_EQ(c->Send(m.data(), size, 1), 1);
        EXPECT_EQ(ReadFramedPumping(peer), m);
    }
    EXPECT_EQ(c->sendSerial, kFirstSendSerial);
}

TEST_F(SendPathTest, RefusesMessagesLongerThanTheRingOrWithAWrongSizeField) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    const auto big = Message(kMaxMessageSize + 1, 0x1);
    EXPECT_EQ(c->Transmit(big.data(), kMaxMessageSize + 1, 1), 0);
    EXPECT_EQ(c->Send(big.data(), kMaxMessageSize + 1, 1), 0);
    const auto m = Message(40, 0x2);
    EXPECT_EQ(c->Send(m.data(), 32, 1), 0);
    EXPECT_EQ(c->Send(m.data(), 4, 1), 0);
    EXPECT_EQ(c->Transmit(m.data(), 0, 1), 0);
    EXPECT_EQ(AtomicGet(c->pendingSends), 0);
}

TEST_F(SendPathTest, MessagesSentWhileTheAreaIsBusyLeaveInTheOrderSent) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    constexpr int kCount = 200;
    std::vector<std::vector<BYTE>> sent;
    for (int i = 0; i < kCount; ++i)
        sent.push_back(Message(64 + (i * 997) % 8000, 0x50320000u + i, BYTE(i)));

    std::atomic<int> read{0};
    std::vector<std::vector<BYTE>> got(kCount);
    std::thread reader([&] {
        for (int i = 0; i < kCount; ++i) {
            got[static_cast<size_t>(i)] = ReadFramed(peer);
            if (got[static_cast<size_t>(i)].empty()) break;
            read++;
        }
    });
    // More than a connection's share of the ring: a message refused for want of room is sent
    // again once the connection's queue has shrunk (its serial was spent on the refused copy).
    for (const auto& m : sent)
        ASSERT_TRUE(SendWaitingForRoom(c, m));
    EXPECT_TRUE(PumpUntil([&] { return read.load() == kCount; }, 20000));
    reader.join();
    int lastSerial = kFirstSendSerial - 1;
    for (int i = 0; i < kCount; ++i) {
        const auto& wire = got[static_cast<size_t>(i)];
        ASSERT_FALSE(wire.empty()) << i;
        std::vector<BYTE> inner(wire.size() - 8);
        const DWORD serialWord = UnwrapMessage(wire.data(), inner.data());
        ASSERT_GT(static_cast<int>(serialWord & 0xFFFF), lastSerial) << i;
        lastSerial = static_cast<int>(serialWord & 0xFFFF);
        ASSERT_EQ(inner, sent[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(AtomicGet(c->pendingSends), 0);
}

TEST_F(SendPathTest, APeerThatStopsReadingStallsOnlyItsOwnConnection) {
    SOCKET stalledPeer, livePeer;
    smCONNECTION* stalled = Connect(&stalledPeer);
    smCONNECTION* live = Connect(&livePeer);
    ASSERT_NE(stalled, nullptr);
    ASSERT_NE(live, nullptr);
    constexpr int SIZE = 8000;
    // The stalled peer reads nothing: the sockets' buffers fill, then the connection's share of
    // the ring, and then its sends are refused. Filled without pumping, the send thread waits for
    // a write event once its socket takes nothing more; pumped, the poll has it try again. Two
    // tries that send nothing while its share stays taken: the peer's buffers are full.
    auto sends = [&] { return AtomicGet(stalled->stats[CONN_STAT_SEND]); };
    auto sendErrors = [&] { return AtomicGet(stalled->stats[CONN_STAT_SEND_ERROR]); };
    auto shareTaken = [&] { return AtomicGet(stalled->pendingSends) == PENDING_SENDS_PER_CONNECTION; };
    std::vector<uint32_t> taken;
    uint32_t next = 0;
    bool stalledNow = false;
    for (int round = 0; round < 100 && !stalledNow; ++round) {
        for (; next < 20000; ++next) {
            const auto m = Message(SIZE, 0x50330000u + next, BYTE(next));
            if (stalled->Send(m.data(), SIZE, 1) != 1) break;
            taken.push_back(0x50330000u + next);
        }
        ++next;
        int sent = sends(), errors = sendErrors();
        ASSERT_TRUE(PumpUntil([&] {
            // A try that the socket still took a part of (the peer's buffers grow while they fill)
            // leaves the area and the share as they were: the two empty tries are counted from it.
            if (sends() != sent) {
                sent = sends();
                errors = sendErrors();
            }
            return !shareTaken() || sendErrors() >= errors + 2;
        }));
        stalledNow = shareTaken() && sends() == sent;
    }
    ASSERT_TRUE(stalledNow);
    EXPECT_GT(AtomicGet(stalled->pendingRefused), 0);
    EXPECT_NE(ErrorLog().find("connection " + std::to_string(stalled->slotIndex) +
                              ": its share of the pending send ring (64 messages) is taken"),
              std::string::npos)
        << ErrorLog();

    // The other connection goes on, through the ring too, and loses nothing.
    constexpr int LIVE_COUNT = 300;
    std::atomic<int> read{0};
    std::vector<std::vector<BYTE>> got(LIVE_COUNT);
    std::thread reader([&] {
        for (auto& g : got) {
            g = ReadFramed(livePeer);
            if (g.empty()) break;
            read++;
        }
    });
    std::vector<std::vector<BYTE>> sent;
    for (int i = 0; i < LIVE_COUNT; ++i) {
        sent.push_back(Message(64 + (i * 997) % 8000, 0x50340000u + i, BYTE(i)));
        ASSERT_TRUE(SendWaitingForRoom(live, sent.back())) << i;
    }
    EXPECT_TRUE(PumpUntil([&] { return read.load() == LIVE_COUNT; }, 20000));
    reader.join();
    for (int i = 0; i < LIVE_COUNT; ++i) {
        const auto& wire = got[static_cast<size_t>(i)];
        ASSERT_FALSE(wire.empty()) << i;
        std::vector<BYTE> inner(wire.size() - 8);
        ASSERT_NE(UnwrapMessage(wire.data(), inner.data()), 0u) << i;
        ASSERT_EQ(inner, sent[static_cast<size_t>(i)]) << i;
    }

    // Its peer still reads nothing: once its share is taken again, its sends fail again. (While
    // the others were served, the peer's system may have found a little room in its buffers.)
    const int refusedBefore = AtomicGet(stalled->pendingRefused);
    bool refusedAgain = false;
    for (; next < 40000 && !refusedAgain; ++next) {
        const auto m = Message(SIZE, 0x50330000u + next, BYTE(next));
        if (stalled->Send(m.data(), SIZE, 1) == 1)
            taken.push_back(0x50330000u + next);
        else
            refusedAgain = true;
    }
    EXPECT_TRUE(refusedAgain);
    EXPECT_EQ(AtomicGet(stalled->pendingRefused), refusedBefore + 1);

    // Its peer reads again: every message it was given arrives, in order, and it sends again.
    std::atomic<int> drained{0};
    std::vector<uint32_t> codes;
    std::thread drain([&] {
        for (size_t k = 0; k < taken.size(); ++k) {
            const auto wire = ReadFramed(stalledPeer);
            if (wire.empty()) break;
            std::vector<BYTE> inner(wire.size() - 8);
            if (!UnwrapMessage(wire.data(), inner.data())) break;
            codes.push_back(static_cast<uint32_t>(Word(inner, 4)));
            drained++;
        }
    });
    EXPECT_TRUE(PumpUntil([&] { return drained.load() == static_cast<int>(taken.size()); }, 20000));
    drain.join();
    EXPECT_EQ(codes, taken);
    EXPECT_TRUE(PumpUntil([&] { return AtomicGet(stalled->pendingSends) == 0; }));
    const auto more = Message(SIZE, 0x5033FFFF);
    EXPECT_EQ(stalled->Send(more.data(), SIZE, 1), 1);
    EXPECT_EQ(ReadFramedPumping(stalledPeer).size(), static_cast<size_t>(SIZE + kWrapGrowth));
}

// The peer end of a link: unwraps what the client sends with the shared protocol module and
// answers each message wrapped, with its own serial counter.
void EchoPeer(SOCKET s, int count, std::atomic<int>* answered) {
    int counter = kFirstSendSerial;
    for (int i = 0; i < count; ++i) {
        std::vector<BYTE> wire = LoopbackTest::ReadFramed(s);
        if (wire.empty()) return;
        std::vector<BYTE> inner(wire.size() - 8);
        if (!UnwrapMessage(wire.data(), inner.data())) return;
        uint32_t code;
        memcpy(&code, inner.data() + 4, 4);
        code += 1;
        memcpy(inner.data() + 4, &code, 4);
        std::vector<BYTE> reply(inner.size() + 8);
        const DWORD w = (0x7Fu << 8) | static_cast<DWORD>(i % 255);
        WrapMessage(kWrapTag | w, counter++, inner.data(), reply.data(), ProtocolKeyByte);
        LoopbackTest::SendAll(s, reply);
        (*answered)++;
    }
}

TEST_F(SendPathTest, TwoThreadsExchangeWrappedMessages) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    constexpr int kCount = 300;
    std::atomic<int> answered{0};
    std::thread echo(EchoPeer, peer, kCount, &answered);
    // Joined however the test ends (the peer's reads give up after five seconds), so a failed
    // check is reported instead of aborting the whole program.
    struct Joiner {
        std::thread& t;
        ~Joiner() {
            if (t.joinable()) t.join();
        }
    } joiner{echo};

    int refused = 0;
    std::vector<std::vector<BYTE>> replies;
    onMessage = [&](smRECV_RECORD* rec) {
        std::vector<BYTE> inner(static_cast<size_t>(rec->size - kWrapGrowth));
        const DWORD serialWord = UnwrapMessage(rec->data, inner.data());
        if (!serialWord || !rec->Connection()->AcceptSerial(static_cast<int>(serialWord & 0xFFFF))) {
            ++refused;
            return;
        }
        replies.push_back(inner);
    };
    std::vector<std::vector<BYTE>> sent;
    for (int i = 0; i < kCount; ++i) {
        sent.push_back(Message(8 + (i * 131) % 4000, 0x48470100u + 2 * i, BYTE(i * 3)));
        // The pending ring holds what the send thread has not taken yet; a slow send thread fills
        // the connection's share, and a refused message is lost.
        ASSERT_TRUE(SendWaitingForRoom(c, sent.back())) << i;
        if (i % 16 == 0) PumpFor(0);
    }
    EXPECT_TRUE(PumpUntil([&] { return static_cast<int>(replies.size()) + refused >= kCount; }, 20000));
    EXPECT_EQ(refused, 0);
    ASSERT_EQ(replies.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        std::vector<BYTE> expect = sent[static_cast<size_t>(i)];
        uint32_t code = 0x48470100u + 2 * i + 1;
        memcpy(expect.data() + 4, &code, 4);
        ASSERT_EQ(replies[static_cast<size_t>(i)], expect) << i;
    }
}

} // namespace

namespace {

// Slots of the table without a socket: nothing is ever handed to a send thread.
class PendingRingTest : public ::testing::Test {
  protected:
    static constexpr int FIRST_SLOT = 20;
    static constexpr int SLOTS = 12;
    // The slots start and end empty, whatever other suites of the program left in them.
    void SetUp() override { EmptySlots(); }
    void TearDown() override { EmptySlots(); }
    static void EmptySlots() {
        for (int i = 0; i < SLOTS; ++i) {
            smCONNECTION* c = Slot(i);
            c->refusedLog = {}; // what an earlier test left unsaid is not said now
            DropPendingSends(c);
            AtomicSet(c->pendingRefused, 0);
            AtomicSet(c->send.idle, 0);
            c->slotIndex = FIRST_SLOT + i; // a table another suite made anew may not say it yet
        }
        InitPendingRing();
    }
    static smCONNECTION* Slot(int i) { return &ConnectionTable[FIRST_SLOT + i]; }
    // Puts count messages from the slots from `first` on, each up to its share; the slots used.
    static int PutSpread(int count, int first) {
        const auto m = Message(16, 0x9);
        int slot = first;
        for (int i = 0; i < count; ++i) {
            if (AtomicGet(Slot(slot)->pendingSends) == PENDING_SENDS_PER_CONNECTION) ++slot;
            EXPECT_EQ(PutPendingSend(Slot(slot), m.data(), 16), 1) << i;
        }
        return slot - first + 1;
    }
    static void DropSlots(int first, int count) {
        for (int i = first; i < first + count; ++i)
            DropPendingSends(Slot(i));
    }
    smCONNECTION* a = Slot(0);
    smCONNECTION* b = Slot(1);
    smCONNECTION* d = Slot(2);
};

TEST_F(PendingRingTest, AConnectionHoldsAtMostItsShareAndTheRestStaysForTheOthers) {
    const auto m = Message(16, 0x9);
    for (int i = 0; i < PENDING_SENDS_PER_CONNECTION; ++i)
        ASSERT_EQ(PutPendingSend(a, m.data(), 16), 1) << i;
    // Its share is taken: refused though entries are free, counted for it alone.
    EXPECT_EQ(PutPendingSend(a, m.data(), 16), 0);
    EXPECT_EQ(AtomicGet(a->pendingSends), PENDING_SENDS_PER_CONNECTION);
    EXPECT_EQ(AtomicGet(a->pendingRefused), 1);
    for (smCONNECTION* other : {b, d}) {
        for (int i = 0; i < PENDING_SENDS_PER_CONNECTION; ++i)
            ASSERT_EQ(PutPendingSend(other, m.data(), 16), 1) << i;
        EXPECT_EQ(AtomicGet(other->pendingRefused), 0);
    }
    // One of its messages leaves: it has room for one more.
    AtomicSet(a->send.idle, 1);
    ASSERT_EQ(ResendPendingSend(a), 1);
    EXPECT_EQ(PutPendingSend(a, m.data(), 16), 1);
    EXPECT_EQ(PutPendingSend(a, m.data(), 16), 0);
    EXPECT_EQ(AtomicGet(a->pendingRefused), 2);
}

TEST_F(PendingRingTest, AFullRingRefusesTheNewMessageAndKeepsTheQueuedOnes) {
    const auto m = Message(16, 0x9);
    const int used = PutSpread(kPendingRingSize, 0);
    smCONNECTION* fresh = Slot(used);
    ASSERT_EQ(AtomicGet(fresh->pendingSends), 0);
    EXPECT_EQ(PutPendingSend(fresh, m.data(), 16), 0); // within its share, but nothing is free
    EXPECT_EQ(AtomicGet(fresh->pendingRefused), 1);
    int held = 0;
    for (int i = 0; i < used; ++i) {
        held += AtomicGet(Slot(i)->pendingSends);
        EXPECT_EQ(AtomicGet(Slot(i)->pendingRefused), 0);
    }
    EXPECT_EQ(held, kPendingRingSize);
    DropPendingSends(Slot(1)); // frees entries the next message goes to
    EXPECT_EQ(AtomicGet(Slot(1)->pendingSends), 0);
    EXPECT_EQ(PutPendingSend(fresh, m.data(), 16), 1);
    EXPECT_EQ(PutPendingSend(fresh, m.data(), kMaxMessageSize + 1), 0);
}

// A server's ring holds every slot's whole share, whatever the size of its table: connections
// that stopped reading hold theirs, and the others' messages are never refused for want of entries.
TEST_F(PendingRingTest, AServerRingHoldsEverySlotsWholeShare) {
    const auto m = Message(16, 0x9);
    {
        testing_support::ScopedValue<int> server{NetworkServerMode, 1};
        InitPendingRing();
        EXPECT_EQ(PendingSendRing.size, ConnectionTableSize * PENDING_SENDS_PER_CONNECTION);
        for (int slot = 0; slot < SLOTS; ++slot)
            for (int i = 0; i < PENDING_SENDS_PER_CONNECTION; ++i)
                ASSERT_EQ(PutPendingSend(Slot(slot), m.data(), 16), 1) << slot << " " << i;
        EXPECT_EQ(PutPendingSend(a, m.data(), 16), 0) << "past its own share";
        for (int slot = 0; slot < SLOTS; ++slot)
            EXPECT_EQ(AtomicGet(Slot(slot)->pendingRefused), slot == 0 ? 1 : 0) << slot;
        EmptySlots();
        // A server holds its refusal lines for the end of its step: this one is said now.
        Logger::Instance()->FlushHeld();
    }
    InitPendingRing();
    EXPECT_EQ(PendingSendRing.size, kPendingRingSize) << "the client's ring";
}

TEST_F(PendingRingTest, OneStalledEntryLeavesTheOther255ToEveryone) {
    const auto m = Message(16, 0x9);
    // a's message will never leave; the others' go and their entries are free again.
    ASSERT_EQ(PutPendingSend(a, m.data(), 16), 1);
    DropSlots(1, PutSpread(kPendingRingSize - 1, 1));
    // The write position is back at a's entry: later messages go around it.
    const int used = PutSpread(kPendingRingSize - 1, 1);
    EXPECT_EQ(AtomicGet(a->pendingSends), 1);
    // Now every entry is taken: refused, logged and counted for the sender only.
    smCONNECTION* fresh = Slot(1 + used);
    EXPECT_EQ(PutPendingSend(fresh, m.data(), 16), 0);
    EXPECT_EQ(AtomicGet(fresh->pendingRefused), 1);
    EXPECT_EQ(AtomicGet(a->pendingRefused), 0);
    DropPendingSends(Slot(1));
    EXPECT_EQ(PutPendingSend(fresh, m.data(), 16), 1);
}

TEST_F(PendingRingTest, AConnectionsMessagesLeaveInOrderAroundAStalledEntry) {
    const auto filler = Message(16, 0x1);
    ASSERT_EQ(PutPendingSend(a, filler.data(), 16), 1); // entry 0, stalled
    DropSlots(3, PutSpread(199, 3));
    // d's messages take entries 200..255 and then, skipping entry 0, 1..8.
    for (int i = 0; i < PENDING_SENDS_PER_CONNECTION; ++i) {
        const auto m = Message(16, 0x50320000u + i);
        ASSERT_EQ(PutPendingSend(d, m.data(), 16), 1);
    }
    // d's send area frees after each message: the ring hands them over oldest first.
    for (int i = 0; i < PENDING_SENDS_PER_CONNECTION; ++i) {
        AtomicSet(d->send.idle, 1);
        ASSERT_EQ(ResendPendingSend(d), 1) << i;
        uint32_t code;
        memcpy(&code, d->send.data + 4, 4);
        ASSERT_EQ(code, 0x50320000u + i);
    }
    AtomicSet(d->send.idle, 1);
    EXPECT_EQ(ResendPendingSend(d), 0);
    EXPECT_EQ(AtomicGet(a->pendingSends), 1);
}

// Each connection's waiting messages are a chain of their own through the shared ring: puts of
// several connections interleave, one connection's chain is dropped and started again, and a ring
// reset forgets every chain; each connection still gets exactly its own messages, oldest first.
TEST_F(PendingRingTest, InterleavedConnectionsEachGetTheirOwnMessagesInOrder) {
    auto code = [](int who, int n) { return 0x50360000u + (static_cast<uint32_t>(who) << 8) + n; };
    smCONNECTION* const slots[] = {a, b, d};
    std::vector<uint32_t> expected[3];
    auto put = [&](int who, int n) {
        const auto m = Message(16, code(who, n));
        ASSERT_EQ(PutPendingSend(slots[who], m.data(), 16), 1);
        expected[who].push_back(code(who, n));
    };
    // Everything each connection has waiting leaves, one message per free area, in its order.
    auto drainAndCheck = [&](int who) {
        for (size_t i = 0; i < expected[who].size(); ++i) {
            AtomicSet(slots[who]->send.idle, 1);
            ASSERT_EQ(ResendPendingSend(slots[who]), 1) << who << " " << i;
            uint32_t got;
            memcpy(&got, slots[who]->send.data + 4, 4);
            ASSERT_EQ(got, expected[who][i]) << who << " " << i;
        }
        AtomicSet(slots[who]->send.idle, 1);
        EXPECT_EQ(ResendPendingSend(slots[who]), 0) << who;
        EXPECT_EQ(AtomicGet(slots[who]->pendingSends), 0) << who;
        expected[who].clear();
    };
    for (int n = 0; n < 10; ++n)
        for (int who = 0; who < 3; ++who)
            put(who, n);
    // b closes: its messages go, the others' stay linked around the freed entries.
    DropPendingSends(b);
    expected[1].clear();
    for (int n = 10; n < 20; ++n)
        for (int who = 0; who < 3; ++who)
            put(who, n);
    // a's chain empties and starts again behind entries of the others.
    drainAndCheck(0);
    put(0, 30);
    put(0, 31);
    for (int who = 0; who < 3; ++who)
        drainAndCheck(who);
    // A ring reset with messages still waiting: they are gone, and a chain started afterwards
    // holds the new messages alone.
    put(0, 40);
    put(2, 40);
    InitPendingRing();
    EXPECT_EQ(AtomicGet(a->pendingSends), 0);
    EXPECT_EQ(AtomicGet(d->pendingSends), 0);
    expected[0].clear();
    expected[2].clear();
    put(2, 41);
    put(0, 41);
    put(0, 42);
    drainAndCheck(0);
    drainAndCheck(2);
}

// A connection that fell behind catches up an area at a time: each free area takes as many of its
// waiting messages as it holds, oldest first, and their bytes are the messages' own in their order.
TEST_F(PendingRingTest, AFreeAreaTakesAsManyWaitingMessagesAsItHolds) {
    constexpr int SIZE = 1000, COUNT = PENDING_SENDS_PER_CONNECTION;
    const auto filler = Message(16, 0x1);
    ASSERT_EQ(PutPendingSend(a, filler.data(), 16), 1); // another connection's, stalled among them
    for (int i = 0; i < COUNT; ++i) {
        const auto m = Message(SIZE, 0x50340000u + i, BYTE(i));
        ASSERT_EQ(PutPendingSend(d, m.data(), SIZE), 1) << i;
    }
    std::vector<int> batches;
    int next = 0;
    for (int round = 0; round < COUNT; ++round) {
        AtomicSet(d->send.idle, 1);
        const int moved = ResendPendingSends(d);
        if (moved == 0) break;
        batches.push_back(moved);
        ASSERT_EQ(d->send.length, moved * SIZE);
        for (int k = 0; k < moved; ++k, ++next) {
            const auto want = Message(SIZE, 0x50340000u + next, BYTE(next));
            ASSERT_EQ(memcmp(d->send.data + k * SIZE, want.data(), SIZE), 0) << next;
        }
    }
    EXPECT_EQ(next, COUNT);
    ASSERT_FALSE(batches.empty());
    EXPECT_EQ(batches[0], kSendAreaSize / SIZE);
    EXPECT_EQ(AtomicGet(d->pendingSends), 0);
    EXPECT_EQ(AtomicGet(a->pendingSends), 1) << "the other connection's message is its own";
    // A busy area takes nothing.
    const auto m = Message(SIZE, 0x2);
    ASSERT_EQ(PutPendingSend(d, m.data(), SIZE), 1);
    AtomicSet(d->send.idle, 0);
    EXPECT_EQ(ResendPendingSends(d), 0);
    EXPECT_EQ(AtomicGet(d->pendingSends), 1);
}

TEST_F(PendingRingTest, RefusalsAreLoggedAtOnceThenOnceAMinuteWithTheirCount) {
    testing_support::ScopedGameDir game;
    testing_support::ScopedManualClock clock;
    auto lines = [&] {
        const std::string log = game.dir().read("error.log");
        std::vector<std::string> out;
        for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
            if (log.compare(at, 14, "connection 20 ") == 0 || log.compare(at, 14, "connection 20:") == 0)
                out.push_back(log.substr(at, end - at));
        return out;
    };
    const std::string taken = "connection 20: its share of the pending send ring (64 messages) is taken";
    const auto m = Message(16, 0x9);
    PutSpread(PENDING_SENDS_PER_CONNECTION, 0);
    auto freeOne = [&] {
        AtomicSet(a->send.idle, 1);
        ASSERT_EQ(ResendPendingSend(a), 1);
    };
    struct Step {
        ULONGLONG advance;     // before the put
        bool makeRoom;         // one of a's messages leaves first
        int put;               // what the put gives
        size_t lines;          // lines about the connection so far
        const char* last;      // the last of them
        int times = 1;         // the step is done this often
        bool thenRead = false; // and after each, one of a's messages leaves and the next is queued
    } steps[] = {
        {0, false, 0, 1, "; a 16-byte message is not sent"},
        {14, false, 0, 1, nullptr}, // a step later: counted only
        {59985, false, 0, 1, nullptr},
        {1, false, 0, 2, "; messages not sent since the last line: 3"},
        {30000, false, 0, 2, nullptr},
        // The peer reads a message, the next is queued: its refusals are not said yet.
        {0, true, 1, 2, nullptr},
        // A peer that reads one message a step between its stalls, for 20 seconds: no line.
        {14, false, 0, 2, nullptr, 1430, true},
        // A minute after the last line, the next refusal says every one since.
        {30000 - 1430 * 14, false, 0, 3, "; messages not sent since the last line: 1432"},
        {1000, false, 0, 3, nullptr},
        // An end after the interval says what is left.
        {60000, true, 1, 4, "connection 20 queues again; messages not sent since the last line: 1"},
        {0, true, 1, 4, nullptr}, // nothing unsaid
        // A new stall a minute on, with nothing unsaid, is said as the first was.
        {60000, false, 0, 5, "; a 16-byte message is not sent"},
        {10, false, 0, 5, nullptr},
    };
    int refused = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "after " << lines().size() << " lines");
        for (int i = 0; i < s.times; ++i) {
            plat::ClockAdvance(s.advance);
            if (s.makeRoom) freeOne();
            ASSERT_EQ(PutPendingSend(a, m.data(), 16), s.put);
            refused += s.put == 0;
            if (s.thenRead) {
                freeOne();
                ASSERT_EQ(PutPendingSend(a, m.data(), 16), 1);
            }
        }
        const auto got = lines();
        ASSERT_EQ(got.size(), s.lines);
        if (s.last) {
            const std::string& line = got.back();
            EXPECT_NE(line.find(s.last), std::string::npos) << line;
            if (line.find("queues again") == std::string::npos) {
                EXPECT_EQ(line.find(taken), 0u) << line;
            }
        }
    }
    EXPECT_EQ(AtomicGet(a->pendingRefused), refused);
    // The connection closes: the refusal no line said is said with it.
    DropPendingSends(a);
    const auto got = lines();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got.back().find("connection 20 closed; messages not sent since the last line: 1"), 0u)
        << got.back();
}

// A server's table: every connection may fill its whole share at once and none is refused because
// the others took the ring.
TEST(PendingRingSizeTest, AServerTableHoldsEveryConnectionsWholeShare) {
    constexpr int SLOTS = 2 * DEFAULT_CONNECTION_TABLE_SIZE;
    testing_support::ScopedGameDir game; // the refusal's line lands here
    testing_support::OnExit restore([] {
        for (int i = 0; i < ConnectionTableSize; ++i)
            DropPendingSends(&ConnectionTable[i]);
        SetConnectionTableSize(DEFAULT_CONNECTION_TABLE_SIZE);
        InitPendingRing();
    });
    ASSERT_EQ(SetConnectionTableSize(SLOTS), 1);
    InitPendingRing();
    const auto m = Message(16, 0x9);
    for (int i = 0; i < SLOTS; ++i) {
        smCONNECTION* c = &ConnectionTable[i];
        c->refusedLog = {};
        AtomicSet(c->pendingRefused, 0);
        for (int k = 0; k < PENDING_SENDS_PER_CONNECTION; ++k)
            ASSERT_EQ(PutPendingSend(c, m.data(), 16), 1) << "slot " << i << ", message " << k;
        EXPECT_EQ(PutPendingSend(c, m.data(), 16), 0) << "past its share";
    }
}

TEST(LinkSendTest, AnUnsetLinkSendsNothingAndGivesZero) {
    const auto m = Message(24, 0x4847008B);
    smCONNECTION* unset = nullptr;
    EXPECT_EQ(LinkSend(unset, m.data(), 24, 1), 0);
    EXPECT_EQ(LinkSendFixedKey(unset, m.data(), 24, 1), 0);
    EXPECT_EQ(LinkTransmit(unset, m.data(), 24, 1), 0);
    EXPECT_EQ(SendLinkCheck(1, unset), 0);
    EXPECT_EQ(SendAreaCharInfo(unset), 0);
}

} // namespace
