/*
 * Cuts a finished warehouse message into parts that the caller asks for by index, from 0 upwards,
 * until the returned size is 0. The opening signal is built apart from them.
 */
#include "protocol/warehouse_messages.h"

#include <cstring>

sWAREHOUSE_OPEN MakeWarehouseOpen() {
    return MakeMessage<sWAREHOUSE_OPEN>(MSG_WAREHOUSE_OPEN);
}

int GetWarehousePartCount(int messageLength) {
    int count = messageLength / WAREHOUSE_PART_CHUNK;
    // 500 bytes give 0, 7936 give 1 and 8000 give 2.
    if (messageLength % WAREHOUSE_PART_CHUNK && messageLength > WAREHOUSE_PART_CHUNK) ++count;
    return count;
}

int BuildWarehousePart(const uint8_t* message, int length, int index, int32_t gold, sWAREHOUSE_PART* part) {
    if (!message || !part || index < 0 || index >= length / WAREHOUSE_PART_CHUNK + 1) return 0;
    const int32_t offset = index * WAREHOUSE_PART_CHUNK;
    // A length of 15872 lets index 2 pass the bound above, but offset 15872 is already the end, so
    // no empty part is built.
    if (offset >= length) return 0;
    const int32_t chunk = length - offset < WAREHOUSE_PART_CHUNK ? length - offset : WAREHOUSE_PART_CHUNK;
    *part = MakeMessage<sWAREHOUSE_PART>(MSG_WAREHOUSE_DATA);
    part->head.size = chunk + WAREHOUSE_PART_HEADER + WAREHOUSE_PART_TRAILER;
    part->index = index;
    part->count = GetWarehousePartCount(length);
    part->length = chunk;
    part->gold = gold;
    std::memcpy(part->data, message + offset, static_cast<size_t>(chunk));
    return part->head.size;
}
