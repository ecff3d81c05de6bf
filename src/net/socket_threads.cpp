// The receive and send threads of a client connection.
#include "net/connection_table.h"

#include "base/logger.h"
#include "net/net_atomic.h"
#include "net/send_path.h"

#include <cstring>

int smSTREAM_BUFFER::NextMessage() const {
    if (held < static_cast<int>(sizeof(smPACKET_HEADER))) return 0;
    int32_t size;
    memcpy(&size, buffer, 4);
    if (size < static_cast<int32_t>(sizeof(smPACKET_HEADER)) || size > kMaxMessageSize) return -1;
    return held >= size ? size : 0;
}

void smSTREAM_BUFFER::Consume(int size) {
    if (size <= 0) return;
    if (size >= held) {
        held = 0;
        return;
    }
    memmove(buffer, buffer + size, static_cast<size_t>(held - size));
    held -= size;
}

// The links code replaces a connection closed by its peer; a server worker closes it.
void AbandonStream(smCONNECTION* c, smRECV_RECORD* rec, const smSTREAM_BUFFER& stream) {
    int32_t size;
    memcpy(&size, stream.buffer, 4);
    Logger::Instance()->Log(LOG_ERROR,
                            "connection %d (%s): declared message size %d is not 8..%d; stream closed",
                            c->slotIndex, c->peerText, size, kMaxMessageSize);
    AtomicSet(c->pendingReads, -1);
    AtomicSet(rec->readRequests, 0);
    shutdown(AtomicGet(rec->sock), SD_BOTH);
}

int HandOverMessages(smCONNECTION* c, smRECV_RECORD* rec, smSTREAM_BUFFER& stream, bool startsMessage) {
    int end = HANDOVER_NEEDS_BYTES;
    int handedOver = 0;
    for (;;) {
        const int size = stream.NextMessage();
        if (size == 0) break;
        if (size < 0) {
            AbandonStream(c, rec, stream);
            AtomicSet(c->partialMessage, 0);
            return HANDOVER_BAD_SIZE;
        }
        memcpy(rec->data, stream.buffer, static_cast<size_t>(size));
        // Mend: the zero went at the offset of all the bytes held, right behind the message only
        // when it was the last one of the read; a message with more behind it ended in the stale
        // bytes of an earlier, longer one, which a text read up to its zero ran on into.
        rec->data[size] = 0;
        rec->size = size;
        memcpy(&rec->code, stream.buffer + 4, 4);
        rec->bytesHeld = stream.held;
        AtomicSet(rec->messageReady, 1);
        AtomicSet(c->lastRecvTime, GetTickCount());
        SendMessageA(NotifyWindow, WM_RECV_MESSAGE, reinterpret_cast<WPARAM>(rec), 0);
        ++handedOver;
        if (AtomicGet(rec->stop)) {
            AtomicSet(c->partialMessage, 0);
            return HANDOVER_STOPPED;
        }
        const bool usedUp = size == stream.held;
        stream.Consume(size);
        if (usedUp) {
            end = HANDOVER_USED_UP;
            break;
        }
    }
    // The start of a message that waits for its rest: its clock starts with the receive that
    // brought its first bytes (CheckReceiveDeadlines ends a message that takes too long).
    if (stream.held == 0) {
        AtomicSet(c->partialMessage, 0);
    } else if (startsMessage || handedOver > 0) {
        AtomicSet(c->partialSince, GetTickCount());
        AtomicSet(c->partialMessage, 1);
    }
    return end;
}

