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
