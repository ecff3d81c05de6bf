// The item definition table, its lookups, the equipment positions and the item prices.
#include "items/item_def_rows.h"
#include "items/inventory_pages.h"
#include "items/item_table.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

sITEM ItemDefTable[ITEM_DEF_COUNT];

namespace {

void CopyText(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}

// The table is made once, before anything can look a row up; only offsets 0..203 hold data.
int FillItemDefTable() {
    for (int i = 0; i < ITEM_DEF_ROWS; ++i) {
        const sITEM_DEF_ROW& r = ItemDefRows[i];
        sITEM& d = ItemDefTable[i];
        d = sITEM{};
        d.itemCode = r.code;
        CopyText(d.displayName, sizeof d.displayName, r.name);
        CopyText(d.shortCode, sizeof d.shortCode, r.shortCode);
        d.pixelWidth = r.width;
        d.pixelHeight = r.height;
        CopyText(d.imageFolder, sizeof d.imageFolder, r.folder);
        d.slotMask = r.slotMask;
        // The carried or dropped model is named after the short code, in lower case.
        for (size_t c = 0; c + 1 < sizeof d.modelName && r.shortCode[c]; ++c) {
            const char ch = r.shortCode[c];
            d.modelName[c] = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        }
        d.modelSlot = r.modelSlot;
        d.soundKind = r.soundKind;
        d.weaponKind = r.weaponKind;
    }
    // The data readers below the items name items by short code: they look them up here.
    SetItemShortCodeLookup(FindItemDefByShortCode);
    return 1;
}
[[maybe_unused]] const int ItemDefTableFilled = FillItemDefTable();

} // namespace

int FindItemTableIndex(uint32_t code) {
    for (int i = 0; i < ITEM_DEF_COUNT; i++)
        if (ItemDefTable[i].itemCode == code) return i;
    return -1;
}

int FindItemDefByShortCode(const char* shortCode, uint32_t* itemCode) {
    if (!shortCode) return -1;
    for (int i = 0; i < ITEM_DEF_COUNT; ++i) {
        const sITEM& row = ItemDefTable[i];
        if (!row.shortCode[0] || strncasecmp(row.shortCode, shortCode, sizeof row.shortCode) != 0) continue;
        if (itemCode) *itemCode = row.itemCode;
        return i;
    }
    return -1;
}

sEQUIP_SLOT EquipSlotTable[EQUIP_SLOT_COUNT] = {
    {4, {575, 434, 640, 544}, 0, 0},      // right hand
    {2, {723, 434, 788, 544}, 0, 0},      // left hand
    {8, {649, 434, 714, 544}, 0, 0},      // body
    {512, {305, 439, 326, 460}, 0, 0},    // amulet
    {128, {357, 439, 378, 460}, 0, 0},    // ring
    {64, {331, 439, 352, 460}, 0, 0},     // ring
    {256, {383, 439, 404, 460}, 0, 0},    // sheltom
    {2048, {412, 439, 455, 482}, 0, 0},   // armlets
    {32, {463, 439, 506, 482}, 0, 0},     // gloves
    {16, {514, 439, 557, 482}, 0, 0},     // boots
    {8192, {495, 565, 521, 591}, 0, 0},   // potion belt 1
    {8192, {521, 565, 547, 591}, 0, 0},   // potion belt 2
    {8192, {547, 565, 573, 591}, 0, 0},   // potion belt 3
    {16384, {649, 434, 714, 544}, 0, 0},  // costume: the body's place, shown in the costume view
    {131072, {509, 490, 530, 511}, 0, 0}, // earring
    {65536, {536, 490, 557, 511}, 0, 0},  // earring
};

int CalcItemPrice(const sITEM* item, int32_t prices[3]) {
    if (!prices) return 0;
    prices[0] = prices[1] = prices[2] = 0;
    if (!item) return 0;
    // A worn two-handed weapon is priced by its real record in the right hand.
    if (item->slotMask == 6 && item->equipPos) {
        const int index = EquipSlotTable[0].itemIndex;
        if (index >= 1 && index <= INVENTORY_PAGE_SLOTS && InventoryPages::page1[index - 1].inUse)
            item = &InventoryPages::page1[index - 1];
    }
    const int32_t price = item->info.price;
    const float durability = item->info.durability ? item->info.durability : 1;
    const float maximum = item->info.maxDurability ? item->info.maxDurability : 1;
    const float worth = static_cast<float>(price) * durability / maximum;
    // Mend: the attribute block is the server's; a durability far above its maximum would carry the
    // value past what an int holds, and converting such a float to an int is undefined.
    float value = worth + (static_cast<float>(price) - worth) * 0.25f;
    if (!(value > static_cast<float>(INT_MIN))) value = static_cast<float>(INT_MIN);
    if (!(value < static_cast<float>(INT_MAX))) value = static_cast<float>(INT_MAX) - 128.0f;
    const int32_t first = static_cast<int32_t>(value);
    prices[0] = first;
    prices[1] = first / 5;
    prices[2] = static_cast<int32_t>((static_cast<int64_t>(price) - first) / 8);
    return 1;
}
