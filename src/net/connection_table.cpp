#include "net/connection_table.h"

#include "base/log_repeats.h"
#include "base/logger.h"
#include "base/process_globals.h"
#include "net/connection_hooks.h"
#include "net/net_atomic.h"
#include "net/send_path.h"
#include "net/server_mode.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <thread>

namespace {
smCONNECTION DefaultConnectionSlots[DEFAULT_CONNECTION_TABLE_SIZE];
} // namespace

smCONNECTION* ConnectionTable = DefaultConnectionSlots;
int ConnectionTableSize = DEFAULT_CONNECTION_TABLE_SIZE;
HWND NotifyWindow = nullptr;
CRITICAL_SECTION ConnectionTableLock;
CRITICAL_SECTION SendAreaLock;
int NetworkServerMode = 0;
int RecvPollInterval = 0;
int FullReadCount = 0;
int ForcedReadCount = 0;
SOCKET ListenSocket = 0;
int ConnectTimeoutMs = DEFAULT_CONNECT_TIMEOUT_MS;
int MessageTimeoutMs = DEFAULT_MESSAGE_TIMEOUT_MS;

namespace {

bool g_locksMade = false;

// Where the socket of each event was last found: slot index + 1 by the socket's low bits. A hint
// only, checked against the slot: a large table is not searched for every event.
constexpr uint32_t SOCKET_HINT_SIZE = 8192;
int32_t SocketSlotHint[SOCKET_HINT_SIZE];

void NoteSocketSlot(uint32_t s, int32_t slotIndex) {
    AtomicSet(SocketSlotHint[s % SOCKET_HINT_SIZE], slotIndex + 1);
}

DWORD g_mainThread = 0; // the thread that serves the notification window
char g_addressText[16];

constexpr int kCloseWaitMs = 2000;

smCONNECTION* SlotFromHandle(int32_t handle) {
    return handle >= 1 && handle <= ConnectionTableSize ? &ConnectionTable[handle - 1] : nullptr;
}

// Waits until no more than `leftRunning` of the connection's threads still run. On the
// notification window's own thread it serves the messages they send meanwhile (a receive thread
// may be handing over a message), as a waiting Windows GUI thread does; anywhere else the main
// thread serves them.
void WaitForThreads(smCONNECTION* c, int leftRunning) {
    const bool onMainThread = GetCurrentThreadId() == g_mainThread;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseWaitMs);
    while (AtomicGet(c->threadsAlive) > leftRunning && std::chrono::steady_clock::now() < deadline) {
        if (onMainThread) {
            MSG m;
            PeekMessageA(&m, NotifyWindow, WM_RECV_MESSAGE, WM_RECV_MESSAGE, PM_NOREMOVE);
        }
        // A wake taken before the stop flag was seen is made again; resuming a running thread
        // only lets its next suspension pass.
        WakeThread(&c->sendThread);
        WakeThread(&c->recvThread);
        // A short wait on a thread that still runs (real time: the game clock may be driven).
        HANDLE wait = nullptr;
        for (HANDLE h : {AtomicGet(c->recvThread), AtomicGet(c->sendThread)})
            if (h && WaitForSingleObject(h, 0) == WAIT_TIMEOUT) {
                wait = h;
                break;
            }
        if (wait)
            WaitForSingleObject(wait, 1);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (AtomicGet(c->threadsAlive) > leftRunning)
        Logger::Instance()->Log(LOG_ERROR,
                                "connection %d: a socket thread did not end within %d ms; the slot stays "
                                "taken until it does",
                                c->slotIndex, kCloseWaitMs);
    if (HANDLE h = AtomicExchange(c->sendThread, HANDLE{})) CloseHandle(h);
    if (HANDLE h = AtomicExchange(c->recvThread, HANDLE{})) CloseHandle(h);
}

// Failed connects by destination and reason. The links are retried at every logic step while
// their server is away (70 a second): each failure is logged once, then once a minute with its
// count, a connect made between two failures or not (a link that keeps connecting and failing
// again would otherwise bring two lines a try).
struct sCONNECT_FAILURE {
    char host[256];
    int port;
    int error;
    DWORD lastFailure;
    DWORD limitMs; // of the connect, for a timed-out one
    sLOG_REPEATS repeats;
};
constexpr int CONNECT_FAILURE_SLOTS = 8;
sCONNECT_FAILURE ConnectFailures[CONNECT_FAILURE_SLOTS];
CRITICAL_SECTION ConnectFailureLock;

// Lock held. The destination's entry for this reason, else a free one, else the one that failed
// longest ago (its unsaid count goes to *evictedUnsaid with a copy of it in *evicted).
sCONNECT_FAILURE* FailureEntry(const char* host, int port, int error, DWORD now, sCONNECT_FAILURE* evicted,
                               int* evictedUnsaid) {
    sCONNECT_FAILURE* unused = nullptr;
    sCONNECT_FAILURE* oldest = nullptr;
    for (sCONNECT_FAILURE& f : ConnectFailures) {
        if (!f.repeats.said) {
            if (!unused) unused = &f;
            continue;
        }
        if (f.port == port && f.error == error && strcmp(f.host, host) == 0) return &f;
        if (!oldest || now - f.lastFailure > now - oldest->lastFailure) oldest = &f;
    }
    sCONNECT_FAILURE* e = unused ? unused : oldest;
    if (!unused) {
        *evicted = *e;
        *evictedUnsaid = ForgetRepeats(e->repeats);
    }
    snprintf(e->host, sizeof e->host, "%s", host);
    e->port = port;
    e->error = error;
    e->repeats = {};
    return e;
}

void DescribeConnectFailure(char* out, size_t size, int error, DWORD limitMs) {
    if (error == WSAETIMEDOUT)
        snprintf(out, size, "no answer within %u ms", static_cast<unsigned>(limitMs));
    else
        snprintf(out, size, "%s (error %d)", DescribeSocketError(error), error);
}

void LogUnsaidFailures(const sCONNECT_FAILURE& f, int unsaid, const char* ending) {
    if (unsaid <= 0) return;
    char reason[96];
    DescribeConnectFailure(reason, sizeof reason, f.error, f.limitMs);
    Logger::Instance()->Log(LOG_ERROR, "Connection to %s:%d %s; failures since the last line: %d (%s)",
                            f.host, f.port, ending, unsaid, reason);
}

void ForgetConnectFailures() {
    if (g_locksMade) EnterCriticalSection(&ConnectFailureLock);
    for (sCONNECT_FAILURE& f : ConnectFailures)
        f.repeats = {};
    if (g_locksMade) LeaveCriticalSection(&ConnectFailureLock);
}

// Takes the table lock. A thread that holds the player table lock without the table lock takes
// the two in the wrong order (see the declaration): said in the log, where a deadlock would not.
void EnterTableLock() {
    const DWORD me = GetCurrentThreadId();
    if (__atomic_load_n(&PlayerTableLock.OwningThread, __ATOMIC_ACQUIRE) == me &&
        __atomic_load_n(&ConnectionTableLock.OwningThread, __ATOMIC_ACQUIRE) != me)
        Logger::Instance()->Log(LOG_ERROR, "connection table lock taken inside the player table lock");
    EnterCriticalSection(&ConnectionTableLock);
}

} // namespace

