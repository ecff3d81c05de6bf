// The send path: the pending ring that holds messages while a connection's send area is busy.
// (smCONNECTION::Send, SendFixedKey and Transmit are declared with the connection.)
#pragma once

#include "net/connection_table.h"

constexpr int kPendingRingSize = 256;

struct smPENDING_SEND {
    smCONNECTION* connection; // null = entry free
    BYTE data[kMaxMessageSize];
    int32_t length;
};

struct smPENDING_RING {
    smPENDING_SEND entries[kPendingRingSize];
    uint32_t writeCount; // only grows; entry = count mod 256
};

extern smPENDING_RING PendingSendRing;
extern CRITICAL_SECTION PendingRingLock;

// A replacement encoder or decoder of the 0x9001 form. Nothing sets them: Send always wraps with
// WrapMessage and a 0x9001 message is always refused.
typedef int (*WRAP_ENCODER)(DWORD w, int counter, const void* message, void* output);
typedef DWORD (*WRAP_DECODER)(const void* wrapped, void* output);
extern WRAP_ENCODER ReplacementEncoder;
extern WRAP_DECODER ReplacementDecoder;

// 1 when the message was queued; 0 when it was refused (bad length, or the entry to be written
// still holds an unsent message: the ring is full and the loss is logged).
int PutPendingSend(smCONNECTION* connection, const void* message, int length);
int ResendPendingSend(smCONNECTION* connection);
void DropPendingSends(smCONNECTION* connection);
void InitPendingRing();
void ClosePendingRing();
