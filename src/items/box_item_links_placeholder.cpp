#include "items/box_item_links.h"

// PLACEHOLDER: the held item's release and the event exchanges wait for the item-use actions;
// the operations record their calls and change nothing.
sBOX_ITEM_LOG BoxItemLog = {};

int ReleaseHeldItem() {
    ++BoxItemLog.released;
    return 1;
}
int RunEventExchange(int confirmKind) {
    ++BoxItemLog.exchanges;
    BoxItemLog.lastExchange = confirmKind;
    return 0;
}
const char* ChosenWingName() {
    return "";
}