DWORD WakeThread(HANDLE* thread) {
    HANDLE h = AtomicGet(*thread);
    return h ? ResumeThread(h) : static_cast<DWORD>(-1);
}

smCONNECTION* smRECV_RECORD::Connection() const {
    return SlotFromHandle(connection);
}
smCONNECTION* smSEND_RECORD::Connection() const {
    return SlotFromHandle(connection);
}

void ReadNetworkSettings(const char* path) {
    int connect = static_cast<int>(
        GetPrivateProfileIntA("Network", "ConnectTimeout", DEFAULT_CONNECT_TIMEOUT_MS, path));
    int message = static_cast<int>(
        GetPrivateProfileIntA("Network", "MessageTimeout", DEFAULT_MESSAGE_TIMEOUT_MS, path));
    ConnectTimeoutMs = connect > 0 ? connect : DEFAULT_CONNECT_TIMEOUT_MS;
    MessageTimeoutMs = message > 0 ? message : DEFAULT_MESSAGE_TIMEOUT_MS;
}

int IsDottedQuad(const char* text) {
    if (!text) return 0;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *p++ != '.') return 0;
        int digits = 0, value = 0;
        const char first = *p;
        while (*p >= '0' && *p <= '9' && digits < 4) {
            value = value * 10 + (*p++ - '0');
            ++digits;
        }
        // A leading zero would make the address parser read the part as octal ("010" is 8).
        if (digits == 0 || digits > 3 || value > 255 || (first == '0' && digits > 1)) return 0;
    }
    return *p == '\0';
}

