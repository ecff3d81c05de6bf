/*
 * Checks the Winsock layer over loopback connections: startup, blocking calls, select, options and
 * the window messages of WSAAsyncSelect. The fixture starts the layer and opens a listener on a
 * free port, and Pair makes both ends of a connection from it. For the message tests,
 * EventWindowProc records each socket message in g_events while PumpUntil dispatches the queue,
 * and Count looks the records up. Settle is needed before checking that a message did not come,
 * because messages arrive from another thread.
 */
#include "win32.h"
#include "winsock.h"

#include "platform/blocked_calls.h"
#include "platform/net/socket_core.h"
#include "support/expected_within.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr UINT kSocketMessage = WM_USER + 1;

struct Event {
    SOCKET socket;
    int event;
    int error;
};
// Filled by EventWindowProc, which runs inside DispatchMessageA on the pumping thread, so the
// vector needs no lock. SetUp empties it for each test.
std::vector<Event> g_events;

LRESULT CALLBACK EventWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSocketMessage) {
        // wParam carries the socket; lParam packs the event and its error code, which the two
        // macros take apart.
        g_events.push_back(
            Event{static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam)});
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class WinsockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        listener = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_NE(listener, INVALID_SOCKET);
        // Port 0 lets the system choose a free port, and getsockname below tells which one it was,
        // so test runs at the same time do not collide.
        sockaddr_in at = Loopback(0);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        // The backlog is what lets one thread make both ends of a connection: connect completes
        // against the queue before accept is called.
        ASSERT_EQ(listen(listener, 32), 0);
        int length = sizeof at;
        ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
        port = ntohs(at.sin_port);
        g_events.clear();
    }
    void TearDown() override {
        // The window goes before the layer is shut down.
        if (window) DestroyWindow(window);
        EXPECT_EQ(WSACleanup(), 0); // closes whatever the test left open
    }

    static sockaddr_in Loopback(int p) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        a.sin_port = htons(static_cast<USHORT>(p));
        return a;
    }

    // A connected pair: client (connected by us) and server (accepted).
    void Pair(SOCKET* client, SOCKET* server) {
        *client = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to = Loopback(port);
        // This blocking connect returns without an accept running, because the listener's queue
        // takes the connection.
        ASSERT_EQ(connect(*client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        *server = accept(listener, nullptr, nullptr);
        ASSERT_NE(*server, INVALID_SOCKET);
    }

    // Other suites reset the window layer (and its classes): the class is registered each time,
    // which is refused harmlessly when it is still there.
    HWND MakeWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = EventWindowProc;
        wc.lpszClassName = "WinsockTestWindow";
        RegisterClassA(&wc);
        window =
            CreateWindowExA(0, "WinsockTestWindow", "", 0, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
        return window;
    }

    // Pumps until pred holds or two seconds pass. The socket messages come from the layer's poll
    // thread into this thread's queue, which has nothing else to wait on: it is looked at every
    // millisecond.
    template <class Pred> bool PumpUntil(Pred pred, int ms = 2000) {
        // The time is checked after the condition, so the condition is tested at least once and a
        // message that is already queued counts even when the thread was held up past the
        // deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&m);
            if (pred()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Pumps until every socket event that happened before this call has reached `w`'s procedure:
    // a byte sent now on a witness pair comes back as FD_READ after them (the kernel reports
    // readiness in the order it arose, and the poll thread posts in the order reported). A check
    // that a message did not come is made after this.
    void Settle(HWND w) {
        // The witness pair is made at the first call and kept for later ones. That first call
        // needs the listener open.
        if (witnessServer == INVALID_SOCKET) {
            Pair(&witnessClient, &witnessServer);
            ASSERT_EQ(WSAAsyncSelect(witnessServer, w, kSocketMessage, FD_READ), 0);
        }
        // Earlier calls have left their own FD_READ records, so the wait is for one more than
        // before and not for a fixed count.
        const int before = Count(witnessServer, FD_READ);
        ASSERT_EQ(send(witnessClient, "w", 1, 0), 1);
        ASSERT_TRUE(PumpUntil([&] { return Count(witnessServer, FD_READ) > before; }));
        char byte;
        ASSERT_EQ(recv(witnessServer, &byte, 1, 0), 1); // FD_READ again at the next byte
    }
    // The comparison adds 1 for each record that matches both socket and event, and 0 for the
    // others.
    static int Count(SOCKET s, int event) {
        int n = 0;
        for (const Event& e : g_events)
            n += e.socket == s && e.event == event;
        return n;
    }

    SOCKET listener = INVALID_SOCKET;
    int port = 0;
    HWND window = nullptr;
    SOCKET witnessClient = INVALID_SOCKET, witnessServer = INVALID_SOCKET;
};

TEST(WinsockStartupTest, ReportsTheRequestedVersionAndRefusesTooOldOnes) {
    // The low byte of a version word is the major number and the high byte the minor one. 0x0002
    // therefore asks for 2.0 and is granted, while 0x0001 asks for 1.0 and is refused. 0x0303 asks
    // for more than there is and gets 2.2.
    struct Case {
        WORD asked;
        int result;
        WORD granted;
    };
    const Case cases[] = {{0x0101, 0, 0x0101},
                          {0x0202, 0, 0x0202},
                          {0x0002, 0, 0x0002},
                          {0x0001, WSAVERNOTSUPPORTED, 0},
                          {0x0303, 0, 0x0202}};
    for (const Case& c : cases) {
        WSADATA data{};
        int r = WSAStartup(c.asked, &data);
        EXPECT_EQ(r, c.result) << std::hex << c.asked;
        // Only a successful startup is paired with a cleanup; a refused one has nothing to undo.
        if (r == 0) {
            EXPECT_EQ(data.wVersion, c.granted) << std::hex << c.asked;
            WSACleanup();
        }
    }
}

// The process's descriptor limit, put back when the test ends.
class ScopedFileLimit {
  public:
    // Remembers whether the limit could be read, so the destructor never writes back a value that
    // was not fetched.
    ScopedFileLimit() { ok_ = getrlimit(RLIMIT_NOFILE, &saved_) == 0; }
    ~ScopedFileLimit() {
        if (ok_) setrlimit(RLIMIT_NOFILE, &saved_);
    }
    ScopedFileLimit(const ScopedFileLimit&) = delete;
    ScopedFileLimit& operator=(const ScopedFileLimit&) = delete;
    bool ok() const { return ok_; }
    // Lowers the soft limit (the hard one stays).
    bool Lower(rlim_t soft) {
        // Starts from the saved limits so that the hard one is passed back unchanged. Lowering it
        // could not be undone without privileges.
        rlimit l = saved_;
        l.rlim_cur = soft;
        return setrlimit(RLIMIT_NOFILE, &l) == 0;
    }

  private:
    rlimit saved_{};
    bool ok_ = false;
};

TEST(WinsockStartupTest, StartupMakesRoomForTheSocketsItOffersBeyondALowDescriptorLimit) {
    // Declared before the cleanup guard below and so destroyed after it: the sockets are closed
    // first, then the old limit comes back.
    ScopedFileLimit limit;
    ASSERT_TRUE(limit.ok());
    rlimit hard{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &hard), 0);
    size_t open = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++open;
    // The soft limit is lowered to a few descriptors more than are open; the sockets made below
    // need far more.
    constexpr int MORE = 200;
    // Asks for room for 400 descriptors above the open ones, twice what the loop at the end uses.
    if (hard.rlim_max != RLIM_INFINITY && hard.rlim_max < static_cast<rlim_t>(open) + 2 * MORE)
        GTEST_SKIP() << "the hard descriptor limit leaves no room to show it";
    // With 30 descriptors open, for example, the soft limit becomes 46, and 200 more sockets fit
    // only if WSAStartup raises it.
    ASSERT_TRUE(limit.Lower(static_cast<rlim_t>(open) + 16));
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    testing_support::OnExit cleanup([] { WSACleanup(); }); // closes the sockets made here
    EXPECT_EQ(data.iMaxSockets, plat::net::kMaxSockets);
    rlimit now{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
    const rlim_t offered = static_cast<rlim_t>(plat::net::kMaxSockets);
    // With a hard limit below the offered number the soft one cannot reach it; the sockets made
    // below are then the whole check.
    if (hard.rlim_max == RLIM_INFINITY || hard.rlim_max >= offered) {
        EXPECT_GE(now.rlim_cur, offered);
    }
    for (int i = 0; i < MORE; ++i)
        ASSERT_NE(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET) << i;
}

TEST(WinsockStartupTest, SocketsNeedStartup) {
    // Depends on the other tests: each has to match its WSAStartup with a WSACleanup, or the layer
    // would still be running here.
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST_F(WinsockTest, SocketValuesAreSmallNonZeroAndDistinct) {
    std::vector<SOCKET> made;
    for (int i = 0; i < 8; ++i) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_NE(s, INVALID_SOCKET);
        EXPECT_NE(s, 0u);
        EXPECT_LE(s, 0xFFFFFFFFu);
        // Each new socket is compared with all earlier ones, which are still open, so a value in
        // use is never handed out twice.
        for (SOCKET o : made)
            EXPECT_NE(o, s);
        made.push_back(s);
    }
    for (SOCKET s : made)
        EXPECT_EQ(closesocket(s), 0);
    // A second close of the same value is an error and not a silent success.
    EXPECT_EQ(closesocket(made[0]), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(WinsockTest, CarriesBytesBothWaysAndCountsWhatWaits) {
    SOCKET client, server;
    Pair(&client, &server);
    ASSERT_EQ(send(client, "hello", 5, 0), 5);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(server, &readable);
    TIMEVAL wait{5, 0};
    // Waits for the bytes to arrive; without it FIONREAD could still count 0. The first argument
    // has no meaning in Winsock.
    ASSERT_EQ(select(0, &readable, nullptr, nullptr, &wait), 1);
    ULONG waiting = 0;
    ioctlsocket(server, FIONREAD, &waiting);
    EXPECT_EQ(waiting, 5u);
    char buffer[16] = {};
    // The result 0 does not mean a closed connection here, and the five bytes stay queued for the
    // next call.
    EXPECT_EQ(recv(server, buffer, 0, 0), 0); // asking for nothing gives nothing
    EXPECT_EQ(recv(server, buffer, sizeof buffer, 0), 5);
    EXPECT_STREQ(buffer, "hello");
    ASSERT_EQ(send(server, "ok", 2, 0), 2);
    EXPECT_EQ(recv(client, buffer, sizeof buffer, 0), 2);
    sockaddr_in peer{};
    int length = sizeof peer;
    ASSERT_EQ(getpeername(server, reinterpret_cast<sockaddr*>(&peer), &length), 0);
    EXPECT_STREQ(inet_ntoa(peer.sin_addr), "127.0.0.1");
    EXPECT_EQ(closesocket(client), 0);
    EXPECT_EQ(recv(server, buffer, sizeof buffer, 0), 0); // orderly close
}

TEST_F(WinsockTest, RefusedConnectReportsConnectionRefused) {
    closesocket(listener);
    listener = INVALID_SOCKET;
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    // The port was the listener's own, so once that is closed nothing accepts connections there.
    sockaddr_in to = Loopback(port);
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
}

TEST_F(WinsockTest, SelectReportsReadableSocketsAndTimesOut) {
    SOCKET client, server;
    Pair(&client, &server);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(server, &readable);
    FD_SET(server, &readable); // a second FD_SET of one socket is kept once
    EXPECT_EQ(readable.fd_count, 1u);
    TIMEVAL none{0, 0};
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &none), 0);
    // select leaves only the ready sockets in the set. After a time-out it is empty, so both
    // sockets have to be put in again before the next call.
    EXPECT_EQ(readable.fd_count, 0u);
    send(client, "x", 1, 0);
    FD_SET(server, &readable);
    FD_SET(client, &readable);
    TIMEVAL wait{2, 0};
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &wait), 1);
    EXPECT_TRUE(FD_ISSET(server, &readable));
    EXPECT_FALSE(FD_ISSET(client, &readable));
}

TEST_F(WinsockTest, CloseFromAnotherThreadEndsABlockedReceive) {
    SOCKET client, server;
    Pair(&client, &server);
    int result = 1;
    // Counted before the thread starts, so that one more than this means the new thread is inside
    // recv. Closing earlier would test a receive on a closed socket and not a blocked one.
    const int receiving = plat::ThreadsBlockedIn(plat::BlockedCall::RECV);
    std::thread blocked([&] {
        char buffer[8];
        result = recv(server, buffer, sizeof buffer, 0);
    });
    ASSERT_TRUE(
        plat::WaitUntilBlockedIn(plat::BlockedCall::RECV, receiving + 1, testing_support::kExpectedWithinMs));
    closesocket(server);
    blocked.join();
    // Either an end of data (0) or an error (-1) will do; what matters is that the call came back.
    EXPECT_LE(result, 0);
}

// Shared between the test and ReceiveUntilEnd. It lives on the test's stack, so the thread has to
// be finished before the test returns. The result starts at 1, a value that an ended receive does
// not leave there.
struct BlockedReceive {
    SOCKET s;
    int result = 1;
};

DWORD WINAPI ReceiveUntilEnd(LPVOID p) {
    auto* b = static_cast<BlockedReceive*>(p);
    char buffer[8];
    b->result = recv(b->s, buffer, sizeof buffer, 0);
    return 0;
}

TEST_F(WinsockTest, AbandoningAThreadEndsItsBlockedReceive) {
    SOCKET client, server;
    Pair(&client, &server);
    BlockedReceive b{server};
    const int receiving = plat::ThreadsBlockedIn(plat::BlockedCall::RECV);
    HANDLE t = CreateThread(nullptr, 0, ReceiveUntilEnd, &b, 0, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(
        plat::WaitUntilBlockedIn(plat::BlockedCall::RECV, receiving + 1, testing_support::kExpectedWithinMs));
    // A wait of zero only asks for the state: the thread is still running, held by the receive.
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateThread(t, 1));
    EXPECT_EQ(WaitForSingleObject(t, testing_support::kExpectedWithinMs), WAIT_OBJECT_0);
    // Shows that recv returned and the thread stored its result; a thread stopped in the middle of
    // the call would have left the 1.
    EXPECT_LE(b.result, 0);
    CloseHandle(t);
}

TEST_F(WinsockTest, AsyncSelectPostsWriteOnceThenOneReadPerArrivalThenClose) {
    SOCKET client, server;
    Pair(&client, &server);
    HWND w = MakeWindow();
    ASSERT_EQ(WSAAsyncSelect(server, w, kSocketMessage, FD_READ | FD_WRITE | FD_CLOSE), 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(server, FD_WRITE) == 1; }));
    char buffer[64];
    // The socket is non-blocking now.
    EXPECT_EQ(recv(server, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    send(client, "abcdef", 6, 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(server, FD_READ) == 1; }));
    send(client, "gh", 2, 0);
    Settle(w);
    EXPECT_EQ(Count(server, FD_READ), 1); // not again until the data is read
    // Takes 3 of the 8 bytes that have arrived. This read is what allows the next FD_READ, which
    // comes without new data because 5 bytes are left.
    EXPECT_EQ(recv(server, buffer, 3, 0), 3);
    ASSERT_TRUE(PumpUntil([&] { return Count(server, FD_READ) == 2; })); // five bytes still wait
    EXPECT_EQ(recv(server, buffer, sizeof buffer, 0), 5);
    closesocket(client);
    ASSERT_TRUE(PumpUntil([&] { return Count(server, FD_CLOSE) == 1; }));
    // Gives a second FD_CLOSE or a stray FD_WRITE time to show up before the counts are checked.
    Settle(w);
    EXPECT_EQ(Count(server, FD_CLOSE), 1);
    EXPECT_EQ(Count(server, FD_WRITE), 1);
}

