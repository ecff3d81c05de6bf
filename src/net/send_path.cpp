#include "net/send_path.h"

#include "base/logger.h"
#include "net/net_atomic.h"
#include "net/server_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

smPENDING_RING PendingSendRing;
sSEND_COUNTERS SendCounters;
CRITICAL_SECTION PendingRingLock;
int32_t PendingRefusedTotal = 0;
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
// HandOverHeldSends: the backlogged connections whose worker is nudged after the ring's lock is
// left, all under one hold of the worker lock, and those whose free area is filled from the ring.
std::vector<smCONNECTION*> g_backlogNudges, g_backlogResends;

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

// Main thread, sends held. True when the message went into an area the step holds: one it holds
// already, with room left, or a free one it takes now. No lock: while the step holds an area no
// worker reads or writes it, and a free area is taken by whoever turns its idle word from 1 to 0
// first (a worker that fills one from the ring takes it the same way), so a step takes no lock the
// workers share per message or per connection.
bool HoldInArea(smCONNECTION* c, const void* message, int length) {
    smSEND_RECORD& area = c->send;
    if (c->sendAreaHeld) {
        if (area.length + length > kSendAreaSize) return false;
        memcpy(area.data + area.length, message, static_cast<size_t>(length));
        area.length += length;
        return true;
    }
    // Not idle and no data: a worker that still holds the connection lets it go.
    if (!AtomicReplace(area.idle, 1, 0)) return false;
    memcpy(area.data, message, static_cast<size_t>(length));
    area.length = length;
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
    if (!fromRing) SendCounters.messages.fetch_add(1, std::memory_order_relaxed);
    if (g_sendsHeld && !fromRing && queueIfBusy && NetworkServerMode &&
        (c->stepBacklog || (!c->sendAreaHeld && !AtomicGet(c->send.idle)))) {
        // A worker still sends the area (or the step's earlier messages wait behind it already).
        return HoldBehind(c, message, length);
    }
    if (!fromRing && queueIfBusy && AtomicGet(c->pendingSends) > 0) {
        // Mend: a message that found the area idle went out at once, ahead of the earlier ones
        // of its connection still waiting in the ring, so the peer read them out of order.
        // Earlier messages of this connection still wait: this one goes behind them, so the
        // connection's messages leave in the order they were handed over.
        int queued = PutPendingSend(c, message, length);
        ResendPendingSends(c);
        return queued;
    }
    if (g_sendsHeld && !fromRing && NetworkServerMode && HoldInArea(c, message, length)) return 1;
    EnterCriticalSection(&SendAreaLock);
    // Taken as HoldInArea takes it: the step may take a free area without this lock.
    if (AtomicReplace(c->send.idle, 1, 0)) {
        memcpy(c->send.data, message, static_cast<size_t>(length));
        c->send.length = length;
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

// Common part of Send and SendFixedKey: checks the message.
// Mend: the wrapped form takes its length from the size field while the send takes the length
// given, so a message whose two disagreed put a frame of the wrong size on the stream and the
// peer cut every later message at the wrong place. Such a message is refused.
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
    // The messages gathered behind busy areas. An area whose worker has finished meanwhile, with
    // nothing of its connection left in the ring, takes them at once (as many as it holds) and goes
    // out with the step's held areas; the rest join the ring, behind what waits there already: a
    // worker that finishes an area finds them at once.
    // The ring's lock once for all of them (each put takes it again, as its holder): the workers
    // that share it wait once a step, not once a connection.
    g_backlogNudges.clear();
    g_backlogResends.clear();
    if (g_backlogsUsed) EnterCriticalSection(&PendingRingLock);
    for (size_t k = 0; k < g_backlogsUsed; ++k) {
        StepBacklog& b = g_backlogs[k];
        smCONNECTION* c = b.connection;
        c->stepBacklog = 0;
        const size_t used = b.used;
        b.used = 0;
        if (AtomicGet(c->sock) == 0) continue;
        size_t i = 0;
        if (used > 0 && AtomicGet(c->pendingSends) == 0 && AtomicReplace(c->send.idle, 1, 0)) {
            smSEND_RECORD& area = c->send;
            area.length = 0;
            for (; i < used && area.length + static_cast<int>(b.entries[i].size()) <= kSendAreaSize; ++i) {
                memcpy(area.data + area.length, b.entries[i].data(), b.entries[i].size());
                area.length += static_cast<int>(b.entries[i].size());
            }
            c->sendAreaHeld = 1;
            g_heldAreas.push_back(c);
        }
        const bool areaTaken = i > 0;
        for (; i < used; ++i)
            PutPendingSend(c, b.entries[i].data(), static_cast<int>(b.entries[i].size()));
        if (areaTaken) continue;
        // The worker may have finished meanwhile with entries of the connection still waiting;
        // one that waits for room in the socket is nudged, as a message put behind a busy area
        // nudges it.
        if (AtomicGet(c->send.idle))
            g_backlogResends.push_back(c);
        else
            g_backlogNudges.push_back(c);
    }
    if (g_backlogsUsed) LeaveCriticalSection(&PendingRingLock);
    for (smCONNECTION* c : g_backlogResends)
        ResendPendingSends(c);
    ResumeSendWorkers(g_backlogNudges.data(), static_cast<int>(g_backlogNudges.size()));
    g_backlogsUsed = 0;
    size_t open = 0;
    // No lock: no worker reads or writes an area the step holds, and its data word (set last)
    // gives the worker the area's bytes.
    for (smCONNECTION* c : g_heldAreas) {
        const bool live = c->sendAreaHeld && AtomicGet(c->sock) != 0;
        c->sendAreaHeld = 0;
        if (live) AtomicSet(c->send.hasData, 1);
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
    AtomicAdd(PendingRefusedTotal, 1);
    const int count = CountRepeat(connection->refusedLog, GetTickCount());
    const bool first = IsFreshRepeat(connection->refusedLog, count);
    LeaveCriticalSection(&PendingRingLock);
    if (count > 0) LogRefusal(connection, length, shareTaken, count, first);
}

} // namespace

namespace {

// Each connection's entries, oldest first (ring lock held): the ring's entries are linked by their
// next, from the connection's pendingHead to its pendingTail (index + 1, 0 none), so a resend finds
// a connection's oldest without a look at the whole ring or a table of chains.
int32_t ChainHead(const smCONNECTION* c) {
    return c->pendingHead - 1;
}

// Ring lock held: the connection has no entry left.
void ForgetChain(smCONNECTION* c) {
    c->pendingHead = 0;
    c->pendingTail = 0;
}

// The copies the entries own, kept for reuse by size class (ring lock held): a full server queues
// and sends tens of thousands a second, and the allocator, whose locks the main thread would share
// with the workers that free them, costs more than the copies. At most the kept counts of each
// class stay held: what goes back beyond them is freed.
struct CopyClass {
    int size;
    size_t kept;
};
constexpr CopyClass kCopyClasses[] = {{256, 8192}, {1024, 4096}, {kMaxMessageSize, 512}};
constexpr int kCopyClassCount = static_cast<int>(sizeof kCopyClasses / sizeof kCopyClasses[0]);
// Never destroyed: the copies kept at the process's end stay reachable from here (a vector destroyed
// with the other statics would leave them unowned while the workers may still give one back).
std::vector<BYTE*>* const KeptCopies = new std::vector<BYTE*>[kCopyClassCount];

int CopyClassOf(int length) {
    int k = 0;
    while (k + 1 < kCopyClassCount && length > kCopyClasses[k].size)
        ++k;
    return k;
}

// Room for length bytes (1..kMaxMessageSize), or null when none can be had.
BYTE* TakeCopy(int length) {
    const int k = CopyClassOf(length);
    std::vector<BYTE*>& kept = KeptCopies[k];
    if (kept.empty()) return static_cast<BYTE*>(malloc(static_cast<size_t>(kCopyClasses[k].size)));
    BYTE* copy = kept.back();
    kept.pop_back();
    return copy;
}

// A copy of length bytes is no longer used.
void GiveBackCopy(BYTE* copy, int length) {
    if (!copy) return;
    const int k = CopyClassOf(length);
    std::vector<BYTE*>& kept = KeptCopies[k];
    if (kept.size() < kCopyClasses[k].kept) {
        if (kept.capacity() == 0) kept.reserve(kCopyClasses[k].kept);
        kept.push_back(copy);
    } else {
        free(copy);
    }
}

void FreeKeptCopies() {
    for (int k = 0; k < kCopyClassCount; ++k) {
        std::vector<BYTE*>& kept = KeptCopies[k];
        for (BYTE* copy : kept)
            free(copy);
        kept.clear();
        kept.shrink_to_fit();
    }
}

// Ring lock held: frees the entry, the chain's head.
void ReleaseHead(smCONNECTION* connection) {
    smPENDING_SEND& e = PendingSendRing.entries[ChainHead(connection)];
    if (e.next < 0)
        ForgetChain(connection);
    else
        connection->pendingHead = e.next + 1;
    GiveBackCopy(e.data, e.length);
    e.data = nullptr;
    e.connection = nullptr;
    e.next = -1;
    AtomicAdd(connection->pendingSends, -1);
}

// What MoveOldest leaves its caller to do once the ring's lock is left (server mode).
enum class AfterMove { NOTHING, ASSIGN_WORKER, RESUME_WORKER };

// Ring lock held: the connection's oldest entries, as many as fit in budget bytes (at least one
// when one waits and maxMessages allows), go into its send area together. The messages moved.
// In server mode the entries go straight into the area, taken by its idle word as the step takes
// it, and the worker is given or nudged by the caller after the ring's lock is left: the lock the
// step needs for its hand-over is held for the copy alone, not for the worker lock and the wake.
int MoveOldest(smCONNECTION* connection, int maxMessages, AfterMove* after) {
    *after = AfterMove::NOTHING;
    const int32_t head = ChainHead(connection);
    if (head < 0) return 0;
    int length = 0, count = 0;
    if (NetworkServerMode) {
        smSEND_RECORD& area = connection->send;
        if (!AtomicReplace(area.idle, 1, 0)) {
            *after = AfterMove::RESUME_WORKER;
            return 0;
        }
        for (int32_t at = head; at >= 0 && count < maxMessages; at = PendingSendRing.entries[at].next) {
            const smPENDING_SEND& e = PendingSendRing.entries[at];
            if (length + e.length > kSendAreaSize) break;
            memcpy(area.data + length, e.data, static_cast<size_t>(e.length));
            length += e.length;
            ++count;
        }
        if (count == 0) {
            AtomicSet(area.idle, 1);
            return 0;
        }
        area.length = length;
        AtomicSet(area.hasData, 1);
        *after = AfterMove::ASSIGN_WORKER;
    } else {
        BYTE batch[kSendAreaSize];
        for (int32_t at = head; at >= 0 && count < maxMessages; at = PendingSendRing.entries[at].next) {
            const smPENDING_SEND& e = PendingSendRing.entries[at];
            if (length + e.length > kSendAreaSize) break;
            memcpy(batch + length, e.data, static_cast<size_t>(e.length));
            length += e.length;
            ++count;
        }
        if (count == 0 || !TransmitFrom(connection, batch, length, 0, true)) return 0;
    }
    for (int i = 0; i < count; ++i)
        ReleaseHead(connection);
    return count;
}

// Does what MoveOldest left to do, outside the ring's lock.
void FinishMove(smCONNECTION* connection, AfterMove after) {
    if (after == AfterMove::ASSIGN_WORKER)
        AssignSendWorker(connection);
    else if (after == AfterMove::RESUME_WORKER)
        ResumeSendWorker(connection);
}

} // namespace

int PendingRingSizeFor(int tableSize) {
    // Mend: a server of the default table shared the client's 256 entries among its 64
    // connections, so that four peers that stopped reading took them all and every other
    // connection's messages were refused.
    if (tableSize <= DEFAULT_CONNECTION_TABLE_SIZE && !NetworkServerMode) return kPendingRingSize;
    return std::max(tableSize, DEFAULT_CONNECTION_TABLE_SIZE) * PENDING_SENDS_PER_CONNECTION;
}

int PendingRoomOf(smCONNECTION* connection) {
    return PENDING_SENDS_PER_CONNECTION - AtomicGet(connection->pendingSends);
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
    BYTE* copy = shareTaken ? nullptr : TakeCopy(length);
    for (; copy && step < static_cast<uint32_t>(size); ++step) {
        smPENDING_SEND& candidate = PendingSendRing.entries[(start + step) % static_cast<uint32_t>(size)];
        if (!candidate.connection) {
            e = &candidate;
            break;
        }
    }
    if (!e) {
        GiveBackCopy(copy, length);
        // Mend: a full ring overwrote its oldest entry, losing a message whose sender had been
        // told it was queued (a failure reported as success). The new one is refused instead,
        // and its sender hears it. A connection past its share is refused even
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
    if (connection->pendingTail > 0)
        PendingSendRing.entries[connection->pendingTail - 1].next = index;
    else
        connection->pendingHead = index + 1;
    connection->pendingTail = index + 1;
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
    AfterMove after;
    EnterCriticalSection(&PendingRingLock);
    // The connection's oldest entry (the first of its chain) goes first or nothing goes.
    const int moved = MoveOldest(connection, 1, &after);
    LeaveCriticalSection(&PendingRingLock);
    FinishMove(connection, after);
    return moved;
}

int ResendPendingSends(smCONNECTION* connection) {
    AfterMove after;
    EnterCriticalSection(&PendingRingLock);
    const int moved = MoveOldest(connection, PENDING_SENDS_PER_CONNECTION, &after);
    LeaveCriticalSection(&PendingRingLock);
    FinishMove(connection, after);
    return moved;
}

void DropPendingSends(smCONNECTION* connection) {
    EnterCriticalSection(&PendingRingLock);
    while (ChainHead(connection) >= 0)
        ReleaseHead(connection);
    // The connection goes: the refusals no line reported are said with it.
    const int unsaid = ForgetRepeats(connection->refusedLog);
    LeaveCriticalSection(&PendingRingLock);
    if (unsaid > 0)
        LogSendError("connection %d closed; messages not sent since the last line: %d", connection->slotIndex,
                     unsaid);
}

namespace {

// Ring lock held (or the ring closing): every entry and kept copy freed, and every connection that
// had entries left with none.
void EmptyRing() {
    for (int i = 0; i < PendingSendRing.size; ++i) {
        smPENDING_SEND& e = PendingSendRing.entries[i];
        if (e.connection) {
            AtomicAdd(e.connection->pendingSends, -1);
            ForgetChain(e.connection);
        }
        free(e.data);
    }
    FreeKeptCopies();
}

} // namespace

void InitPendingRing() {
    if (!g_ringLockMade) {
        InitializeCriticalSection(&PendingRingLock);
        g_ringLockMade = true;
    }
    EnterCriticalSection(&PendingRingLock);
    EmptyRing();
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
    EmptyRing();
    delete[] PendingSendRing.entries;
    PendingSendRing = smPENDING_RING{};
    DeleteCriticalSection(&PendingRingLock);
    g_ringLockMade = false;
}
