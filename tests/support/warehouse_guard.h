// Keeps the warehouse for the life of the object, emptied for the test, and puts it back after:
// the window's block and state, the reception's parts, the gold values the save tests, the
// windows that block the reception, and the inventory copy (released at the end).
#pragma once

#include "items/item_services.h"
#include "items/item_windows.h"
#include "net/game_save.h"
#include "net/warehouse_messages.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {

class WarehouseGuard {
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
    }
    ~WarehouseGuard() {
        ReleaseInventoryBackup();
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            std::memcpy(it->at, it->bytes.data(), it->bytes.size());
    }
    WarehouseGuard(const WarehouseGuard&) = delete;
    WarehouseGuard& operator=(const WarehouseGuard&) = delete;

  private:
    template <class T> void Keep(T& global) {
        auto* p = reinterpret_cast<uint8_t*>(&global);
        saved_.push_back({&global, std::vector<uint8_t>(p, p + sizeof(T))});
        std::memset(p, 0, sizeof(T));
    }
    struct Saved {
        void* at;
        std::vector<uint8_t> bytes;
    };
    std::vector<Saved> saved_;
};

} // namespace testing_support
