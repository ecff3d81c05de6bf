#include "items/box_item_links.h"

// PLACEHOLDER: the personal shops' entries and registrations wait for the personal shops; the
// operations record their calls and change nothing.
sSHOP_ENTRY_VIEW ViewedShopEntry = {};
int64_t PersonalShopPriceTotal = 0;
sBOX_ITEM_LOG BoxItemLog = {};

int RegisterPersonalShopItem(int price) {
    ++BoxItemLog.registered;
    BoxItemLog.lastCount = price;
    return 0;
}
int CancelPersonalShopItem() {
    ++BoxItemLog.cancelled;
    return 0;
}
