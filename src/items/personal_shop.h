// The records of a personal shop as they travel between the players: the shop's contents (one
// record per offered item, with its asking price and place in the grid) and a purchase.
#pragma once

#include "gamedata/item_info.h"

#include <cstddef>
#include <cstdint>

constexpr int PERSONAL_SHOP_RECORDS = 30;

// One offered item: empty when its code is 0 (a viewer takes a record as present when its price
// is not 0). For a potion the count is the number offered and the price is per unit.
struct sPERSONAL_SHOP_RECORD {
    sITEMINFO info;
    int32_t price;
    int16_t x, y;
    uint8_t reserved[12];
};
static_assert(sizeof(sPERSONAL_SHOP_RECORD) == 552);

// The shop's contents: the owner's unit id and the records.
struct sPERSONAL_SHOP_DATA {
    int32_t ownerId;
    uint8_t reserved[24];
    sPERSONAL_SHOP_RECORD records[PERSONAL_SHOP_RECORDS];
};
static_assert(sizeof(sPERSONAL_SHOP_DATA) == 16588);
static_assert(offsetof(sPERSONAL_SHOP_DATA, records) == 28);

// The purchase steps.
constexpr int PSHOP_BUY_REQUEST = 1, PSHOP_BUY_DONE = 2, PSHOP_BUY_SOLD = 3, PSHOP_BUY_CLOSED = 4,
              PSHOP_BUY_NO_SELLER = 5, PSHOP_BUY_COUNT = 6, PSHOP_BUY_PRICE = 7;

// A purchase as buyer and seller exchange it.
struct sPERSONAL_SHOP_PURCHASE {
    uint32_t code;
    int32_t checksum;
    int32_t serial;
    int32_t count; // a potion: the number bought
    int32_t price; // a potion: count x unit price
    int32_t step;
    int32_t buyerId;
    uint8_t reserved[16];
};
static_assert(sizeof(sPERSONAL_SHOP_PURCHASE) == 44);
