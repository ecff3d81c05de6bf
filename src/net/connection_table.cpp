#include "net/connection_table.h"

#include "app/logger.h"
#include "app/winmain.h"
#include "net/net_atomic.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "net/server_mode.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <thread>

smCONNECTION ConnectionTable[kMaxConnections];
HWND NotifyWindow = nullptr;
CRITICAL_SECTION ConnectionTableLock;
CRITICAL_SECTION SendAreaLock;
int NetworkServerMode = 0;
int RecvPollInterval = 0;
int FullReadCount = 0;
int ForcedReadCount = 0;
SOCKET ListenSocket = 0;

namespace {

bool g_locksMade = false;
DWORD g_mainThread = 0; // the thread that serves the notification window
char g_addressText[16];

constexpr int kCloseWaitMs = 2000;

smCONNECTION* SlotFromHandle(int32_t handle) {
    return handle >= 1 && handle <= kMaxConnections ? &ConnectionTable[handle - 1] : nullptr;
}

// Waits for the connection's threads to end. On the notification window's own thread it serves
// the messages they send meanwhile (a receive thread may be handing over a message), as a
// waiting Windows GUI thread does; anywhere else the main thread serves them.
void WaitForThreads(smCONNECTION* c) {
    const bool onMainThread = GetCurrentThreadId() == g_mainThread;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseWaitMs);
    while (AtomicGet(c->threadsAlive) > 0 && std::chrono::steady_clock::now() < deadline) {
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
        if (wait) WaitForSingleObject(wait, 1);
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (AtomicGet(c->threadsAlive) > 0)
        Logger::Instance()->Log(LOG_ERROR,
                                "connection %d: a socket thread did not end within %d ms; the slot stays "
                                "taken until it does",
                                c->slotIndex, kCloseWaitMs);
    if (HANDLE h = AtomicExchange(c->sendThread, HANDLE{})) CloseHandle(h);
    if (HANDLE h = AtomicExchange(c->recvThread, HANDLE{})) CloseHandle(h);
}

} // namespace

DWORD WakeThread(HANDLE* thread) {
    HANDLE h = AtomicGet(*thread);
    return h ? ResumeThread(h) : static_cast<DWORD>(-1);
}

smCONNECTION* smRECV_RECORD::Connection() const { return SlotFromHandle(connection); }
smCONNECTION* smSEND_RECORD::Connection() const { return SlotFromHandle(connection); }

int InitNetwork(int serverMode) {
    NotifyWindow = MainWindow;
    g_mainThread = GetCurrentThreadId();
    WSADATA data;
    int err = WSAStartup(MAKEWORD(2, 2), &data);
    if (err != 0) {
        char text[64];
        snprintf(text, sizeof text, "%d is the err", err);
        MessageBoxA(NotifyWindow, text, "Error", MB_OK);
    }
    for (int i = 0; i < kMaxConnections; ++i) {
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
        g_locksMade = true;
    }
    InitPendingRing();
    return 1;
}

bool smCONNECTION::IsFree() {
    if (AtomicGet(sock) != 0 || AtomicGet(threadsAlive) > 0) return false;
    return !NetworkServerMode || (!recvWorker && !sendWorker);
}

smCONNECTION* ConnectServer(const char* host, int port) {
    smCONNECTION* result = nullptr;
    EnterCriticalSection(&ConnectionTableLock);
    for (int i = 0; i < kMaxConnections; ++i) {
        if (!ConnectionTable[i].IsFree()) continue;
        if (ConnectionTable[i].Connect(host, port)) result = &ConnectionTable[i];
        break;
    }
    LeaveCriticalSection(&ConnectionTableLock);
    return result;
}

smCONNECTION* ConnectServerFromTop(const char* host, int port) {
    for (int i = kMaxConnections - 1; i >= 0; --i) {
        if (!ConnectionTable[i].IsFree()) continue;
        return ConnectionTable[i].Connect(host, port) ? &ConnectionTable[i] : nullptr;
    }
    return nullptr;
}

