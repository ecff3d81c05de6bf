#include "items/item_services.h"

// PLACEHOLDER: the inventory's pages wait for the inventory; nothing is ever carried.
sINVENTORY_ITEM InventoryPages[INVENTORY_PAGE_COUNT][INVENTORY_PAGE_SIZE] = {};
// PLACEHOLDER: waits for the inventory; the page stays.
int InventoryWindow::SwapPage(int) {
    return 0;
}
