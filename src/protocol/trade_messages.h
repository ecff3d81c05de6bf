// A trade between two players, as each client sends its steps and the server hands them to the
// partner: the request and its answers, the offer as it stands (packed), the keys of the offered
// items and the ready that names both offers.
#pragma once

#include "gamedata/item_record.h"
#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_TRADE_ITEMS = 0x48470041;       // the offer as it stands, on User
constexpr uint32_t MSG_TRADE_REQUEST = 0x48470042;     // the request's steps, on User
constexpr uint32_t MSG_TRADE_OFFER_CHECK = 0x48470043; // the offered items' keys, on Data
constexpr uint32_t MSG_TRADE_FINISH = 0x48470044;      // the ready, on Main and User

// The trade request's steps.
constexpr int TRADE_STEP_ASK = 0, TRADE_STEP_ACCEPT = 1, TRADE_STEP_START = 2, TRADE_STEP_CANCEL = 3;

// A side's id words: the sender's own serial and his partner's. The server hands a message on with
// the sender's serial in place of what the client wrote.
struct sTRADE_REQUEST_MESSAGE {
    smPACKET_HEADER head;
    int32_t step;      // +8 TRADE_STEP_*
    int32_t partnerId; // +12 the serial the request is for
    int32_t ownId;     // +16 the sender's serial: the receiver reads who asks here
    int32_t unused;
};
constexpr int TRADE_REQUEST_SIZE = 24;
static_assert(sizeof(sTRADE_REQUEST_MESSAGE) == TRADE_REQUEST_SIZE);
static_assert(offsetof(sTRADE_REQUEST_MESSAGE, step) == 8 &&
              offsetof(sTRADE_REQUEST_MESSAGE, partnerId) == 12 &&
              offsetof(sTRADE_REQUEST_MESSAGE, ownId) == 16);
sTRADE_REQUEST_MESSAGE MakeTradeRequest(int32_t step, int32_t partnerId, int32_t ownId);

constexpr int TRADE_OFFER_SLOTS = 20;
// An offer as it goes over the wire (packed): the 20 slots, the gold put in, the total weight of
// the offered items and the side's own check mark.
struct sTRADE_OFFER {
    sITEM items[TRADE_OFFER_SLOTS];
    int32_t gold;
    int32_t weight;
    int32_t checked;
    int32_t unused;
};
static_assert(sizeof(sTRADE_OFFER) == 15776, "a trade offer is 15776 bytes");

// MSG_TRADE_ITEMS: this head, the offer packed by the run-length coder from +36 (at most
// TRADE_LIST_LIMIT bytes), and TRADE_ITEMS_TAIL bytes the size counts past it. The slots go
// without their serials: those are handed over with the keys only.
struct sTRADE_ITEMS_HEAD {
    smPACKET_HEADER head;
    int32_t ownId;     // +8 the sender's serial; the receiver takes a list from its partner only
    int32_t partnerId; // +12
    int32_t unused[5];
};
constexpr int TRADE_ITEMS_HEADER = 36;
constexpr int TRADE_LIST_LIMIT = 4000;
constexpr int TRADE_ITEMS_TAIL = 12;
constexpr int TRADE_ITEMS_MAX_SIZE = TRADE_ITEMS_HEADER + TRADE_LIST_LIMIT + TRADE_ITEMS_TAIL;
static_assert(sizeof(sTRADE_ITEMS_HEAD) == TRADE_ITEMS_HEADER);
static_assert(offsetof(sTRADE_ITEMS_HEAD, ownId) == 8 && offsetof(sTRADE_ITEMS_HEAD, partnerId) == 12);

// MSG_TRADE_OFFER_CHECK: the keys of the sender's offered items, slot by slot (zeros for an empty
// slot; a potion's sum is its trade check), and the gold he puts in.
struct sTRADE_KEYS {
    smPACKET_HEADER head;
    int32_t ownId;                      // +8
    int32_t partnerId;                  // +12
    int32_t unused;                     // +16
    int32_t codes[TRADE_OFFER_SLOTS];   // +20
    int32_t serials[TRADE_OFFER_SLOTS]; // +100
    int32_t sums[TRADE_OFFER_SLOTS];    // +180
    int32_t gold;                       // +260
};
constexpr int TRADE_CHECK_SIZE = 264;
constexpr int TRADE_CHECK_CODES = 20, TRADE_CHECK_SERIALS = 100, TRADE_CHECK_SUMS = 180,
              TRADE_CHECK_GOLD = 260;
static_assert(sizeof(sTRADE_KEYS) == TRADE_CHECK_SIZE);
static_assert(offsetof(sTRADE_KEYS, codes) == TRADE_CHECK_CODES &&
              offsetof(sTRADE_KEYS, serials) == TRADE_CHECK_SERIALS &&
              offsetof(sTRADE_KEYS, sums) == TRADE_CHECK_SUMS &&
              offsetof(sTRADE_KEYS, gold) == TRADE_CHECK_GOLD);

// MSG_TRADE_FINISH: the sender is ready with both offers as he sees them, the codes and checksums
// of his own slots and of his partner's.
struct sTRADE_FINISH {
    smPACKET_HEADER head;
    int32_t ownId;                         // +8
    int32_t partnerId;                     // +12
    int32_t unused;                        // +16
    int32_t ownCodes[TRADE_OFFER_SLOTS];   // +20
    int32_t ownSums[TRADE_OFFER_SLOTS];    // +100
    int32_t otherCodes[TRADE_OFFER_SLOTS]; // +180
    int32_t otherSums[TRADE_OFFER_SLOTS];  // +260
};
constexpr int TRADE_FINISH_SIZE = 340;
constexpr int TRADE_FINISH_OWN_CODES = 20, TRADE_FINISH_OWN_SUMS = 100, TRADE_FINISH_OTHER_CODES = 180,
              TRADE_FINISH_OTHER_SUMS = 260;
static_assert(sizeof(sTRADE_FINISH) == TRADE_FINISH_SIZE);
static_assert(offsetof(sTRADE_FINISH, ownCodes) == TRADE_FINISH_OWN_CODES &&
              offsetof(sTRADE_FINISH, ownSums) == TRADE_FINISH_OWN_SUMS &&
              offsetof(sTRADE_FINISH, otherCodes) == TRADE_FINISH_OTHER_CODES &&
              offsetof(sTRADE_FINISH, otherSums) == TRADE_FINISH_OTHER_SUMS);
