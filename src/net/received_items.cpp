/*
 * Keeps copies of item deliveries in a ring, finds them again by serial, code and checksum, and
 * builds the receipt that answers a delivery; storing moves both counts, and searches walk between
 * them.
 */
#include "net/received_items.h"

#include "net/protocol.h"

#include <cstring>

sRECEIVED_ITEM_RING ReceivedItemRing = {};
uint8_t PendingDelivery[RECEIVED_ITEM_SIZE] = {};

namespace {

int32_t DeliveryWord(const uint8_t* bytes, int offset) {
    int32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

} // namespace

int StoreReceivedItem(const uint8_t* delivery) {
    sRECEIVED_ITEM_RING& ring = ReceivedItemRing;
    const int32_t before = ring.writeCount;
    // The low mark keeps the search within the copies the ring still holds.
    ring.readCount = before - (RECEIVED_ITEM_RING_SIZE - 2) > 0 ? before - (RECEIVED_ITEM_RING_SIZE - 2) : 0;
    // With before at 300, the low mark is 46 and slot 44 is overwritten: the copy lost lies below
    // the mark, and searches cover counts 46 to 300.
    const int slot = static_cast<int>(static_cast<uint32_t>(before) % RECEIVED_ITEM_RING_SIZE);
    std::memcpy(ring.entries[slot], delivery, RECEIVED_ITEM_SIZE);
    ring.writeCount = before + 1;
    return slot;
}

uint8_t* FindReceivedItem(int32_t serial, uint32_t code, int32_t checksum) {
    sRECEIVED_ITEM_RING& ring = ReceivedItemRing;
    // 64-bit counts keep the subtraction and the loop from overflowing near the 32-bit limit.
    int64_t from = ring.readCount < 0 ? 0 : ring.readCount;
    const int64_t to = ring.writeCount;
    if (to - from > RECEIVED_ITEM_RING_SIZE) from = to - RECEIVED_ITEM_RING_SIZE;
    for (int64_t i = from; i < to; ++i) {
        uint8_t* entry = ring.entries[static_cast<uint64_t>(i) % RECEIVED_ITEM_RING_SIZE];
        // A zero code never matches, so empty entries are not found. The result points into the
        // ring, and its content changes once the slot is reused.
        if (DeliveryWord(entry, DELIVERY_SERIAL) == serial &&
            static_cast<uint32_t>(DeliveryWord(entry, DELIVERY_CODE)) == code &&
            DeliveryWord(entry, DELIVERY_CHECKSUM) == checksum && code != 0)
            return entry;
    }
    return nullptr;
}

void BuildItemReceipt(const uint8_t* d, uint8_t* out) {
    sITEM_DELIVERY delivery;
    std::memcpy(&delivery, d, sizeof delivery);
    // The check covers gold, checksum and code, in that order.
    const sITEM_RECEIPT receipt =
        MakeItemReceipt(delivery, MakeItemReceiptCheck(delivery.info.reserved204, delivery.info.checksum,
                                                       delivery.info.code));
    std::memcpy(out, &receipt, sizeof receipt);
}
