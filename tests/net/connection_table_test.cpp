#include "support/loopback.h"

#include "base/process_globals.h"
#include "net/send_path.h"
#include "support/temp_dir.h"

#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

using net_test::Concat;
using net_test::LoopbackTest;
using net_test::Message;

class ConnectionTableTest : public LoopbackTest {
  protected:
    testing_support::ScopedGameDir gameDir; // the layer's log lines land here
    std::string ErrorLog() { return gameDir.dir().read("error.log"); }
};

// Holds a lock for the life of the object.
class Held {
  public:
    explicit Held(CRITICAL_SECTION* cs) : cs_(cs) { EnterCriticalSection(cs_); }
    ~Held() { LeaveCriticalSection(cs_); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

  private:
    CRITICAL_SECTION* cs_;
};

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
    // A message behind it: anything more that the split message gave would arrive before it.
    const std::vector<BYTE> marker = Message(8, 0x4847FFFF);
    SendAll(peer, marker);
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 2; }));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].bytes, m);
    EXPECT_EQ(received[0].slot, c->slotIndex);
    EXPECT_EQ(received[1].bytes, marker);
}

TEST_F(ConnectionTableTest, HandsOverSeveralMessagesOfOneReadInOrder) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    const auto a = Message(8, 1), b = Message(300, 2), d = Message(8192, 3), e = Message(24, 4);
    SendAll(peer, Concat({a, b, d, e}));
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 4; }));
    // A message sent after them is the next one handed over: nothing was handed over twice.
    const auto marker = Message(8, 0x4847FFFF);
    SendAll(peer, marker);
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 5; }));
    ASSERT_EQ(received.size(), 5u);
    EXPECT_EQ(received[0].bytes, a);
    EXPECT_EQ(received[1].bytes, b);
    EXPECT_EQ(received[2].bytes, d);
    EXPECT_EQ(received[3].bytes, e);
    EXPECT_EQ(received[4].bytes, marker);
}

TEST_F(ConnectionTableTest, EveryMessageHandedOverEndsInAZeroByteEvenWithMoreBehindIt) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    std::vector<int> behind;
    onMessage = [&](smRECV_RECORD* rec) { behind.push_back(rec->data[rec->size]); };
    // A long message leaves its bytes in the message area; the two short ones of the next read
    // are copied over its start, the first with a message behind it in the stream.
    SendAll(peer, Message(300, 0x10, 0xAB));
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 1; }));
    SendAll(peer, Concat({Message(12, 0x20, 0xCD), Message(40, 0x30, 0xEF)}));
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 3; }));
    ASSERT_EQ(behind.size(), 3u);
    EXPECT_EQ(received[1].bytesHeld, 52);
    for (size_t i = 0; i < behind.size(); ++i)
        EXPECT_EQ(behind[i], 0) << "message " << i;
}

// The write event comes between the send thread's failed send and its suspension, while its
// sleeping word still says it is awake: the wake must not be lost (no poll runs for a login's
// lone Data link).
TEST_F(ConnectionTableTest, AWriteEventBeforeTheSendThreadSleepsStillGetsTheAreaSent) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->send.sleeping) == 1; }));
    PumpFor(100); // the write event that follows the connect is served first
    const auto m = Message(64, 0x48470077, 0x5C);
    EnterCriticalSection(&SendAreaLock);
    memcpy(c->send.data, m.data(), m.size());
    c->send.length = static_cast<int32_t>(m.size());
    AtomicSet(c->send.idle, 0);
    AtomicSet(c->send.hasData, 1);
    AtomicSet(c->send.sleeping, 0); // not yet marked asleep
    LeaveCriticalSection(&SendAreaLock);
    EXPECT_EQ(DispatchSocketEvent(c->sock, FD_WRITE), 1);
    EXPECT_EQ(ReadFramedPumping(peer), m);
    EXPECT_TRUE(PumpUntil([&] { return AtomicGet(c->send.idle) == 1; }));
}