int ResolveHostAddress(const char* host, DWORD timeoutMs, DWORD* address) {
    if (!host || !*host || !address) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return 0;
    }
    if (IsDottedQuad(host)) {
        *address = inet_addr(host);
        return 1;
    }
    // Digits and dots that are not four parts ("127.0") are a mistake, not a name to look up; a
    // name is letters, digits, '-' and '.', and starts with neither of the last two.
    bool numeric = true, name = host[0] != '-' && host[0] != '.' && std::strlen(host) <= 253;
    for (const char* p = host; *p; ++p) {
        unsigned char ch = static_cast<unsigned char>(*p);
        if (!std::isdigit(ch) && ch != '.') numeric = false;
        if (!std::isalnum(ch) && ch != '-' && ch != '.') name = false;
    }
    if (numeric || !name) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return 0;
    }
    hostent* h = plat::GetHostByNameWithin(host, timeoutMs);
    if (!h || !h->h_addr_list || !h->h_addr_list[0]) {
        if (h) WSASetLastError(WSANO_DATA);
        return 0;
    }
    std::memcpy(address, h->h_addr_list[0], 4);
    return 1;
}

const char* DescribeSocketError(int error) {
    switch (error) {
    case WSAECONNREFUSED:
        return "connection refused";
    case WSAETIMEDOUT:
        return "no answer within the time-out";
    case WSAHOST_NOT_FOUND:
        return "not an IPv4 address or a known host name";
    case WSANO_DATA:
        return "host name without an IPv4 address";
    case WSATRY_AGAIN:
    case WSANO_RECOVERY:
        return "name lookup failed";
    case WSAENETUNREACH:
        return "network unreachable";
    case WSAEHOSTUNREACH:
        return "host unreachable";
    case WSAECONNRESET:
        return "connection reset";
    case WSAEADDRNOTAVAIL:
        return "address not available";
    case WSAEMFILE:
    case WSAENOBUFS:
        return "out of sockets";
    case WSAEADDRINUSE:
        return "address in use (another program listens on that port)";
    case WSAEACCES:
        return "permission denied";
    case WSAECONNABORTED:
        return "connection aborted";
    case WSAENETDOWN:
        return "network down";
    case WSAENETRESET:
        return "connection dropped by the network";
    case WSAENOTCONN:
        return "not connected";
    case WSAESHUTDOWN:
        return "connection already shut down";
    case WSAEHOSTDOWN:
        return "host down";
    case WSAEINVAL:
        return "invalid argument";
    case WSAENOTSOCK:
        return "not a socket";
    case WSAEWOULDBLOCK:
        return "nothing ready yet";
    default:
        return "socket error";
    }
}

int SetConnectionTableSize(int wanted) {
    int size = wanted;
    if (size < DEFAULT_CONNECTION_TABLE_SIZE || size > MAX_CONNECTION_TABLE_SIZE || WorkerPoolsRunning())
        return 0;
    for (smCONNECTION& c : ConnectionSlots())
        if (!c.IsFree()) return 0;
    if (size == ConnectionTableSize) return 1;
    if (ConnectionTable != DefaultConnectionSlots) free(ConnectionTable);
    // Zeroed pages from the system: slots never used cost no memory.
    ConnectionTable =
        size == DEFAULT_CONNECTION_TABLE_SIZE
            ? DefaultConnectionSlots
            : static_cast<smCONNECTION*>(calloc(static_cast<size_t>(size), sizeof(smCONNECTION)));
    if (!ConnectionTable) {
        ConnectionTable = DefaultConnectionSlots;
        size = DEFAULT_CONNECTION_TABLE_SIZE;
    }
    ConnectionTableSize = size;
    for (int i = 0; i < size; ++i) {
        smCONNECTION& c = ConnectionTable[i];
        c.self = &c;
        c.slotIndex = i;
        c.recv.connection = i + 1;
        c.send.connection = i + 1;
    }
    return size == wanted ? 1 : 0;
}

