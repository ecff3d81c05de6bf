// The worker pools of the server mode. A receive worker reads a connection while it has bytes to
// give, hands each whole message over like the client's receive thread, and lets go of it as
// soon as nothing more can be read: the start of an unfinished message stays with the connection
// (its own stream buffer), so a slow sender never holds a worker. A send worker sends the send
// area like the client's send thread and keeps the connection only while the socket takes no
// more. Either pool's busy state sends a connection to its queue, once, in arrival order.
#include "net/server_mode.h"

#include "base/logger.h"
#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "net/wait_queue.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

WorkerRecord ReceiveWorkerPool[RECEIVE_WORKER_MAX];
WorkerRecord SendWorkerPool[SEND_WORKER_COUNT];
namespace {
int ReceiveWorkersAsked = 0; // 0: by the table's size
int SendWorkersStarted = SEND_WORKER_COUNT;
// Idle send workers a hand-over wakes at most: one per processor the process may run on. More
// could not run at once; each would take a processor from the step that woke it only to wait
// for it. The connections past them wait in the queue, which the woken ones serve in turn.
int SendWakesPerHandOver = SEND_WORKER_COUNT;
} // namespace
CRITICAL_SECTION WorkerLock;
sWORKER_COUNTERS WorkerCounters;

namespace {

WaitQueue ReceiveQueue, SendQueue;
// Per slot: the bytes of a message whose rest has not come yet, kept between workers.
smSTREAM_BUFFER* ServerStreams = nullptr;
bool PoolsRunning = false;
bool WorkerLockMade = false;

DWORD Now() {
    const DWORD now = GetTickCount();
    return now ? now : 1; // 0 means "not set"
}

void Wake(WorkerRecord* w) {
    SetEvent(w->wake);
}

// Waits for the permit: a wake given before the worker got here lets it through at once.
void WaitForWake(WorkerRecord* w) {
    WaitForSingleObject(w->wake, INFINITE);
}

void QueueReceiveWaiter(smCONNECTION* c) {
    ReceiveQueue.Push(c);
}

smCONNECTION* NextReceiveWaiter() {
    return ReceiveQueue.Pop();
}

smCONNECTION* NextSendWaiter() {
    return SendQueue.Pop();
}

// Lock held. A worker that is asleep without a connection.
template <size_t N> WorkerRecord* FindIdleWorker(WorkerRecord (&pool)[N]) {
    for (WorkerRecord& w : pool)
        if (w.sleeping && !w.connection.load()) return &w;
    return nullptr;
}

// The connection's pointer to its worker of w's pool.
WorkerRecord*& PoolPointer(smCONNECTION* c, const WorkerRecord* w) {
    return w->isSender ? c->sendWorker : c->recvWorker;
}

// Lock held: the worker takes the connection up.
void Give(WorkerRecord* w, smCONNECTION* c) {
    w->detached = 0;
    w->connection = c;
    AtomicSet(PoolPointer(c, w), w);
}

// Lock held: an idle worker of the pool takes c up and is woken; false when none is idle.
template <size_t N> bool GiveIdleWorker(WorkerRecord (&pool)[N], smCONNECTION* c) {
    WorkerRecord* idle = FindIdleWorker(pool);
    if (!idle) return false;
    Give(idle, c);
    Wake(idle);
    return true;
}

uint32_t& AssignTime(smCONNECTION* c, const WorkerRecord* w) {
    return w->isSender ? c->send.assignTime : c->recv.assignTime;
}

bool Lost(const WorkerRecord* w, smCONNECTION* c) {
    return w->detached || w->stop || AtomicGet(c->sock) == 0 || AtomicGet(PoolPointer(c, w)) != w;
}

enum { LET_GO_LOST, LET_GO_DONE };

// The worker is done with c (LET_GO_DONE: nothing more to read or send) or lost it (detached from
// it, c lost its socket or names another worker: a counted release). Gives c itself when the
// worker is to go on with it after all (a read event or a message came while it was at it: the
// look and the release are one step under the lock, so such a wake is never lost); else the next
// waiting connection, which the worker now holds; null when it has gone to sleep.
smCONNECTION* LetGo(WorkerRecord* w, smCONNECTION* c, int how) {
    EnterCriticalSection(&WorkerLock);
    // Done with it, but detached from it (or it lost its socket) meanwhile: a release all the same.
    if (how == LET_GO_DONE && Lost(w, c)) how = LET_GO_LOST;
    if (how == LET_GO_DONE) {
        const bool more = w->isSender ? AtomicGet(c->send.hasData) != 0 : AtomicTakeOne(c->pendingReads);
        if (more) {
            if (!w->isSender) AtomicSet(c->recv.assignTime, Now());
            LeaveCriticalSection(&WorkerLock);
            return c;
        }
    }
    WorkerRecord*& named = PoolPointer(c, w);
    if (AtomicGet(named) == w) {
        AtomicSet(named, static_cast<WorkerRecord*>(nullptr));
        AtomicSet(AssignTime(c, w), 0u);
    }
    // The count and the detach mark settle before the worker is seen without a connection, so
    // whoever waits for that sees them too.
    if (how == LET_GO_LOST) ++WorkerCounters.releases;
    w->detached = 0;
    w->connection = nullptr;
    // After a close too: the waiting connections have had their events already, and would
    // otherwise wait until some other worker finishes.
    smCONNECTION* next = nullptr;
    if (!w->stop) next = w->isSender ? NextSendWaiter() : NextReceiveWaiter();
    if (next) {
        Give(w, next);
    } else {
        w->sleepStart = Now();
        w->sleeping = 1;
    }
    LeaveCriticalSection(&WorkerLock);
    return next;
}

// Reads c while it has bytes to give; gives what LetGo gives.
smCONNECTION* ServeReceive(WorkerRecord* w, smCONNECTION* c) {
    smRECV_RECORD* rec = &c->recv;
    smSTREAM_BUFFER& stream = ServerStreams[c->slotIndex];
    for (;;) {
        if (Lost(w, c) || AtomicGet(rec->stop)) return LetGo(w, c, LET_GO_LOST);
        const bool startsMessage = stream.held == 0;
        const int room = stream.Room();
        const int got = ::recv(AtomicGet(c->sock), reinterpret_cast<char*>(stream.Tail()), room, 0);
        if (got <= 0) {
            const int error = got < 0 ? WSAGetLastError() : 0;
            if (got == 0 || error != WSAEWOULDBLOCK) {
                const bool pending = AtomicGet(c->pendingReads) > 0;
                AtomicAdd(c->stats[pending ? CONN_STAT_RECV_FAIL_PENDING : CONN_STAT_RECV_FAIL_OTHER], 1);
                AtomicSet(c->pendingReads, got == 0 ? -1 : 0);
            }
            AtomicSet(rec->readRequests, 0);
            return LetGo(w, c, LET_GO_DONE);
        }
        if (got == room) AtomicAdd(FullReadCount, 1);
        AtomicAdd(c->stats[CONN_STAT_RECV], 1);
        stream.held += got;
        AtomicTakeOne(rec->readRequests);
        const int end = HandOverMessages(c, rec, stream, startsMessage);
        if (end == HANDOVER_BAD_SIZE) {
            ++WorkerCounters.badStreams;
            LockConnectionTable();
            c->Close();
            UnlockConnectionTable();
            return LetGo(w, c, LET_GO_LOST);
        }
        // A used-up buffer lets go (the socket's next read event brings the connection back);
        // otherwise the rest of a message may be there already.
        if (end == HANDOVER_USED_UP) {
            AtomicSet(rec->readRequests, 0);
            return LetGo(w, c, LET_GO_DONE);
        }
    }
}

// Lock held, w about to wait for room in its socket: an idle worker takes the next waiting
// connection in its place (given back to be woken after the lock is left), so a slow reader never
// holds up the queue behind it.
WorkerRecord* HandOnSendQueue() {
    if (SendQueue.Count() == 0) return nullptr;
    WorkerRecord* idle = FindIdleWorker(SendWorkerPool);
    if (!idle) return nullptr;
    smCONNECTION* next = NextSendWaiter();
    if (!next) return nullptr;
    Give(idle, next);
    return idle;
}

// Sends c's send area until it is out and nothing more waits in it; gives what LetGo gives.
smCONNECTION* ServeSend(WorkerRecord* w, smCONNECTION* c) {
    smSEND_RECORD* rec = &c->send;
    int remaining = 0, position = 0;
    for (;;) {
        if (Lost(w, c) || AtomicGet(rec->stop)) return LetGo(w, c, LET_GO_LOST);
        if (AtomicExchange(rec->hasData, 0)) {
            remaining = rec->length;
            position = 0;
            AtomicSet(rec->assignTime, Now()); // each message has its own time to leave
        }
        if (remaining > 0 && !SendAreaRest(c, rec, remaining, position)) {
            // The socket takes no more: asleep with the connection until a write event (or a
            // close) wakes it.
            EnterCriticalSection(&WorkerLock);
            w->sleepStart = Now();
            w->sleeping = 1;
            WorkerRecord* stand = HandOnSendQueue();
            LeaveCriticalSection(&WorkerLock);
            if (stand) Wake(stand);
            AtomicSet(rec->sleeping, 1);
            WaitForWake(w);
            AtomicSet(rec->sleeping, 0);
            w->sleeping = 0;
            continue;
        }
        // Sent (OnSendComplete may have put the next pending message in the area).
        smCONNECTION* next = LetGo(w, c, LET_GO_DONE);
        if (next != c) return next;
    }
}

// Serves the connections it is given until none is left, then waits for the next.
DWORD WINAPI WorkerProc(LPVOID param) {
    WorkerRecord* w = static_cast<WorkerRecord*>(param);
    // The world step comes first on the server's few cores: dozens of workers woken by a step's
    // sends would otherwise share the processor with it evenly and stretch the step many times
    // over. What they do waits for the step in any case (the messages they hand over are handled
    // by its thread).
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
    while (!w->stop) {
        WaitForWake(w);
        // A connection given just before a stop is let go at once (ServeX sees the stop).
        EnterCriticalSection(&WorkerLock);
        smCONNECTION* c = w->connection.load();
        if (c) w->sleeping = 0; // else a wake meant for an earlier connection: still idle
        LeaveCriticalSection(&WorkerLock);
        while (c) {
            // Each time it takes a connection up (one that names it: the watch may wake it on
            // one that does not, which it only lets go).
            if (AtomicGet(PoolPointer(c, w)) == w) AtomicSet(AssignTime(c, w), Now());
            if (!w->isSender) {
                AtomicSet(c->recv.messageReady, 0);
                // What the poll's forced read looks for: the connection may be woken to read.
                AtomicSet(c->recv.sleeping, 1);
            }
            smCONNECTION* next = w->isSender ? ServeSend(w, c) : ServeReceive(w, c);
            while (next == c)
                next = w->isSender ? ServeSend(w, c) : ServeReceive(w, c);
            c = next;
        }
    }
    return 1;
}

DWORD WINAPI ReceiveWorkerProc(LPVOID param) {
    return WorkerProc(param);
}

DWORD WINAPI SendWorkerProc(LPVOID param) {
    return WorkerProc(param);
}

bool StartWorker(WorkerRecord& w, bool sender) {
    w.self = &w;
    w.sleeping = 1; // asleep from the start: FindIdleWorker may give it a connection at once
    w.detached = 0;
    w.connection = nullptr;
    w.sleepStart = Now();
    w.stop = 0;
    w.isSender = sender ? 1 : 0;
    w.wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    w.thread = w.wake ? CreateThread(nullptr, 0, sender ? SendWorkerProc : ReceiveWorkerProc, &w, 0, nullptr)
                      : nullptr;
    if (!w.thread) {
        Logger::Instance()->Log(LOG_ERROR, "socket layer: a %s worker could not be started",
                                sender ? "send" : "receive");
        w.sleeping = 0; // never chosen
        return false;
    }
    return true;
}

// A worker of the pool that does not run: never chosen, nothing to stop.
void LeaveUnstarted(WorkerRecord& w, bool sender) {
    w.self = &w;
    w.sleeping = 0;
    w.detached = 0;
    w.connection = nullptr;
    w.sleepStart = Now();
    w.stop = 0;
    w.isSender = sender ? 1 : 0;
    w.wake = nullptr;
    w.thread = nullptr;
}

template <size_t N> void StopPool(WorkerRecord (&pool)[N]) {
    for (WorkerRecord& w : pool) {
        w.stop = 1;
        if (w.wake) Wake(&w);
    }
    for (WorkerRecord& w : pool) {
        if (w.thread) {
            // A worker inside a hand-over to this thread is served while it is waited for.
            int waited = 0;
            while (WaitForSingleObject(w.thread, 1) == WAIT_TIMEOUT && ++waited < 5000) {
                MSG m;
                PeekMessageA(&m, NotifyWindow, WM_RECV_MESSAGE, WM_RECV_MESSAGE, PM_NOREMOVE);
                Wake(&w);
            }
            if (waited >= 5000)
                Logger::Instance()->Log(LOG_ERROR, "socket layer: a worker did not end within 5 s");
            CloseHandle(w.thread);
            w.thread = nullptr;
        }
        if (w.wake) CloseHandle(w.wake);
        w.wake = nullptr;
        w.sleeping = 0;
        w.connection = nullptr;
    }
}

template <size_t N> int CountHolding(WorkerRecord (&pool)[N], bool awakeOnly) {
    int n = 0;
    for (WorkerRecord& w : pool)
        if (w.connection.load() && (!awakeOnly || !w.sleeping)) ++n;
    return n;
}

} // namespace

