// The server mode of the socket layer: a listening socket whose peers are accepted into the
// connection table, and two fixed pools of workers in place of the per-connection threads. A
// worker serves one connection at a time; a connection that finds every worker of a pool busy
// waits in that pool's queue, in arrival order.
#pragma once

#include "win32.h"
#include "winsock.h"

#include <atomic>
#include <cstdint>

struct smCONNECTION;

// The receive pool of a table of the default size. A receive worker hands each message over to
// the main thread and waits for it to be handled: the workers are the messages under way, so a
// larger table starts one more per CONNECTIONS_PER_RECEIVE_WORKER slots, up to RECEIVE_WORKER_MAX
// (with ten, four thousand players' position streams queued for seconds behind one another).
constexpr int RECEIVE_WORKER_COUNT = 10;
constexpr int RECEIVE_WORKER_MAX = 128;
constexpr int CONNECTIONS_PER_RECEIVE_WORKER = 32;
constexpr int SEND_WORKER_COUNT = 30;
// Each wait queue holds at least this many connections, and at least one place per table slot: a
// connection waits in a queue at most once.
constexpr int WAIT_QUEUE_MIN_SIZE = 512;
constexpr int LISTEN_BACKLOG = 32;
constexpr int SERVER_SOCKET_BUFFER_SIZE = 65536;
constexpr int HOST_NAME_SIZE = 128;
// The watch: a connection held by a worker for longer than this is closed.
constexpr DWORD WORKER_HOLD_LIMIT_MS = 15000;
// The watch: a worker asleep for longer than this on a connection that names another worker is
// detached.
constexpr DWORD WORKER_SLEEP_LIMIT_MS = 30000;

// One worker. The main thread and the workers share its words; each is atomic.
struct WorkerRecord {
    WorkerRecord* self;
    // 1 while the worker waits for its wake (idle, or holding a connection that waits for room
    // to send); a wake given before it waits is kept (a permit), so none is lost.
    std::atomic<int32_t> sleeping;
    // Its connection was closed under it: it lets go of it when it next runs.
    std::atomic<int32_t> detached;
    // The connection whose receive or send record it serves; null when idle.
    std::atomic<smCONNECTION*> connection;
    std::atomic<DWORD> sleepStart; // tick count
    HANDLE thread;
    HANDLE wake; // auto-reset event: the permit
    std::atomic<int32_t> stop;
    int32_t isSender; // a worker of the send pool
};

// How many workers of each pool the next StartWorkerPools starts: 1 up to the pool's size (0, or
// a count out of range, is the whole send pool and the receive workers for the table's size). A
// server on few cores may run fewer threads; the records of the workers not started are never
// chosen.
void SetWorkerCounts(int receive, int send);
// The receive workers started for a connection table of this size when no count is set.
int ReceiveWorkersFor(int tableSize);

extern WorkerRecord ReceiveWorkerPool[RECEIVE_WORKER_MAX];
extern WorkerRecord SendWorkerPool[SEND_WORKER_COUNT];
// Orders the pools and the queues. Taken after the connection-table lock and the send-area lock
// when a thread holds them; a worker takes the table lock only to close a connection, with this
// one left.
extern CRITICAL_SECTION WorkerLock;

// What the pools have done, for the server's status and the tests.
struct sWORKER_COUNTERS {
    std::atomic<int32_t> releases;    // a worker let go of a connection it was detached from or lost
    std::atomic<int32_t> mismatches;  // a connection named a worker that served another one
    std::atomic<int32_t> badStreams;  // streams closed for a declared size that is no message
    std::atomic<int32_t> watchCloses; // connections closed by the watch
};
extern sWORKER_COUNTERS WorkerCounters;

// The listening side.
extern char ServerHostName[HOST_NAME_SIZE];
extern sockaddr_in ListenAddress;

// Creates the worker lock, empties the queues (sized to the connection table) and starts the 30
// send and 10 receive workers. InitNetwork(1) calls it; a second call while they run does nothing.
void StartWorkerPools();
// Stops and joins every worker (each lets go of what it holds first) and frees the queues; the
// table size may be changed again after it. Called on the main thread.
void StopWorkerPools();
bool WorkerPoolsRunning();

// A slot takes a new peer: the unfinished bytes of its last connection are dropped.
void ResetServerStream(smCONNECTION* connection);
// FD_READ in server mode: a receive worker reads the connection now, or it waits in the queue.
void AssignReceiveWorker(smCONNECTION* connection);
// A message went into the idle send area: a send worker sends it now, or it waits in the queue.
void AssignSendWorker(smCONNECTION* connection);
// The same for several connections at once, in their order, under one take of the worker lock;
// the workers are woken after it is left.
void AssignSendWorkers(smCONNECTION* const* connections, int count);
// The send area is busy and the socket may take more (a write event, a Transmit that found the
// area busy): wakes the connection's send worker when it has one.
void ResumeSendWorker(smCONNECTION* connection);
// The same for several connections, under one take of the worker lock; the workers are woken
// after it is left.
void ResumeSendWorkers(smCONNECTION* const* connections, int count);
// smCONNECTION::Close in server mode: the connection leaves the queues and its workers.
void DetachConnection(smCONNECTION* connection);
// The server's timer: closes connections a worker has held too long and frees workers stuck on a
// connection that is no longer theirs. Gives the number of connections closed.
int WatchWorkers();

// The server console's status line.
int CountBusyReceiveWorkers(); // receive workers holding a connection
int CountActiveSendWorkers();  // send workers holding a connection and not waiting for room
int CountReceiveWaiters();     // connections waiting for a receive worker
int CountSendWaiters();        // connections waiting for a send worker

// The host-order address the listening socket binds when not found by name; 0 every address.
extern uint32_t ListenHostAddress;
// Opens the listening socket on the port (ListenHostAddress); accept events come to the
// notification window as WM_USER. 1, or 0 with the failure in the log and no listening socket.
int StartListenSocket(int port);
// Fills ListenAddress for the port. byName 0: the host name is stored and the address is
// ListenHostAddress;
// otherwise the stored host name is looked up (0 when it is unknown, logged).
int FillListenAddress(int port, int byName);
// Accepts the pending peer into the slot: 1; -2 when the event carries an error (nothing
// accepted); -3 when its events cannot be selected (the socket is closed); 0 when the accept
// fails.
int AcceptPeer(smCONNECTION* slot, SOCKET listenSocket, int event);
// A connection the game server has no room for: the busy greeting (with busyCount) goes out at
// once on its socket when nothing was sent on it yet, then it is closed. 1; 0 without a socket.
int TurnAwayConnection(smCONNECTION* connection, int busyCount);
