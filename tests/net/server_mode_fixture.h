// The socket layer in server mode inside the test process: a headless notification window whose
// procedure serves the layer's messages on the test's main thread, the worker pools, a listening
// socket on a free port and plain blocking client sockets that the test drives. The table size,
// the server mode, the windows and the pools are put back when the test ends.
#pragma once

#include "base/process_globals.h"
#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "net/server_mode.h"
#include "net/socket_window_messages.h"
#include "platform/blocked_calls.h"
#include "support/expected_within.h"
#include "support/guards.h"
#include "support/loopback.h"
#include "support/loopback_socket.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace net_test {

struct ServerPeer {
    SOCKET s = INVALID_SOCKET; // the client's end
    smCONNECTION* c = nullptr; // the slot that accepted it
};

class ServerModeTest : public ::testing::Test {
  protected:
    struct Handed {
        int slot;
        std::vector<BYTE> bytes;
    };

    // The table size the test runs with (set before InitNetwork).
    virtual int TableSize() const { return DEFAULT_CONNECTION_TABLE_SIZE; }

    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = "ServerNetTestWindow";
        RegisterClassA(&wc);
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        window = CreateWindowExA(0, "ServerNetTestWindow", "server net test", WS_OVERLAPPEDWINDOW, 0, 0, 64,
                                 64, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        current = this;
        MainWindow = window;
        if (!PlayerTableLock.initialized) InitializeCriticalSection(&PlayerTableLock);
        if (!FrameLock.initialized) InitializeCriticalSection(&FrameLock);
        ASSERT_EQ(SetConnectionTableSize(TableSize()), 1);
        InitNetwork(1);
        ASSERT_EQ(NotifyWindow, window);
        ASSERT_TRUE(WorkerPoolsRunning());
        ASSERT_EQ(StartListenSocket(0), 1) << game.dir().read("error.log");
        sockaddr_in at{};
        int length = sizeof at;
        ASSERT_EQ(getsockname(ListenSocket, reinterpret_cast<sockaddr*>(&at), &length), 0);
        port = ntohs(at.sin_port);
        blockedBefore = plat::ThreadsBlockedIn(plat::BlockedCall::SEND_MESSAGE);
    }

    void TearDown() override {
        onMessage = nullptr;
        dispatchSocketEvents = true;
        for (ServerPeer& p : peers)
            if (p.s != INVALID_SOCKET) closesocket(p.s);
        peers.clear();
        for (smCONNECTION& c : ConnectionSlots())
            if (AtomicGet(c.sock)) c.Close();
        StopWorkerPools();
        CloseListenSocket();
        EXPECT_EQ(SetConnectionTableSize(DEFAULT_CONNECTION_TABLE_SIZE), 1);
        DestroyWindow(window);
        NotifyWindow = nullptr;
        current = nullptr;
        WSACleanup();
    }

    // A client connects and the layer accepts it (the accept event is served here).
    ServerPeer Join() {
        ServerPeer p;
        p.s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = inet_addr("127.0.0.1");
        to.sin_port = htons(static_cast<USHORT>(port));
        EXPECT_EQ(connect(p.s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        sockaddr_in local{};
        int length = sizeof local;
        getsockname(p.s, reinterpret_cast<sockaddr*>(&local), &length);
        const int localPort = ntohs(local.sin_port);
        EXPECT_TRUE(PumpUntil([&] {
            for (smCONNECTION& c : ConnectionSlots())
                if (AtomicGet(c.sock) && c.peerPort == localPort) {
                    p.c = &c;
                    return true;
                }
            return false;
        }));
        peers.push_back(p);
        return p;
    }

    // Pumps the window's messages until pred holds or the bound passes.
    bool PumpUntil(const std::function<bool()>& pred, int ms = testing_support::kExpectedWithinMs) {
        return PumpMessagesUntil(pred, ms);
    }

    // Waits, without serving the window, until the accepted end of p holds at least n bytes.
    static bool BytesWaiting(const ServerPeer& p, ULONG n = 1) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        ULONG available = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (ioctlsocket(AtomicGet(p.c->sock), FIONREAD, &available) == 0 && available >= n) return true;
            std::this_thread::yield();
        }
        return false;
    }

    // The read event of p, given by hand without serving the window (the test stands in for the
    // main thread, which then serves nothing: a worker's hand-over waits).
    static void GiveReadEvent(const ServerPeer& p) {
        DispatchSocketEvent(AtomicGet(p.c->sock), WSAMAKESELECTREPLY(FD_READ, 0));
    }

    // Waits until n workers more than at the start wait in their hand-over to this thread.
    bool HandOversWaiting(int n) {
        return plat::WaitUntilBlockedIn(plat::BlockedCall::SEND_MESSAGE, blockedBefore + n,
                                        testing_support::kExpectedWithinMs);
    }

    // p sends a message; a receive worker takes it up and waits in its hand-over.
    void HoldAWorker(const ServerPeer& p, const std::vector<BYTE>& message, int holding) {
        ASSERT_TRUE(SendAllBytes(p.s, message.data(), message.size()));
        ASSERT_TRUE(BytesWaiting(p, static_cast<ULONG>(message.size())));
        GiveReadEvent(p);
        ASSERT_TRUE(HandOversWaiting(holding)) << holding;
    }

    std::vector<BYTE> MessagesOf(int slot) const {
        std::vector<BYTE> all;
        for (const Handed& h : handed)
            if (h.slot == slot) all.insert(all.end(), h.bytes.begin(), h.bytes.end());
        return all;
    }

    static WorkerRecord* ReceiveWorkerOf(smCONNECTION* c) { return AtomicGet(c->recvWorker); }

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_SOCKET_ACCEPT:
            if (current && current->dispatchAccepts) AcceptConnection(wParam, static_cast<int>(lParam));
            return 0;
        case WM_SOCKET_EVENT:
            if (current && current->dispatchSocketEvents)
                DispatchSocketEvent(static_cast<SOCKET>(wParam), static_cast<int>(lParam));
            return 0;
        case WM_RECV_MESSAGE: {
            auto* rec = reinterpret_cast<smRECV_RECORD*>(wParam);
            if (current) {
                current->handed.push_back(
                    Handed{rec->connection - 1, std::vector<BYTE>(rec->data, rec->data + rec->size)});
                if (current->onMessage) current->onMessage(rec);
            }
            return 0;
        }
        case WM_SEND_COMPLETE:
            if (current) ++current->sendCompletes;
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }
    }

    // Declared first: put back last.
    testing_support::ScopedGameDir game;
    testing_support::ScopedValue<int> serverMode{NetworkServerMode};
    testing_support::ScopedValue<HWND> mainWindow{MainWindow};
    testing_support::ScopedValue<int> fullReads{FullReadCount};

    HWND window = nullptr;
    int port = 0;
    int blockedBefore = 0;
    std::vector<ServerPeer> peers;
    std::vector<Handed> handed;
    int sendCompletes = 0;
    bool dispatchSocketEvents = true;
    bool dispatchAccepts = true;
    // Called for each handed-over record, after it was stored (optional).
    std::function<void(smRECV_RECORD*)> onMessage;

    inline static ServerModeTest* current = nullptr;

    std::string ErrorLog() { return game.dir().read("error.log"); }
};

} // namespace net_test
