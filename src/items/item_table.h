// The item definition table both programs read, its lookups, and the inventory's equipment
// positions.
#pragma once

#include "gamedata/item_short_codes.h"
#include "items/item_record.h"

#include <cstdint>

// The compiled-in item definitions: the client part of every item by code. Rows past the last
// filled one are empty (code 0).
extern sITEM ItemDefTable[ITEM_DEF_COUNT];
// The first row whose item code is `code`, or -1.
int FindItemTableIndex(uint32_t code);
// The first row of the item definition table whose short code ("WA101") equals the text,
// ignoring case; -1 when none. The row's item code goes to *itemCode when it is given.
int FindItemDefByShortCode(const char* shortCode, uint32_t* itemCode);

// The 16 equipment positions of the inventory window; row = position - 1.
struct sEQUIP_SLOT {
    int32_t classMask; // the slot mask the position takes
    int32_t rect[4];   // left, top, right, bottom before the window's slide
    int32_t itemIndex; // 1-based slot of page 1, 0 empty
    int32_t reserved;
};
constexpr int EQUIP_SLOT_COUNT = 16;
extern sEQUIP_SLOT EquipSlotTable[EQUIP_SLOT_COUNT];
