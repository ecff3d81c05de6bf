/*
 * Fills the two item notices from the caller's values; the stat bonus also splits its flags into
 * halves.
 */
#include "protocol/item_notices.h"

sITEM_NOTE MakeItemNote(int32_t value, uint32_t code, int32_t serial, int32_t checksum) {
    sITEM_NOTE m = MakeMessage<sITEM_NOTE>(MSG_ITEM_NOTE);
    m.value = value;
    m.code = code;
    m.serial = serial;
    m.checksum = checksum;
    return m;
}

sSTAT_BONUS MakeStatBonus(int32_t value, int32_t flags, int32_t shown) {
    sSTAT_BONUS m = MakeMessage<sSTAT_BONUS>(MSG_STAT_BONUS);
    m.value = value;
    const uint32_t bits = static_cast<uint32_t>(flags);
    // Flags 0x00028001 give 0x8001 here, held as -32767, and 2 in the next half.
    m.pair[0] = static_cast<int16_t>(bits & 0xFFFFu);
    m.pair[1] = static_cast<int16_t>(bits >> 16);
    m.shown = shown;
    return m;
}
