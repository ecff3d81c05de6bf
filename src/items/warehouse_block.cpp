/*
 * Weights a warehouse block's bytes by position, then combines that sum with gold into a check
 * word.
 */
#include "items/warehouse_block.h"

#include "net/protocol.h"

#include <cstring>

uint32_t GetWarehouseSum(const sWAREHOUSE* block) {
    // Bytes count as signed: 0xFF at index 1 adds -2, modulo 2^32.
    const int8_t* b = reinterpret_cast<const int8_t*>(block);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < sizeof(sWAREHOUSE); ++i)
        sum += (i + 1) * static_cast<uint32_t>(static_cast<int32_t>(b[i]));
    return sum;
}

uint32_t MakeWarehouseCheck(uint32_t sum, int32_t gold) {
    // The sum goes first; a negative gold keeps its bit pattern.
    uint32_t words[2] = {sum, static_cast<uint32_t>(gold)};
    return MakeCheckWord(words, sizeof(words));
}
