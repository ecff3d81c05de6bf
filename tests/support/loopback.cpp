/*
 * Runs the socket layer against real loopback sockets from a single test thread. SetUp creates a
 * window, names it as the layer's NotifyWindow and opens a listener; WindowProc then dispatches
 * socket events, polls on the timer and copies each received record into the running fixture.
 * Nothing posted is served unless the test pumps, so a test connects, drives the accepted peer
 * with blocking calls and pumps until the expected result shows. TearDown pumps too, and destroys
 * the window only after the connection threads have ended.
 */
#include "support/loopback.h"

#include "base/process_globals.h"
#include "net/send_path.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace net_test {

// The static window procedure has no object, so it finds the running fixture here; while this is
// null, records are dropped.
LoopbackTest* LoopbackTest::current = nullptr;

LRESULT CALLBACK LoopbackTest::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SOCKET_EVENT:
        DispatchSocketEvent(static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam));
        return 0;
    case WM_RECV_MESSAGE: {
        auto* rec = reinterpret_cast<smRECV_RECORD*>(wParam);
        if (current) {
            // The record counts connections from 1, so connection 1 is stored as slot 0.
            current->received.push_back(Received{
                rec->connection - 1, std::vector<BYTE>(rec->data, rec->data + rec->size), rec->bytesHeld});
            if (current->onMessage) current->onMessage(rec);
        }
        return 0;
    }
    case WM_TIMER:
        PollConnections();
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void LoopbackTest::SetUp() {
    // Registered at every start (a second registration is refused and harmless): another suite
    // may have reset the window layer since the first.
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = "NetTestWindow";
    RegisterClassA(&wc);
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    window = CreateWindowExA(0, "NetTestWindow", "net test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    current = this;
    // Closing a connection that serves no link takes the player-table lock.
    if (!PlayerTableLock.initialized) InitializeCriticalSection(&PlayerTableLock);
    if (!FrameLock.initialized) InitializeCriticalSection(&FrameLock);
    InitNetwork(0);
    NotifyWindow = window;
    SetTimer(window, 0, 200, nullptr);

    // Port 0 takes any free port; Connect reads the one chosen from port.
    listener = OpenLoopbackListener(0, &port);
    ASSERT_NE(listener, INVALID_SOCKET);
}

void LoopbackTest::TearDown() {
    for (smCONNECTION& c : ConnectionSlots())
        if (c.sock) c.Close();
    for (SOCKET p : peers)
        closesocket(p);
    peers.clear();
    if (listener != INVALID_SOCKET) closesocket(listener);
    // Threads of a connection whose close timed out end once their hand-over is served.
    PumpUntil([] {
        for (smCONNECTION& c : ConnectionSlots())
            if (AtomicGet(c.threadsAlive) > 0) return false;
        return true;
    });
    KillTimer(window, 0);
    DestroyWindow(window);
    NotifyWindow = nullptr;
    current = nullptr;
    WSACleanup();
}

SOCKET LoopbackTest::AcceptPeer() {
    SOCKET p = accept(listener, nullptr, nullptr);
    EXPECT_NE(p, INVALID_SOCKET);
    if (p != INVALID_SOCKET) peers.push_back(p);
    return p;
}

// One thread can play both ends, since the listener's backlog completes the connection before
// accept is called. When accept fails, the connection is still returned, with INVALID_SOCKET in
// *peer.
smCONNECTION* LoopbackTest::Connect(SOCKET* peer) {
    smCONNECTION* c = ConnectServer("127.0.0.1", port);
    if (!c) return nullptr;
    SOCKET p = AcceptPeer();
    if (peer) *peer = p;
    return c;
}

// The predicate is tested after the queue is drained and before the deadline, so even ms = 0
// serves what is waiting and tests once.
bool PumpMessagesUntil(const std::function<bool()>& pred, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The socket layer posts into this thread's queue, which has nothing to block on while
        // it is also looked at: pumped every millisecond until the bound.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool LoopbackTest::PumpUntil(const std::function<bool()>& pred, int ms) {
    return PumpMessagesUntil(pred, ms);
}

void LoopbackTest::PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

void LoopbackTest::SendAll(SOCKET s, const BYTE* bytes, size_t length) {
    ASSERT_TRUE(SendAllBytes(s, bytes, length)) << WSAGetLastError();
}

void LoopbackTest::SendAll(SOCKET s, const std::vector<BYTE>& bytes) {
    SendAll(s, bytes.data(), bytes.size());
}

std::vector<BYTE> LoopbackTest::ReadFramedPumping(SOCKET s) {
    std::vector<BYTE> got;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        got = ReadFramed(s);
        done = true;
    });
    // The 10 seconds cover ReadFramed's two reads, each with its own bound.
    PumpUntil([&] { return done.load(); }, 10000);
    // Joined even when the pump gave up: the reader writes got, which must not be read or
    // destroyed before it ends.
    reader.join();
    return got;
}

} // namespace net_test
