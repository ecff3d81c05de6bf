// The connection table of the socket layer: one smCONNECTION per TCP connection. On the client
// each has a receive thread that cuts the stream into whole messages and hands them to the main
// thread (WM_USER+11, synchronous) and a send thread that writes the send area; in server mode
// worker pools serve them instead (server_mode.h).
#pragma once

#include "win32.h"
#include "winsock.h"

#include "base/log_repeats.h"
#include "net/protocol.h"

#include <span>

struct smCONNECTION;
struct smUNIT;
struct WorkerRecord;
struct rsPLAYINFO;

// Slots of the table: 64 on the client and by default on the server, whose player capacity may
// raise it (SetConnectionTableSize, before InitNetwork).
constexpr int DEFAULT_CONNECTION_TABLE_SIZE = 64;
constexpr int MAX_CONNECTION_TABLE_SIZE = 4096;

// Window messages of the socket layer, all to the notification window.
constexpr UINT WM_SOCKET_ACCEPT = WM_USER;         // listening socket, event (server mode)
constexpr UINT WM_SOCKET_EVENT = WM_USER + 1;      // socket, event | error << 16
constexpr UINT WM_SEND_COMPLETE = WM_USER + 10;    // send record (ignored)
constexpr UINT WM_RECV_MESSAGE = WM_USER + 11;     // receive record, synchronous
constexpr UINT WM_CONNECT_PEER = WM_USER + 12;     // IPv4 address of a peer
constexpr UINT WM_CLOSE_CONNECTION = WM_USER + 13; // connection

// The receive record: handed to the main thread with each message and copied whole by the
// receive dispatcher, so its layout is fixed (the message at byte 44, 8492 bytes in all).
struct smRECV_RECORD {
    int32_t connection; // slot of the owning connection + 1
    uint32_t sock;
    int32_t size; // of the message in the area
    uint32_t code;
    int32_t bytesHeld; // stream bytes held when the message was handed over, it included
    int32_t readRequests;
    int32_t messageReady;
    int32_t sleeping; // 1 while the thread is suspended or sleeping
    int32_t reserved;
    int32_t stop;
    uint32_t assignTime; // server mode
    BYTE data[kSendAreaSize];

    smCONNECTION* Connection() const;
};
static_assert(offsetof(smRECV_RECORD, data) == 44 && sizeof(smRECV_RECORD) == 8492);

// The send record: one message at a time in the send area.
struct smSEND_RECORD {
    int32_t connection; // slot of the owning connection + 1
    uint32_t sock;
    int32_t reserved[2];
    int32_t length;  // bytes in the area
    int32_t hasData; // a new message waits in the area
    int32_t idle;    // the area is free for the next message
    int32_t sleeping;
    int32_t writeReady; // set by each write event
    int32_t stop;
    uint32_t assignTime; // server mode
    BYTE data[kSendAreaSize];

    smCONNECTION* Connection() const;
};
static_assert(offsetof(smSEND_RECORD, data) == 44 && sizeof(smSEND_RECORD) == 8492);

// Per-connection statistics, indices of smCONNECTION::stats.
enum {
    CONN_STAT_RECV = 0,
    CONN_STAT_SEND = 1,
    CONN_STAT_FORCED_READ = 2,
    CONN_STAT_RECV_FAIL_PENDING = 3,
    CONN_STAT_SEND_ERROR = 4,
    CONN_STAT_RECV_FAIL_OTHER = 5,
};

