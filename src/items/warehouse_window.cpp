// The warehouse window: five pages of stored items and the stored gold, moved to and from the bag
// locally while the window is open and sent back as one block when it closes. The inventory is
// copied at opening and put back whenever the block cannot be sent, so that an item never ends
// up in both places.
#include "base/input_state.h"
#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "interface/premium_state.h"
#include "items/inventory.h"
#include "items/inventory_helpers.h"
#include "items/item_icons.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/trade_family.h"
#include "net/connection_table.h"
#include "messages/game_save.h"
#include "messages/request_senders.h"
#include "net/server_links.h"
#include "protocol/warehouse_notes.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/item_serial.h"
#include "world/world_services.h"

#include <cstdint>
#include <cstring>
#include <memory>

struct sINVENTORY_BACKUP {
    sITEM page1[INVENTORY_PAGE_SLOTS];
    sITEM page2[INVENTORY_PAGE_SLOTS];
    sEQUIP_SLOT equipSlots[EQUIP_SLOT_COUNT];
    int32_t gold;
};

sWAREHOUSE WarehouseWindow::block = {};
static_assert(sizeof(sITEM[WAREHOUSE_PAGES][WAREHOUSE_PAGE_SLOTS]) == sizeof(sWAREHOUSE::items));
sITEM (&WarehouseWindow::items)[WAREHOUSE_PAGES][WAREHOUSE_PAGE_SLOTS] =
    *reinterpret_cast<sITEM (*)[WAREHOUSE_PAGES][WAREHOUSE_PAGE_SLOTS]>(WarehouseWindow::block.items);
int WarehouseWindow::isOpen = 0;
int WarehouseWindow::page = 0;
int32_t WarehouseWindow::ownerValue = 0;
char WarehouseWindow::ownerName[32] = {};
int WarehouseWindow::fromWarehouse = 0;
int WarehouseWindow::fromInventory = 0;
int WarehouseWindow::warehouseChanged = 0;
int WarehouseWindow::closedByButton = 0;
int WarehouseWindow::openSeen = 0;
int WarehouseWindow::hoverTab = -1;
int WarehouseWindow::closeHover = 0;
int32_t WarehouseWindow::duplicateMarks[WAREHOUSE_DUPLICATE_MARKS] = {};
sINVENTORY_BACKUP* WarehouseWindow::inventoryBackup = nullptr;

