#include "support/loopback.h"

#include "net/send_path.h"

#include <cstring>
#include <thread>

namespace {

using net_test::LoopbackTest;
using net_test::Message;

std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts) {
    std::vector<BYTE> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class ConnectionTableTest : public LoopbackTest {};

TEST_F(ConnectionTableTest, HandsOverAMessageSplitOverReadsOnceWhenItsLastByteArrives) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    const std::vector<BYTE> m = Message(40, 0x48470040);
    SendAll(peer, m.data(), 10);
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->stats[CONN_STAT_RECV]) >= 1; }));
    SendAll(peer, m.data() + 10, 20);
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->stats[CONN_STAT_RECV]) >= 2; }));
    EXPECT_TRUE(received.empty());
    SendAll(peer, m.data() + 30, 10);
    ASSERT_TRUE(PumpUntil([&] { return !received.empty(); }));
    PumpFor(50);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].bytes, m);
    EXPECT_EQ(received[0].slot, c->slotIndex);
}

TEST_F(ConnectionTableTest, HandsOverSeveralMessagesOfOneReadInOrder) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    const auto a = Message(8, 1), b = Message(300, 2), d = Message(8192, 3), e = Message(24, 4);
    SendAll(peer, Concat({a, b, d, e}));
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 4; }));
    PumpFor(50);
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].bytes, a);
    EXPECT_EQ(received[1].bytes, b);
    EXPECT_EQ(received[2].bytes, d);
    EXPECT_EQ(received[3].bytes, e);
}

TEST_F(ConnectionTableTest, KeepsATailUnderEightBytesForTheNextRead) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    const auto a = Message(16, 0x10), b = Message(12, 0x20);
    SendAll(peer, Concat({a, std::vector<BYTE>(b.begin(), b.begin() + 5)}));
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 1; }));
    PumpFor(50);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].bytesHeld, 21); // the message and the five bytes behind it
    SendAll(peer, std::vector<BYTE>(b.begin() + 5, b.end()));
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 2; }));
    EXPECT_EQ(received[1].bytes, b);
    EXPECT_EQ(received[1].bytesHeld, 12);
}

TEST_F(ConnectionTableTest, ClosesAStreamWhoseDeclaredSizeCannotBeAMessage) {
    for (int size : {8193, 9000, 7, 4, 0, -1}) {
        SCOPED_TRACE(size);
        SOCKET peer;
        smCONNECTION* c = Connect(&peer);
        ASSERT_NE(c, nullptr);
        const auto good = Message(12, 0x30);
        std::vector<BYTE> bad(64, 0xAB);
        memcpy(bad.data(), &size, 4);
        SendAll(peer, Concat({good, bad}));
        ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->pendingReads) == -1; }));
        EXPECT_TRUE(SeesEndOfStream(peer));
        PumpFor(50);
        ASSERT_EQ(received.size(), 1u); // the good message only
        EXPECT_EQ(received[0].bytes, good);
        EXPECT_NE(c->sock, 0u); // peer-closed: the links code replaces it and closes the slot
        EXPECT_EQ(c->Close(), 1);
        EXPECT_EQ(AtomicGet(c->threadsAlive), 0);
        received.clear();
    }
}

TEST_F(ConnectionTableTest, APeerThatClosesHasItsLastMessageHandedOverAndTheConnectionClosed) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    const auto last = Message(100, 0x484700E6);
    SendAll(peer, last);
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 1; }));
    closesocket(peer);
    peers.clear();
    // Closed either at once by the close event or marked peer-closed by the receive thread.
    ASSERT_TRUE(PumpUntil([&] { return c->sock == 0 || AtomicGet(c->pendingReads) == -1; }));
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].bytes, last);
}

TEST_F(ConnectionTableTest, FillsSlotsFromTheBottomAndFromTheTopAndRefusesThe65th) {
    smCONNECTION* first = Connect(nullptr);
    ASSERT_EQ(first, &ConnectionTable[0]);
    smCONNECTION* top = ConnectServerFromTop("127.0.0.1", port);
    ASSERT_EQ(top, &ConnectionTable[kMaxConnections - 1]);
    AcceptPeer();
    for (int i = 1; i < kMaxConnections - 1; ++i) {
        smCONNECTION* c = Connect(nullptr);
        ASSERT_EQ(c, &ConnectionTable[i]);
    }
    EXPECT_EQ(ConnectServer("127.0.0.1", port), nullptr);
    EXPECT_EQ(ConnectServerFromTop("127.0.0.1", port), nullptr);
    // A closed slot is the next one taken.
    ConnectionTable[5].Close();
    EXPECT_EQ(Connect(nullptr), &ConnectionTable[5]);
}

TEST_F(ConnectionTableTest, RefusesAConnectionThatCannotBeMade) {
    closesocket(listener);
    listener = INVALID_SOCKET;
    EXPECT_EQ(ConnectServer("127.0.0.1", port), nullptr);
    EXPECT_EQ(ConnectionTable[0].sock, 0u);
    EXPECT_EQ(ConnectServer("not an address", port), nullptr);
}

TEST_F(ConnectionTableTest, CloseEndsAThreadBlockedInItsHandOver) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    SendAll(peer, Message(32, 0x77));
    // Not pumping: the read event is given by hand, and the receive thread then waits in its
    // synchronous hand-over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    ULONG available = 0;
    while (available == 0 && std::chrono::steady_clock::now() < deadline) ioctlsocket(c->sock, FIONREAD, &available);
    c->OnSocketEvent(FD_READ);
    while (!AtomicGet(c->recv.messageReady) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(AtomicGet(c->recv.messageReady));
    EXPECT_EQ(c->Close(), 1);
    EXPECT_EQ(AtomicGet(c->threadsAlive), 0); // joined, not left behind
    EXPECT_EQ(c->sock, 0u);
    EXPECT_EQ(c->recvThread, nullptr);
    EXPECT_EQ(received.size(), 1u); // the whole message it held was handed over once
    EXPECT_TRUE(SeesEndOfStream(peer));
}

TEST_F(ConnectionTableTest, CloseFromInsideItsOwnHandOverDoesNotDeadlock) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    onMessage = [&](smRECV_RECORD* rec) { rec->Connection()->Close(); };
    SendAll(peer, Concat({Message(16, 1), Message(16, 2)}));
    ASSERT_TRUE(PumpUntil([&] { return c->sock == 0; }));
    onMessage = nullptr;
    // The thread ends once the hand-over returns; its slot is taken again only after that.
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->threadsAlive) == 0; }));
    EXPECT_EQ(received.size(), 1u);
    EXPECT_TRUE(c->IsFree());
}

TEST_F(ConnectionTableTest, ForcedReadsWakeTheReceiveThreadOnThePoll) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->recv.sleeping) == 1; }));
    AtomicAdd(c->pendingReads, 24);
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->stats[CONN_STAT_FORCED_READ]) >= 1; }));
    // The thread found nothing and cleared the count: no more forced reads.
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->pendingReads) == 0; }));
}

TEST_F(ConnectionTableTest, FindsConnectionsByAddressAndHost) {
    smCONNECTION* c = Connect(nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(FindConnectionByAddress(inet_addr("127.0.0.1")), c);
    EXPECT_EQ(FindConnectionByHost("127.0.0.1"), c);
    EXPECT_EQ(FindConnectionByAddress(inet_addr("127.0.0.2")), nullptr);
    EXPECT_STREQ(AddressToText(inet_addr("10.1.2.3")), "10.1.2.3");
}

} // namespace
