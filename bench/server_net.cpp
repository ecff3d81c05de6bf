// The socket layer in server mode: loopback clients send wrapped messages (64 and 4,000 bytes),
// as players' clients do, to the layer's accepted connections; the receive workers cut them and
// hand each one over to the main thread, which unwraps it and checks its serial as the game's
// receive checks do. Measured: messages handed over per second, with 64 and 2,048 connections.
// Run it pinned to show the figures per core count (the "cores" counter says how many the
// process may use):
//   taskset -c 0 build/release/bench/bench_server_net
//   taskset -c 0,1 build/release/bench/bench_server_net
// A game server's clients send little each: a position stream about once a second, keep-alives
// and attacks; 2,000 players make some 2,500 messages a second.
#include "base/process_globals.h"
#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "net/protocol.h"
#include "net/server_mode.h"
#include "net/socket_window_messages.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct Client {
    SOCKET s = INVALID_SOCKET;
    int serial = kFirstSendSerial;
};

// The layer in server mode with `connections` accepted loopback clients, and a client thread
// that sends when asked.
struct Server {
    HWND window = nullptr;
    int connections = 0;
    int port = 0;
    std::vector<Client> clients;
    BYTE inner[kMaxMessageSize];
    long long handed = 0; // main thread
    long long refused = 0;
    // The client thread: sends messages until `sent` reaches `target`, with at most `window`
    // of them not yet handed over.
    std::thread sender;
    std::atomic<long long> target{0}, sent{0}, handedOver{0};
    std::atomic<bool> quit{false};
    std::mutex lock;
    std::condition_variable wake;
    int size = 64;
    int inFlight = 64;

    // The clients' messages, wrapped before they are timed (the clients are other machines: their
    // work is not the server's): the k-th message of every connection carries serial 16 + k.
    static constexpr int PREWRAPPED = 4096;
    std::vector<BYTE> prewrapped;
    void Prewrap(int bytes) {
        size = bytes;
        const size_t stride = static_cast<size_t>(size + kWrapGrowth);
        prewrapped.assign(stride * PREWRAPPED, 0);
        for (int k = 0; k < PREWRAPPED; ++k)
            Wrap(kFirstSendSerial + k, prewrapped.data() + stride * static_cast<size_t>(k));
    }
    void Wrap(int serial, BYTE* out) const {
        BYTE plain[kMaxMessageSize] = {};
        std::memcpy(plain, &size, 4);
        const uint32_t code = 0x48470030u + static_cast<uint32_t>(serial % 7);
        std::memcpy(plain + 4, &code, 4);
        std::memcpy(plain + 8, &serial, 4);
        const DWORD w = (127u << 8) | static_cast<DWORD>(serial % 255);
        WrapMessage(kWrapTag | w, serial, plain, out, ProtocolKeyByte);
    }
    // The message with this serial: prewrapped, or wrapped now into scratch.
    const BYTE* Wrapped(int serial, BYTE* scratch) const {
        const int k = serial - kFirstSendSerial;
        if (k >= 0 && k < PREWRAPPED)
            return prewrapped.data() + static_cast<size_t>(size + kWrapGrowth) * static_cast<size_t>(k);
        Wrap(serial, scratch);
        return scratch;
    }

    void Wake() {
        { std::lock_guard<std::mutex> hold(lock); }
        wake.notify_one();
    }
};
Server* g_server = nullptr;

LRESULT CALLBACK ServerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SOCKET_ACCEPT:
        AcceptConnection(wParam, static_cast<int>(lParam));
        return 0;
    case WM_SOCKET_EVENT:
        DispatchSocketEvent(static_cast<SOCKET>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_RECV_MESSAGE: {
        auto* rec = reinterpret_cast<smRECV_RECORD*>(wParam);
        const DWORD serialWord = UnwrapMessage(rec->data, g_server->inner);
        if (serialWord && rec->Connection()->AcceptSerial(static_cast<int>(serialWord & 0xFFFF)))
            ++g_server->handed;
        else
            ++g_server->refused;
        g_server->handedOver.store(g_server->handed + g_server->refused);
        g_server->Wake();
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
}

// Waits for the next message, posted or sent (without spinning: the cores are the workers'),
// and serves what has come.
void PumpWaiting() {
    WaitMessage();
    Pump();
}

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// Each client socket and its accepted end count against the process's file limit.
bool RaiseFileLimit(int connections) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    const rlim_t wanted = static_cast<rlim_t>(connections) * 2 + 256;
    if (limit.rlim_cur >= wanted) return true;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted ? wanted : limit.rlim_max;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
}

