#include "net/send_path.h"

#include "base/logger.h"
#include "net/net_atomic.h"
#include "net/server_mode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

smPENDING_RING PendingSendRing;
CRITICAL_SECTION PendingRingLock;
WRAP_ENCODER ReplacementEncoder = nullptr;
WRAP_DECODER ReplacementDecoder = nullptr;

namespace {

bool g_ringLockMade = false;

// The areas the step fills (main thread only).
bool g_sendsHeld = false;
std::vector<smCONNECTION*> g_heldAreas;

// A step's messages to a connection whose send area a worker still sends, gathered behind it
// (main thread only): each would otherwise take the ring's lock, which the workers share, and a
// copy of its own. After the step they go into the ring as a few entries of whole messages, each
// at most the ring's largest entry (it moves into the area whole), in their order: the same
// bytes leave.
struct StepBacklog {
    smCONNECTION* connection = nullptr;
    std::vector<std::vector<BYTE>> entries; // the first `used` hold this step's messages
    size_t used = 0;
};
// The first g_backlogsUsed are this step's; the others keep their memory for the next steps.
std::vector<StepBacklog> g_backlogs;
size_t g_backlogsUsed = 0;

void RefuseSend(smCONNECTION* connection, int length, bool shareTaken);

// Main thread, sends held: the message goes behind the connection's earlier ones of the step. 0
// when the connection's share of the ring could not take the entry it would need after the step
// (refused now, as the ring would refuse it then: the caller hears it).
int HoldBehind(smCONNECTION* c, const void* message, int length) {
    // A mark left by a step whose sends were never handed over names nothing of this step.
    const size_t marked = static_cast<size_t>(c->stepBacklog);
    if (marked == 0 || marked > g_backlogsUsed || g_backlogs[marked - 1].connection != c) {
        if (g_backlogsUsed == g_backlogs.size()) g_backlogs.emplace_back();
        StepBacklog& fresh = g_backlogs[g_backlogsUsed++];
        fresh.connection = c;
        fresh.used = 0;
        c->stepBacklog = static_cast<int32_t>(g_backlogsUsed);
    }
    StepBacklog& b = g_backlogs[static_cast<size_t>(c->stepBacklog - 1)];
    if (b.used == 0 || b.entries[b.used - 1].size() + static_cast<size_t>(length) > kMaxMessageSize) {
        if (AtomicGet(c->pendingSends) + static_cast<int>(b.used) >= PENDING_SENDS_PER_CONNECTION) {
            RefuseSend(c, length, true);
            return 0;
        }
        if (b.used == b.entries.size()) b.entries.emplace_back();
        b.entries[b.used++].clear();
    }
    const BYTE* bytes = static_cast<const BYTE*>(message);
    b.entries[b.used - 1].insert(b.entries[b.used - 1].end(), bytes, bytes + length);
    return 1;
}

// Send-area lock held. True when the message went into an area the step holds: one it holds
// already, with room left, or a free one it takes now (no worker has it: the area is free).
bool HoldInArea(smCONNECTION* c, const void* message, int length) {
    smSEND_RECORD& area = c->send;
    if (c->sendAreaHeld) {
        if (area.length + length > kSendAreaSize) return false;
        memcpy(area.data + area.length, message, static_cast<size_t>(length));
        area.length += length;
        return true;
    }
    if (!AtomicGet(area.idle)) return false;
    memcpy(area.data, message, static_cast<size_t>(length));
    area.length = length;
    // Not idle and no data: a worker that still holds the connection lets it go.
    AtomicSet(area.idle, 0);
    c->sendAreaHeld = 1;
    g_heldAreas.push_back(c);
    return true;
}

int32_t SizeField(const void* message) {
    int32_t size;
    memcpy(&size, message, 4);
    return size;
}

// Hands a framed message to the send thread. fromRing: the ring is serving its own entries (as
// many messages as the area holds).
int TransmitFrom(smCONNECTION* c, const void* message, int length, int queueIfBusy, bool fromRing) {
    if (!message || length <= 0 || length > (fromRing ? kSendAreaSize : kMaxMessageSize)) {
        Logger::Instance()->Log(LOG_ERROR, "connection %d: a %d-byte message refused (at most %d)",
                                c->slotIndex, length, kMaxMessageSize);
        return 0;
    }
    if (g_sendsHeld && !fromRing && queueIfBusy && NetworkServerMode &&
        (c->stepBacklog || (!c->sendAreaHeld && !AtomicGet(c->send.idle)))) {
        // A worker still sends the area (or the step's earlier messages wait behind it already).
        return HoldBehind(c, message, length);
    }
    if (!fromRing && queueIfBusy && AtomicGet(c->pendingSends) > 0) {
        // Earlier messages of this connection still wait: this one goes behind them, so the
        // connection's messages leave in the order they were handed over.
        int queued = PutPendingSend(c, message, length);
        ResendPendingSends(c);
        return queued;
    }
    EnterCriticalSection(&SendAreaLock);
    if (g_sendsHeld && !fromRing && NetworkServerMode && HoldInArea(c, message, length)) {
        LeaveCriticalSection(&SendAreaLock);
        return 1;
    }
    if (AtomicGet(c->send.idle)) {
        memcpy(c->send.data, message, static_cast<size_t>(length));
        c->send.length = length;
        AtomicSet(c->send.idle, 0);
        AtomicSet(c->send.hasData, 1);
        LeaveCriticalSection(&SendAreaLock);
        if (!NetworkServerMode) {
            WakeThread(&c->sendThread);
        } else {
            AssignSendWorker(c);
        }
        return 1;
    }
    if (!NetworkServerMode && AtomicGet(c->send.sleeping)) WakeThread(&c->sendThread);
    LeaveCriticalSection(&SendAreaLock);
    if (NetworkServerMode) ResumeSendWorker(c);
    if (!queueIfBusy) return 0;
    const int queued = PutPendingSend(c, message, length);
    // The send thread may have finished between the look at the area and the put, and seen no
    // waiting entry then: without this look the entry would wait for the next poll.
    if (queued && AtomicGet(c->send.idle)) ResendPendingSends(c);
    return queued;
}

// Common part of Send and SendFixedKey: checks the message and forms w.
bool CheckOutgoing(smCONNECTION* c, const void* message, int length) {
    if (!message || length < static_cast<int>(sizeof(smPACKET_HEADER)) || length > kMaxMessageSize ||
        SizeField(message) != length) {
        Logger::Instance()->Log(LOG_ERROR, "connection %d: message of %d bytes with size field %d refused",
                                c->slotIndex, length, message ? SizeField(message) : 0);
        return false;
    }
    return true;
}

DWORD MakeW(smCONNECTION* c) {
    const DWORD keyByte = c->peerAddr.sin_addr.S_un.S_un_b.s_b1;
    return (keyByte << 8) | static_cast<DWORD>(win_rand() % 255);
}

} // namespace