void SetWorkerCounts(int receive, int send) {
    ReceiveWorkersAsked = receive > 0 && receive <= RECEIVE_WORKER_MAX ? receive : 0;
    SendWorkersStarted = send > 0 && send <= SEND_WORKER_COUNT ? send : SEND_WORKER_COUNT;
}

void StartWorkerPools() {
    if (PoolsRunning) return;
    if (!WorkerLockMade) {
        InitializeCriticalSection(&WorkerLock);
        WorkerLockMade = true;
    }
    EnterCriticalSection(&WorkerLock);
    ReceiveQueue.Reset(ConnectionTableSize, WAIT_QUEUE_MIN_SIZE);
    SendQueue.Reset(ConnectionTableSize, WAIT_QUEUE_MIN_SIZE);
    LeaveCriticalSection(&WorkerLock);
    // Zeroed pages: the buffers of slots never used cost no memory.
    ServerStreams = static_cast<smSTREAM_BUFFER*>(
        calloc(static_cast<size_t>(ConnectionTableSize), sizeof(smSTREAM_BUFFER)));
    PoolsRunning = true;
    DWORD_PTR processors = 0, system = 0;
    int usable = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &processors, &system))
        for (; processors; processors &= processors - 1)
            ++usable;
    SendWakesPerHandOver = std::clamp(usable, 1, SEND_WORKER_COUNT);
    for (int i = 0; i < SEND_WORKER_COUNT; ++i)
        if (i < SendWorkersStarted)
            StartWorker(SendWorkerPool[i], true);
        else
            LeaveUnstarted(SendWorkerPool[i], true);
    const int receivers = ReceiveWorkersAsked ? ReceiveWorkersAsked : ReceiveWorkersFor(ConnectionTableSize);
    for (int i = 0; i < RECEIVE_WORKER_MAX; ++i)
        if (i < receivers)
            StartWorker(ReceiveWorkerPool[i], false);
        else
            LeaveUnstarted(ReceiveWorkerPool[i], false);
}