int InitNetwork(int serverMode) {
    NotifyWindow = MainWindow;
    ReadNetworkSettings(".\\update.ini");
    g_mainThread = GetCurrentThreadId();
    WSADATA data;
    int err = WSAStartup(MAKEWORD(2, 2), &data);
    if (err != 0) {
        char text[64];
        snprintf(text, sizeof text, "%d is the err", err);
        MessageBoxA(NotifyWindow, text, "Error", MB_OK);
    }
    for (int i = 0; i < ConnectionTableSize; ++i) {
        smCONNECTION& c = ConnectionTable[i];
        if (c.sock != 0 || AtomicGet(c.threadsAlive) > 0) continue; // a live connection keeps its slot
        c.self = &c;
        c.slotIndex = i;
        c.sock = 0;
        c.recv.connection = i + 1;
        c.send.connection = i + 1;
        c.recvWorker = nullptr;
        c.sendWorker = nullptr;
    }
    if (serverMode) {
        NetworkServerMode = 1;
        StartWorkerPools();
    }
    if (!g_locksMade) {
        InitializeCriticalSection(&ConnectionTableLock);
        InitializeCriticalSection(&SendAreaLock);
        InitializeCriticalSection(&ConnectFailureLock);
        g_locksMade = true;
    }
    // A fresh start logs the first failure of each destination again.
    ForgetConnectFailures();
    InitPendingRing();
    return 1;
}

bool smCONNECTION::IsFree() {
    if (AtomicGet(sock) != 0 || AtomicGet(threadsAlive) > 0 || AtomicGet(connectPending) != 0) return false;
    return !NetworkServerMode || (!AtomicGet(recvWorker) && !AtomicGet(sendWorker));
}

bool smCONNECTION::Reserve() {
    if (!IsFree() || AtomicExchange(connectPending, 1) != 0) return false;
    // Another connect may have filled the slot between the test and the claim.
    if (AtomicGet(sock) != 0 || AtomicGet(threadsAlive) > 0 ||
        (NetworkServerMode && (AtomicGet(recvWorker) || AtomicGet(sendWorker)))) {
        AtomicSet(connectPending, 0);
        return false;
    }
    return true;
}

namespace {

// Connects a reserved slot and gives it up again; the connection or null.
smCONNECTION* ConnectReserved(smCONNECTION* slot, const char* host, int port) {
    if (!slot) return nullptr;
    const int ok = slot->Connect(host, port);
    AtomicSet(slot->connectPending, 0);
    return ok ? slot : nullptr;
}

// Waits for a non-blocking connect until the deadline of the platform clock: 0 when it is made,
// else the Winsock error (WSAETIMEDOUT when the time is up).
int WaitForConnect(SOCKET s, DWORD start, DWORD limitMs) {
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= limitMs) return WSAETIMEDOUT;
        // Short slices: the deadline is read from the clock, which tests may drive.
        const DWORD slice = limitMs - elapsed < 50 ? limitMs - elapsed : 50;
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(s, &writable);
        TIMEVAL wait{0, static_cast<long>(slice) * 1000};
        const int ready = select(0, nullptr, &writable, nullptr, &wait);
        if (ready == SOCKET_ERROR) return WSAGetLastError();
        if (ready == 0) continue;
        int error = 0, length = sizeof error;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
            return WSAGetLastError();
        return error;
    }
}

