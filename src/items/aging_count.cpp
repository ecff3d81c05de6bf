// The maturing counter of worn aged items: each hit of a slot kind counts on the item worn at its
// position, and a matured item is sent to the server.
#include "items/inventory_window.h"
#include "items/item_services.h"
#include "messages/item_requests.h"

#include <iterator>

namespace {

// The equipment position (1-based) and the families each slot kind counts hits for.
struct sAGING_SLOT_KIND {
    int position;
    uint32_t families[8];
};
constexpr int AGING_SLOT_FIRST = 100;
constexpr sAGING_SLOT_KIND AgingSlotKinds[] = {
    {1, {0x01010000, 0x01030000, 0x01040000}},
    {1, {0x01020000, 0x01050000, 0x01060000, 0x01070000, 0x01080000, 0x01090000, 0x010A0000, 0x010B0000}},
    {2, {0x02040000}},
    {2, {0x03030000}},
    {3, {0x02010000, 0x02050000, 0x02120000, 0x02130000}},
    {10, {0x02020000}},
    {9, {0x02030000}},
    {8, {0x03020000}},
};

uint32_t AgingFamily(uint32_t code) {
    return code & 0xFFFF0000u;
}

} // namespace

int AddEquippedAgingCount(int slotKind, int mode) {
    const int row = slotKind - AGING_SLOT_FIRST;
    if (row < 0 || row >= static_cast<int>(std::size(AgingSlotKinds))) return 0;
    const sAGING_SLOT_KIND& kind = AgingSlotKinds[row];
    const int index = EquipSlotTable[kind.position - 1].itemIndex;
    if (index < 1 || index > INVENTORY_PAGE_SLOTS) return 0;
    sITEM& item = InventoryWindow::page1[index - 1];
    if (!item.inUse || !item.info.maturingState || item.info.specialKind != 2) return 0;
    const uint32_t family = AgingFamily(item.info.code);
    bool counts = false;
    for (uint32_t f : kind.families)
        counts = counts || (f != 0 && f == family);
    if (!counts) return 0;
    if (mode == 0)
        item.info.maturingCount = static_cast<int16_t>(item.info.maturingCount + 1);
    else if (mode == 1)
        item.info.maturingCount = item.info.maturingMax;
    if (item.info.maturingMax != 0 && item.info.maturingCount >= item.info.maturingMax)
        SendItemToServer(&item.info);
    return 1;
}
