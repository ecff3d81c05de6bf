#include "items/item_services.h"
#include "items/item_windows.h"

// PLACEHOLDER: waits for the inventory's grid; an item takes the first free slot of the shown
// page, whatever its size.
int32_t InventoryWindow::shownPage = 0;
int InventoryWindow::AddItem(sITEM* item, int) {
    if (!item) return 0;
    sITEM* page = shownPage ? page2 : page1;
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        if (page[i].inUse) continue;
        page[i] = *item;
        page[i].inUse = 1;
        return 1;
    }
    return 0;
}
int InventoryWindow::SwapPage() {
    shownPage = !shownPage;
    return 1;
}

// PLACEHOLDER: waits for the NPC shop window; its item area is kept, never drawn.
sITEM ShopWindow::items[2 * SHOP_HALF_ITEMS] = {};
int32_t ShopWindow::secondPart = 0;
int32_t ShopWindow::listKind = 0;
int32_t ShopWindow::filled = 0;
int ShopWindow::Reset() {
    return 1;
}