void StopWorkerPools() {
    if (!PoolsRunning) return;
    StopPool(ReceiveWorkerPool);
    StopPool(SendWorkerPool);
    EnterCriticalSection(&WorkerLock);
    ReceiveQueue.Clear();
    SendQueue.Clear();
    LeaveCriticalSection(&WorkerLock);
    free(ServerStreams);
    ServerStreams = nullptr;
    PoolsRunning = false;
}

int ReceiveWorkersFor(int tableSize) {
    return std::clamp(tableSize / CONNECTIONS_PER_RECEIVE_WORKER, RECEIVE_WORKER_COUNT, RECEIVE_WORKER_MAX);
}

bool WorkerPoolsRunning() {
    return PoolsRunning;
}

void ResetServerStream(smCONNECTION* c) {
    if (ServerStreams && c) ServerStreams[c->slotIndex].held = 0;
}

void AssignReceiveWorker(smCONNECTION* c) {
    if (!c || !PoolsRunning) return;
    EnterCriticalSection(&WorkerLock);
    if (WorkerRecord* w = AtomicGet(c->recvWorker)) {
        // At it now: it reads once more before it lets go.
        if (!w->sleeping) AtomicSet(c->pendingReads, 1);
        Wake(w);
    } else if (!ReceiveQueue.Has(c) && !GiveIdleWorker(ReceiveWorkerPool, c)) {
        QueueReceiveWaiter(c);
    }
    LeaveCriticalSection(&WorkerLock);
}

