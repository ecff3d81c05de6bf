// What the client tells the server while its warehouse window is open: the window opened or
// closed, an item put in or taken out, gold moved. The warehouse itself travels whole, in its parts,
// as the window opens and closes; these notes say what happened between, for the server's log.
#pragma once

#include "gamedata/item_record.h"
#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_WAREHOUSE_GOLD = 0x484700D5;        // client to server on the Data link
constexpr uint32_t MSG_WAREHOUSE_TAKE_NOTICE = 0x484700FC; // client to server on the Data link
constexpr uint32_t MSG_WAREHOUSE_PUT_LOG = 0x484700FD;     // client to server on the Data link
constexpr uint32_t MSG_WAREHOUSE_STATE = 0x48470109;       // client to server on the Data link

// An item that went from the bag into the warehouse (MSG_WAREHOUSE_PUT_LOG) or came out of it into
// the bag (MSG_WAREHOUSE_TAKE_NOTICE): the golds as the client holds them after the move.
struct sWAREHOUSE_ITEM_NOTE {
    smPACKET_HEADER head;
    int32_t playerGold;    // +8 the gold the player carries
    int32_t wareHouseGold; // +12 the warehouse's gold
    char name[128];        // +16 the item's name, ended by a zero when shorter
    uint32_t itemCode;     // +144
    int32_t serial;        // +148
    int32_t checksum;      // +152
    int32_t page;          // +156 the warehouse page shown, counted from 1
    int32_t field;         // +160 the number of the field the player stands in
};
constexpr int WAREHOUSE_ITEM_NOTE_SIZE = 164;
static_assert(sizeof(sWAREHOUSE_ITEM_NOTE) == WAREHOUSE_ITEM_NOTE_SIZE);
static_assert(offsetof(sWAREHOUSE_ITEM_NOTE, playerGold) == 8 &&
              offsetof(sWAREHOUSE_ITEM_NOTE, wareHouseGold) == 12 &&
              offsetof(sWAREHOUSE_ITEM_NOTE, name) == 16 && offsetof(sWAREHOUSE_ITEM_NOTE, itemCode) == 144 &&
              offsetof(sWAREHOUSE_ITEM_NOTE, serial) == 148 &&
              offsetof(sWAREHOUSE_ITEM_NOTE, checksum) == 152 &&
              offsetof(sWAREHOUSE_ITEM_NOTE, page) == 156 && offsetof(sWAREHOUSE_ITEM_NOTE, field) == 160);

// code is MSG_WAREHOUSE_PUT_LOG or MSG_WAREHOUSE_TAKE_NOTICE; page counts from 1. The item's name
// is copied within its own field and the note's.
sWAREHOUSE_ITEM_NOTE MakeWareHouseItemNote(uint32_t code, int32_t playerGold, int32_t wareHouseGold,
                                           const sITEMINFO& item, int32_t page, int32_t field);

// The window opened (1, once its warehouse unpacked) or closed (0).
struct sWAREHOUSE_STATE {
    smPACKET_HEADER head;
    int32_t field;      // +8 the number of the field the player stands in
    int32_t open;       // +12 1 opened, 0 closed
    int32_t playerGold; // +16 the gold the player carries
    int32_t unused;     // +20
};
constexpr int WAREHOUSE_STATE_SIZE = 24;
static_assert(sizeof(sWAREHOUSE_STATE) == WAREHOUSE_STATE_SIZE);
static_assert(offsetof(sWAREHOUSE_STATE, field) == 8 && offsetof(sWAREHOUSE_STATE, open) == 12 &&
              offsetof(sWAREHOUSE_STATE, playerGold) == 16);

sWAREHOUSE_STATE MakeWareHouseState(int32_t field, int32_t open, int32_t playerGold);

// Gold moved between the bag and the warehouse through the amount box.
struct sWAREHOUSE_GOLD {
    smPACKET_HEADER head;
    int32_t amount;  // +8
    int32_t field;   // +12 the number of the field the player stands in
    int32_t deposit; // +16 1 into the warehouse, 0 out of it
    int32_t unused;  // +20
};
constexpr int WAREHOUSE_GOLD_SIZE = 24;
static_assert(sizeof(sWAREHOUSE_GOLD) == WAREHOUSE_GOLD_SIZE);
static_assert(offsetof(sWAREHOUSE_GOLD, amount) == 8 && offsetof(sWAREHOUSE_GOLD, field) == 12 &&
              offsetof(sWAREHOUSE_GOLD, deposit) == 16);

sWAREHOUSE_GOLD MakeWareHouseGold(int32_t amount, int32_t field, int32_t deposit);