int ConnectFailed(const char* host, int port, int error, DWORD limitMs) {
    const DWORD now = GetTickCount();
    sCONNECT_FAILURE evicted{};
    int evictedUnsaid = 0;
    if (g_locksMade) EnterCriticalSection(&ConnectFailureLock);
    sCONNECT_FAILURE* f = FailureEntry(host, port, error, now, &evicted, &evictedUnsaid);
    f->lastFailure = now;
    f->limitMs = limitMs;
    const int count = CountRepeat(f->repeats, now);
    const bool first = IsFreshRepeat(f->repeats, count);
    if (g_locksMade) LeaveCriticalSection(&ConnectFailureLock);
    LogUnsaidFailures(evicted, evictedUnsaid, "no longer counted");
    if (count == 0) return 0;
    char reason[96];
    DescribeConnectFailure(reason, sizeof reason, error, limitMs);
    if (first)
        Logger::Instance()->Log(LOG_ERROR, "Connection to %s:%d failed: %s", host, port, reason);
    else
        Logger::Instance()->Log(LOG_ERROR, "Connection to %s:%d failed: %s; failures since the last line: %d",
                                host, port, reason, count);
    return 0;
}

// A connect to the destination was made: its failures end; what no line said is said now when a
// line about them is due, else with the next one.
void ConnectMade(const char* host, int port) {
    const DWORD now = GetTickCount();
    if (g_locksMade) EnterCriticalSection(&ConnectFailureLock);
    struct Ended {
        sCONNECT_FAILURE failure;
        int unsaid;
    } ended[CONNECT_FAILURE_SLOTS];
    int endedCount = 0;
    for (sCONNECT_FAILURE& f : ConnectFailures) {
        if (!f.repeats.running || f.port != port || strcmp(f.host, host) != 0) continue;
        ended[endedCount].failure = f;
        ended[endedCount++].unsaid = EndRepeats(f.repeats, now);
    }
    if (g_locksMade) LeaveCriticalSection(&ConnectFailureLock);
    for (int i = 0; i < endedCount; ++i)
        LogUnsaidFailures(ended[i].failure, ended[i].unsaid, "made");
}

} // namespace

// The table lock covers the slot search only: the connect itself, which can take up to its
// deadline, waits with the slot reserved, so event dispatch and the poll of the other
// connections go on meanwhile.
smCONNECTION* ConnectServer(const char* host, int port) {
    smCONNECTION* slot = nullptr;
    EnterTableLock();
    for (int i = 0; i < ConnectionTableSize && !slot; ++i)
        if (ConnectionTable[i].Reserve()) slot = &ConnectionTable[i];
    LeaveCriticalSection(&ConnectionTableLock);
    return ConnectReserved(slot, host, port);
}

smCONNECTION* ConnectServerFromTop(const char* host, int port) {
    smCONNECTION* slot = nullptr;
    for (int i = ConnectionTableSize - 1; i >= 0 && !slot; --i)
        if (ConnectionTable[i].Reserve()) slot = &ConnectionTable[i];
    return ConnectReserved(slot, host, port);
}

int smCONNECTION::Connect(const char* host, int port) {
    if (!host) return 0;
    const DWORD start = GetTickCount();
    const DWORD limit =
        static_cast<DWORD>(ConnectTimeoutMs > 0 ? ConnectTimeoutMs : DEFAULT_CONNECT_TIMEOUT_MS);
    // Mend: the port (from a downloaded list or file) was cut to its low 16 bits, so a number
    // outside 1..65535 connected to some other port of the host. It is refused as no address.
    if (port < 1 || port > 65535) return ConnectFailed(host, port, WSAEADDRNOTAVAIL, limit);
    DWORD address = 0;
    if (!ResolveHostAddress(host, limit, &address))
        return ConnectFailed(host, port, WSAGetLastError(), limit);
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return ConnectFailed(host, port, WSAGetLastError(), limit);
    ULONG nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(static_cast<USHORT>(port));
    int error = 0;
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == SOCKET_ERROR) {
        error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK) error = WaitForConnect(s, start, limit);
    }
    if (error) {
        closesocket(s);
        return ConnectFailed(host, port, error, limit);
    }
    in_addr peer;
    peer.s_addr = address;
    char peerDotted[16];
    snprintf(peerDotted, sizeof peerDotted, "%s", inet_ntoa(peer));
    ConnectMade(host, port);
    return Attach(s, peerDotted, port, 1);
}

