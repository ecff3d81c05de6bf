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
