// The held deliveries of items the server gives: copies of the delivery messages kept until the
// server confirms them, and the delivery being applied.
#pragma once

#include "net/message_codes.h"
#include "protocol/request_layouts.h"

#include <cstdint>

constexpr int RECEIVED_ITEM_RING_SIZE = 256;
constexpr int RECEIVED_ITEM_SIZE = 568;
constexpr int RECEIVED_ITEM_PENDING_OFFSET = 32; // the item code: non-zero while the delivery waits
// Offsets in a delivery message: the attribute block at 8, and in it the serial, checksum, code,
// value word, gold amount and kind word; then the four words the acknowledgement carries back.
constexpr int DELIVERY_SERIAL = 12;
constexpr int DELIVERY_CHECKSUM = 24;
constexpr int DELIVERY_CODE = 32;
constexpr int DELIVERY_VALUE = 72;
constexpr int DELIVERY_GOLD = 212;
constexpr int DELIVERY_KIND = 476;
constexpr int DELIVERY_TAIL = 552;

struct sRECEIVED_ITEM_RING {
    uint8_t entries[RECEIVED_ITEM_RING_SIZE][RECEIVED_ITEM_SIZE];
    int32_t readCount;  // the low mark: searches start here
    int32_t writeCount; // only grows; the slot is the count modulo the ring size
};
extern sRECEIVED_ITEM_RING ReceivedItemRing;
// The delivery being applied; cleared after use.
extern uint8_t PendingDelivery[RECEIVED_ITEM_SIZE];

// Stores a copy of the delivery (RECEIVED_ITEM_SIZE bytes) in the ring; the slot it took.
int StoreReceivedItem(const uint8_t* delivery);
// The held copy with that serial, code and checksum, searched from the low mark; null none.
uint8_t* FindReceivedItem(int32_t serial, uint32_t code, int32_t checksum);
// The acknowledgement of a delivery (ITEM_RECEIPT_SIZE bytes into out).
void BuildItemReceipt(const uint8_t* delivery, uint8_t* out);
