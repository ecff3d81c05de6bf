/*
 * Recognises relay codes, wraps a whole message behind an 8-byte header and finds it again inside
 * one. MakeRelay and ReadRelay both take the inner length from CarriedSize, so the same bounds
 * hold in both directions. MakeRelay copies the message, while ReadRelay only points into the
 * relay.
 */
#include "protocol/relay_messages.h"

#include <cstring>

bool IsRelayCode(uint32_t code) {
    switch (code) {
    case MSG_RELAY_DATA:
    case MSG_RELAY_ALL:
    case MSG_RELAY_AREA:
    case MSG_TIMER_CLEAR_A:
    case MSG_TIMER_CLEAR_B:
    case MSG_TIMER_CLEAR_C:
    case MSG_TIMER_CLEAR_D:
    case MSG_TIMER_CLEAR_E:
    case MSG_TIMER_CLEAR_F:
        return true;
    default:
        return false;
    }
}

namespace {

// The size field of a message that lies within available bytes and is at most maxCarried long;
// 0 otherwise.
int32_t CarriedSize(const void* message, int available, int maxCarried) {
    if (!message || available < static_cast<int>(sizeof(smPACKET_HEADER))) return 0;
    smPACKET_HEADER head;
    // Copied out instead of cast, so the message needs no alignment.
    std::memcpy(&head, message, sizeof head);
    if (head.size < static_cast<int32_t>(sizeof head) || head.size > maxCarried || head.size > available)
        return 0;
    return head.size;
}

} // namespace

int MakeRelay(uint32_t relayCode, const void* message, int available, int maxCarried, void* out,
              int outSize) {
    const int32_t carried = CarriedSize(message, available, maxCarried);
    // A 40-byte message needs an outSize of 48; subtracting the offset also turns away an outSize
    // below 8.
    if (!out || !carried || carried > outSize - RELAY_MESSAGE_OFFSET) return 0;
    const smPACKET_HEADER head{carried + RELAY_MESSAGE_OFFSET, relayCode};
    std::memcpy(out, &head, sizeof head);
    std::memcpy(static_cast<BYTE*>(out) + RELAY_MESSAGE_OFFSET, message, static_cast<size_t>(carried));
    return head.size;
}

int ReadRelay(const void* relay, int relaySize, int maxCarried, const BYTE** carried) {
    // Cleared first, so that each failing return leaves the caller a null pointer.
    if (carried) *carried = nullptr;
    if (!relay || relaySize < static_cast<int>(sizeof(sRELAY_HEAD))) return 0;
    const BYTE* inner = static_cast<const BYTE*>(relay) + RELAY_MESSAGE_OFFSET;
    const int32_t size = CarriedSize(inner, relaySize - RELAY_MESSAGE_OFFSET, maxCarried);
    // Valid only as long as the caller's relay buffer.
    if (size && carried) *carried = inner;
    return size;
}
