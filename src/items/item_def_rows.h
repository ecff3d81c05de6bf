// The filled rows of the item definition table as tools/make_item_table.py writes them from
// tools/item_table.txt; the table itself (items/item_services.h) is made from them at start.
#pragma once

#include <cstdint>

struct sITEM_DEF_ROW {
    uint32_t code;
    const char* name;
    const char* shortCode;
    int32_t width, height; // icon pixels
    const char* folder;
    int32_t slotMask, modelSlot, soundKind, weaponKind;
};
constexpr int ITEM_DEF_ROWS = 1589;
extern const sITEM_DEF_ROW ItemDefRows[ITEM_DEF_ROWS];
