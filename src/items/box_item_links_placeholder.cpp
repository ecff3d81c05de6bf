#include "items/box_item_links.h"

// PLACEHOLDER: the shop entries and the trade offer wait for the item windows; the operations
// record their calls and change nothing.
sSHOP_ENTRY_VIEW ViewedShopEntry = {};
int64_t PersonalShopPriceTotal = 0;
sBOX_ITEM_LOG BoxItemLog = {};

int ReleaseHeldItem() {
    ++BoxItemLog.released;
    return 1;
}
int RegisterPersonalShopItem(int price) {
    ++BoxItemLog.registered;
    BoxItemLog.lastCount = price;
    return 0;
}
int CancelPersonalShopItem() {
    ++BoxItemLog.cancelled;
    return 0;
}
int RunEventExchange(int confirmKind) {
    ++BoxItemLog.exchanges;
    BoxItemLog.lastExchange = confirmKind;
    return 0;
}
const char* ChosenWingName() {
    return "";
}
