// The receive checks every received message passes before a handler sees it, on the client and the
// server alike: the record must hold one whole message, and a wrapped one must unwrap, sum and
// carry a serial inside the connection's window.
#pragma once

#include "net/protocol.h"

#include <cstdint>
#include <cstring>

struct smRECV_RECORD;
struct smCONNECTION;

// A message's first two words, its size and its code, read where the bytes lie (unaligned).
inline int32_t MessageSizeWord(const BYTE* message) {
    int32_t size;
    std::memcpy(&size, message, 4);
    return size;
}
inline uint32_t MessageCodeWord(const BYTE* message) {
    uint32_t code;
    std::memcpy(&code, message + 4, 4);
    return code;
}

// First: the record holds one whole message (its size field agrees with the bytes cut,
// 8..kMaxMessageSize); 0 when not (the caller logs as it sees fit).
int ReceivedRecordIsWhole(const smRECV_RECORD* record);
// Then, for a whole record: the message to handle and its size. A plain message is the record's
// own bytes; a wrapped one is unwrapped into out (kSendAreaSize bytes), its sum checked and its
// serial taken in the connection's window. Null when the wrapped form fails a check (also for the
// reserved form, and for a wrapped message without a connection). wrapped (may be null) says
// which form came.
const BYTE* OpenReceivedMessage(const smRECV_RECORD* record, smCONNECTION* link, BYTE* out, int* size,
                                int* wrapped);