int smCONNECTION::Transmit(const void* message, int length, int queueIfBusy) {
    return TransmitFrom(this, message, length, queueIfBusy, false);
}

int smCONNECTION::Send(const void* message, int length, int queueIfBusy) {
    if (!CheckOutgoing(this, message, length)) return 0;
    if (length > kMaxWrappedInner) return Transmit(message, length, queueIfBusy);
    BYTE wrapped[kMaxMessageSize];
    const DWORD w = MakeW(this);
    if (ReplacementEncoder)
        ReplacementEncoder(w, sendSerial, message, wrapped);
    else
        WrapMessage(codeWordTag | w, sendSerial, message, wrapped, static_cast<BYTE>(keyWord & 0xFF));
    ++sendSerial;
    return Transmit(wrapped, length + kWrapGrowth, queueIfBusy);
}

int smCONNECTION::SendFixedKey(const void* message, int length, int queueIfBusy) {
    if (!CheckOutgoing(this, message, length)) return 0;
    if (length > kMaxWrappedInner) return Transmit(message, length, queueIfBusy);
    BYTE wrapped[kMaxMessageSize];
    WrapMessageFixed(kWrapTag | MakeW(this), sendSerial, message, wrapped);
    ++sendSerial;
    return Transmit(wrapped, length + kWrapGrowth, queueIfBusy);
}

