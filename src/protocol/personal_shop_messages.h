// A player's personal shop on the wire: the title that opens it (an empty one closes it), a
// viewer's asks for the sign and for the contents, the sign the server answers, and the contents
// the owner's client sends back for a viewer. The purchases between the two clients are the item
// offers the server checks (MSG_PSHOP_BUY).
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_PSHOP_TITLE = 0x48478A90; // owner to server: opens (a title) or closes (none)
constexpr uint32_t MSG_PSHOP_VIEW = 0x48478AA0;  // viewer to server, server to owner
constexpr uint32_t MSG_PSHOP_DATA = 0x48478AB0;  // owner to server, server to the viewer
constexpr uint32_t MSG_PSHOP_SIGN = 0x48478AC0;  // viewer to server (the ask), server to viewer (the sign)
constexpr uint32_t MSG_PSHOP_BUY = 0x48478AD0;   // buyer and owner, each to the other through the server

constexpr int PSHOP_TITLE_SIZE = 272;
constexpr int PSHOP_TITLE_TEXT = 256;

// The owner's title: its hash (0 with everything after the code zero: the shop closes) and text.
struct sPSHOP_TITLE {
    smPACKET_HEADER head;
    int32_t hash;                 // +8 GetNameHash of the title
    int32_t unused;               // +12
    char title[PSHOP_TITLE_TEXT]; // +16, zero-filled
};
static_assert(sizeof(sPSHOP_TITLE) == PSHOP_TITLE_SIZE);
static_assert(offsetof(sPSHOP_TITLE, hash) == 8 && offsetof(sPSHOP_TITLE, title) == 16);

// The server's sign of an owner's open shop, for a viewer: the owner at +12, the title from +16.
struct sPSHOP_SIGN {
    smPACKET_HEADER head;
    int32_t unused;               // +8
    int32_t ownerId;              // +12
    char title[PSHOP_TITLE_TEXT]; // +16
};
static_assert(sizeof(sPSHOP_SIGN) == PSHOP_TITLE_SIZE);
static_assert(offsetof(sPSHOP_SIGN, ownerId) == 12 && offsetof(sPSHOP_SIGN, title) == 16);
sPSHOP_SIGN MakePersonalShopSign(int32_t ownerId, const char* title);

// A viewer's asks, 24 bytes. The sign: the title's hash at +8 (as the owner's stream showed it),
// the owner at +12. The contents: the owner at +8, the viewer at +16; the server hands it to the
// owner as it is.
struct sPSHOP_ASK {
    smPACKET_HEADER head;
    int32_t word8;   // +8 the sign's hash, or the owner of the contents asked for
    int32_t ownerId; // +12 the owner of the sign asked for
    int32_t askerId; // +16 the viewer who asks for the contents
    int32_t unused;
};
constexpr int PSHOP_ASK_SIZE = 24;
static_assert(sizeof(sPSHOP_ASK) == PSHOP_ASK_SIZE);
static_assert(offsetof(sPSHOP_ASK, word8) == 8 && offsetof(sPSHOP_ASK, ownerId) == 12 &&
              offsetof(sPSHOP_ASK, askerId) == 16);
sPSHOP_ASK MakePersonalShopSignAsk(int32_t ownerId, int32_t hash);
sPSHOP_ASK MakePersonalShopViewAsk(int32_t ownerId, int32_t askerId);

// The contents: this head, the owner's shop data packed by the run-length coder from +36 (at most
// PSHOP_DATA_LIMIT bytes) and PSHOP_DATA_TAIL zero bytes the size counts past it.
struct sPSHOP_DATA_HEAD {
    smPACKET_HEADER head;
    int32_t ownerId; // +8
    int32_t askerId; // +12 the viewer it answers (0 in the owner's stored copy)
    int32_t unused[5];
};
constexpr int PSHOP_DATA_HEADER = 36;
constexpr int PSHOP_DATA_LIMIT = 4000;
constexpr int PSHOP_DATA_TAIL = 12;
constexpr int PSHOP_DATA_MAX_SIZE = PSHOP_DATA_HEADER + PSHOP_DATA_LIMIT + PSHOP_DATA_TAIL;
static_assert(sizeof(sPSHOP_DATA_HEAD) == PSHOP_DATA_HEADER);
static_assert(offsetof(sPSHOP_DATA_HEAD, ownerId) == 8 && offsetof(sPSHOP_DATA_HEAD, askerId) == 12);

// The purchase steps: the buyer asks (1); the owner answers done, sold, a changed count or a
// changed price; the server answers closed or no seller in an owner's stead.
constexpr int PSHOP_BUY_REQUEST = 1, PSHOP_BUY_DONE = 2, PSHOP_BUY_SOLD = 3, PSHOP_BUY_CLOSED = 4,
              PSHOP_BUY_NO_SELLER = 5, PSHOP_BUY_COUNT = 6, PSHOP_BUY_PRICE = 7;

// A purchase as buyer and owner exchange it. The server keys a tracked item by its serial (key 1)
// and its checksum (key 2).
struct sPERSONAL_SHOP_PURCHASE {
    uint32_t code;    // +0
    int32_t checksum; // +4
    int32_t serial;   // +8
    int32_t count;    // +12 a potion: the number bought
    int32_t price;    // +16 a potion: count x unit price
    int32_t step;     // +20 PSHOP_BUY_*
    int32_t buyerId;  // +24
    uint8_t reserved[16];
};
static_assert(sizeof(sPERSONAL_SHOP_PURCHASE) == 44);
static_assert(offsetof(sPERSONAL_SHOP_PURCHASE, checksum) == 4 &&
              offsetof(sPERSONAL_SHOP_PURCHASE, serial) == 8 &&
              offsetof(sPERSONAL_SHOP_PURCHASE, count) == 12 &&
              offsetof(sPERSONAL_SHOP_PURCHASE, price) == 16 &&
              offsetof(sPERSONAL_SHOP_PURCHASE, step) == 20 &&
              offsetof(sPERSONAL_SHOP_PURCHASE, buyerId) == 24);

// MSG_PSHOP_BUY on the Data link: the receiver at +8, the sender at +16 (the server writes the
// sender's serial there before it hands the message on) and the purchase from +24.
struct sPSHOP_PURCHASE_MESSAGE {
    smPACKET_HEADER head;
    int32_t receiverId; // +8
    int32_t unused12;
    int32_t senderId; // +16
    int32_t unused20;
    sPERSONAL_SHOP_PURCHASE purchase; // +24
};
constexpr int PSHOP_BUY_SIZE = 68;
static_assert(sizeof(sPSHOP_PURCHASE_MESSAGE) == PSHOP_BUY_SIZE);
static_assert(offsetof(sPSHOP_PURCHASE_MESSAGE, receiverId) == 8 &&
              offsetof(sPSHOP_PURCHASE_MESSAGE, senderId) == 16 &&
              offsetof(sPSHOP_PURCHASE_MESSAGE, purchase) == 24);
sPSHOP_PURCHASE_MESSAGE MakePersonalShopPurchase(int32_t receiverId, int32_t senderId,
                                                 const sPERSONAL_SHOP_PURCHASE& purchase);