TEST_F(ConnectionTableTest, KeepsATailUnderEightBytesForTheNextRead) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    const auto a = Message(16, 0x10), b = Message(12, 0x20);
    SendAll(peer, Concat({a, std::vector<BYTE>(b.begin(), b.begin() + 5)}));
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 1; }));
    EXPECT_EQ(received[0].bytesHeld, 21); // the message and the five bytes behind it
    // The tail was kept, not handed over: the rest completes it, and a message sent behind it is
    // the next one.
    SendAll(peer, std::vector<BYTE>(b.begin() + 5, b.end()));
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 2; }));
    EXPECT_EQ(received[1].bytes, b);
    EXPECT_EQ(received[1].bytesHeld, 12);
    const auto marker = Message(8, 0x4847FFFF);
    SendAll(peer, marker);
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 3; }));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[2].bytes, marker);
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
        // The receive thread, the only one that hands messages over, has ended; the send thread
        // still runs until the close.
        ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->threadsAlive) == 1; }));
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
    ASSERT_EQ(top, &ConnectionTable[ConnectionTableSize - 1]);
    AcceptPeer();
    for (int i = 1; i < ConnectionTableSize - 1; ++i) {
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

// A port outside 1..65535 (a downloaded list may hold one) is no port: nothing connects, not
// even the listener whose port its low 16 bits name.
TEST_F(ConnectionTableTest, RefusesAPortOutsideTheRange) {
    for (int bad : {port + 65536, port - 65536, 0, -1}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ConnectServer("127.0.0.1", bad), nullptr);
        EXPECT_EQ(ConnectionTable[0].sock, 0u);
        EXPECT_NE(ErrorLog().find("Connection to 127.0.0.1:" + std::to_string(bad) + " failed"),
                  std::string::npos);
    }
    ASSERT_NE(Connect(nullptr), nullptr) << "the port itself still connects";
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
    while (available == 0 && std::chrono::steady_clock::now() < deadline)
        ioctlsocket(c->sock, FIONREAD, &available);
    c->OnSocketEvent(FD_READ);
    // The flag has nothing to wait on: it is looked at every millisecond, for at most 5 s.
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

TEST_F(ConnectionTableTest, CloseFromInsideItsOwnHandOverReturnsAtOnceAndTheThreadEndsAfterIt) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    struct {
        int result = 0;
        int threadsAlive = -1;
        bool free = true;
        uint32_t sock = 1;
    } seen;
    onMessage = [&](smRECV_RECORD* rec) {
        smCONNECTION* self = rec->Connection();
        seen.result = self->Close();
        seen.threadsAlive = AtomicGet(self->threadsAlive);
        seen.free = self->IsFree();
        seen.sock = self->sock;
    };
    SendAll(peer, Concat({Message(16, 1), Message(16, 2)}));
    ASSERT_TRUE(PumpUntil([&] { return c->sock == 0; }));
    onMessage = nullptr;
    EXPECT_EQ(seen.result, 1);
    EXPECT_EQ(seen.sock, 0u);
    // Close came back while the receive thread still waited in this hand-over: it was not waited
    // for (a wait would have timed out and said so in the log), and its slot was not yet free.
    EXPECT_EQ(seen.threadsAlive, 1);
    EXPECT_FALSE(seen.free);
    EXPECT_EQ(ErrorLog().find("did not end"), std::string::npos);
    // It ends once the hand-over returns, without handing over the second message; then the slot
    // is free and taken again.
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->threadsAlive) == 0; }));
    EXPECT_EQ(received.size(), 1u);
    EXPECT_TRUE(c->IsFree());
    EXPECT_TRUE(SeesEndOfStream(peer));
    EXPECT_EQ(Connect(nullptr), c);
}

TEST_F(ConnectionTableTest, CloseFromAnotherConnectionsHandOverStillEndsItsThreads) {
    SOCKET peerA, peerB;
    smCONNECTION* a = Connect(&peerA);
    smCONNECTION* b = Connect(&peerB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    int threadsAliveAfterClose = -1;
    onMessage = [&](smRECV_RECORD* rec) {
        if (rec->Connection() != a) return;
        b->Close();
        threadsAliveAfterClose = AtomicGet(b->threadsAlive);
    };
    SendAll(peerA, Message(16, 1));
    ASSERT_TRUE(PumpUntil([&] { return b->sock == 0; }));
    onMessage = nullptr;
    EXPECT_EQ(threadsAliveAfterClose, 0); // b's threads were waited for as usual
    EXPECT_NE(a->sock, 0u);
    EXPECT_EQ(ErrorLog().find("did not end"), std::string::npos);
}

TEST_F(ConnectionTableTest, TakingTheTableLockInsideThePlayerTableLockIsLogged) {
    struct Case {
        const char* what;
        bool tableFirst;
        bool logged;
    } cases[] = {
        {"table lock, then the player table", true, false},
        {"player table, then the table lock", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gameDir.dir().write("error.log", "");
        {
            std::unique_ptr<Held> outer;
            if (c.tableFirst) outer = std::make_unique<Held>(&ConnectionTableLock);
            Held player(&PlayerTableLock);
            PollConnections();
            LockConnectionTable();
            UnlockConnectionTable();
        }
        EXPECT_EQ(ErrorLog().find("inside the player table lock") != std::string::npos, c.logged);
    }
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