void HoldSends(bool hold) {
    g_sendsHeld = hold;
}

bool SendsHeld() {
    return g_sendsHeld;
}

int HandOverHeldSends() {
    g_sendsHeld = false;
    // The messages gathered behind busy areas join the ring first, behind what waits there already:
    // a worker that finishes an area finds them at once.
    // The ring's lock once for all of them (each put takes it again, as its holder): the workers
    // that share it wait once a step, not once a connection.
    if (g_backlogsUsed) EnterCriticalSection(&PendingRingLock);
    for (size_t k = 0; k < g_backlogsUsed; ++k) {
        StepBacklog& b = g_backlogs[k];
        if (AtomicGet(b.connection->sock) != 0)
            for (size_t i = 0; i < b.used; ++i)
                PutPendingSend(b.connection, b.entries[i].data(), static_cast<int>(b.entries[i].size()));
        b.used = 0;
    }
    if (g_backlogsUsed) LeaveCriticalSection(&PendingRingLock);
    for (size_t k = 0; k < g_backlogsUsed; ++k) {
        smCONNECTION* c = g_backlogs[k].connection;
        c->stepBacklog = 0;
        const bool live = AtomicGet(c->sock) != 0;
        // The worker may have finished meanwhile, and seen nothing waiting; one that waits for
        // room in the socket is nudged, as a message put behind a busy area nudges it.
        if (live && AtomicGet(c->send.idle))
            ResendPendingSends(c);
        else if (live)
            ResumeSendWorker(c);
    }
    g_backlogsUsed = 0;
    size_t open = 0;
    for (smCONNECTION* c : g_heldAreas) {
        EnterCriticalSection(&SendAreaLock);
        const bool live = c->sendAreaHeld && AtomicGet(c->sock) != 0;
        c->sendAreaHeld = 0;
        if (live) AtomicSet(c->send.hasData, 1);
        LeaveCriticalSection(&SendAreaLock);
        // A closed connection's area is dropped: the slot's next connection starts it afresh.
        if (live) g_heldAreas[open++] = c;
    }
    g_heldAreas.resize(open);
    AssignSendWorkers(g_heldAreas.data(), static_cast<int>(open));
    g_heldAreas.clear();
    return static_cast<int>(open);
}

int LinkSend(smCONNECTION* connection, const void* message, int length, int queueIfBusy) {
    return connection ? connection->Send(message, length, queueIfBusy) : 0;
}

int LinkSendFixedKey(smCONNECTION* connection, const void* message, int length, int queueIfBusy) {
    return connection ? connection->SendFixedKey(message, length, queueIfBusy) : 0;
}

int LinkTransmit(smCONNECTION* connection, const void* message, int length, int queueIfBusy) {
    return connection ? connection->Transmit(message, length, queueIfBusy) : 0;
}

int smCONNECTION::IsSerialSeen(int serial) {
    return IsSerialInHistory(serialHistory, serialCount, serial);
}

void smCONNECTION::RecordSerial(int serial) {
    RecordSerialInHistory(serialHistory, &serialCount, &highestSerial, serial);
}

int smCONNECTION::AcceptSerial(int serial) {
    serial &= 0xFFFF;
    if (IsSerialSeen(serial) || IsSerialTooOld(highestSerial, serialCount, serial)) return 0;
    RecordSerial(serial);
    return 1;
}