DWORD WINAPI RecvThreadProc(LPVOID param) {
    smRECV_RECORD* rec = static_cast<smRECV_RECORD*>(param);
    smCONNECTION* c = rec->Connection();
    smSTREAM_BUFFER stream;
    stream.held = 0;
    int keepReading = 0;

    while (!AtomicGet(rec->stop)) {
        if (AtomicGet(rec->readRequests) <= 0 && keepReading == 0) {
            AtomicSet(rec->sleeping, 1);
            if (const int poll = AtomicGet(RecvPollInterval))
                Sleep(static_cast<DWORD>(poll));
            else
                SuspendThread(GetCurrentThread());
            AtomicSet(rec->sleeping, 0);
        }
        if (AtomicGet(rec->stop)) break;

        ULONG available = 0;
        ioctlsocket(rec->sock, FIONREAD, &available);
        keepReading = 0;
        if (available == 0) {
            AtomicSet(rec->readRequests, 0);
            AtomicSet(c->pendingReads, 0);
            continue;
        }
        if (AtomicTakeOne(c->readEvents)) keepReading = 1;

        const int room = stream.Room();
        const int got = ::recv(rec->sock, reinterpret_cast<char*>(stream.Tail()), room, 0);
        if (got > 0) {
            if (got == room) AtomicAdd(FullReadCount, 1);
            ++keepReading;
        }
        if (got <= 0) {
            const bool pending = AtomicGet(c->pendingReads) > 0;
            AtomicAdd(c->stats[pending ? CONN_STAT_RECV_FAIL_PENDING : CONN_STAT_RECV_FAIL_OTHER], 1);
            AtomicSet(c->pendingReads, got == 0 ? -1 : 0);
            AtomicSet(rec->readRequests, 0);
            continue;
        }
        AtomicAdd(c->stats[CONN_STAT_RECV], 1);
        const bool startsMessage = stream.held == 0;
        stream.held += got;
        AtomicTakeOne(rec->readRequests);

        const int end = HandOverMessages(c, rec, stream, startsMessage);
        if (end == HANDOVER_BAD_SIZE || end == HANDOVER_STOPPED) break;
        if (end == HANDOVER_USED_UP && AtomicTakeOne(c->pendingReads)) AtomicSet(rec->readRequests, 1);
    }
    AtomicSet(c->partialMessage, 0);
    AtomicAdd(c->threadsAlive, -1); // the last touch of the connection
    return 1;
}

int SendAreaRest(smCONNECTION* c, smSEND_RECORD* rec, int& remaining, int& position) {
    if (remaining <= 0) return 0; // woken with nothing under way
    while (remaining > 0) {
        const int sent =
            ::send(AtomicGet(rec->sock), reinterpret_cast<const char*>(rec->data + position), remaining, 0);
        if (sent == SOCKET_ERROR) {
            AtomicAdd(c->stats[CONN_STAT_SEND_ERROR], 1);
            return 0;
        }
        AtomicAdd(c->stats[CONN_STAT_SEND], 1);
        SendCounters.calls.fetch_add(1, std::memory_order_relaxed);
        SendCounters.bytes.fetch_add(static_cast<uint64_t>(sent), std::memory_order_relaxed);
        remaining -= sent;
        position += sent;
    }
    AtomicSet(rec->idle, 1);
    OnSendComplete(rec);
    return 1;
}

DWORD WINAPI SendThreadProc(LPVOID param) {
    smSEND_RECORD* rec = static_cast<smSEND_RECORD*>(param);
    smCONNECTION* c = rec->Connection();
    int remaining = 0;
    int position = 0;

    while (!AtomicGet(rec->stop)) {
        if (!AtomicGet(rec->hasData)) {
            AtomicSet(rec->sleeping, 1);
            SuspendThread(GetCurrentThread());
            AtomicSet(rec->sleeping, 0);
        }
        if (AtomicGet(rec->stop)) break;
        if (AtomicGet(rec->hasData)) {
            remaining = rec->length;
            position = 0;
            AtomicSet(rec->hasData, 0);
        }
        // A write event or the poll wakes the thread for the rest.
        SendAreaRest(c, rec, remaining, position);
    }
    AtomicAdd(c->threadsAlive, -1); // the last touch of the connection
    return 1;
}

void OnSendComplete(smSEND_RECORD* record) {
    smCONNECTION* c = record->Connection();
    if (AtomicGet(c->pendingSends) > 0) {
        ResendPendingSends(c);
    } else if (NetworkServerMode) {
        // The main window ignores the report, so a send worker does not wait for it: waiting, each
        // of the 30 workers was held for a round trip to the main thread after every send that
        // emptied its connection, and a few hundred players' chat lines to everyone kept all 30
        // waiting while connections queued for a worker and their next messages filled the ring.
        // It still comes to the window as a sent message, ahead of posted ones.
        SendNotifyMessageA(NotifyWindow, WM_SEND_COMPLETE, reinterpret_cast<WPARAM>(record), 0);
    } else {
        SendMessageA(NotifyWindow, WM_SEND_COMPLETE, reinterpret_cast<WPARAM>(record), 0);
    }
}