// A connection made and reset by the peer before the layer has reported the connect (a loaded
// machine) still ends in FD_CLOSE after the FD_CONNECT; without it the application would wait on
// a dead link for ever.
TEST_F(WinsockTest, AConnectionResetBeforeItsConnectWasReportedStillReportsTheClose) {
    SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
    u_long nonBlocking = 1;
    // Non-blocking, so that connect returns at once and the connection is still unreported when
    // the peer resets it.
    ASSERT_EQ(ioctlsocket(client, FIONBIO, &nonBlocking), 0);
    sockaddr_in to = Loopback(port);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), SOCKET_ERROR);
    ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    SOCKET server = accept(listener, nullptr, nullptr);
    ASSERT_NE(server, INVALID_SOCKET);
    linger abort{1, 0}; // closed with a reset
    ASSERT_EQ(setsockopt(server, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort),
              0);
    closesocket(server);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(client, &readable);
    TIMEVAL wait{5, 0};
    ASSERT_EQ(select(0, &readable, nullptr, nullptr, &wait), 1); // the reset has arrived
    // The window is attached only now, so the layer meets a connection that is both made and
    // already reset.
    HWND w = MakeWindow();
    ASSERT_EQ(WSAAsyncSelect(client, w, kSocketMessage, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE), 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(client, FD_CLOSE) == 1; }));
    EXPECT_EQ(Count(client, FD_CONNECT), 1);
    closesocket(client);
}