namespace {

// The refusal lines. In server mode they come in bursts from the main thread's step, a few
// thousand a second when many peers read slowly: they are held and written together (the server
// writes what is held after each step).
template <class... Args> void LogSendError(const char* format, Args... args) {
    if (NetworkServerMode)
        Logger::Instance()->LogHeld(LOG_ERROR, format, args...);
    else
        Logger::Instance()->Log(LOG_ERROR, format, args...);
}

// Says a refusal that CountRepeat found due (count > 0), outside the ring lock.
void LogRefusal(const smCONNECTION* connection, int length, bool shareTaken, int count, bool first) {
    char why[80];
    if (shareTaken)
        snprintf(why, sizeof why, "its share of the pending send ring (%d messages) is taken",
                 PENDING_SENDS_PER_CONNECTION);
    else
        snprintf(why, sizeof why, "the pending send ring is full");
    if (first)
        LogSendError("connection %d: %s; a %d-byte message is not sent", connection->slotIndex, why, length);
    else
        LogSendError("connection %d: %s; messages not sent since the last line: %d", connection->slotIndex,
                     why, count);
}

// Counts and logs a refused message (its count line when one is due).
void RefuseSend(smCONNECTION* connection, int length, bool shareTaken) {
    EnterCriticalSection(&PendingRingLock);
    AtomicAdd(connection->pendingRefused, 1);
    const int count = CountRepeat(connection->refusedLog, GetTickCount());
    const bool first = IsFreshRepeat(connection->refusedLog, count);
    LeaveCriticalSection(&PendingRingLock);
    if (count > 0) LogRefusal(connection, length, shareTaken, count, first);
}

} // namespace

namespace {

// Each connection's entries, oldest first (ring lock held): the ring's entries are linked by their
// next, so a resend finds a connection's oldest without a look at the whole ring.
struct PendingChain {
    int32_t head = -1, tail = -1;
};
std::unordered_map<smCONNECTION*, PendingChain> PendingChains;

// Ring lock held: frees the entry, the chain's head.
void ReleaseHead(smCONNECTION* connection, PendingChain& chain) {
    smPENDING_SEND& e = PendingSendRing.entries[chain.head];
    chain.head = e.next;
    if (chain.head < 0) chain.tail = -1;
    free(e.data);
    e.data = nullptr;
    e.connection = nullptr;
    e.next = -1;
    AtomicAdd(connection->pendingSends, -1);
}

// Ring lock held: the connection's oldest entries, as many as fit in budget bytes (at least one
// when one waits and maxMessages allows), go into its send area together. The messages moved.
int MoveOldest(smCONNECTION* connection, int maxMessages) {
    const auto it = PendingChains.find(connection);
    if (it == PendingChains.end() || it->second.head < 0) return 0;
    PendingChain& chain = it->second;
    BYTE batch[kSendAreaSize];
    int length = 0, count = 0;
    for (int32_t at = chain.head; at >= 0 && count < maxMessages; at = PendingSendRing.entries[at].next) {
        const smPENDING_SEND& e = PendingSendRing.entries[at];
        if (length + e.length > kSendAreaSize) break;
        memcpy(batch + length, e.data, static_cast<size_t>(e.length));
        length += e.length;
        ++count;
    }
    if (count == 0 || !TransmitFrom(connection, batch, length, 0, true)) return 0;
    for (int i = 0; i < count; ++i)
        ReleaseHead(connection, chain);
    if (chain.head < 0) PendingChains.erase(it);
    return count;
}

} // namespace

int PendingRingSizeFor(int tableSize) {
    if (tableSize <= DEFAULT_CONNECTION_TABLE_SIZE) return kPendingRingSize;
    return tableSize * PENDING_SENDS_PER_CONNECTION;
}

