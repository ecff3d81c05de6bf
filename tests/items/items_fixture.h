// The items suite's fixture: an empty inventory, a player of known stats, and the message boxes,
// help boxes and windows the inventory opens, all put back after each test. Items are made from
// the definition table as the server's blocks would be: a serial and a checksum that verifies.
#pragma once

#include "base/shell_state.h"
#include "interface/help_box.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "items/inventory.h"
#include "items/inventory_helpers.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/net_services.h"
#include "support/guards.h"
#include "support/interface_step.h"
#include "support/inventory_guard.h"
#include "support/player_pointer.h"
#include "units/unit.h"
#include "gamedata/unit_info.h"
#include "widgets/relic.h"
#include "world/item_serial.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace items_test {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// Codes of the table the tests use.
constexpr uint32_t AXE = 0x01010100;         // WA101, one-handed, 44 x 88
constexpr uint32_t CLAW = 0x01020100;        // WC101, two-handed, 44 x 66
constexpr uint32_t SHIELD = 0x02040100;      // DS101, left hand, 44 x 66
constexpr uint32_t ARMOUR = 0x02010100;      // DA101, body, 66 x 88
constexpr uint32_t ROBE = 0x02050100;        // DA201
constexpr uint32_t RING = 0x03040100;        // OR101, either ring position
constexpr uint32_t EARRING = 0x030A0100;     // OE101, timed, either earring position
constexpr uint32_t ORB = 0x03030100;         // OM101
constexpr uint32_t RUNE = 0x03070100;        // SE101, carried only, 22 x 22
constexpr uint32_t LIFE_POTION = 0x04020100; // PL101
constexpr uint32_t MANA_POTION = 0x04010100; // PM101
constexpr uint32_t ARMLETS = 0x03020100;     // OA201, 44 x 44

class ItemsTest : public ::testing::Test {
  protected:
    testing_support::InventoryGuard inventory;
    // The interface start writes each row's own code into its attribute block.
    ScopedBytes<decltype(ItemDefTable)> rowsOfTheTable{ItemDefTable};
    ScopedBytes<decltype(MessageRows)> rows{MessageRows};
    ScopedBytes<decltype(AmountBoxes)> amountBoxes{AmountBoxes};
    ScopedBytes<decltype(ConfirmBoxes)> confirmBoxes{ConfirmBoxes};
    ScopedBytes<sMESSAGE_BOX_STATE> boxState{MessageBoxState};
    ScopedValue<int32_t> boxOpen{MessageBoxWindow::boxOpen, 0};
    ScopedBytes<decltype(HelpBoxWindow::slots)> helpSlots{HelpBoxWindow::slots};
    ScopedBytes<sHELP_BOX_STATE> helpState{HelpBoxState};
    ScopedValue<int32_t> relics{RelicMask, 0};
    ScopedValue<smUNITINFO*> playerInfo{PlayerInfo};
    ScopedValue<smUNIT*> playerUnit{PlayerUnit, nullptr};
    ScopedValue<int> tradeOpen{TradeWindow::isOpen, 0};
    ScopedValue<int> warehouseOpen{WarehouseWindow::isOpen, 0};
    ScopedValue<int32_t> craftOpen{CraftWindow::isOpen, 0};
    ScopedValue<int32_t> agingOpen{AgingWindow::isOpen, 0};
    ScopedValue<int32_t> smeltingOpen{SmeltingWindow::isOpen, 0};
    ScopedValue<int32_t> manufactureOpen{ManufactureWindow::isOpen, 0};
    ScopedValue<int32_t> resetOpen{ItemResetWindow::isOpen, 0};
    ScopedValue<int32_t> socketOpen{SocketWindow::isOpen, 0};
    ScopedValue<int32_t> compoundOpen{CompoundWindow::isOpen, 0};
    ScopedValue<int32_t> shopOpen{PersonalShopWindow::isOpen, 0};
    ScopedBytes<NetPlaceholderCalls> netLog{NetPlaceholderLog};
    smUNITINFO player{};
    // Clicks go through the window procedure and the steps of the windows a test names.
    testing_support::PlayerPointer pointer;

    void SetUp() override {
        std::memset(MessageRows, 0, sizeof MessageRows);
        std::memset(HelpBoxWindow::slots, 0, sizeof HelpBoxWindow::slots);
        PlayerInfo = &player;
        player.classCode = 1;
        player.level = 50;
        player.strength = player.spirit = player.talent = player.agility = player.health = 100;
        player.weightLimit = 1000;
        player.potionCapacity = 20;
        player.money = 100000;
        InventoryWindow::isOpen = 1;
    }

    // An item of the table's row for the code, with a block that verifies.
    static sITEM Make(uint32_t code, int32_t serial = 1000, int weight = 0) {
        const int row = FindItemTableIndex(code);
        sITEM item = row >= 0 ? ItemDefTable[row] : sITEM{};
        item.info = sITEMINFO{};
        item.info.code = code;
        item.info.weight = weight;
        item.info.maxDurability = item.info.durability = 100;
        item.info.serial = serial;
        item.info.checksum = GetItemChecksum(&item.info, serial);
        item.inUse = 1;
        return item;
    }
    static sITEM Potion(uint32_t code, int count, int32_t serial = 2000) {
        sITEM item = Make(code, serial);
        item.info.count = count;
        item.info.checksum = GetItemChecksum(&item.info, serial);
        return item;
    }
    // Worn armlets whose potion storage sets the belt's capacity: the stat recomputation takes
    // the capacity from the worn items.
    static sITEM& WearPotionStorage(int capacity, int slot = 70) {
        sITEM item = Make(ARMLETS, 9000);
        item.info.potionStorage = capacity;
        item.info.checksum = GetItemChecksum(&item.info, item.info.serial);
        return Put(slot, item, 420, 450, 8);
    }
    // Places an item straight into a slot of page 1 (worn at pos when not 0).
    static sITEM& Put(int slot, const sITEM& item, int x, int y, int pos = 0) {
        sITEM& at = InventoryWindow::page1[slot];
        at = item;
        at.inUse = 1;
        at.x = x;
        at.y = y;
        at.equipPos = pos;
        if (pos) EquipSlotTable[pos - 1].itemIndex = slot + 1;
        return at;
    }
    static int OpenMessage() {
        for (int i = 0; i < MESSAGE_ROWS; ++i)
            if (MessageRows[i].open) return i;
        return -1;
    }
    static int InUse(const sITEM* page) {
        int n = 0;
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            n += page[i].inUse != 0;
        return n;
    }
    // The page-1 item with this serial, or null.
    static sITEM* BySerial(int32_t serial) {
        for (sITEM& item : InventoryWindow::page1)
            if (item.inUse && item.info.serial == serial) return &item;
        return nullptr;
    }
};

} // namespace items_test
