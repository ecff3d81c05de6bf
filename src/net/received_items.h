// The held deliveries of items the server gives: copies of the delivery messages kept until the
// server confirms them.
#pragma once

#include <cstdint>

constexpr int RECEIVED_ITEM_RING_SIZE = 256;
constexpr int RECEIVED_ITEM_SIZE = 568;
constexpr int RECEIVED_ITEM_PENDING_OFFSET = 32; // non-zero while the delivery waits

struct sRECEIVED_ITEM_RING {
    uint8_t entries[RECEIVED_ITEM_RING_SIZE][RECEIVED_ITEM_SIZE];
    int32_t readCount;  // the first delivery not yet taken
    int32_t writeCount; // only grows; the slot is the count modulo the ring size
};
extern sRECEIVED_ITEM_RING ReceivedItemRing;
