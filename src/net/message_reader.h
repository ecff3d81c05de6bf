// The one way the receive handlers read a server message: every field read is checked against the
// message's size, so a short message or an offset or count that points outside it can never read
// past the received bytes. A read that does not fit gives 0 and marks the reader; handlers test
// what they need (Fits, CountFits, the minimum size of their code) before they change anything,
// so a bad message is dropped whole, never applied in part.
#pragma once

#include "win32_types.h"

#include <cstdint>

struct smCONNECTION;

class MessageReader {
  public:
    // size: the bytes of the message as received (its size field is checked by the dispatcher).
    MessageReader(const void* message, int size, smCONNECTION* link = nullptr)
        : data_(static_cast<const BYTE*>(message)), size_(message && size > 0 ? size : 0), link_(link) {}

    const BYTE* data() const { return data_; }
    int size() const { return size_; }
    smCONNECTION* link() const { return link_; }
    uint32_t code() const { return UInt32(4); }

    // 1 when length bytes from offset lie inside the message (no overflow for any values).
    bool Fits(int64_t offset, int64_t length) const {
        return offset >= 0 && length >= 0 && offset + length <= size_;
    }
    // 1 when count records of recordSize bytes from offset lie inside the message; a negative
    // count never fits.
    bool CountFits(int64_t offset, int64_t count, int64_t recordSize) const {
        return count >= 0 && recordSize >= 0 && Fits(offset, count * recordSize);
    }

    int32_t Int32(int offset) const { return static_cast<int32_t>(UInt32(offset)); }
    uint32_t UInt32(int offset) const;
    int16_t Int16(int offset) const { return static_cast<int16_t>(UInt16(offset)); }
    uint16_t UInt16(int offset) const;
    uint8_t Byte(int offset) const;
    // The bytes at offset, or null when length bytes do not fit.
    const BYTE* Bytes(int offset, int length) const;
    // Copies length bytes into out: false (out untouched) when they do not fit.
    bool Copy(int offset, int length, void* out) const;
    // Copies the zero-ended text of a field of width bytes into out (outSize bytes): cut to fit
    // at a whole UTF-8 character, always terminated. False (out emptied) when the field does not
    // fit in the message.
    bool Text(int offset, int width, char* out, int outSize) const;

    // True once any read did not fit.
    bool failed() const { return failed_; }

  private:
    const BYTE* data_;
    int size_;
    smCONNECTION* link_;
    mutable bool failed_ = false;
};

// Writes one line to the error log for a dropped message: its code, size and the reason.
void LogDroppedMessage(const MessageReader& message, const char* reason);