void SendLoop(Server* server) {
    std::vector<BYTE> wrapped(kMaxMessageSize);
    int next = 0;
    for (;;) {
        const long long sent = server->sent.load();
        {
            // Until there is something to send and room for it under way.
            std::unique_lock<std::mutex> lock(server->lock);
            server->wake.wait(lock, [&] {
                return server->quit ||
                       (sent < server->target.load() && sent - server->handedOver.load() < server->inFlight);
            });
        }
        if (server->quit) return;
        Client& c = server->clients[static_cast<size_t>(next)];
        next = (next + 1) % server->connections;
        const BYTE* message = server->Wrapped(c.serial++, wrapped.data());
        const char* at = reinterpret_cast<const char*>(message);
        for (int left = server->size + kWrapGrowth; left > 0;) {
            const int n = send(c.s, at, left, 0);
            if (n <= 0) return;
            at += n;
            left -= n;
        }
        server->sent.store(sent + 1);
    }
}

void CloseServer() {
    if (!g_server) return;
    g_server->quit = true;
    g_server->Wake();
    if (g_server->sender.joinable()) g_server->sender.join();
    for (Client& c : g_server->clients)
        closesocket(c.s);
    for (smCONNECTION& c : ConnectionSlots())
        if (AtomicGet(c.sock)) c.Close();
    StopWorkerPools();
    CloseListenSocket();
    SetConnectionTableSize(DEFAULT_CONNECTION_TABLE_SIZE);
    DestroyWindow(g_server->window);
    delete g_server;
    g_server = nullptr;
}

Server* OpenServer(int connections) {
    if (g_server && g_server->connections == connections) return g_server;
    CloseServer();
    if (!RaiseFileLimit(connections)) return nullptr;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = ServerWindowProc;
    wc.lpszClassName = "ServerNetBenchWindow";
    RegisterClassA(&wc);
    g_server = new Server;
    g_server->connections = connections;
    g_server->window =
        CreateWindowExA(0, "ServerNetBenchWindow", "", 0, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    MainWindow = g_server->window;
    if (!PlayerTableLock.initialized) InitializeCriticalSection(&PlayerTableLock);
    const int table =
        connections > DEFAULT_CONNECTION_TABLE_SIZE ? connections : DEFAULT_CONNECTION_TABLE_SIZE;
    if (!SetConnectionTableSize(table)) return nullptr;
    InitNetwork(1);
    if (!StartListenSocket(0)) return nullptr;
    sockaddr_in at{};
    int length = sizeof at;
    getsockname(ListenSocket, reinterpret_cast<sockaddr*>(&at), &length);
    g_server->port = ntohs(at.sin_port);
    int accepted = 0;
    for (int i = 0; i < connections; ++i) {
        Client c;
        c.s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = inet_addr("127.0.0.1");
        to.sin_port = htons(static_cast<USHORT>(g_server->port));
        if (connect(c.s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return nullptr;
        g_server->clients.push_back(c);
        // Accepted before the next connects: the listening backlog is short.
        while (accepted <= i) {
            PumpWaiting();
            accepted = 0;
            for (smCONNECTION& slot : ConnectionSlots())
                if (AtomicGet(slot.sock)) ++accepted;
        }
    }
    g_server->sender = std::thread(SendLoop, g_server);
    return g_server;
}

void BM_ServerHandOver(benchmark::State& state) {
    const int connections = static_cast<int>(state.range(0));
    Server* server = OpenServer(connections);
    if (!server) {
        state.SkipWithError("the server or its clients could not be set up");
        return;
    }
    server->Prewrap(static_cast<int>(state.range(1)));
    // At most one message of each connection under way at a time (the clients take turns), as
    // players' messages come: far apart, each on its own.
    server->inFlight = connections;
    const long long handedBefore = server->handed, refusedBefore = server->refused;
    for (auto _ : state) {
        const long long target = server->target.load() + connections;
        server->target.store(target);
        server->Wake();
        while (server->handed + server->refused < target)
            PumpWaiting();
    }
    const long long handed = server->handed - handedBefore;
    state.SetItemsProcessed(handed);
    state.SetBytesProcessed(handed * server->size);
    state.counters["handed_per_s"] =
        benchmark::Counter(static_cast<double>(handed), benchmark::Counter::kIsRate);
    state.counters["refused"] = static_cast<double>(server->refused - refusedBefore);
    state.counters["cores"] = UsableCores();
}
BENCHMARK(BM_ServerHandOver)
    ->ArgNames({"connections", "bytes"})
    ->Args({64, 64})
    ->Args({64, 4000})
    ->Args({2048, 64})
    ->Args({2048, 4000})
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    benchmark::RunSpecifiedBenchmarks();
    CloseServer();
    benchmark::Shutdown();
    return 0;
}
