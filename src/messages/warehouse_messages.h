// The warehouse as the server sends it: the parts of its message assembled, the block unpacked
// and checked, and the keeper's opening message answered.
#pragma once

#include "messages/game_save.h"

#include <cstdint>

// An empty warehouse as the server describes it: no gold (the offset alone) and this weight word.
constexpr int16_t EMPTY_WAREHOUSE_WEIGHT = 197;

// The parts received so far: the buffer they land in (part n at n x WAREHOUSE_PART_CHUNK), how
// many came since the last unpack, and the end of the furthest part since part 0.
struct sWAREHOUSE_RECEPTION {
    int32_t partCount;
    int32_t filled;
    uint8_t buffer[WAREHOUSE_MESSAGE_MAX];
};
extern sWAREHOUSE_RECEPTION WarehouseReception;

// One part of MSG_WAREHOUSE_DATA (the whole message, size bytes). When it completes the record
// and no warehouse, trade or personal-shop window is open, the record is unpacked into the
// warehouse and the window opens. A part that would not lie inside the buffer or inside its own
// message drops the transfer. 1 when the warehouse opened.
int ReceiveWarehousePart(const void* message, int size);
// Unpacks an assembled warehouse record of `received` bytes into the block: 1, or 0 (the block
// unchanged) when it does not unpack, its sum does not match, or it is not the one last sent.
int UnpackWarehouse(const uint8_t* record, int received, sWAREHOUSE* block);
// MSG_WAREHOUSE_OPEN: sent back on the Data link (which asks for the warehouse) unless the
// player is overweight or the warehouse or a trade is open.
int OnWarehouseOpen(const void* message, int size);