namespace {

constexpr int WAREHOUSE_SOUND_VOLUME = 400;
constexpr int WAREHOUSE_LIMIT_WORD = 300;
constexpr int GOLD_OUT_BOX = 7;
constexpr int WAREHOUSE_NO_BAG_ROOM = 0, WAREHOUSE_TOO_HEAVY = 1, WAREHOUSE_NO_POTIONS = 7,
              WAREHOUSE_TOO_MANY = 10;
constexpr uint32_t FAMILY_PUZZLE_PIECE = 0x08060000, FAMILY_PUZZLE_MOSAIC = 0x08070000;
constexpr int PUZZLE_REVEALED_COUNT = 2;
constexpr int FIRST_PAGE_KIND = 18; // premium kinds 18..21: one to four extra pages
// Grid, gold button, close button and tabs in window coordinates (y from the family's origin).
constexpr int GRID_LEFT = 21, GRID_RIGHT = 219, GRID_TOP = 136, GRID_BOTTOM = 334;
constexpr int GOLD_LEFT = 231, GOLD_RIGHT = 251, GOLD_TOP = 213, GOLD_BOTTOM = 233;
constexpr int CLOSE_LEFT = 305, CLOSE_RIGHT = 324, CLOSE_TOP = 314, CLOSE_BOTTOM = 334;

bool InWarehouseRect(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

sITEM* CurrentWarehousePage() {
    const int page = WarehouseWindow::page;
    return page >= 0 && page < WAREHOUSE_PAGES ? WarehouseWindow::items[page] : nullptr;
}

void FreeWarehouseSlot(sITEM* item) {
    std::memset(static_cast<void*>(item), 0, sizeof *item);
}

int32_t WarehouseCarriedGold() {
    return PlayerInfo ? PlayerInfo->money : 0;
}

// What the warehouse never takes, whatever the page holds.
bool RefusedForWarehouse(const sITEMINFO& info) {
    static const uint32_t families[] = {0x09010000, 0x09020000, 0x08030000, 0x08080000};
    if (info.specialKind == 3 || info.specialKind == 4 || info.code == 0x07013200 || info.code == 0x08040100)
        return true;
    for (uint32_t family : families)
        if ((info.code & 0xFFFF0000u) == family) return true;
    return IsRefusedBy(TradeRefusalList, info);
}

void SendWarehouseState(int open) {
    if (!lpConnData) return;
    const sWAREHOUSE_STATE state = MakeWareHouseState(GetPlayerFieldNumber(), open, WarehouseCarriedGold());
    lpConnData->Send(&state, sizeof state, 1);
}

// Tells the server which item went from the bag into the warehouse. The stored gold is the amount,
// not the block's word with its offset: the take notice fills the same field so, and the server's
// log reads both alike.
void SendWarehousePutLog(const sITEM& item) {
    if (!lpConnData) return;
    const sWAREHOUSE_ITEM_NOTE note =
        MakeWareHouseItemNote(MSG_WAREHOUSE_PUT_LOG, WarehouseCarriedGold(), GetWarehouseGold(), item.info,
                              WarehouseWindow::page + 1, GetPlayerFieldNumber());
    lpConnData->Send(&note, sizeof note, 1);
}

// After an item from the bag went in: the server hears of it once.
void ReportWarehousePut(const sITEM& stored) {
    if (!WarehouseWindow::fromInventory || !InventoryWindow::isOpen) return;
    WarehouseWindow::fromInventory = 0;
    SendWarehousePutLog(stored);
}

void SetWarehouseIconRow(sITEM* item, int row) {
    // The stored block is what a client sent back at closing, with the icon handles of its process:
    // in this one such a number names another picture or none, and the item taken out showed as an
    // empty box in the bag. The icon is this client's own, loaded by code where it is drawn.
    item->image = 0;
    item->pixelWidth = ItemDefTable[row].pixelWidth;
    item->pixelHeight = ItemDefTable[row].pixelHeight;
    LoadItemIcon(row);
}

int FirstRowOfFamily(uint32_t family) {
    for (int row = 0; row < ITEM_DEF_COUNT; ++row)
        if ((ItemDefTable[row].itemCode & 0xFFFF0000u) == family && ItemDefTable[row].itemCode) return row;
    return -1;
}

// The held item goes in: swapped, refused, or into the first free slot.
void PutHeldInWarehouse() {
    const sITEM before = HeldItem;
    if (WarehouseWindow::PutHeldItem(&HeldItem)) return;
    if (WarehouseWindow::PlaceInFirstFree(&HeldItem)) ReportWarehousePut(before);
}

} // namespace

int WarehouseWindow::Init() {
    std::memset(duplicateMarks, 0, sizeof duplicateMarks);
    hoverTab = -1;
    closeHover = 0;
    fromWarehouse = fromInventory = 0;
    warehouseChanged = 0;
    // A button close of an earlier opening must not keep the guard from putting this one back.
    closedByButton = 0;
    return 1;
}

int WarehouseWindow::ExtraPages() {
    int pages = 0;
    for (const TimedItemSlot& slot : PremiumState.slots) {
        if (!slot.active || slot.kind < FIRST_PAGE_KIND || slot.kind >= FIRST_PAGE_KIND + WAREHOUSE_PAGES - 1)
            continue;
        const int extra = slot.kind - FIRST_PAGE_KIND + 1;
        if (extra > pages) pages = extra;
    }
    return pages;
}

int WarehouseWindow::IconRow(const sITEM& item) {
    const int row = FindItemTableIndex(item.info.code);
    if (row < 0) return -1;
    const uint32_t family = item.info.code & 0xFFFF0000u;
    if ((family == FAMILY_PUZZLE_PIECE || family == FAMILY_PUZZLE_MOSAIC) &&
        item.info.count != PUZZLE_REVEALED_COUNT) {
        const int pouch = FirstRowOfFamily(FAMILY_PUZZLE_PIECE);
        if (pouch >= 0) return pouch;
    }
    return row;
}

int WarehouseWindow::LoadIcons() {
    for (sITEM& item : block.items) {
        if (!item.inUse) continue;
        const int row = IconRow(item);
        if (row >= 0) SetWarehouseIconRow(&item, row);
    }
    InterfaceMainBar::OpenWindow(WAREHOUSE_WINDOW_ID, 0, 0);
    return 1;
}

int WarehouseWindow::HasNoTwin(const sITEM* item, int slot) {
    const sITEM* slots = CurrentWarehousePage();
    if (!item || !slots) return 1;
    for (int j = 0; j < WAREHOUSE_SHOWN_SLOTS; ++j) {
        if (j == slot || !slots[j].inUse || !IsSameItem(&item->info, &slots[j].info)) continue;
        for (int32_t& mark : duplicateMarks) {
            if (mark == 0) {
                mark = j + 1;
                break;
            }
        }
        return 0;
    }
    return 1;
}

int WarehouseWindow::RecalcWeight() {
    int weight = 0;
    for (const sITEM& item : block.items) {
        if (!item.inUse) continue;
        weight += item.slotMask == SLOT_POTION ? item.info.count : item.info.weight;
    }
    block.weightUsed = static_cast<int16_t>(weight);
    warehouseChanged = 1;
    return 1;
}

int WarehouseWindow::PlaceInFirstFree(sITEM* held) {
    sITEM* slots = CurrentWarehousePage();
    if (!held || !slots) return 0;
    for (int i = 0; i < WAREHOUSE_SHOWN_SLOTS; ++i) {
        if (slots[i].inUse) continue;
        slots[i] = *held;
        slots[i].x = held->targetX;
        slots[i].y = held->targetY;
        FreeWarehouseSlot(held);
        PlayInterfaceSound(slots[i].soundKind, WAREHOUSE_SOUND_VOLUME);
        RecalcWeight();
        return 1;
    }
    return 0;
}

int WarehouseWindow::PutHeldItem(sITEM* held) {
    sITEM* slots = CurrentWarehousePage();
    if (!held || !slots) return 1;
    if (held->slotMask == SLOT_POTION) {
        MessageBoxWindow::ShowMessage(WAREHOUSE_NO_POTIONS);
        return 1;
    }
    if (block.weightCapacity < block.weightUsed + held->info.weight) {
        MessageBoxWindow::ShowMessage(WAREHOUSE_TOO_HEAVY);
        return 1;
    }
    const int k = TradeFamily.overlapSlot;
    if (k < 1 || k > WAREHOUSE_SHOWN_SLOTS) return 0;
    sITEM taken = slots[k - 1];
    FreeWarehouseSlot(&slots[k - 1]);
    taken.x = held->x;
    taken.y = held->y;
    const sITEM going = *held;
    if (!PlaceInFirstFree(held)) {
        // Cannot happen after freeing slot k; put the page back as it was.
        slots[k - 1] = taken;
        return 1;
    }
    *held = taken;
    RecalcWeight();
    ReportWarehousePut(going);
    fromWarehouse = 1;
    return 1;
}

int WarehouseWindow::PickUp(int x, int y, int click) {
    sITEM* slots = CurrentWarehousePage();
    if (!slots) return 0;
    if (!click) return PickUpFromSlots(slots, WAREHOUSE_SHOWN_SLOTS, x, y, 0, 0);
    const int hit = HitSlot(slots, WAREHOUSE_SHOWN_SLOTS, x, y, 0);
    if (!hit) return 0;
    sITEM probe{};
    probe.pixelWidth = 44;
    probe.pixelHeight = 88;
    if (!InventoryWindow::FindFreeBagSpot(&probe)) {
        MessageBoxWindow::ShowMessage(WAREHOUSE_NO_BAG_ROOM);
        return 0;
    }
    if (!HasNoTwin(&slots[hit - 1], hit - 1)) return 0;
    PickUpFromSlots(slots, WAREHOUSE_SHOWN_SLOTS, x, y, 1, 0);
    RecalcWeight();
    fromWarehouse = 1;
    return hit;
}

int WarehouseWindow::FitHeldItem(sITEM* item) {
    if (!item) return 0;
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    if (!FitHeldItemInArea(item, left + GRID_LEFT, y0 + GRID_TOP, left + GRID_RIGHT, y0 + GRID_BOTTOM,
                           FAMILY_WAREHOUSE))
        return 0;
    if (RefusedForWarehouse(item->info)) {
        TradeFamily.cursorState = CURSOR_REFUSED;
        return 1;
    }
    const int k = TradeFamily.overlapSlot;
    if (!k) {
        TradeFamily.cursorState = CURSOR_PLACE;
        return 1;
    }
    const sITEM* slots = CurrentWarehousePage();
    if (!HasNoTwin(&slots[k - 1], k - 1)) {
        TradeFamily.cursorState = CURSOR_REFUSED;
        TradeFamily.overlapSlot = 0;
        return 1;
    }
    TradeFamily.cursorState =
        FindSlotOverlap(TradeFamily.placeRect, k, FAMILY_WAREHOUSE) ? CURSOR_REFUSED : CURSOR_SWAP;
    return 1;
}

int WarehouseWindow::Close() {
    isOpen = 0;
    closedByButton = 1;
    if (warehouseChanged) {
        if (SendWarehouseData(&block, nullptr)) {
            ReleaseInventoryBackup();
        } else {
            RestoreInventory();
            MessageBoxWindow::ShowMessage(WAREHOUSE_TOO_MANY);
            return 0;
        }
    }
    SendWarehouseState(0);
    warehouseChanged = 0;
    return 1;
}

int WarehouseWindow::CloseRestoringInventory() {
    isOpen = 0;
    closedByButton = 1; // the close guard has nothing left to put back
    warehouseChanged = 0;
    return RestoreInventory();
}

int WarehouseWindow::Main() {
    if (!isOpen) return 1;
    block.weightCapacity = WAREHOUSE_WEIGHT_CAPACITY;
    block.limitWord = WAREHOUSE_LIMIT_WORD;
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    const int x = MousePosX - left, y = MousePosY;
    hoverTab = -1;
    if (y >= y0 + WAREHOUSE_TAB_TOP && y <= y0 + WAREHOUSE_TAB_BOTTOM) {
        const int extra = ExtraPages();
        for (int k = 0; k < WAREHOUSE_PAGES; ++k) {
            const int tabLeft = WAREHOUSE_TAB_LEFT + WAREHOUSE_TAB_STEP * k;
            if (x >= tabLeft && x <= tabLeft + WAREHOUSE_TAB_WIDTH && k <= extra) hoverTab = k;
        }
    }
    closeHover = InWarehouseRect(x, y, CLOSE_LEFT, y0 + CLOSE_TOP, CLOSE_RIGHT, y0 + CLOSE_BOTTOM) ? 1 : 0;
    if (HeldItem.inUse)
        FitHeldItem(&HeldItem);
    else
        PickUp(MousePosX, MousePosY, 0);
    return 1;
}

int WarehouseWindow::LButtonDown(int x, int y) {
    if (!isOpen) return 0;
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    const int wx = x - left;
    if (closeHover && !HeldItem.inUse) return Close();
    if (InWarehouseRect(wx, y, GOLD_LEFT, y0 + GOLD_TOP, GOLD_RIGHT, y0 + GOLD_BOTTOM) && !HeldItem.inUse) {
        MessageBoxWindow::OpenAmountBox(GOLD_OUT_BOX);
        return 1;
    }
    if (HeldItem.inUse) {
        if (TradeFamily.cursorState != CURSOR_NONE && TradeFamily.cursorState != CURSOR_REFUSED)
            PutHeldInWarehouse();
        return 1;
    }
    return PickUp(x, y, 1) ? 1 : 0;
}

int WarehouseWindow::LButtonUp(int, int) {
    if (!isOpen || hoverTab < 0) return 0;
    if (hoverTab == 0 || hoverTab != page) {
        if (hoverTab != page) std::memset(duplicateMarks, 0, sizeof duplicateMarks);
        page = hoverTab;
    }
    return 1;
}

int BackupInventory() {
    if (!WarehouseWindow::inventoryBackup) WarehouseWindow::inventoryBackup = new sINVENTORY_BACKUP;
    sINVENTORY_BACKUP* backup = WarehouseWindow::inventoryBackup;
    std::memcpy(static_cast<void*>(backup->page1), InventoryWindow::page1, sizeof backup->page1);
    std::memcpy(static_cast<void*>(backup->page2), InventoryWindow::page2, sizeof backup->page2);
    std::memcpy(static_cast<void*>(backup->equipSlots), EquipSlotTable, sizeof backup->equipSlots);
    backup->gold = WarehouseCarriedGold();
    return 1;
}

int ReleaseInventoryBackup() {
    delete WarehouseWindow::inventoryBackup;
    WarehouseWindow::inventoryBackup = nullptr;
    return 1;
}

int RestoreInventory() {
    std::unique_ptr<sINVENTORY_BACKUP> backup(WarehouseWindow::inventoryBackup);
    WarehouseWindow::inventoryBackup = nullptr;
    if (!backup) return 0;
    // The hands' models follow the items: off for what is worn now, on for what comes back.
    constexpr int HAND_ROWS = 3;
    for (int row = 0; row < HAND_ROWS; ++row) {
        const int index = EquipSlotTable[row].itemIndex;
        if (index >= 1 && index <= INVENTORY_PAGE_SLOTS && InventoryWindow::page1[index - 1].inUse)
            AttachEquipModel(InventoryWindow::page1[index - 1], 0);
    }
    std::memcpy(static_cast<void*>(InventoryWindow::page1), backup->page1, sizeof backup->page1);
    std::memcpy(static_cast<void*>(InventoryWindow::page2), backup->page2, sizeof backup->page2);
    std::memcpy(static_cast<void*>(EquipSlotTable), backup->equipSlots, sizeof backup->equipSlots);
    FreeWarehouseSlot(&HeldItem);
    for (int row = 0; row < HAND_ROWS; ++row) {
        const int index = EquipSlotTable[row].itemIndex;
        if (index >= 1 && index <= INVENTORY_PAGE_SLOTS && InventoryWindow::page1[index - 1].inUse)
            AttachEquipModel(InventoryWindow::page1[index - 1], 1);
    }
    if (PlayerInfo) PlayerInfo->money = backup->gold;
    InventoryWindow::RecalcCharacterStats(0);
    InventoryWindow::RecalcWeight();
    return 1;
}

int RemovePageDuplicates() {
    sITEM* slots = CurrentWarehousePage();
    if (!slots) return 0;
    int removed = 0;
    for (int i = 0; i < WAREHOUSE_SHOWN_SLOTS; ++i) {
        if (!slots[i].inUse) continue;
        for (int j = 0; j < WAREHOUSE_SHOWN_SLOTS; ++j) {
            if (j == i || !slots[j].inUse || !IsSameItem(&slots[i].info, &slots[j].info)) continue;
            FreeWarehouseSlot(&slots[j]);
            ++removed;
            break;
        }
    }
    return removed;
}

int32_t GetWarehouseGold() {
    const int32_t word = WarehouseWindow::block.gold;
    return word > WAREHOUSE_MONEY_OFFSET ? word - WAREHOUSE_MONEY_OFFSET : 0;
}

int ChangeWarehouseGold(int64_t amount) {
    // Mend: a word of 0 is a warehouse that was never given money, not one holding -2023; the
    // first deposit starts from the offset, or it would vanish below it and never come back out.
    const int32_t word = WarehouseWindow::block.gold ? WarehouseWindow::block.gold : WAREHOUSE_MONEY_OFFSET;
    const int64_t result = static_cast<int64_t>(word) + amount;
    // Nothing is taken out that is not stored: the word never drops below the offset.
    if ((amount < 0 && result < WAREHOUSE_MONEY_OFFSET) || result < 0 || result > INT32_MAX) return 0;
    WarehouseWindow::block.gold = static_cast<int32_t>(result);
    WarehouseWindow::warehouseChanged = 1;
    return 1;
}

int WarehouseCloseGuard() {
    if (WarehouseWindow::isOpen) {
        WarehouseWindow::openSeen = 1;
        return 0;
    }
    if (!WarehouseWindow::openSeen || WarehouseWindow::closedByButton) return 0;
    RestoreInventory();
    WarehouseWindow::openSeen = 0;
    WarehouseWindow::closedByButton = 0;
    return 1;
}
