// Keeps the warehouse for the life of the object, emptied for the test, and puts it back after:
// the window's block and state, the reception's parts, the gold values the save tests, the
// windows that block the reception, and the inventory copy (released at the end).
#pragma once

#include "support/kept_globals.h"

#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/game_save.h"
#include "messages/warehouse_messages.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {

class WarehouseGuard : public KeptGlobals {
  public:
    WarehouseGuard() {
        ReleaseInventoryBackup();
        Keep(WarehouseWindow::block);
        Keep(WarehouseWindow::isOpen);
        Keep(WarehouseWindow::page);
        Keep(WarehouseWindow::fromWarehouse);
        Keep(WarehouseWindow::fromInventory);
        Keep(WarehouseWindow::warehouseChanged);
        Keep(WarehouseWindow::closedByButton);
        Keep(WarehouseWindow::openSeen);
        Keep(WarehouseWindow::hoverTab);
        Keep(WarehouseWindow::closeHover);
        Keep(WarehouseWindow::duplicateMarks);
        Keep(WarehouseReception);
        Keep(WarehouseTotals);
        Keep(ReceivedWarehouseGold);
        Keep(LastWarehouseSum);
        Keep(LastWarehouseLength);
        Keep(PersonalShopWindow::isOpen);
        Keep(PersonalShopViewWindow::isOpen);
        ClearKept();
    }
    ~WarehouseGuard() { ReleaseInventoryBackup(); }
};

} // namespace testing_support