TEST_F(WinsockTest, AWouldBlockSendIsFollowedByWriteWhenThereIsRoomAgain) {
    SOCKET client, server;
    Pair(&client, &server);
    HWND w = MakeWindow();
    ASSERT_EQ(WSAAsyncSelect(client, w, kSocketMessage, FD_WRITE), 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(client, FD_WRITE) == 1; }));
    // The server does not read yet, so the buffers on both sides fill up. The loop offers at most
    // 1000 chunks of 65536 bytes, 62.5 MiB, and stops at the first send that fails.
    std::vector<char> chunk(65536, 'z');
    int error = 0;
    for (int i = 0; i < 1000 && error == 0; ++i)
        if (send(client, chunk.data(), static_cast<int>(chunk.size()), 0) == SOCKET_ERROR)
            error = WSAGetLastError();
    ASSERT_EQ(error, WSAEWOULDBLOCK);
    Settle(w);
    // Still the first FD_WRITE: while the buffers are full no other may come.
    EXPECT_EQ(Count(client, FD_WRITE), 1);
    std::thread drain([&] {
        char buffer[65536];
        // Reads up to 8 MiB on its own thread, so that room appears while this thread pumps
        // messages.
        for (int got = 0; got < 8 << 20;) {
            int n = recv(server, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got += n;
        }
    });
    EXPECT_TRUE(PumpUntil([&] { return Count(client, FD_WRITE) == 2; }));
    // Ends a receive that is still waiting for more data, so the join below can return.
    closesocket(server);
    drain.join();
}

