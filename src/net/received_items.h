// The held deliveries of items the server gives: copies of the delivery messages kept until the
// server confirms them, and the delivery being applied.
#pragma once

#include "net/message_codes.h"
#include "protocol/item_delivery.h"

#include <cstddef>
#include <cstdint>

constexpr int RECEIVED_ITEM_RING_SIZE = 256;
constexpr int RECEIVED_ITEM_SIZE = ITEM_DELIVERY_SIZE;
// Offsets in a held delivery (sITEM_DELIVERY): in its attribute block the serial, checksum, code,
// value word, gold amount and kind word.
constexpr int DELIVERY_INFO = static_cast<int>(offsetof(sITEM_DELIVERY, info));
constexpr int DELIVERY_SERIAL = DELIVERY_INFO + static_cast<int>(offsetof(sITEMINFO, serial));
constexpr int DELIVERY_CHECKSUM = DELIVERY_INFO + static_cast<int>(offsetof(sITEMINFO, checksum));
constexpr int DELIVERY_CODE = DELIVERY_INFO + static_cast<int>(offsetof(sITEMINFO, code));
constexpr int DELIVERY_VALUE = DELIVERY_INFO + static_cast<int>(offsetof(sITEMINFO, price));
constexpr int DELIVERY_GOLD = DELIVERY_INFO + static_cast<int>(offsetof(sITEMINFO, reserved204));
constexpr int DELIVERY_KIND = DELIVERY_INFO + static_cast<int>(offsetof(sITEMINFO, specialKind));
constexpr int RECEIVED_ITEM_PENDING_OFFSET = DELIVERY_CODE; // non-zero while the delivery waits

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
