#include "items/warehouse_block.h"

#include "net/message_codes.h"
#include "net/protocol.h"

#include <cstring>

namespace {

constexpr int WAREHOUSE_PART_HEADER = 56;
constexpr int WAREHOUSE_PART_TRAILER = 200;
static_assert(WAREHOUSE_PART_HEADER + WAREHOUSE_PART_CHUNK + WAREHOUSE_PART_TRAILER ==
              WAREHOUSE_PART_SIZE_MAX);

} // namespace

uint32_t GetWarehouseSum(const sWAREHOUSE* block) {
    const int8_t* b = reinterpret_cast<const int8_t*>(block);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < sizeof(sWAREHOUSE); ++i)
        sum += (i + 1) * static_cast<uint32_t>(static_cast<int32_t>(b[i]));
    return sum;
}

int GetWarehousePartCount(int messageLength) {
    int count = messageLength / WAREHOUSE_PART_CHUNK;
    if (messageLength % WAREHOUSE_PART_CHUNK && messageLength > WAREHOUSE_PART_CHUNK) ++count;
    return count;
}

uint32_t MakeWarehouseCheck(uint32_t sum, int32_t gold) {
    uint32_t words[2] = {sum, static_cast<uint32_t>(gold)};
    return MakeCheckWord(words, sizeof(words));
}

int BuildWarehousePart(const uint8_t* message, int length, int index, int32_t gold, uint8_t* part) {
    const int32_t offset = index * WAREHOUSE_PART_CHUNK;
    if (!message || !part || index < 0 || offset >= length) return 0;
    const uint32_t code = MSG_WAREHOUSE_DATA;
    const int32_t count = GetWarehousePartCount(length);
    const int32_t chunk = length - offset < WAREHOUSE_PART_CHUNK ? length - offset : WAREHOUSE_PART_CHUNK;
    const int32_t size = chunk + WAREHOUSE_PART_HEADER + WAREHOUSE_PART_TRAILER;
    std::memset(part, 0, WAREHOUSE_PART_SIZE_MAX);
    std::memcpy(part, &size, 4);
    std::memcpy(part + 4, &code, 4);
    std::memcpy(part + 8, &index, 4);
    std::memcpy(part + 12, &count, 4);
    std::memcpy(part + 16, &chunk, 4);
    std::memcpy(part + 20, &gold, 4);
    std::memcpy(part + WAREHOUSE_PART_HEADER, message + offset, static_cast<size_t>(chunk));
    return size;
}
