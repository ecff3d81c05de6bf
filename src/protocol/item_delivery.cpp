/*
 * Builds the pick-up request, the item deliveries, the receipt and the event talk. The gold grant
 * extends the plain delivery, and the receipt is derived from a delivery, so the words a grant
 * stores in its tail come back through it.
 */
#include "protocol/item_delivery.h"

sPICK_UP_REQUEST MakePickUpRequest(int32_t x, int32_t y, int32_t z, int32_t id) {
    sPICK_UP_REQUEST m = MakeMessage<sPICK_UP_REQUEST>(MSG_ITEM_RECEIVED);
    m.x = x;
    m.y = y;
    m.z = z;
    m.id = id;
    return m;
}

sITEM_DELIVERY MakeItemDelivery(const sITEMINFO& item) {
    sITEM_DELIVERY m = MakeMessage<sITEM_DELIVERY>(MSG_ITEM_RECEIVED);
    m.info = item;
    return m;
}

sITEM_DELIVERY MakeGoldGrantDelivery(const sITEMINFO& item, uint32_t clock, int32_t check) {
    sITEM_DELIVERY m = MakeItemDelivery(item);
    m.grantClock = clock;
    m.grantChecksum = item.checksum;
    // The first tail word is the one the receipt returns at its +28.
    m.tail[0] = check;
    return m;
}

sITEM_RECEIPT MakeItemReceipt(const sITEM_DELIVERY& delivery, int32_t check) {
    sITEM_RECEIPT m = MakeMessage<sITEM_RECEIPT>(MSG_ITEM_RECEIVED_B);
    m.serial = delivery.info.serial;
    m.code = delivery.info.code;
    m.checksum = delivery.info.checksum;
    m.check = check;
    // The first two words change places here, the last two keep theirs.
    m.tail[0] = delivery.tail[1];
    m.tail[1] = delivery.tail[0];
    m.tail[2] = delivery.tail[2];
    m.tail[3] = delivery.tail[3];
    return m;
}

sNPC_EVENT_TALK MakeNpcEventTalk(int helpKind, int talk) {
    sNPC_EVENT_TALK m = MakeMessage<sNPC_EVENT_TALK>(MSG_NPC_EVENT_TALK);
    m.helpKind = helpKind;
    m.talk = talk;
    return m;
}
