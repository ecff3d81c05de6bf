#include "loopback.h"

#include "net/send_path.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace net_test {

LoopbackTest* LoopbackTest::current = nullptr;

std::vector<BYTE> Message(int size, uint32_t code, BYTE fill) {
    std::vector<BYTE> m(static_cast<size_t>(size < 8 ? 8 : size), fill);
    memcpy(m.data(), &size, 4);
    memcpy(m.data() + 4, &code, 4);
    for (size_t i = 8; i < m.size(); ++i)
        m[i] = static_cast<BYTE>(fill + i);
    return m;
}

std::vector<BYTE> LoopbackTest::ReadFramed(SOCKET s) {
    std::vector<BYTE> head = ReadBytes(s, 4);
    if (head.size() < 4) return {};
    int32_t size;
    memcpy(&size, head.data(), 4);
    if (size < 8 || size > kMaxMessageSize) return {};
    std::vector<BYTE> rest = ReadBytes(s, static_cast<size_t>(size - 4));
    head.insert(head.end(), rest.begin(), rest.end());
    return head;
}

std::vector<BYTE> LoopbackTest::ReadFramedPumping(SOCKET s) {
    std::vector<BYTE> got;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        got = ReadFramed(s);
        done = true;
    });
    PumpUntil([&] { return done.load(); }, 10000);
    reader.join();
    return got;
}

LRESULT CALLBACK LoopbackTest::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SOCKET_EVENT:
        DispatchSocketEvent(static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam));
        return 0;
    case WM_RECV_MESSAGE: {
        auto* rec = reinterpret_cast<smRECV_RECORD*>(wParam);
        if (current) {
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
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = "NetTestWindow";
        ASSERT_NE(RegisterClassA(&wc), 0);
        registered = true;
    }
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    window = CreateWindowExA(0, "NetTestWindow", "net test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    current = this;
    InitNetwork(0);
    NotifyWindow = window;
    SetTimer(window, 0, 200, nullptr);

    listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(listener, INVALID_SOCKET);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = inet_addr("127.0.0.1");
    at.sin_port = 0;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener, 128), 0);
    int length = sizeof at;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
    port = ntohs(at.sin_port);
}

void LoopbackTest::TearDown() {
    for (smCONNECTION& c : ConnectionTable)
        if (c.sock) c.Close();
    for (SOCKET p : peers)
        closesocket(p);
    peers.clear();
    if (listener != INVALID_SOCKET) closesocket(listener);
    // Threads of a connection whose close timed out end once their hand-over is served.
    PumpUntil([] {
        for (smCONNECTION& c : ConnectionTable)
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

smCONNECTION* LoopbackTest::Connect(SOCKET* peer) {
    smCONNECTION* c = ConnectServer("127.0.0.1", port);
    if (!c) return nullptr;
    SOCKET p = AcceptPeer();
    if (peer) *peer = p;
    return c;
}

bool LoopbackTest::PumpUntil(const std::function<bool()>& pred, int ms) {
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

void LoopbackTest::PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

void LoopbackTest::SendAll(SOCKET s, const BYTE* bytes, size_t length) {
    size_t at = 0;
    while (at < length) {
        int n = send(s, reinterpret_cast<const char*>(bytes + at), static_cast<int>(length - at), 0);
        ASSERT_GT(n, 0) << WSAGetLastError();
        at += static_cast<size_t>(n);
    }
}

void LoopbackTest::SendAll(SOCKET s, const std::vector<BYTE>& bytes) {
    SendAll(s, bytes.data(), bytes.size());
}

std::vector<BYTE> LoopbackTest::ReadBytes(SOCKET s, size_t length) {
    std::vector<BYTE> out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out.size() < length && std::chrono::steady_clock::now() < deadline) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        TIMEVAL tv{0, 100000};
        if (select(0, &readable, nullptr, nullptr, &tv) <= 0) continue;
        char buffer[16384];
        size_t want = length - out.size() < sizeof buffer ? length - out.size() : sizeof buffer;
        int n = recv(s, buffer, static_cast<int>(want), 0);
        if (n <= 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

bool LoopbackTest::SeesEndOfStream(SOCKET s) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        TIMEVAL tv{0, 100000};
        if (select(0, &readable, nullptr, nullptr, &tv) <= 0) continue;
        char buffer[256];
        int n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) return true;
    }
    return false;
}

} // namespace net_test