void AssignSendWorker(smCONNECTION* c) {
    if (!c || !PoolsRunning) return;
    EnterCriticalSection(&WorkerLock);
    if (WorkerRecord* w = AtomicGet(c->sendWorker)) {
        Wake(w);
    } else if (!SendQueue.Has(c) && !GiveIdleWorker(SendWorkerPool, c)) {
        SendQueue.Push(c);
    }
    LeaveCriticalSection(&WorkerLock);
}

void AssignSendWorkers(smCONNECTION* const* connections, int count) {
    if (!connections || count <= 0 || !PoolsRunning) return;
    // A worker woken inside the lock would run on one of the server's few cores at once and wait
    // there for the lock the waker still holds: the wakes go out after it.
    std::vector<WorkerRecord*> woken;
    woken.reserve(static_cast<size_t>(count));
    EnterCriticalSection(&WorkerLock);
    // A worker becomes idle only under the lock: once none is, the rest of the connections queue
    // without a look at the whole pool each. The same once as many are woken as processors run.
    bool anyIdle = true;
    int fresh = 0;
    for (int i = 0; i < count; ++i) {
        smCONNECTION* c = connections[i];
        if (!c) continue;
        if (WorkerRecord* w = AtomicGet(c->sendWorker)) {
            woken.push_back(w);
        } else if (!SendQueue.Has(c)) {
            WorkerRecord* idle = anyIdle ? FindIdleWorker(SendWorkerPool) : nullptr;
            anyIdle = idle != nullptr && ++fresh < SendWakesPerHandOver;
            if (idle) {
                Give(idle, c);
                woken.push_back(idle);
            } else {
                SendQueue.Push(c);
            }
        }
    }
    LeaveCriticalSection(&WorkerLock);
    for (WorkerRecord* w : woken)
        Wake(w);
}

