#include "items/item_services.h"

// PLACEHOLDER: waits for the trade window; never open.
int TradeWindow::isOpen = 0;
int TradeWindow::partnerId = 0;
// PLACEHOLDER: waits for the trade window.
int TradeWindow::CancelTrade() {
    return 1;
}
// PLACEHOLDER: waits for the warehouse window; never open.
int WarehouseWindow::isOpen = 0;
// PLACEHOLDER: waits for the warehouse's inventory backup.
int RestoreInventory() {
    return 1;
}
// PLACEHOLDER: waits for the held item on the mouse.
int ReturnHeldItemAtExit() {
    return 1;
}

// PLACEHOLDER: waits for the compiled-in item definition rows; every row is empty.
sITEM ItemDefTable[ITEM_DEF_COUNT];
// PLACEHOLDER: waits for the item definition table (the scan itself is complete).
int FindItemTableIndex(uint32_t code) {
    for (int i = 0; i < ITEM_DEF_COUNT; i++)
        if (ItemDefTable[i].itemCode == code) return i;
    return -1;
}