TEST_F(WinsockTest, AcceptedSocketsInheritTheListenersSelection) {
    HWND w = MakeWindow();
    ASSERT_EQ(WSAAsyncSelect(listener, w, kSocketMessage, FD_ACCEPT | FD_READ | FD_WRITE | FD_CLOSE), 0);
    SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = Loopback(port);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(listener, FD_ACCEPT) == 1; }));
    sockaddr_in from{};
    int length = sizeof from;
    // No WSAAsyncSelect is made for this socket; the events counted below come from the selection
    // of the listener.
    SOCKET server = accept(listener, reinterpret_cast<sockaddr*>(&from), &length);
    ASSERT_NE(server, INVALID_SOCKET);
    EXPECT_EQ(length, static_cast<int>(sizeof from));
    EXPECT_EQ(from.sin_addr.s_addr, inet_addr("127.0.0.1"));
    ASSERT_TRUE(PumpUntil([&] { return Count(server, FD_WRITE) == 1; }));
    send(client, "q", 1, 0);
    EXPECT_TRUE(PumpUntil([&] { return Count(server, FD_READ) == 1; }));
}

TEST_F(WinsockTest, ANonBlockingConnectIsReportedByConnectEvent) {
    HWND w = MakeWindow();
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(WSAAsyncSelect(s, w, kSocketMessage, FD_CONNECT | FD_WRITE), 0);
    sockaddr_in to = Loopback(port);
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(PumpUntil([&] { return Count(s, FD_CONNECT) == 1; }));
    // One socket is in use in this test, so every FD_CONNECT record is its own; error 0 means that
    // the connection was made.
    for (const Event& e : g_events) {
        if (e.event == FD_CONNECT) {
            EXPECT_EQ(e.error, 0);
        }
    }
    EXPECT_TRUE(PumpUntil([&] { return Count(s, FD_WRITE) == 1; }));
}

