// The older interface's door to the item tooltip: its windows hand the item to the hub's item
// information box.
#include "items/item_windows.h"
#include "widgets/game_core.h"
#include "widgets/item_info_box.h"

int ItemInfoWindow::ShowTooltip(sITEM* item, int mode, int slotIndex) {
    if (!lpGameCore || !item) return 1;
    if (const std::shared_ptr<UI::ItemInfoBox> box = lpGameCore->GetItemInfoBox())
        box->SetItem(item, mode, slotIndex);
    return 1;
}