int PutPendingSend(smCONNECTION* connection, const void* message, int length) {
    if (!connection || !message || length <= 0 || length > kMaxMessageSize) return 0;
    EnterCriticalSection(&PendingRingLock);
    // The first free entry from the write position on: an entry that a stalled connection cannot
    // send holds only its own place.
    const uint32_t start = PendingSendRing.writeCount;
    const int size = PendingSendRing.size;
    smPENDING_SEND* e = nullptr;
    uint32_t step = 0;
    const bool shareTaken = AtomicGet(connection->pendingSends) >= PENDING_SENDS_PER_CONNECTION;
    BYTE* copy = shareTaken ? nullptr : static_cast<BYTE*>(malloc(static_cast<size_t>(length)));
    for (; copy && step < static_cast<uint32_t>(size); ++step) {
        smPENDING_SEND& candidate = PendingSendRing.entries[(start + step) % static_cast<uint32_t>(size)];
        if (!candidate.connection) {
            e = &candidate;
            break;
        }
    }
    if (!e) {
        free(copy);
        // Overwriting would lose a message whose sender was told it was sent: this one is
        // refused instead, and its sender hears it. A connection past its share is refused even
        // with entries free, so a stalled one cannot take the ring from the others.
        LeaveCriticalSection(&PendingRingLock);
        RefuseSend(connection, length, shareTaken);
        return 0;
    }
    memcpy(copy, message, static_cast<size_t>(length));
    e->data = copy;
    e->length = length;
    e->next = -1;
    e->connection = connection;
    const int32_t index = static_cast<int32_t>(e - PendingSendRing.entries);
    PendingChain& chain = PendingChains[connection];
    if (chain.tail >= 0)
        PendingSendRing.entries[chain.tail].next = index;
    else
        chain.head = index;
    chain.tail = index;
    ++PendingSendRing.putCount;
    PendingSendRing.writeCount = start + step + 1;
    AtomicAdd(connection->pendingSends, 1);
    // The connection queues again: refusals that no line reported yet are said now when a line
    // about them is due, else with the next one (a peer that reads a little between its stalls
    // would otherwise bring two lines a stall).
    const int unsaid =
        connection->refusedLog.running ? EndRepeats(connection->refusedLog, GetTickCount()) : 0;
    LeaveCriticalSection(&PendingRingLock);
    if (unsaid > 0)
        LogSendError("connection %d queues again; messages not sent since the last line: %d",
                     connection->slotIndex, unsaid);
    return 1;
}

int ResendPendingSend(smCONNECTION* connection) {
    EnterCriticalSection(&PendingRingLock);
    // The connection's oldest entry (the first of its chain) goes first or nothing goes.
    const int moved = MoveOldest(connection, 1);
    LeaveCriticalSection(&PendingRingLock);
    return moved;
}

int ResendPendingSends(smCONNECTION* connection) {
    EnterCriticalSection(&PendingRingLock);
    const int moved = MoveOldest(connection, PENDING_SENDS_PER_CONNECTION);
    LeaveCriticalSection(&PendingRingLock);
    return moved;
}

void DropPendingSends(smCONNECTION* connection) {
    EnterCriticalSection(&PendingRingLock);
    if (const auto it = PendingChains.find(connection); it != PendingChains.end()) {
        while (it->second.head >= 0)
            ReleaseHead(connection, it->second);
        PendingChains.erase(it);
    }
    // The connection goes: the refusals no line reported are said with it.
    const int unsaid = ForgetRepeats(connection->refusedLog);
    LeaveCriticalSection(&PendingRingLock);
    if (unsaid > 0)
        LogSendError("connection %d closed; messages not sent since the last line: %d", connection->slotIndex,
                     unsaid);
}

void InitPendingRing() {
    if (!g_ringLockMade) {
        InitializeCriticalSection(&PendingRingLock);
        g_ringLockMade = true;
    }
    EnterCriticalSection(&PendingRingLock);
    for (int i = 0; i < PendingSendRing.size; ++i) {
        smPENDING_SEND& e = PendingSendRing.entries[i];
        if (e.connection) AtomicAdd(e.connection->pendingSends, -1);
        free(e.data);
    }
    PendingChains.clear();
    const int size = PendingRingSizeFor(ConnectionTableSize);
    if (size != PendingSendRing.size) {
        delete[] PendingSendRing.entries;
        PendingSendRing.entries = new smPENDING_SEND[static_cast<size_t>(size)];
        PendingSendRing.size = size;
    }
    for (int i = 0; i < size; ++i)
        PendingSendRing.entries[i] = smPENDING_SEND{nullptr, nullptr, 0, -1};
    PendingSendRing.writeCount = 0;
    PendingSendRing.putCount = 0;
    LeaveCriticalSection(&PendingRingLock);
}

void ClosePendingRing() {
    if (!g_ringLockMade) return;
    for (int i = 0; i < PendingSendRing.size; ++i) {
        smPENDING_SEND& e = PendingSendRing.entries[i];
        if (e.connection) AtomicAdd(e.connection->pendingSends, -1);
        free(e.data);
    }
    PendingChains.clear();
    delete[] PendingSendRing.entries;
    PendingSendRing = smPENDING_RING{};
    DeleteCriticalSection(&PendingRingLock);
    g_ringLockMade = false;
}
