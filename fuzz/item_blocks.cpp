// Items made from arbitrary attribute blocks, as the server sends them, and taken into a set-up
// inventory: each 533-byte record is an operation byte and a 532-byte block. The block becomes an
// item through its definition row (MakeItemSlot) and goes through AddItem with the operation's
// mode, or its keys and fields drive the other bookkeeping (delete, drop answer, copies, page
// swaps, sockets and sets, requirements, the belt); the character's stats are recomputed after
// each. Nothing may crash, no mark may point outside the first page, and the pages stay the only
// places written.
#include "support/scratch_folder.h"

#include "base/shell_state.h"
#include "interface/item_flow.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "gamedata/unit_info.h"
#include "world/item_serial.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t RECORD = 1 + sizeof(sITEMINFO);

smUNITINFO& Player() {
    static smUNITINFO* player = [] {
        fuzz_support::EnterScratchFolder("item_blocks");
        ItemInfoWindow::Init();
        return new smUNITINFO();
    }();
    return *player;
}

sITEM FromRow(uint32_t code, int32_t serial) {
    const int row = FindItemTableIndex(code);
    sITEM item = row >= 0 ? ItemDefTable[row] : sITEM{};
    item.info.code = code;
    item.info.serial = serial;
    item.info.checksum = GetItemChecksum(&item.info, serial);
    item.inUse = 1;
    return item;
}

// An inventory with a two-handed weapon worn with its copy, a ring, a belt stack and a few bag
// items on both pages.
void SetUp() {
    std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
    std::memset(InventoryWindow::page2, 0, sizeof InventoryWindow::page2);
    HeldItem = sITEM{};
    for (sEQUIP_SLOT& row : EquipSlotTable)
        row.itemIndex = 0;
    QuestViewOn = 0;
    InventoryWindow::isOpen = 1;
    InventoryWindow::shownPage = InventoryWindow::weaponSet = 0;
    smUNITINFO& p = Player();
    p = smUNITINFO{};
    p.classCode = 4;
    p.level = 60;
    p.strength = p.spirit = p.talent = p.agility = p.health = 80;
    p.weightLimit = 2000;
    p.potionCapacity = 20;
    p.money = 500000;
    PlayerInfo = &p;
    InventoryWindow::ApplyClassTable();
    sITEM claw = FromRow(0x01020300, 11);
    InventoryWindow::AddItem(&claw, 0);
    sITEM ring = FromRow(0x03040200, 12);
    InventoryWindow::AddItem(&ring, 0);
    sITEM potions = FromRow(0x04020100, 13);
    potions.info.count = 15;
    InventoryWindow::AddItem(&potions, 0);
    sITEM rune = FromRow(0x03070100, 14);
    InventoryWindow::AddItem(&rune, 0);
    InventoryWindow::page2[3] = FromRow(0x02010100, 15);
    InventoryWindow::page2[3].x = 23;
    InventoryWindow::page2[3].y = 436;
}

void CheckMarks() {
    for (const sEQUIP_SLOT& row : EquipSlotTable)
        if (row.itemIndex < 0 || row.itemIndex > INVENTORY_PAGE_SLOTS) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Not even one record: nothing to do (and the scratch folder is entered only for real runs).
    if (size < RECORD) return 0;
    SetUp();
    for (; size >= RECORD; data += RECORD, size -= RECORD) {
        const uint8_t operation = data[0];
        sITEMINFO info;
        std::memcpy(&info, data + 1, sizeof info);
        sITEM item = {};
        switch (operation % 12) {
        case 0:
        case 1:
        case 2:
        case 3:
            if (MakeItemSlot(&info, &item)) InventoryWindow::AddItem(&item, operation % 4);
            break;
        case 4:
            InventoryWindow::DeleteItem(info.code, info.serial, info.checksum);
            break;
        case 5:
            OnItemDropReply(&info);
            break;
        case 6:
            item.info = info;
            RemoveItemsLike(&item);
            break;
        case 7:
            InventoryWindow::SwapPage(1 + (operation >> 4) % 4);
            break;
        case 8:
            if (MakeItemSlot(&info, &item)) {
                item.equipPos = (operation >> 4) - 1; // any position, the table's and others
                item.targetX = info.attackMin;
                item.targetY = info.attackMax;
                PlaceItem(&item, operation & 0x10);
            }
            break;
        case 9:
            // The block replaces a carried one's, as an answer of the server would.
            // Signed, so that its numbers reach the stat pass when the item is worn.
            info.checksum = GetItemChecksum(&info, info.serial);
            InventoryWindow::page1[(operation >> 4) % 8].info = info;
            SocketStatBonus();
            TallySets();
            CheckAllRequirements();
            break;
        case 10:
            if (MakeItemSlot(&info, &item)) {
                HeldItem = item;
                HoveredItemSlot = 1 + (operation >> 4) % 8;
                HeldItem.equipPos = (operation >> 4) % 17;
                EquipFromHeld(&HeldItem);
            }
            break;
        default:
            SplitBeltOverflow();
            FixEquipPositions();
            CompactQuestItems();
            CheckPuzzleArrangement();
            InventoryWindow::CountItems(info.code, info.specialKind);
            break;
        }
        InventoryWindow::RecalcWeight();
        // Every carried block, the worn ones with arbitrary numbers among them, feeds the stats.
        InventoryWindow::RecalcCharacterStats(0);
        CheckMarks();
    }
    return 0;
}
