// The send path: the pending ring that holds messages while a connection's send area is busy.
// (smCONNECTION::Send, SendFixedKey and Transmit are declared with the connection.)
#pragma once

#include "net/connection_table.h"

#include <atomic>
#include <cstdint>

// The ring of the client's connection table. A server's table, of any size, gets every slot's
// whole share: an entry is a few words (its message is held apart, of its own length), and a busy
// moment of a full server then refuses only a connection past its own share, never one whose
// share is free because the others took the ring.
constexpr int kPendingRingSize = 256;
// Entries one connection may hold. A peer that stops reading stalls its connection's sends: they
// queue up to this share and are refused beyond it, and the rest of the ring stays for the others.
constexpr int PENDING_SENDS_PER_CONNECTION = 64;

struct smPENDING_SEND {
    smCONNECTION* connection; // null = entry free
    BYTE* data;               // the message (length bytes), owned while the entry is taken
    int32_t length;
    int32_t next; // the connection's next entry in the order they were put; -1 none
};

// Shared by every connection. A put takes the first free entry from the write position on, so an
// entry a stalled connection cannot send holds only its own place; a connection's entries leave
// in the order they were put, wherever they lie.
struct smPENDING_RING {
    smPENDING_SEND* entries; // size of them, made by InitPendingRing
    int size;
    uint32_t writeCount; // only grows; the next put looks from entry count mod size on
    uint32_t putCount;   // messages ever queued
};
// The ring's size for the connection table's size (in server mode, every slot's share).
int PendingRingSizeFor(int tableSize);
// Entries the connection may still put into the ring before its share is taken.
int PendingRoomOf(smCONNECTION* connection);
// Messages the ring refused since the start, on every connection together (each is counted in its
// connection's pendingRefused first): a server that finds it changed looks for the connections that
// lost a message.
extern int32_t PendingRefusedTotal;

// What the send path has done since the process started, on every connection together: the messages
// handed to it, the calls that gave bytes to a socket and the bytes those took. The server's report
// and the benchmarks read them: the calls a message tell how well messages leave together.
struct sSEND_COUNTERS {
    std::atomic<uint64_t> messages{0};
    std::atomic<uint64_t> calls{0};
    std::atomic<uint64_t> bytes{0};
};
extern sSEND_COUNTERS SendCounters;

extern smPENDING_RING PendingSendRing;
extern CRITICAL_SECTION PendingRingLock;

// A replacement encoder or decoder of the 0x9001 form. Nothing sets them: Send always wraps with
// WrapMessage and a 0x9001 message is always refused.
typedef int (*WRAP_ENCODER)(DWORD w, int counter, const void* message, void* output);
typedef DWORD (*WRAP_DECODER)(const void* wrapped, void* output);
extern WRAP_ENCODER ReplacementEncoder;
extern WRAP_DECODER ReplacementDecoder;

// 1 when the message was queued; 0 when it was refused (bad length, the connection already holds
// its share of the ring, or every entry holds an unsent message: the loss is counted in the
// connection's pendingRefused and logged, a run of refusals once a minute with its count).
int PutPendingSend(smCONNECTION* connection, const void* message, int length);
// The connection's oldest waiting message goes into its free send area: 1, or 0 when none waits or
// the area is busy.
int ResendPendingSend(smCONNECTION* connection);
// As many of its oldest waiting messages as the send area holds go into it together, in their
// order, to leave in one send: a connection that fell behind catches up an area at a time, not a
// message at a time. The number of messages moved.
int ResendPendingSends(smCONNECTION* connection);
// The connection closes: its entries are dropped, and its refusals that no line reported are said.
void DropPendingSends(smCONNECTION* connection);
// Empties the ring and sizes it for the connection table (ConnectionTableSize).
void InitPendingRing();
void ClosePendingRing();

// Server mode, main thread. While sends are held, a message to a connection whose send area is
// free goes into the area and waits there, and the next ones to it are added behind it while they
// fit: the connection is handed to a send worker once, by HandOverHeldSends, with all of them.
// The bytes that leave are the same, in the same order; a message that does not fit takes the
// busy area's usual way (the pending ring). Messages put in the ring by a worker are not held.
void HoldSends(bool hold);
bool SendsHeld();
// Hands each held area to a send worker (a closed connection's is dropped) and holds no more
// until the next HoldSends(true). Gives the number of connections handed over.
int HandOverHeldSends();

// The send forms on a link that may be unset: a null connection gives 0 and nothing is touched.
// Every sender on lpConnMain and the other links goes through these.
int LinkSend(smCONNECTION* connection, const void* message, int length, int queueIfBusy);
int LinkSendFixedKey(smCONNECTION* connection, const void* message, int length, int queueIfBusy);
int LinkTransmit(smCONNECTION* connection, const void* message, int length, int queueIfBusy);
