#include "items/item_services.h"

// PLACEHOLDER: waits for the inventory window; the page stays.
int InventoryWindow::SwapPage(int) {
    return 0;
}
