/*
 * Writes chat lines and notices into the caller's buffers and reads received lines back out. Both
 * builders cut the text with WholeLength before working out the size, so the header's size word,
 * the bytes copied and the returned size agree.
 */
#include "protocol/chat_messages.h"

#include <cstring>

namespace {

// The bytes of text up to its zero, at most limit, never ending inside a UTF-8 sequence.
size_t WholeLength(const char* text, size_t limit) {
    size_t length = strnlen(text, limit);
    // A zero right at limit means the text fits exactly and nothing was cut.
    if (length < limit || text[length] == '\0') return length;
    // Cut: step back over continuation bytes to the start of the cut sequence.
    size_t start = length;
    // With limit 255, a three-byte character at 254 to 256 moves start from 255 to 254, dropping
    // it whole.
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return start;
}

void PutHeader(uint8_t* out, int32_t size, uint32_t code) {
    smPACKET_HEADER head{size, code};
    std::memcpy(out, &head, sizeof head);
}

} // namespace

int MakeChatLine(uint8_t* out, uint32_t code, const char* text) {
    if (!out) return 0;
    const size_t length = text ? WholeLength(text, CHAT_TEXT_MAX) : 0;
    const int32_t size = static_cast<int32_t>(CHAT_MESSAGE_HEADER + length + 1);
    PutHeader(out, size, code);
    if (length) std::memcpy(out + CHAT_MESSAGE_HEADER, text, length);
    out[CHAT_MESSAGE_HEADER + length] = 0;
    return size;
}

bool ReadChatLine(const void* message, int size, char* out, int outSize) {
    if (!message || !out || outSize <= 0 || size <= CHAT_MESSAGE_HEADER) return false;
    const char* text = static_cast<const char*>(message) + CHAT_MESSAGE_HEADER;
    const size_t room = static_cast<size_t>(size - CHAT_MESSAGE_HEADER);
    // The search ends with the message, so an unterminated text is refused, not read past.
    const void* end = std::memchr(text, 0, room);
    if (!end) return false;
    const size_t length = static_cast<size_t>(static_cast<const char*>(end) - text);
    // A long text is refused, not cut; the zero needs room too, so outSize 10 takes at most 9
    // bytes.
    if (length > CHAT_TEXT_MAX || length >= static_cast<size_t>(outSize)) return false;
    std::memcpy(out, text, length + 1);
    return true;
}

int MakeNoticeText(uint8_t* out, uint32_t code, int kind, int32_t unit, const char* text) {
    if (!out || !text) return 0;
    const size_t length = WholeLength(text, CHAT_TEXT_MAX);
    const int32_t size = static_cast<int32_t>(NOTICE_TEXT_SIZE_EXTRA + length);
    // Clearing first supplies the text's terminator and the padding: a 3-byte text makes 35 bytes,
    // zero from +19.
    std::memset(out, 0, static_cast<size_t>(size));
    const sNOTICE_TEXT_HEAD head{{size, code}, kind, unit};
    std::memcpy(out, &head, sizeof head);
    if (length) std::memcpy(out + NOTICE_TEXT_OFFSET, text, length);
    return size;
}
