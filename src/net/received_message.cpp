#include "net/received_message.h"

#include "net/connection_table.h"
#include "net/send_path.h"

#include <cstring>

int ReceivedRecordIsWhole(const smRECV_RECORD* record) {
    if (!record) return 0;
    const int32_t size = MessageSizeWord(record->data);
    // The receive thread cut the message by its size field; a record whose fields disagree is
    // not a message.
    return size >= 8 && size <= kMaxMessageSize && size == record->size ? 1 : 0;
}

const BYTE* OpenReceivedMessage(const smRECV_RECORD* record, smCONNECTION* link, BYTE* out, int* size,
                                int* wrapped) {
    if (wrapped) *wrapped = 0;
    if (!record || !size) return nullptr;
    const BYTE* message = record->data;
    const int32_t messageSize = MessageSizeWord(message);
    const uint32_t code = MessageCodeWord(message);
    if ((code & 0xFFFF0000u) != kWrapTag && (code & 0xFFFF0000u) != kAltWrapTag) {
        *size = messageSize;
        return message;
    }
    if (wrapped) *wrapped = 1;
    const bool alt = (code & 0xFFFF0000u) == kAltWrapTag;
    if (alt && !ReplacementDecoder) return nullptr; // nothing sets a decoder of the reserved form
    // Mend: an inner message shorter than its own 8-byte header (a wrapped size of 12 to 15) with
    // a sum of 0 passed the unwrap and reached the handlers with a code that was never decoded
    // (whatever the output buffer held before): refused like a failed sum.
    if (messageSize < 16 || messageSize > kMaxMessageSize || !link || !out) return nullptr;
    const DWORD serialWord = alt ? ReplacementDecoder(message, out) : UnwrapMessage(message, out);
    if (!serialWord) return nullptr;
    if (!link->AcceptSerial(static_cast<int>(serialWord & 0xFFFF))) return nullptr;
    *size = messageSize - kWrapGrowth;
    return out;
}