void ResumeSendWorker(smCONNECTION* c) {
    if (!c || !PoolsRunning) return;
    EnterCriticalSection(&WorkerLock);
    if (WorkerRecord* w = AtomicGet(c->sendWorker)) Wake(w);
    LeaveCriticalSection(&WorkerLock);
}

void ResumeSendWorkers(smCONNECTION* const* connections, int count) {
    if (!connections || count <= 0 || !PoolsRunning) return;
    // Woken after the lock is left, as AssignSendWorkers wakes them.
    std::vector<WorkerRecord*> woken;
    woken.reserve(static_cast<size_t>(count));
    EnterCriticalSection(&WorkerLock);
    for (int i = 0; i < count; ++i)
        if (connections[i])
            if (WorkerRecord* w = AtomicGet(connections[i]->sendWorker)) woken.push_back(w);
    LeaveCriticalSection(&WorkerLock);
    for (WorkerRecord* w : woken)
        Wake(w);
}

void DetachConnection(smCONNECTION* c) {
    if (!c || !PoolsRunning) return;
    EnterCriticalSection(&WorkerLock);
    ReceiveQueue.Remove(c);
    SendQueue.Remove(c);
    for (WorkerRecord** named : {&c->recvWorker, &c->sendWorker}) {
        WorkerRecord* w = AtomicGet(*named);
        if (!w) continue;
        if (w->connection.load() == c) {
            w->detached = 1;
            Wake(w);
        } else {
            AtomicSet(*named, static_cast<WorkerRecord*>(nullptr));
            ++WorkerCounters.mismatches;
        }
    }
    LeaveCriticalSection(&WorkerLock);
}

int WatchWorkers() {
    if (!PoolsRunning) return 0;
    std::vector<smCONNECTION*> collected;
    const DWORD now = GetTickCount();
    EnterCriticalSection(&WorkerLock);
    auto watch = [&](WorkerRecord& w) {
        smCONNECTION* c = w.connection.load();
        if (!c) return;
        if (w.sleeping && w.detached) Wake(&w);
        const DWORD assigned = AtomicGet(AssignTime(c, &w));
        if (assigned != 0 && now - assigned > WORKER_HOLD_LIMIT_MS) {
            collected.push_back(c);
        } else if (w.sleeping && AtomicGet(PoolPointer(c, &w)) != &w &&
                   now - w.sleepStart.load() > WORKER_SLEEP_LIMIT_MS) {
            w.detached = 1;
            Wake(&w);
        }
    };
    for (WorkerRecord& w : ReceiveWorkerPool)
        watch(w);
    for (WorkerRecord& w : SendWorkerPool)
        watch(w);
    LeaveCriticalSection(&WorkerLock);
    int closed = 0;
    for (smCONNECTION* c : collected) {
        if (AtomicGet(c->sock) == 0) continue;
        Logger::Instance()->Log(LOG_ERROR, "connection %d (%s): held by a worker for more than %u ms; closed",
                                c->slotIndex, c->peerText, static_cast<unsigned>(WORKER_HOLD_LIMIT_MS));
        c->Close();
        ++WorkerCounters.watchCloses;
        ++closed;
    }
    return closed;
}

int CountBusyReceiveWorkers() {
    return CountHolding(ReceiveWorkerPool, false);
}

int CountActiveSendWorkers() {
    return CountHolding(SendWorkerPool, true);
}

namespace {
int CountWaiters(const WaitQueue& queue) {
    if (!PoolsRunning) return 0;
    EnterCriticalSection(&WorkerLock);
    const int n = queue.Count();
    LeaveCriticalSection(&WorkerLock);
    return n;
}
} // namespace

int CountReceiveWaiters() {
    return CountWaiters(ReceiveQueue);
}

int CountSendWaiters() {
    return CountWaiters(SendQueue);
}
