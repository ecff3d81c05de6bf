#include "items/item_services.h"

ItemPlaceholderCalls ItemPlaceholderLog = {};

// PLACEHOLDER: waits for the warehouse window; never open.
int WarehouseWindow::isOpen = 0;
int WarehouseWindow::page = 0;
int32_t WarehouseWindow::ownerValue = 0;
char WarehouseWindow::ownerName[32] = {};
sITEM WarehouseWindow::items[WAREHOUSE_PAGES][WAREHOUSE_PAGE_SLOTS];
int WarehouseWindow::fromWarehouse = 0;
// PLACEHOLDER: waits for the item-use actions' warehouse take notice; counted, nothing is sent.
int SendWarehouseTakeNotice(const sITEM* item) {
    if (!item) return 0;
    ItemPlaceholderLog.warehouseTakeNotices++;
    ItemPlaceholderLog.lastNoticeCode = item->info.code;
    return 1;
}
// PLACEHOLDER: waits for the warehouse's inventory backup.
int RestoreInventory() {
    ItemPlaceholderLog.restoreInventory++;
    return 1;
}

// PLACEHOLDER: waits for the personal-shop view; the cursor is on no slot.
sITEM* GetPersonalShopSlotAtCursor() {
    return nullptr;
}

// PLACEHOLDER: waits for the warehouse; the window closes without saving what it holds.
int WarehouseWindow::Close() {
    isOpen = 0;
    return 1;
}
// PLACEHOLDER: waits for the force orbs of the inventory; no orb runs.
int RestoreForceOrb(int, uint32_t, int) {
    return 1;
}