struct smCONNECTION {
    smCONNECTION* self;
    int32_t slotIndex;
    uint32_t sock; // 0 = slot free
    // What every message sent to the connection reads or writes, in the first cache lines and
    // right ahead of the send record's own words: a server step sends to thousands of
    // connections, and these fields spread over the 17 KB of the slot cost it a cache miss each.
    int32_t sendSerial;
    int32_t pendingSends; // entries of this connection in the PendingSendRing
    // Its oldest and newest entries there, as ring index + 1 (0: none; a zeroed slot has none).
    // Under the ring's lock: a put or a resend finds the connection's chain here, with no look-up
    // and nothing allocated per message.
    int32_t pendingHead, pendingTail;
    // Server mode, main thread, under the send-area lock: 1 while the running step gathers this
    // connection's messages in its send area (HoldSends); no worker has the area meanwhile.
    int32_t sendAreaHeld;
    // Server mode, main thread: 1 while the running step gathers this connection's messages
    // behind the send area a worker still has (they go to the pending ring after the step).
    int32_t stepBacklog;
    DWORD codeWordTag;
    WORD keyWord;
    sockaddr_in peerAddr;     // its first address byte is the key byte of the wrapped form
    WorkerRecord* sendWorker; // server mode
    smSEND_RECORD send;
    smUNIT* ownerUnit;
    HANDLE recvThread;
    HANDLE sendThread;
    smRECV_RECORD recv;
    WorkerRecord* recvWorker; // server mode
    int32_t selectResult;
    char peerText[16];
    int32_t peerPort;
    DWORD lastRecvTime;
    DWORD connectTime;
    DWORD lastKeepAlive;    // set on connect; the game server's link rules renew it
    rsPLAYINFO* lpPlayInfo; // the game server's player record, attached by the server
    int32_t pendingReads;   // -1 after the peer closed the connection
    int32_t readEvents;
    int32_t highestSerial;
    int32_t serialHistory[kSerialWindow];
    int32_t serialCount;
    int32_t connectedByUs;
    int32_t addrLength;
    int32_t lastResumeResult;
    int32_t stats[6];
    // Threads of this connection still running; a slot is reused only once they have ended.
    int32_t threadsAlive;
    int32_t closing;
    // 1 while a connect to this slot is under way outside the connection-table lock.
    int32_t connectPending;
    // Set by the receive thread (a receive worker in server mode) while the start of a message
    // waits for the rest: the tick count when that message began to arrive
    // (CheckReceiveDeadlines closes a stream that takes longer than MessageTimeoutMs).
    int32_t partialMessage;
    DWORD partialSince;
    // Messages refused by the pending ring: this connection's share of it was taken (a peer that
    // stopped reading), or every entry was. The refusals are logged through refusedLog.
    int32_t pendingRefused;
    sLOG_REPEATS refusedLog; // under the pending-ring lock

    int Connect(const char* host, int port);
    void StartThreads(int flags);
    int Close();
    int OnSocketEvent(int event);

    // The send path.
    int Send(const void* message, int length, int queueIfBusy);
    int SendFixedKey(const void* message, int length, int queueIfBusy);
    int Transmit(const void* message, int length, int queueIfBusy);
    int IsSerialSeen(int serial);
    void RecordSerial(int serial);
    // The receive checks on a serial: 0 when it was seen or is too old, else records it and gives 1.
    int AcceptSerial(int serial);

    // Fills the slot for a connected socket (steps after the connect itself: selection, reset,
    // threads, buffer sizes). Connect uses it; accepted peers use it too.
    int Attach(SOCKET s, const char* peer, int port, int byUs);
    // True when the slot holds no socket, no connect is under way to it and no thread of an
    // earlier connection still runs.
    bool IsFree();
    // Takes a free slot for a connect made outside the connection-table lock: true when this
    // caller has it (release it with connectPending = 0).
    bool Reserve();
};

extern smCONNECTION* ConnectionTable; // ConnectionTableSize slots
extern int ConnectionTableSize;
// The slots of the table, for passes over all of them.
inline std::span<smCONNECTION> ConnectionSlots() {
    return {ConnectionTable, static_cast<size_t>(ConnectionTableSize)};
}
// Gives the table `size` slots (DEFAULT_CONNECTION_TABLE_SIZE..MAX_CONNECTION_TABLE_SIZE), all
// free. Made before InitNetwork: refused (0) while a slot is in use or the worker pools run, and
// for a size out of range; 1 when the table has that size.
int SetConnectionTableSize(int size);
extern HWND NotifyWindow;
// Lock order, outermost first: ConnectionTableLock, the game server's update lock (its
// closing of a connection runs inside it), PlayerTableLock, PendingRingLock, SendAreaLock. The
// table lock can be held around a receive hand-over: DispatchSocketEvent holds it through an
// FD_CLOSE, and Close serves hand-overs while it waits for the threads. So code
// that runs under the player table lock (message handlers, OnConnectionClosed) never takes the
// table lock: no ConnectServer, DispatchSocketEvent, PollConnections, ProbeConnectionRead or
// LockConnectionTable there (taking it logs the fault). Close and the send path take no table lock.
// The client's receive dispatcher takes the table lock ahead of the player table lock
// (LockConnectionTableAhead): a handler may pump window messages while a load runs, and a socket
// event or a timer served there takes the table lock.
extern CRITICAL_SECTION ConnectionTableLock;
extern CRITICAL_SECTION SendAreaLock;
extern int NetworkServerMode;
extern int RecvPollInterval; // ms; 0 = an idle receive thread suspends itself (read through AtomicGet)
extern int FullReadCount;
extern int ForcedReadCount;
extern SOCKET ListenSocket; // server mode

