/*
 * Cuts the manufacture price list into messages and builds the bonus answer.
 */
#include "protocol/item_processing_messages.h"

#include <cstdio>

int MakeManufactureListPart(const sMANUFACTURE_LIST& list, int index, sMANUFACTURE_LIST_PART* out) {
    if (!out || index < 0 || index >= MANUFACTURE_LIST_PARTS) return 0;
    const int from = index * MANUFACTURE_LIST_STRIDE;
    // The last part carries only the remainder: part 1 starts at 7936 and holds 9308 - 7936 = 1372
    // bytes, a message of 1392.
    const int length = MANUFACTURE_LIST_BYTES - from < MANUFACTURE_LIST_STRIDE ? MANUFACTURE_LIST_BYTES - from
                                                                               : MANUFACTURE_LIST_STRIDE;
    *out = MakeMessage<sMANUFACTURE_LIST_PART>(MSG_MANUFACTURE_LIST);
    // Set after the assignment above, which replaces the whole header.
    out->head.size = MANUFACTURE_LIST_PART_HEAD + length;
    out->index = index;
    out->count = MANUFACTURE_LIST_PARTS;
    out->length = length;
    std::memcpy(out->data, reinterpret_cast<const uint8_t*>(&list) + from, static_cast<size_t>(length));
    return out->head.size;
}

sMANUFACTURE_BONUS MakeManufactureBonus(int32_t result, uint32_t bonusCode, const char* text) {
    sMANUFACTURE_BONUS m = MakeMessage<sMANUFACTURE_BONUS>(MSG_MANUFACTURE_RESULT);
    m.result = result;
    m.bonusCode = bonusCode;
    // Keeps at most 255 characters and the ending zero; a null text becomes an empty one.
    std::snprintf(m.text, sizeof m.text, "%s", text ? text : "");
    return m;
}