TEST_F(WinsockTest, ResolvesNamesAndAddresses) {
    EXPECT_EQ(inet_addr("127.0.0.1"), htonl(0x7F000001));
    // 10, 20, 30 and 40 are 0A, 14, 1E and 28 in hexadecimal. inet_addr returns network byte
    // order, hence the htonl.
    EXPECT_EQ(inet_addr("10.20.30.40"), htonl(0x0A141E28));
    EXPECT_EQ(inet_addr("300.1.1.1"), INADDR_NONE);
    EXPECT_EQ(inet_addr("not an address"), INADDR_NONE);
    EXPECT_EQ(inet_addr(""), INADDR_NONE);
    in_addr a;
    a.s_addr = inet_addr("192.168.1.250");
    EXPECT_EQ(a.S_un.S_un_b.s_b1, 192);
    EXPECT_STREQ(inet_ntoa(a), "192.168.1.250");
    EXPECT_EQ(htons(0x1234), 0x3412);
    EXPECT_EQ(ntohl(htonl(0x01020304u)), 0x01020304u);

    char name[256];
    ASSERT_EQ(gethostname(name, sizeof name), 0);
    EXPECT_GT(strlen(name), 0u);
    hostent* local = gethostbyname("");
    ASSERT_NE(local, nullptr);
    ASSERT_NE(local->h_addr_list[0], nullptr);
    EXPECT_EQ(local->h_length, 4);
    hostent* loop = gethostbyname("127.0.0.1");
    ASSERT_NE(loop, nullptr);
    ULONG first;
    // The address is a plain run of bytes in network order, so it is copied and can then be
    // compared with inet_addr directly.
    memcpy(&first, loop->h_addr, 4);
    EXPECT_EQ(first, inet_addr("127.0.0.1"));
}

TEST_F(WinsockTest, BufferSizesAndOptionsUseTheWindowsValues) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    int size = 16384;
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size), 0);
    int got = 0, length = sizeof got;
    EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&got), &length), 0);
    // The system may grant more than was asked for (Linux doubles the value), so this is a lower
    // bound.
    EXPECT_GE(got, 16384);
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, 0x7777, reinterpret_cast<const char*>(&size), sizeof size),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
}

} // namespace