// How long the client's connections may wait, in ms, from "update.ini", section [Network]:
//   ConnectTimeout  name lookup and connect of a game-server link (default 10000)
//   MessageTimeout  a message that has started to arrive must be complete within this (default 30000)
constexpr int DEFAULT_CONNECT_TIMEOUT_MS = 10000;
constexpr int DEFAULT_MESSAGE_TIMEOUT_MS = 30000;
extern int ConnectTimeoutMs;
extern int MessageTimeoutMs;
// Reads both from the settings file (a Windows path); a missing or non-positive value keeps the
// default. InitNetwork reads ".\update.ini".
void ReadNetworkSettings(const char* path);

// A host text as the connection code takes it: a dotted IPv4 address of four decimal parts, or a
// host name that the platform's name lookup resolves within timeoutMs. 1 with the address
// (network order), else 0 with the Winsock error set (WSAHOST_NOT_FOUND for a text that is
// neither, WSAETIMEDOUT for a lookup that took too long).
int ResolveHostAddress(const char* host, DWORD timeoutMs, DWORD* address);
// 1 for exactly four decimal parts 0..255 without leading zeros, separated by dots ("127.0",
// "1.2.3.4.5" and "010.0.0.1" are not).
int IsDottedQuad(const char* text);
// A short text for a Winsock error ("connection refused", "timed out", ...).
const char* DescribeSocketError(int error);

int InitNetwork(int serverMode);
smCONNECTION* ConnectServer(const char* host, int port);
smCONNECTION* ConnectServerFromTop(const char* host, int port);
int DispatchSocketEvent(SOCKET s, int event);
int PollConnections();
// Closes the stream of every connection whose message has been arriving for longer than
// MessageTimeoutMs, with a log line, as a bad size is (in server mode the connection is closed);
// the window's 200 ms timer calls it, the server's timer in server mode. Gives the number closed.
int CheckReceiveDeadlines();
int ProbeConnectionRead(smCONNECTION* connection);
smCONNECTION* FindConnectionByAddress(DWORD address);
smCONNECTION* FindConnectionByHost(const char* text);
char* AddressToText(DWORD address);
char* GetLocalAddressText();
DWORD GetLocalAddress();
void LockConnectionTable();
void UnlockConnectionTable();
// For code about to take the player table lock: takes the table lock first, in the order above,
// once InitNetwork has made it. True when taken; release it then with UnlockConnectionTable.
bool LockConnectionTableAhead();
void CloseListenSocket();

// Resumes one of a connection's threads. Close may release the handle on another thread at the
// same time; a released handle is simply not resumed.
DWORD WakeThread(HANDLE* thread);

DWORD WINAPI RecvThreadProc(LPVOID record);
DWORD WINAPI SendThreadProc(LPVOID record);
void OnSendComplete(smSEND_RECORD* record);
// Sends the rest of the message in the send area from position; once it is all out marks the
// area idle and calls OnSendComplete (1). 0 when the socket took no more (a send error, counted)
// or nothing was under way.
int SendAreaRest(smCONNECTION* c, smSEND_RECORD* rec, int& remaining, int& position);

// The receive thread's stream buffer: bytes in, whole messages out, oldest first.
struct smSTREAM_BUFFER {
    BYTE buffer[kMaxMessageSize];
    int held;

    BYTE* Tail() { return buffer + held; }
    int Room() const { return kMaxMessageSize - held; }
    // The size of the whole message at the start of the buffer: > 0 when it is all there, 0 when
    // more bytes are needed, -1 when its declared size cannot be a message (below 8 or above
    // 8192: the stream cannot be cut any further).
    int NextMessage() const;
    // Drops the first message and moves the rest to the front.
    void Consume(int size);
};

// How a pass of HandOverMessages ended.
enum {
    HANDOVER_NEEDS_BYTES = 0, // the buffer holds nothing or the start of a message
    HANDOVER_USED_UP = 1,     // the last message ended exactly at the end of the held bytes
    HANDOVER_BAD_SIZE = 2,    // a declared size that cannot be a message: the stream is abandoned
    HANDOVER_STOPPED = 3,     // the record's stop flag was set during a hand-over
};
// Hands over every whole message at the start of the stream, oldest first, one synchronous
// WM_USER+11 with the receive record each, and keeps the rest at the front. Notes when the start
// of a message waits for its rest (partialMessage; startsMessage: this receive brought the first
// bytes of the buffer). The receive thread and the server's receive workers cut alike with it.
int HandOverMessages(smCONNECTION* c, smRECV_RECORD* rec, smSTREAM_BUFFER& stream, bool startsMessage);
// The stream can no longer be cut: logged, nothing more is read (the connection counts as
// closed by its peer) and the socket is shut down so the peer sees it too.
void AbandonStream(smCONNECTION* c, smRECV_RECORD* rec, const smSTREAM_BUFFER& stream);
