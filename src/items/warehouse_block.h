// The warehouse block both programs keep: 500 items (five pages of 100), its gold and the weights
// the window keeps, and its check words; the message that carries it and its parts are in
// protocol/warehouse_messages.h.
#pragma once

#include "items/item_record.h"
#include "protocol/warehouse_messages.h" // the warehouse message, its header and parts

#include <cstddef>
#include <cstdint>

// The warehouse window's pages are this block (WarehouseWindow::block).
constexpr int WAREHOUSE_ITEMS = 500;
struct sWAREHOUSE {
    sITEM items[WAREHOUSE_ITEMS];
    int32_t gold; // the stored gold plus WAREHOUSE_MONEY_OFFSET
    int16_t weightUsed;
    int16_t weightCapacity;
    int32_t limitWord;
    int32_t unused;
};
static_assert(sizeof(sWAREHOUSE) == WAREHOUSE_BLOCK_SIZE);
static_assert(offsetof(sWAREHOUSE, gold) == 394000);
static_assert(offsetof(sWAREHOUSE, weightUsed) == 394004);
constexpr int WAREHOUSE_PACK_LIMIT = offsetof(sWAREHOUSE, gold);
constexpr int WAREHOUSE_BLOCK_VERSION = 5;

// The weighted byte sum of a warehouse block: sum of (i + 1) x signed byte i, wrapping.
uint32_t GetWarehouseSum(const sWAREHOUSE* block);
// The check words of the warehouse message over its sum and a gold amount.
uint32_t MakeWarehouseCheck(uint32_t sum, int32_t gold);
