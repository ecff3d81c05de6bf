#include "support/loopback.h"

#include "net/area_links.h"
#include "net/request_senders.h"
#include "net/send_path.h"

#include <atomic>
#include <cstring>
#include <chrono>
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

using SendPathTest = LoopbackTest;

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
    int accepted = 0;
    for (const auto& m : sent)
        accepted += c->Send(m.data(), static_cast<int>(m.size()), 1);
    EXPECT_EQ(accepted, kCount);
    EXPECT_TRUE(PumpUntil([&] { return read.load() == kCount; }, 20000));
    reader.join();
    for (int i = 0; i < kCount; ++i) {
        const auto& wire = got[static_cast<size_t>(i)];
        ASSERT_FALSE(wire.empty()) << i;
        std::vector<BYTE> inner(wire.size() - 8);
        const DWORD serialWord = UnwrapMessage(wire.data(), inner.data());
        ASSERT_EQ(static_cast<int>(serialWord & 0xFFFF), kFirstSendSerial + i);
        ASSERT_EQ(inner, sent[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(AtomicGet(c->pendingSends), 0);
}

TEST_F(SendPathTest, AFullPendingRingRefusesTheNewMessageAndKeepsTheQueuedOnes) {
    // Two slots without a socket: nothing is ever handed to a send thread.
    smCONNECTION* a = &ConnectionTable[10];
    smCONNECTION* b = &ConnectionTable[11];
    const auto m = Message(16, 0x9);
    for (int i = 0; i < kPendingRingSize; ++i)
        ASSERT_EQ(PutPendingSend(i % 4 ? a : b, m.data(), 16), 1) << i;
    EXPECT_EQ(AtomicGet(a->pendingSends), 192);
    EXPECT_EQ(AtomicGet(b->pendingSends), 64);
    EXPECT_EQ(PutPendingSend(a, m.data(), 16), 0);
    EXPECT_EQ(AtomicGet(a->pendingSends), 192);
    EXPECT_EQ(AtomicGet(b->pendingSends), 64);
    DropPendingSends(b); // frees the entry the next message goes to
    EXPECT_EQ(AtomicGet(b->pendingSends), 0);
    EXPECT_EQ(PutPendingSend(a, m.data(), 16), 1);
    EXPECT_EQ(PutPendingSend(a, m.data(), kMaxMessageSize + 1), 0);
    DropPendingSends(a);
    EXPECT_EQ(AtomicGet(a->pendingSends), 0);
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
        // it, and a refused message is lost, so wait for room as a caller that must not lose one.
        bool taken = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(taken = c->Send(sent.back().data(), static_cast<int>(sent.back().size()), 1) == 1) &&
               std::chrono::steady_clock::now() < deadline)
            PumpFor(1);
        ASSERT_TRUE(taken) << i;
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
    void SetUp() override { InitPendingRing(); }
    void TearDown() override {
        for (smCONNECTION* c : {a, b, d}) {
            DropPendingSends(c);
            AtomicSet(c->pendingRefused, 0);
            AtomicSet(c->send.idle, 0);
        }
        InitPendingRing();
    }
    smCONNECTION* a = &ConnectionTable[20];
    smCONNECTION* b = &ConnectionTable[21];
    smCONNECTION* d = &ConnectionTable[22];
};

TEST_F(PendingRingTest, OneStalledEntryLeavesTheOther255ToEveryone) {
    const auto m = Message(16, 0x9);
    // a's message will never leave; b's go and their entries are free again.
    ASSERT_EQ(PutPendingSend(a, m.data(), 16), 1);
    for (int i = 1; i < kPendingRingSize; ++i)
        ASSERT_EQ(PutPendingSend(b, m.data(), 16), 1) << i;
    DropPendingSends(b);
    // The write position is back at a's entry: later messages go around it.
    for (int i = 0; i < kPendingRingSize - 1; ++i)
        ASSERT_EQ(PutPendingSend(i % 2 ? b : d, m.data(), 16), 1) << i;
    EXPECT_EQ(AtomicGet(a->pendingSends), 1);
    EXPECT_EQ(AtomicGet(b->pendingSends) + AtomicGet(d->pendingSends), kPendingRingSize - 1);
    // Now every entry is taken: refused, logged and counted for the sender only.
    EXPECT_EQ(PutPendingSend(d, m.data(), 16), 0);
    EXPECT_EQ(AtomicGet(d->pendingRefused), 1);
    EXPECT_EQ(AtomicGet(a->pendingRefused), 0);
    EXPECT_EQ(AtomicGet(b->pendingRefused), 0);
    DropPendingSends(d);
    EXPECT_EQ(PutPendingSend(d, m.data(), 16), 1);
}

TEST_F(PendingRingTest, AConnectionsMessagesLeaveInOrderAroundAStalledEntry) {
    const auto filler = Message(16, 0x1);
    ASSERT_EQ(PutPendingSend(a, filler.data(), 16), 1); // entry 0, stalled
    for (int i = 1; i < 200; ++i)
        ASSERT_EQ(PutPendingSend(b, filler.data(), 16), 1);
    DropPendingSends(b);
    // d's 100 messages take entries 200..255 and then, skipping entry 0, 1..44.
    for (int i = 0; i < 100; ++i) {
        const auto m = Message(16, 0x50320000u + i);
        ASSERT_EQ(PutPendingSend(d, m.data(), 16), 1);
    }
    // d's send area frees after each message: the ring hands them over oldest first.
    for (int i = 0; i < 100; ++i) {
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