int smCONNECTION::Attach(SOCKET s, const char* peer, int port, int byUs) {
    self = this;
    slotIndex = static_cast<int32_t>(this - ConnectionTable);
    recv.connection = slotIndex + 1;
    send.connection = slotIndex + 1;
    snprintf(peerText, sizeof peerText, "%s", peer ? peer : "");
    connectedByUs = byUs;
    peerPort = port;
    memset(&peerAddr, 0, sizeof peerAddr);
    peerAddr.sin_addr.s_addr = inet_addr(peerText);
    AtomicSet(pendingSends, 0);
    AtomicSet(pendingReads, 0);
    AtomicSet(partialMessage, 0);
    AtomicSet(readEvents, 0);
    for (int32_t& n : stats)
        AtomicSet(n, 0);
    AtomicSet(pendingRefused, 0);
    refusedLog = {};
    lastRecvTime = connectTime = lastKeepAlive = GetTickCount();
    lpPlayInfo = nullptr;
    sendSerial = kFirstSendSerial;
    highestSerial = 0;
    serialCount = 0;
    memset(serialHistory, 0, sizeof serialHistory);
    codeWordTag = kWrapTag;
    keyWord = static_cast<WORD>(ProtocolKeyByte | (ProtocolKeyByte << 8));
    // The socket, the threads, then the events: a notification that comes at once finds the
    // slot filled and its threads there to wake.
    AtomicSet(sock, static_cast<uint32_t>(s));
    NoteSocketSlot(static_cast<uint32_t>(s), slotIndex);
    StartThreads(3);
    selectResult = WSAAsyncSelect(s, NotifyWindow, WM_SOCKET_EVENT, FD_READ | FD_WRITE | FD_CLOSE);
    if (selectResult != 0) {
        const int error = WSAGetLastError();
        Logger::Instance()->Log(LOG_ERROR, "connection %d: socket events not selected: %s (error %d)",
                                slotIndex, DescribeSocketError(error), error);
    }
    int recvSize = 16384, sendSize = 32768;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&recvSize), sizeof recvSize);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendSize), sizeof sendSize);
    return 1;
}

void smCONNECTION::StartThreads(int flags) {
    // Handles of an earlier connection of this slot whose threads have ended.
    if (HANDLE h = AtomicExchange(recvThread, HANDLE{})) CloseHandle(h);
    if (HANDLE h = AtomicExchange(sendThread, HANDLE{})) CloseHandle(h);
    recv.sock = sock;
    send.sock = sock;
    // The flags are cleared here, before the threads exist, so a Close that comes at once is
    // never undone by a thread starting late.
    AtomicSet(recv.stop, 0);
    AtomicSet(recv.messageReady, 0);
    AtomicSet(recv.readRequests, 0);
    AtomicSet(recv.sleeping, 0);
    AtomicSet(send.stop, 0);
    AtomicSet(send.hasData, 0);
    AtomicSet(send.idle, 1);
    AtomicSet(send.writeReady, 1);
    AtomicSet(send.sleeping, 0);
    if (!NetworkServerMode) {
        if (flags & 1) {
            AtomicAdd(threadsAlive, 1);
            HANDLE h = CreateThread(nullptr, 0, RecvThreadProc, &recv, 0, nullptr);
            if (h) SetThreadPriority(h, THREAD_PRIORITY_ABOVE_NORMAL);
            AtomicSet(recvThread, h);
            if (!h) AtomicAdd(threadsAlive, -1);
        }
        if (flags & 2) {
            AtomicAdd(threadsAlive, 1);
            HANDLE h = CreateThread(nullptr, 0, SendThreadProc, &send, 0, nullptr);
            if (h) SetThreadPriority(h, THREAD_PRIORITY_ABOVE_NORMAL);
            AtomicSet(sendThread, h);
            if (!h) AtomicAdd(threadsAlive, -1);
        }
    }
    ownerUnit = nullptr;
}