int smCONNECTION::Connect(const char* host, int port) {
    if (!host) return 0;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr(host);
    to.sin_port = htons(static_cast<USHORT>(port));
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == SOCKET_ERROR) {
        closesocket(s);
        return 0;
    }
    return Attach(s, host, port, 1);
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
    AtomicSet(readEvents, 0);
    for (int32_t& n : stats) AtomicSet(n, 0);
    AtomicSet(pendingRefused, 0);
    lastRecvTime = connectTime = GetTickCount();
    sendSerial = kFirstSendSerial;
    highestSerial = 0;
    serialCount = 0;
    memset(serialHistory, 0, sizeof serialHistory);
    codeWordTag = kWrapTag;
    keyWord = static_cast<WORD>(ProtocolKeyByte | (ProtocolKeyByte << 8));
    // The socket, the threads, then the events: a notification that comes at once finds the
    // slot filled and its threads there to wake.
    AtomicSet(sock, static_cast<uint32_t>(s));
    StartThreads(3);
    selectResult = WSAAsyncSelect(s, NotifyWindow, WM_SOCKET_EVENT, FD_READ | FD_WRITE | FD_CLOSE);
    if (selectResult != 0)
        Logger::Instance()->Log(LOG_ERROR, "connection %d: socket events not selected (error %d)", slotIndex,
                                WSAGetLastError());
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
    OnConnectionClosed(this);
    if (!NetworkServerMode) {
        AtomicSet(send.stop, 1);
        AtomicSet(recv.stop, 1);
        // Ends the stream both ways: a thread blocked on the socket returns, nothing more
        // arrives to be handed over and the peer sees the close at once.
        shutdown(sock, SD_BOTH);
        WakeThread(&sendThread);
        WakeThread(&recvThread);
        WaitForThreads(this);
    } else {
        DetachConnection(this);
    }
    DropPendingSends(this);
    closesocket(sock);
    recv.sock = 0;
    send.sock = 0;
    AtomicSet(sock, 0u);
    AtomicSet(closing, 0);
    return 1;
}

int smCONNECTION::OnSocketEvent(int event) {
    switch (event & 0xFFFF) {
    case FD_READ:
        AtomicAdd(recv.readRequests, 1);
        if (!NetworkServerMode) {
            if (RecvPollInterval == 0) AtomicAdd(pendingReads, 1);
            AtomicAdd(readEvents, 1);
            lastResumeResult = static_cast<int32_t>(WakeThread(&recvThread));
        } else {
            AssignReceiveWorker(this);
        }
        break;
    case FD_WRITE:
        // Resumed whenever the area is busy: a wake that reaches the thread before it suspends
        // is kept, so it cannot be lost between its test and its suspension.
        if (!NetworkServerMode && !AtomicGet(send.idle)) WakeThread(&sendThread);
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
    int result = 0;
    EnterCriticalSection(&ConnectionTableLock);
    for (smCONNECTION& c : ConnectionTable) {
        const uint32_t cs = AtomicGet(c.sock);
        if (cs != 0 && cs == static_cast<uint32_t>(s) && AtomicGet(c.pendingReads) >= 0) {
            result = c.OnSocketEvent(event);
            break;
        }
    }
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
    EnterCriticalSection(&ConnectionTableLock);
    for (smCONNECTION& c : ConnectionTable) {
        if (AtomicGet(c.sock) == 0) continue;
        if (ForceRead(c)) ++forced;
        if (AtomicGet(c.pendingSends) > 0 && AtomicGet(c.send.sleeping)) ResendPendingSend(&c);
        if (!AtomicGet(c.send.idle) && AtomicGet(c.send.sleeping)) WakeThread(&c.sendThread);
    }
    LeaveCriticalSection(&ConnectionTableLock);
    return forced;
}

int ProbeConnectionRead(smCONNECTION* connection) {
    if (!connection) return 1;
    EnterCriticalSection(&ConnectionTableLock);
    ForceRead(*connection);
    LeaveCriticalSection(&ConnectionTableLock);
    return 1;
}

smCONNECTION* FindConnectionByAddress(DWORD address) {
    for (smCONNECTION& c : ConnectionTable)
        if (c.sock != 0 && c.peerAddr.sin_addr.s_addr == address) return &c;
    return nullptr;
}

smCONNECTION* FindConnectionByHost(const char* text) {
    if (!text) return nullptr;
    for (smCONNECTION& c : ConnectionTable)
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

void LockConnectionTable() { EnterCriticalSection(&ConnectionTableLock); }
void UnlockConnectionTable() { LeaveCriticalSection(&ConnectionTableLock); }

void CloseListenSocket() {
    if (ListenSocket != 0 && ListenSocket != INVALID_SOCKET) closesocket(ListenSocket);
    ListenSocket = 0;
}
