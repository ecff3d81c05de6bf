// The listening side of the server mode: accepting into the table, refusing an accept event that
// carries an error, the busy greeting of a peer beyond the table, listening failures, and the
// table size fixed before InitNetwork.
#include "net/protocol.h"
#include "net/server_links.h"
#include "net/server_mode_fixture.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using net_test::ReadBytes;
using net_test::SeesEndOfStream;
using net_test::ServerModeTest;
using net_test::ServerPeer;

// Counts by socket, read atomically because workers run beside the test. A closed slot that a
// worker still holds is not counted here, although IsFree() is false for it.
int SlotsInUse() {
    int n = 0;
    for (smCONNECTION& c : ConnectionSlots())
        if (AtomicGet(c.sock)) ++n;
    return n;
}

// Unlike Join(), this serves no window messages and finds no slot: connect() completes in the
// listen backlog before the layer accepts. The caller adds the socket to peers so that TearDown
// closes it.
SOCKET ConnectTo(int port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(static_cast<USHORT>(port));
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    return s;
}

TEST_F(ServerModeTest, PeersAreAcceptedIntoTheFirstFreeSlotsWithTheirAddressAndServerBuffers) {
    ServerPeer a = Join(), b = Join();
    EXPECT_EQ(a.c, &ConnectionTable[0]);
    EXPECT_EQ(b.c, &ConnectionTable[1]);
    EXPECT_EQ(a.c->peerAddr.sin_addr.s_addr, inet_addr("127.0.0.1"));
    EXPECT_EQ(a.c->addrLength, static_cast<int32_t>(sizeof(sockaddr_in)));
    EXPECT_EQ(a.c->codeWordTag, kWrapTag);
    EXPECT_EQ(a.c->recvThread, nullptr); // served by the pools
    int size = 0, length = sizeof size;
    ASSERT_EQ(getsockopt(a.c->sock, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), &length), 0);
    // The system may grant more than was asked for, so only the lower bound is checked.
    EXPECT_GE(size, SERVER_SOCKET_BUFFER_SIZE);
    // A closed slot is taken again once its workers have let go.
    a.c->Close();
    // Slot 1 is still taken by b, so the search for a free slot must start again at 0 instead of
    // going on to 2.
    ServerPeer c = Join();
    EXPECT_EQ(c.c, &ConnectionTable[0]);
}

TEST_F(ServerModeTest, AnAcceptEventThatCarriesAnErrorIsRefusedWithoutAccepting) {
    dispatchAccepts = false; // the test gives the accept events itself
    SOCKET s = ConnectTo(port);
    peers.push_back(ServerPeer{s, nullptr});
    struct Case {
        UINT_PTR socket;
        int event;
        int result;
        int slotsAfter;
    } cases[] = {
        {ListenSocket, WSAMAKESELECTREPLY(FD_ACCEPT, WSAECONNABORTED), -2, 0},
        {ListenSocket + 1, WSAMAKESELECTREPLY(FD_ACCEPT, 0), 0, 0}, // not the listening socket
        {ListenSocket, WSAMAKESELECTREPLY(FD_ACCEPT, 0), 1, 1},
    };
    // The order matters, since only one client is waiting. The first two events must leave it in
    // the backlog, so that the third, valid one can still accept it and fill one slot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(AcceptConnection(c.socket, c.event), c.result);
        EXPECT_EQ(SlotsInUse(), c.slotsAfter);
    }
}

TEST_F(ServerModeTest, APeerWhoseEventsCannotBeSelectedIsClosedAndItsSlotStaysFree) {
    dispatchAccepts = false;
    SOCKET s = ConnectTo(port);
    peers.push_back(ServerPeer{s, nullptr});
    {
        // Without a window to notify the selection fails.
        testing_support::ScopedValue<HWND> noWindow(NotifyWindow, nullptr);
        // The accept itself succeeds and only the event selection after it fails. The layer then
        // has to undo its work: close the accepted socket, which the client sees as end of stream,
        // and give the slot back.
        EXPECT_EQ(AcceptConnection(ListenSocket, WSAMAKESELECTREPLY(FD_ACCEPT, 0)), -3);
    }
    EXPECT_EQ(SlotsInUse(), 0);
    EXPECT_TRUE(ConnectionTable[0].IsFree());
    EXPECT_TRUE(SeesEndOfStream(s));
}

