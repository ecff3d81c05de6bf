// Keeps the inventory for the life of the object, emptied for the test, and puts it back after:
// both pages and the scratch page, the held item, the equipment marks, the window's flags and
// bonuses, the bag origin and views, the trial page, the puzzle and event state, the shown item,
// the tooltip's mode and the timed-item list. The definition rows and the equipment positions' shapes stay.
#pragma once

#include "items/inventory.h"
#include "items/inventory_helpers.h"
#include "items/item_process_record.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/stat_bonus.h"
#include "items/timed_item_list.h"
#include "support/guards.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {

class InventoryGuard {
  public:
    InventoryGuard() : timedItems_(TimedItemList) {
        Keep(InventoryWindow::page1, true);
        Keep(InventoryWindow::page2, true);
        Keep(InventoryWindow::scratchPage, true);
        Keep(HeldItem, true);
        Keep(EquipSlotTable, false);
        Keep(InventoryWindow::displayValues, true);
        Keep(InventoryWindow::isOpen, true);
        Keep(InventoryWindow::costumeView, true);
        Keep(InventoryWindow::relicWindow, true);
        Keep(InventoryWindow::attackBonusPercent, true);
        Keep(InventoryWindow::attackBonusFlat, true);
        Keep(InventoryWindow::premiumKind, true);
        Keep(InventoryWindow::wingCostumeWorn, true);
        Keep(InventoryWindow::wingDisplayCurrent, true);
        Keep(CharacterBonus, true);
        Keep(InventoryWindow::strengthKind, false);
        Keep(InventoryWindow::agilityKind, false);
        Keep(InventoryWindow::spiritKind, false);
        Keep(InventoryWindow::setReserved, true);
        Keep(InventoryWindow::setTally, true);
        Keep(InventoryWindow::swapLock, true);
        Keep(InventoryWindow::shownPage, true);
        Keep(InventoryWindow::weaponSet, true);
        Keep(BagOriginX, false);
        Keep(BagOriginY, false);
        Keep(QuestViewOn, true);
        Keep(HoveredItemSlot, true);
        Keep(PuzzleComplete, true);
        Keep(EventCollectionSlots, true);
        Keep(EventCollectionCount, true);
        Keep(TradeWindow::trialPage, true);
        Keep(ExchangeSavedItem, true);
        Keep(CraftRequest, true);
        Keep(ItemInfoWindow::shownItem, true);
        Keep(ItemInfoWindow::shownItemPointer, true);
        // The windows' hover sets the tooltip's mode and the socket view.
        Keep(ItemInfoWindow::tooltipMode, true);
        Keep(ItemInfoWindow::socketViewShown, true);
        for (sEQUIP_SLOT& row : EquipSlotTable)
            row.itemIndex = 0;
        BagOriginX = 23;
        BagOriginY = 436;
    }
    ~InventoryGuard() {
        // The last kept first, as they were kept.
        while (!saved_.empty())
            saved_.pop_back();
        TimedItemList = timedItems_;
    }
    InventoryGuard(const InventoryGuard&) = delete;
    InventoryGuard& operator=(const InventoryGuard&) = delete;

  private:
    template <class T> void Keep(T& global, bool clear) {
        auto* p = reinterpret_cast<uint8_t*>(&global);
        saved_.emplace_back(p, sizeof(T));
        if (clear) std::memset(p, 0, sizeof(T));
    }
    std::vector<SavedBytes> saved_;
    std::vector<sItemTime> timedItems_;
};

} // namespace testing_support
