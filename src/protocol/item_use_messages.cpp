/*
 * Turns used items, typed text, box selections and survey requests into fixed-size records, and
 * reads the text and the selection back. The functions that can fail check their input first, and
 * the readers decode into a local record, so a refused call leaves the caller's output as it was.
 */
#include "protocol/item_use_messages.h"

#include "gamedata/item_info.h"

#include <cstring>

sITEM_USED MakeItemUsed(const sITEMINFO& item) {
    sITEM_USED m = MakeMessage<sITEM_USED>(MSG_ITEM_USED);
    m.serial = item.serial;
    m.code = item.code;
    m.checksum = item.checksum;
    m.count = item.count;
    return m;
}

bool MakeItemText(const char* text, sITEM_TEXT* out) {
    if (!text || !out) return false;
    // Looking one byte past the limit tells a full text from an overlong one: 255 bytes pass,
    // while 256 or more give 256 and are refused.
    const size_t length = strnlen(text, ITEM_TEXT_MAX + 1);
    if (length > static_cast<size_t>(ITEM_TEXT_MAX)) return false;
    *out = MakeMessage<sITEM_TEXT>(MSG_ITEM_TEXT);
    // The terminator is not copied: it comes from the zero bytes already in the record.
    std::memcpy(out->text, text, length);
    return true;
}

bool ReadItemText(const void* message, int size, char* text, int textSize) {
    static_assert(sizeof(sITEM_TEXT::text) == ITEM_TEXT_MAX + 1);
    if (!text || textSize < 1) return false;
    sITEM_TEXT m;
    if (!ReadMessage(message, size, &m)) return false;
    const size_t length = strnlen(m.text, sizeof m.text);
    if (length == sizeof m.text) return false;
    // A text too long for the caller is cut, not refused: 20 bytes into a textSize of 8 keep 7,
    // with the terminator at index 7.
    const size_t kept = length < static_cast<size_t>(textSize) ? length : static_cast<size_t>(textSize) - 1;
    std::memcpy(text, m.text, kept);
    text[kept] = 0;
    return true;
}

bool MakeBoxSelection(int kind, int length, const void* data, sBOX_SELECTION* out) {
    if (!out || length < 0 || length > TEXT_BOX_DATA_MAX || (length && !data)) return false;
    *out = MakeMessage<sBOX_SELECTION>(MSG_TEXT_BOX);
    out->length = length;
    out->kind = kind;
    if (length) std::memcpy(out->data, data, static_cast<size_t>(length));
    return true;
}

bool ReadBoxSelection(const void* message, int size, sBOX_SELECTION* out) {
    sBOX_SELECTION m;
    if (!out || !ReadMessage(message, size, &m)) return false;
    if (m.length < 0 || m.length > TEXT_BOX_DATA_MAX) return false;
    // The range check above must come first, as length is the starting index here; a length of 5
    // requires bytes 5 to 11 to be zero.
    for (int i = m.length; i < TEXT_BOX_DATA_MAX; ++i)
        if (m.data[i]) return false;
    *out = m;
    return true;
}

sSURVEY_REQUEST MakeSurveyRequest(int kind, int answered) {
    sSURVEY_REQUEST m = MakeMessage<sSURVEY_REQUEST>(MSG_TEXT_BOX);
    m.answered = answered;
    m.kind = kind;
    return m;
}
