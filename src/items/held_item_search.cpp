/*
 * Finds the live record of an item from its code, serial and checksum. The potion test comes
 * first, then a table of item arrays is built with the present open state of each window, and
 * FindIn scans the open ones in table order until one matches.
 */
#include "items/held_item_search.h"

#include "items/item_services.h"
#include "items/item_windows.h"

namespace {

constexpr uint32_t ITEM_CATEGORY_POTION = 0x04;

bool IsPotionCode(uint32_t code) {
    return (code >> 24) == ITEM_CATEGORY_POTION;
}

} // namespace

namespace {

// All three keys must agree on a record in use, since a freed slot may still hold its old keys.
sITEMINFO* FindIn(sITEM* items, int count, uint32_t code, int32_t serial, int32_t checksum) {
    for (int i = 0; i < count; ++i) {
        sITEM& item = items[i];
        if (item.inUse && item.info.code == code && item.info.serial == serial &&
            item.info.checksum == checksum)
            return &item.info;
    }
    return nullptr;
}

} // namespace

// The result points into the window's own array, so a write through it changes the item itself,
// and it holds only while the item stays in that slot.
sITEMINFO* FindItemBySerial(uint32_t code, int32_t serial, int32_t checksum) {
    if (IsPotionCode(code)) return nullptr;
    struct Place {
        bool open;
        sITEM* items;
        int count;
    };
    // The table below takes the address of this page even when the warehouse is closed, so an
    // index out of range must become 0 before that.
    const int page =
        WarehouseWindow::page >= 0 && WarehouseWindow::page < WAREHOUSE_PAGES ? WarehouseWindow::page : 0;
    const Place places[] = {
        {true, InventoryWindow::page1, INVENTORY_PAGE_SLOTS},
        {true, InventoryWindow::page2, INVENTORY_PAGE_SLOTS},
        {TradeWindow::isOpen != 0, TradeWindow::ownOffer, TRADE_OFFER_SLOTS},
        {true, &HeldItem, 1},
        {WarehouseWindow::isOpen != 0, WarehouseWindow::items[page], WAREHOUSE_SHOWN_SLOTS},
        {CraftWindow::isOpen != 0, CraftWindow::items, 15},
        // Mend: all 16 aging slots, not the first 15: slot 15 holds charm B, an item the player
        // placed and still owns, which a search of 15 would report as not held.
        {AgingWindow::isOpen != 0, AgingWindow::items, 16},
        {SocketWindow::isOpen != 0, SocketWindow::items, 5},
        {SocketWindow::isOpen != 0, SocketWindow::single, 2},
        {CompoundWindow::isOpen != 0, &CompoundWindow::single[0], 1},
        {CompoundWindow::isOpen != 0, CompoundWindow::items, 2},
        {CompoundWindow::isOpen != 0, &CompoundWindow::single[1], 1},
        {ExtraItemWindow::isOpen != 0, ExtraItemWindow::items, 15},
        {SmeltingWindow::isOpen != 0, SmeltingWindow::items, 5},
        {ManufactureWindow::isOpen != 0, ManufactureWindow::items, 4},
        {ItemResetWindow::isOpen != 0, ItemResetWindow::items, 2},
    };
    for (const Place& p : places) {
        if (!p.open) continue;
        if (sITEMINFO* found = FindIn(p.items, p.count, code, serial, checksum)) return found;
    }
    return nullptr;
}
