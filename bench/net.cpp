// Wrapped messages through the socket layer over loopback: Send, the send thread, the socket,
// the receive thread's cutting, the synchronous hand-over and UnwrapMessage with the serial
// check on the main thread. And wrap/unwrap alone beside a plain memcpy of the same bytes.
#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "net/protocol.h"
#include "net/send_path.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// State shared by the window procedure and the benchmark. The two counts run for the whole process
// and are not reset between runs.
struct Link {
    HWND window = nullptr;
    smCONNECTION* sender = nullptr;
    smCONNECTION* receiver = nullptr;
    long long received = 0;
    long long refused = 0;
    // Scratch space for one unwrapped message, overwritten by the next.
    BYTE inner[kMaxMessageSize];
};
Link g_link;

LRESULT CALLBACK LinkWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SOCKET_EVENT:
        DispatchSocketEvent(static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam));
        return 0;
    case WM_RECV_MESSAGE: {
        auto* rec = reinterpret_cast<smRECV_RECORD*>(wParam);
        // Zero means that the message did not unwrap. Otherwise the low 16 bits are the serial,
        // which the receiving connection must also accept. The serial is not tested when
        // unwrapping fails.
        const DWORD serialWord = UnwrapMessage(rec->data, g_link.inner);
        if (serialWord && rec->Connection()->AcceptSerial(static_cast<int>(serialWord & 0xFFFF)))
            ++g_link.received;
        else
            ++g_link.refused;
        return 0;
    }
    case WM_TIMER:
        PollConnections();
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// Handles what is queued and returns at once when nothing is left. It does not wait, so callers
// that need a result call it in a loop.
void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
}

// Two connections of the table joined by one loopback TCP connection.
bool OpenLink() {
    // The benchmark function runs several times, for each size and while the library settles the
    // iteration count, and the runs share one link.
    if (g_link.sender) return true;
    // The dummy video driver needs no display. The final 0 keeps a value already set in the
    // environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = LinkWindowProc;
    wc.lpszClassName = "NetBenchWindow";
    RegisterClassA(&wc);
    g_link.window =
        CreateWindowExA(0, "NetBenchWindow", "", 0, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    InitNetwork(0);
    NotifyWindow = g_link.window;
    SetTimer(g_link.window, 0, 200, nullptr);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = inet_addr("127.0.0.1");
    bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
    listen(listener, 4);
    int length = sizeof at;
    // The address was bound with port 0, which lets the system choose a free port. This reads the
    // chosen port back for ConnectServer.
    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    // Connecting before accept works on a single thread, because the system completes the TCP
    // handshake for a listening socket and queues the connection.
    g_link.sender = ConnectServer("127.0.0.1", ntohs(at.sin_port));
    SOCKET peer = accept(listener, nullptr, nullptr);
    // The accepted socket is independent of the listener, which is no longer needed.
    closesocket(listener);
    if (!g_link.sender || peer == INVALID_SOCKET) return false;
    // The search comes after ConnectServer so that the sender already holds its slot and the
    // receiver gets a different one.
    for (smCONNECTION& c : ConnectionSlots())
        if (c.IsFree()) {
            g_link.receiver = &c;
            break;
        }
    return g_link.receiver && g_link.receiver->Attach(peer, "127.0.0.1", 0, 0);
}

void BM_LoopbackWrappedMessages(benchmark::State& state) {
    if (!OpenLink()) {
        state.SkipWithError("no loopback link");
        return;
    }
    const int size = static_cast<int>(state.range(0));
    constexpr int kBatch = 64;
    std::vector<BYTE> message(static_cast<size_t>(size), 0x5C);
    // The message starts with its own length in four bytes, followed by a four-byte code. Byte 8
    // changes with each send, so a size must be at least 9.
    memcpy(message.data(), &size, 4);
    const uint32_t code = 0x48470200;
    memcpy(message.data() + 4, &code, 4);
    long long sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            message[8] = static_cast<BYTE>(i);
            // The receiving window is served by this same thread, so pumping between tries lets
            // received messages be handled while the sender waits for room.
            while (!g_link.sender->Send(message.data(), size, 1))
                Pump(); // the ring is full
            ++sent;
        }
        const long long target = g_link.received + g_link.refused + kBatch;
        while (g_link.received + g_link.refused < target)
            Pump();
    }
    state.SetItemsProcessed(sent);
    // Counts the message's own bytes, without what wrapping adds.
    state.SetBytesProcessed(sent * size);
    state.counters["refused"] = static_cast<double>(g_link.refused);
    state.counters["send_errors"] = AtomicGet(g_link.sender->stats[CONN_STAT_SEND_ERROR]);
    state.counters["forced_reads"] = AtomicGet(ForcedReadCount);
    state.counters["full_reads"] = AtomicGet(FullReadCount);
}
BENCHMARK(BM_LoopbackWrappedMessages)->Arg(64)->Arg(512)->Arg(8000)->UseRealTime();

// Fills a repeatable pattern, then writes the length over the first four bytes, so size must be at
// least 4. Byte 20 is 20 * 13 + 7 = 267, stored as 11.
std::vector<BYTE> MakeMessage(int size) {
    std::vector<BYTE> m(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        m[static_cast<size_t>(i)] = static_cast<BYTE>(i * 13 + 7);
    memcpy(m.data(), &size, 4);
    return m;
}

void BM_Wrap(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    // The output has eight bytes more than the message, to hold the wrapped form.
    std::vector<BYTE> m = MakeMessage(size), out(static_cast<size_t>(size) + 8);
    int counter = 16;
    for (auto _ : state) {
        // The counter rises with each call, so no two wraps have the same input.
        benchmark::DoNotOptimize(WrapMessage(kWrapTag | 0x7F11, counter++, m.data(), out.data(), 0x5A));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_Wrap)->Arg(64)->Arg(512)->Arg(8000);

void BM_Unwrap(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    std::vector<BYTE> m = MakeMessage(size), wrapped(static_cast<size_t>(size) + 8),
                      out(static_cast<size_t>(size));
    // Wrapped once outside the loop, with the same last argument, 0x5A, as the unwrap below. The
    // loop can repeat one message because no connection checks its serial here.
    WrapMessage(kWrapTag | 0x7F11, 16, m.data(), wrapped.data(), 0x5A);
    for (auto _ : state) {
        benchmark::DoNotOptimize(UnwrapMessageKeyed(wrapped.data(), out.data(), 0x5A));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_Unwrap)->Arg(64)->Arg(512)->Arg(8000);

void BM_Memcpy(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    std::vector<BYTE> m = MakeMessage(size), out(static_cast<size_t>(size) + 8);
    for (auto _ : state) {
        // Copies to offset 8 of a buffer as large as BM_Wrap's. The two calls after it keep the
        // compiler from dropping the copy.
        memcpy(out.data() + 8, m.data(), static_cast<size_t>(size));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_Memcpy)->Arg(64)->Arg(512)->Arg(8000);

} // namespace

BENCHMARK_MAIN();