int smCONNECTION::Close() {
    if (AtomicExchange(closing, 1) == 1) return 1; // already closing (a nested or concurrent call)
    if (AtomicGet(sock) == 0) {
        AtomicSet(closing, 0);
        return 1;
    }
    NotifyConnectionClosed(this);
    if (!NetworkServerMode) {
        AtomicSet(send.stop, 1);
        AtomicSet(recv.stop, 1);
        // Ends the stream both ways: a thread blocked on the socket returns, nothing more
        // arrives to be handed over and the peer sees the close at once.
        shutdown(sock, SD_BOTH);
        WakeThread(&sendThread);
        WakeThread(&recvThread);
        // Called from inside this connection's own hand-over, the receive thread waits for the
        // caller: it is not waited for, sees its stop flag once the hand-over returns and ends by
        // itself; the slot stays taken until it has (IsFree).
        const bool insideOwnHandOver =
            plat::IsServingSentMessage(NotifyWindow, WM_RECV_MESSAGE, reinterpret_cast<WPARAM>(&recv));
        WaitForThreads(this, insideOwnHandOver ? 1 : 0);
    } else {
        // The workers that serve it leave it: one inside a hand-over stops cutting after it, one
        // inside a call on the socket returns when the socket is closed below.
        AtomicSet(send.stop, 1);
        AtomicSet(recv.stop, 1);
        DetachConnection(this);
    }
    DropPendingSends(this);
    closesocket(sock);
    AtomicSet(recv.sock, 0u);
    AtomicSet(send.sock, 0u);
    AtomicSet(sock, 0u);
    AtomicSet(closing, 0);
    return 1;
}

int smCONNECTION::OnSocketEvent(int event) {
    switch (event & 0xFFFF) {
    case FD_READ:
        AtomicAdd(recv.readRequests, 1);
        if (!NetworkServerMode) {
            if (AtomicGet(RecvPollInterval) == 0) AtomicAdd(pendingReads, 1);
            AtomicAdd(readEvents, 1);
            lastResumeResult = static_cast<int32_t>(WakeThread(&recvThread));
        } else {
            AssignReceiveWorker(this);
        }
        break;
    case FD_WRITE:
        // Mend: the thread was resumed only when it already slept, so a write event that came
        // between its failed send and its suspension was lost; the 200 ms poll that would wake it
        // runs only while Main, Data and User are all up, so the login's Data link stalled with
        // its message half sent. Resumed whenever the area is busy: a wake that reaches the
        // thread before it suspends is kept.
        if (!AtomicGet(send.idle)) {
            if (!NetworkServerMode)
                WakeThread(&sendThread);
            else
                ResumeSendWorker(this);
        }
        AtomicSet(send.writeReady, 1);
        break;
    case FD_CLOSE:
        Close();
        break;
    default:
        break;
    }
    return 1;
}

int DispatchSocketEvent(SOCKET s, int event) {
    const uint32_t wanted = static_cast<uint32_t>(s);
    auto matches = [wanted](smCONNECTION& c) {
        const uint32_t cs = AtomicGet(c.sock);
        return cs != 0 && cs == wanted && AtomicGet(c.pendingReads) >= 0;
    };
    int result = 0;
    EnterTableLock();
    smCONNECTION* found = SlotFromHandle(AtomicGet(SocketSlotHint[wanted % SOCKET_HINT_SIZE]));
    if (!found || !matches(*found)) {
        found = nullptr;
        for (smCONNECTION& c : ConnectionSlots())
            if (matches(c)) {
                found = &c;
                NoteSocketSlot(wanted, c.slotIndex);
                break;
            }
    }
    if (found) result = found->OnSocketEvent(event);
    LeaveCriticalSection(&ConnectionTableLock);
    return result;
}

namespace {
// Lock held.
bool ForceRead(smCONNECTION& c) {
    if (AtomicGet(c.pendingReads) < 1 || !AtomicGet(c.recv.sleeping)) return false;
    AtomicAdd(c.pendingReads, -1);
    c.OnSocketEvent(FD_READ);
    AtomicAdd(c.stats[CONN_STAT_FORCED_READ], 1);
    AtomicAdd(ForcedReadCount, 1);
    return true;
}
} // namespace

