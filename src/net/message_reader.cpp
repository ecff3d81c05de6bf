/*
 * Reads fields out of a received message: numbers go through Copy, and Copy and Text go through
 * Bytes, which checks the range and sets failed_, so one failed() test covers a run of reads.
 */
#include "net/message_reader.h"

#include "base/logger.h"
#include "base/string_utils.h"

#include <cstring>

uint32_t MessageReader::UInt32(int offset) const {
    uint32_t v = 0;
    if (!Copy(offset, 4, &v)) return 0;
    return v;
}

uint16_t MessageReader::UInt16(int offset) const {
    uint16_t v = 0;
    if (!Copy(offset, 2, &v)) return 0;
    return v;
}

uint8_t MessageReader::Byte(int offset) const {
    uint8_t v = 0;
    if (!Copy(offset, 1, &v)) return 0;
    return v;
}

const BYTE* MessageReader::Bytes(int offset, int length) const {
    if (!Fits(offset, length)) {
        failed_ = true;
        return nullptr;
    }
    return data_ + offset;
}

bool MessageReader::Copy(int offset, int length, void* out) const {
    const BYTE* p = Bytes(offset, length);
    if (!p) return false;
    if (length > 0) std::memcpy(out, p, static_cast<size_t>(length));
    return true;
}

bool MessageReader::Text(int offset, int width, char* out, int outSize) const {
    if (!out || outSize <= 0) return false;
    out[0] = 0;
    const BYTE* p = Bytes(offset, width);
    if (!p) return false;
    const char* text = reinterpret_cast<const char*>(p);
    size_t n = StrNLength(text, static_cast<size_t>(width));
    // A field without an ending zero gives n equal to width: with width and outSize both 32, n is
    // cut from 32 to at most 31, leaving room for the terminator.
    n = Utf8CutLength(text, n, static_cast<size_t>(outSize - 1));
    std::memcpy(out, text, n);
    out[n] = 0;
    return true;
}

void LogDroppedMessage(const MessageReader& message, const char* reason) {
    // Below 8 bytes code() does not fit, so the line shows code 0.
    Logger::Instance()->Log(LOG_ERROR, "Server message 0x%08X (%d bytes) dropped: %s", message.code(),
                            message.size(), reason);
}
