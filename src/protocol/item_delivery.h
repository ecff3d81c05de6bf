// Items the server hands over: the pick-up request that asks for a ground item, the delivery that
// brings an item to the player, and the receipt the client sends for a delivery, which the server
// sends back as its confirmation.
#pragma once

#include "gamedata/item_info.h"
#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_ITEM_RECEIVED = 0x48470052;   // the pick-up (client) and the delivery (server)
constexpr uint32_t MSG_ITEM_RECEIVED_B = 0x4847005A; // the receipt (client) and its confirmation

// The pick-up: where the ground item lies and its id, asked of the link the item came from.
struct sPICK_UP_REQUEST {
    smPACKET_HEADER head;
    int32_t zero; // +8
    int32_t x;    // +12 whole units, as the ground item's record holds them
    int32_t y;    // +16
    int32_t z;    // +20
    int32_t id;   // +24 the ground item's id
};
constexpr int PICK_UP_REQUEST_SIZE = 28;
static_assert(sizeof(sPICK_UP_REQUEST) == PICK_UP_REQUEST_SIZE);
static_assert(offsetof(sPICK_UP_REQUEST, x) == 12 && offsetof(sPICK_UP_REQUEST, y) == 16 &&
              offsetof(sPICK_UP_REQUEST, z) == 20 && offsetof(sPICK_UP_REQUEST, id) == 24);

sPICK_UP_REQUEST MakePickUpRequest(int32_t x, int32_t y, int32_t z, int32_t id);

// The delivery: the item's attribute block, then the words a gold grant adds. The client keeps a
// copy until the server confirms its receipt, and sends the four words from +552 back in it.
struct sITEM_DELIVERY {
    smPACKET_HEADER head;
    sITEMINFO info;        // +8
    int32_t unused540;     // +540
    uint32_t grantClock;   // +544 a gold grant's: the server clock
    int32_t grantChecksum; // +548 a gold grant's: the item's checksum
    int32_t tail[4];       // +552 a gold grant's check first; the receipt carries all four back
};
constexpr int ITEM_DELIVERY_SIZE = 568;
static_assert(sizeof(sITEM_DELIVERY) == ITEM_DELIVERY_SIZE);
static_assert(offsetof(sITEM_DELIVERY, info) == 8 && offsetof(sITEM_DELIVERY, grantClock) == 544 &&
              offsetof(sITEM_DELIVERY, grantChecksum) == 548 && offsetof(sITEM_DELIVERY, tail) == 552);

// The delivery of the item, the other words 0.
sITEM_DELIVERY MakeItemDelivery(const sITEMINFO& item);
// A gold grant's delivery: the item, the clock, its checksum and the check over them.
sITEM_DELIVERY MakeGoldGrantDelivery(const sITEMINFO& item, uint32_t clock, int32_t check);

// The receipt: the delivered item's identity, a check over its gold word, checksum and code, and
// the delivery's words at +556, +552, +560, +564 in this order. The server confirms a receipt by
// sending it back as it came; the client applies the held delivery the confirmation names.
struct sITEM_RECEIPT {
    smPACKET_HEADER head;
    int32_t serial;   // +8
    uint32_t code;    // +12
    int32_t checksum; // +16
    int32_t check;    // +20 MakeItemReceiptCheck(gold word, checksum, code)
    int32_t tail[4];  // +24
};
constexpr int ITEM_RECEIPT_SIZE = 40;
static_assert(sizeof(sITEM_RECEIPT) == ITEM_RECEIPT_SIZE);
static_assert(offsetof(sITEM_RECEIPT, serial) == 8 && offsetof(sITEM_RECEIPT, code) == 12 &&
              offsetof(sITEM_RECEIPT, checksum) == 16 && offsetof(sITEM_RECEIPT, check) == 20 &&
              offsetof(sITEM_RECEIPT, tail) == 24);

// The receipt of a delivery, with the check word the caller made.
sITEM_RECEIPT MakeItemReceipt(const sITEM_DELIVERY& delivery, int32_t check);

// An event NPC's talk: +8 the help kind (1 and 2 two event NPCs' help texts, 3 the tower's; others
// none), +12 the talk number (the event exchange the inventory opens).
constexpr uint32_t MSG_NPC_EVENT_TALK = 0x4847005D;
struct sNPC_EVENT_TALK {
    smPACKET_HEADER head;
    int32_t helpKind; // +8
    int32_t talk;     // +12
};
constexpr int NPC_EVENT_TALK_SIZE = 16;
static_assert(sizeof(sNPC_EVENT_TALK) == NPC_EVENT_TALK_SIZE);
static_assert(offsetof(sNPC_EVENT_TALK, helpKind) == 8 && offsetof(sNPC_EVENT_TALK, talk) == 12);

sNPC_EVENT_TALK MakeNpcEventTalk(int helpKind, int talk);