int PollConnections() {
    int forced = 0;
    EnterTableLock();
    for (smCONNECTION& c : ConnectionSlots()) {
        if (AtomicGet(c.sock) == 0) continue;
        if (ForceRead(c)) ++forced;
        if (AtomicGet(c.pendingSends) > 0 && AtomicGet(c.send.sleeping)) ResendPendingSends(&c);
        if (!AtomicGet(c.send.idle) && AtomicGet(c.send.sleeping)) WakeThread(&c.sendThread);
    }
    LeaveCriticalSection(&ConnectionTableLock);
    return forced;
}

int CheckReceiveDeadlines() {
    if (!g_locksMade) return 0;
    int closed = 0;
    const DWORD now = GetTickCount();
    const DWORD limit =
        static_cast<DWORD>(MessageTimeoutMs > 0 ? MessageTimeoutMs : DEFAULT_MESSAGE_TIMEOUT_MS);
    EnterCriticalSection(&ConnectionTableLock);
    for (smCONNECTION& c : ConnectionSlots()) {
        if (AtomicGet(c.sock) == 0 || AtomicGet(c.pendingReads) < 0 || !AtomicGet(c.partialMessage)) continue;
        const DWORD waited = now - AtomicGet(c.partialSince);
        if (waited < limit) continue;
        Logger::Instance()->Log(LOG_ERROR,
                                "connection %d (%s): a message has been arriving for %u ms (limit %u ms); "
                                "stream closed",
                                c.slotIndex, c.peerText, static_cast<unsigned>(waited),
                                static_cast<unsigned>(limit));
        AtomicSet(c.partialMessage, 0);
        if (NetworkServerMode) {
            // The bytes held are dropped with the connection; its worker, if one is reading it
            // now, leaves it.
            c.Close();
            ++closed;
            continue;
        }
        // As for a bad size: nothing more is read, the links code sees a peer-closed connection
        // and the peer sees the close. The receive thread ends.
        AtomicSet(c.pendingReads, -1);
        AtomicSet(c.recv.readRequests, 0);
        AtomicSet(c.recv.stop, 1);
        shutdown(c.sock, SD_BOTH);
        WakeThread(&c.recvThread);
        ++closed;
    }
    LeaveCriticalSection(&ConnectionTableLock);
    return closed;
}

int ProbeConnectionRead(smCONNECTION* connection) {
    if (!connection) return 1;
    EnterTableLock();
    ForceRead(*connection);
    LeaveCriticalSection(&ConnectionTableLock);
    return 1;
}

smCONNECTION* FindConnectionByAddress(DWORD address) {
    for (smCONNECTION& c : ConnectionSlots())
        if (c.sock != 0 && c.peerAddr.sin_addr.s_addr == address) return &c;
    return nullptr;
}

smCONNECTION* FindConnectionByHost(const char* text) {
    if (!text) return nullptr;
    for (smCONNECTION& c : ConnectionSlots())
        if (c.sock != 0 && strcasecmp(c.peerText, text) == 0) return &c;
    return nullptr;
}

char* AddressToText(DWORD address) {
    in_addr a;
    a.s_addr = address;
    snprintf(g_addressText, sizeof g_addressText, "%s", inet_ntoa(a));
    return g_addressText;
}

DWORD GetLocalAddress() {
    hostent* h = gethostbyname("");
    if (!h || !h->h_addr_list || !h->h_addr_list[0]) return 0;
    DWORD a;
    memcpy(&a, h->h_addr_list[0], 4);
    return a;
}

char* GetLocalAddressText() {
    hostent* h = gethostbyname("");
    if (!h || !h->h_addr_list || !h->h_addr_list[0]) return nullptr;
    DWORD a;
    memcpy(&a, h->h_addr_list[0], 4);
    return AddressToText(a);
}

void LockConnectionTable() {
    EnterTableLock();
}
void UnlockConnectionTable() {
    LeaveCriticalSection(&ConnectionTableLock);
}
bool LockConnectionTableAhead() {
    if (!g_locksMade) return false;
    EnterTableLock();
    return true;
}

void CloseListenSocket() {
    if (ListenSocket != 0 && ListenSocket != INVALID_SOCKET) closesocket(ListenSocket);
    ListenSocket = 0;
}