TEST_F(ServerModeTest, WithEverySlotTakenAFurtherPeerIsToldTheServerIsBusyAndClosed) {
    // Join() serves each accept before the next client connects, so the table is really full when
    // the late one arrives.
    for (int i = 0; i < ConnectionTableSize; ++i)
        ASSERT_NE(Join().c, nullptr) << i;
    SOCKET late = ConnectTo(port);
    peers.push_back(ServerPeer{late, nullptr});
    std::vector<BYTE> wrapped;
    std::atomic<bool> read{false};
    // The read blocks until the greeting comes, and the greeting is sent only when this thread
    // serves the accept event. Reading here instead of on a second thread would wait forever.
    std::thread reader([&] {
        wrapped = ReadBytes(late, DATA_STATE_SIZE + kWrapGrowth);
        read = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return read.load(); })); // serves the accept
    reader.join();
    ASSERT_EQ(wrapped.size(), static_cast<size_t>(DATA_STATE_SIZE + kWrapGrowth));
    BYTE inner[DATA_STATE_SIZE];
    // The greeting travels wrapped, kWrapGrowth bytes longer than the block, so it is unwrapped
    // before its words can be compared.
    ASSERT_NE(UnwrapMessage(wrapped.data(), inner), 0u);
    int32_t words[DATA_STATE_SIZE / 4];
    std::memcpy(words, inner, sizeof words);
    EXPECT_EQ(words[0], DATA_STATE_SIZE);
    EXPECT_EQ(static_cast<uint32_t>(words[1]), MSG_DATA_STATE);
    EXPECT_EQ(words[2], ConnectionTableSize); // the busy count: the client says the server is full
    EXPECT_EQ(words[3], 167);
    EXPECT_TRUE(SeesEndOfStream(late));
    // The refused peer took no slot and pushed nobody out.
    EXPECT_EQ(SlotsInUse(), ConnectionTableSize);
}

TEST_F(ServerModeTest, ListeningFailuresGoToTheLogAndLeaveNoListeningSocket) {
    int taken = 0;
    // Holds a port so that binding to the same one must fail.
    SOCKET holder = net_test::OpenLoopbackListener(0, &taken);
    ASSERT_NE(holder, INVALID_SOCKET);
    EXPECT_EQ(StartListenSocket(taken), 0);
    closesocket(holder);
    // SetUp had already opened a listening socket. Zero shows that a failed start does not leave
    // that one recorded either.
    EXPECT_EQ(ListenSocket, 0u);
    // The number, and what it means in words.
    EXPECT_NE(ErrorLog().find("bind(sock) failed: " + std::to_string(WSAEADDRINUSE) +
                              " is the error [address in use"),
              std::string::npos)
        << ErrorLog();
    {
        testing_support::ScopedValue<HWND> noWindow(NotifyWindow, nullptr);
        // Port 0 lets the system pick a free port, so the bind succeeds and the missing window is
        // what makes this start fail.
        EXPECT_EQ(StartListenSocket(0), 0);
    }
    EXPECT_EQ(ListenSocket, 0u);
    EXPECT_NE(ErrorLog().find("Error on WSAAsyncSelect(): 10022 (0x2726) ["), std::string::npos)
        << ErrorLog();
    // With the window back the same call succeeds, so the two failures left nothing behind that
    // blocks a later start.
    EXPECT_EQ(StartListenSocket(0), 1);
    EXPECT_NE(ListenSocket, 0u);
    EXPECT_GT(std::strlen(ServerHostName), 0u);
    EXPECT_EQ(ListenAddress.sin_addr.s_addr, htonl(INADDR_ANY));
}

TEST_F(ServerModeTest, TheTableSizeIsFixedWhileTheLayerServes) {
    EXPECT_EQ(ConnectionTableSize, DEFAULT_CONNECTION_TABLE_SIZE);
    // Two conditions refuse a change, and they are tested apart: running pools here, and a slot in
    // use after the pools have stopped.
    EXPECT_EQ(SetConnectionTableSize(256), 0); // the pools run
    StopWorkerPools();
    ServerPeer p = Join(); // accepted without pools: the slot is in use
    ASSERT_NE(p.c, nullptr);
    EXPECT_EQ(SetConnectionTableSize(256), 0);
    p.c->Close();
    // One below the default, one above the maximum, and zero. The default is thus also the
    // smallest size allowed.
    for (int size : {DEFAULT_CONNECTION_TABLE_SIZE - 1, MAX_CONNECTION_TABLE_SIZE + 1, 0})
        EXPECT_EQ(SetConnectionTableSize(size), 0) << size;
    ASSERT_EQ(SetConnectionTableSize(MAX_CONNECTION_TABLE_SIZE), 1);
    EXPECT_EQ(ConnectionTableSize, MAX_CONNECTION_TABLE_SIZE);
    // The last slot shows that growing sets up the added slots too: its own index, and a receive
    // side that points back to its connection.
    EXPECT_EQ(ConnectionTable[MAX_CONNECTION_TABLE_SIZE - 1].slotIndex, MAX_CONNECTION_TABLE_SIZE - 1);
    EXPECT_EQ(ConnectionTable[MAX_CONNECTION_TABLE_SIZE - 1].recv.Connection(),
              &ConnectionTable[MAX_CONNECTION_TABLE_SIZE - 1]);
    // The size goes back before the pools start, because running pools would refuse the change.
    ASSERT_EQ(SetConnectionTableSize(DEFAULT_CONNECTION_TABLE_SIZE), 1);
    StartWorkerPools();
}

} // namespace
