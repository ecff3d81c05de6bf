#include "items/item_services.h"

#include "base/shell_state.h"
#include "skills/skill_services.h"
#include "units/unit_info.h"

#include <cstring>
#include <strings.h>

// PLACEHOLDER: waits for the trade window; never open.
int TradeWindow::isOpen = 0;
int TradeWindow::partnerId = 0;
int TradeWindow::accepted[2] = {};
int TradeWindow::finishSent = 0;
sITEM TradeWindow::ownOffer[TRADE_OFFER_SLOTS];
ItemPlaceholderCalls ItemPlaceholderLog = {};

// PLACEHOLDER: waits for the trade window.
int TradeWindow::CancelTrade() {
    ItemPlaceholderLog.cancelTrade++;
    return 1;
}
// PLACEHOLDER: waits for the warehouse window; never open.
int WarehouseWindow::isOpen = 0;
int WarehouseWindow::page = 0;
int32_t WarehouseWindow::ownerValue = 0;
char WarehouseWindow::ownerName[32] = {};
sITEM WarehouseWindow::items[WAREHOUSE_PAGES][WAREHOUSE_PAGE_SLOTS];
// PLACEHOLDER: waits for the warehouse's inventory backup.
int RestoreInventory() {
    ItemPlaceholderLog.restoreInventory++;
    return 1;
}
// PLACEHOLDER: waits for the held item on the mouse.
int ReturnHeldItemAtExit() {
    ItemPlaceholderLog.returnHeldItem++;
    return 1;
}

// PLACEHOLDER: waits for the compiled-in item definition rows; every row is empty.
sITEM ItemDefTable[ITEM_DEF_COUNT];
// PLACEHOLDER: waits for the item definition table (the scan itself is complete).
int FindItemTableIndex(uint32_t code) {
    for (int i = 0; i < ITEM_DEF_COUNT; i++)
        if (ItemDefTable[i].itemCode == code) return i;
    return -1;
}

// PLACEHOLDER: waits for the compiled-in item definition table; these stand-in rows hold only the
// short codes the sample data names, with codes in the table's category/kind/number layout.
int FindItemDefByShortCode(const char* shortCode, uint32_t* itemCode) {
    static const struct {
        const char* shortCode;
        uint32_t code;
    } rows[] = {
        {"WA101", 0x01010100}, {"WA102", 0x01010200}, {"WS101", 0x01060100}, {"WS201", 0x01070100},
        {"DA101", 0x02010100}, {"DB101", 0x02020100}, {"DS101", 0x02040100}, {"OR101", 0x03040100},
        {"PM101", 0x04010100}, {"PL101", 0x04020100}, {"PS101", 0x04030100}, {"GG101", 0x05010100},
    };
    if (!shortCode) return -1;
    for (int i = 0; i < (int)(sizeof(rows) / sizeof(rows[0])); ++i) {
        if (strcasecmp(rows[i].shortCode, shortCode) != 0) continue;
        if (itemCode) *itemCode = rows[i].code;
        return i;
    }
    return -1;
}

// PLACEHOLDER: waits for the inventory window; no potion is used.
int InventoryWindow::KeyDown(int) {
    return 0;
}

// PLACEHOLDER: waits for the inventory window; the cursor is on no slot.
sITEM* GetInventorySlotAtCursor() {
    return nullptr;
}
// PLACEHOLDER: waits for the personal-shop view; the cursor is on no slot.
sITEM* GetPersonalShopSlotAtCursor() {
    return nullptr;
}
// PLACEHOLDER: waits for the NPC shop window; the cursor is on no shop item.
sITEM* GetShopItemAtCursor() {
    return nullptr;
}

// PLACEHOLDER: the inventory's pages and the held item wait for the inventory window; they hold
// what the character record restores and nothing else maintains them.
sITEM InventoryWindow::page1[INVENTORY_PAGE_SLOTS];
sITEM InventoryWindow::page2[INVENTORY_PAGE_SLOTS];
int16_t InventoryWindow::displayValues[2] = {};
sITEM HeldItem = {};
sEQUIP_SLOT EquipSlotTable[EQUIP_SLOT_COUNT] = {};

// PLACEHOLDER: waits for the item definitions' client parts; the items keep what they hold. The
// reload also builds the player's skill list, now that the record has named the class.
int InventoryWindow::ReloadItems() {
    SkillWindow::BuildSkillList();
    return 1;
}
// PLACEHOLDER: waits for the stat recomputation; the derived values stay as they are.
int InventoryWindow::RecalcCharacterStats(int) {
    return 1;
}
// PLACEHOLDER: waits for the stat recomputation; no attack bonus applies.
int InventoryWindow::SetAttackPowerBonus(int, int) {
    return 1;
}
// PLACEHOLDER: waits for the inventory's requirement rules; only the level and the five base stats
// are compared (no socket or relic bonus, time limit or class rule yet).
int InventoryWindow::CheckItemRequirements(sITEM* item) {
    if (!item) return 0;
    const smUNITINFO* p = PlayerInfo;
    const sITEMINFO& i = item->info;
    item->info.cannotUse =
        p && (p->level < i.reqLevel || p->strength < i.reqStrength || p->spirit < i.reqSpirit ||
              p->talent < i.reqTalent || p->agility < i.reqAgility || p->health < i.reqHealth);
    return 1;
}
// PLACEHOLDER: waits for the inventory's bookkeeping; the item leaves the bag pages and the mouse,
// but the equipment slots, the weight and the stats are not brought up to date.
int InventoryWindow::DeleteItem(uint32_t code, int serial, int checksum) {
    int removed = 0;
    auto drop = [&](sITEM& item) {
        if (!item.inUse || item.info.code != code || item.info.serial != serial ||
            item.info.checksum != checksum)
            return;
        std::memset(&item, 0, sizeof item);
        ++removed;
    };
    for (sITEM& item : page1)
        drop(item);
    for (sITEM& item : page2)
        drop(item);
    drop(HeldItem);
    return removed > 0;
}
// PLACEHOLDER: waits for the warehouse; the window closes without saving what it holds.
int WarehouseWindow::Close() {
    isOpen = 0;
    return 1;
}
// PLACEHOLDER: waits for the force orbs of the inventory; no orb runs.
int RestoreForceOrb(int, uint32_t, int) {
    return 1;
}
// PLACEHOLDER: waits for the item maturing; nothing matures.
int AddEquippedAgingCount(int, int) {
    return 0;
}
