// The inventory rebuilt from the character record: the client parts of the carried items from
// their definition rows, the equipment marks and models, and the checks that keep the pages
// sound (positions, doubled equipment, checksums), then the page flags, weight and requirements.
#include "base/logger.h"
#include "base/player_feedback.h"
#include "base/shell_state.h"
#include "items/inventory.h"
#include "items/inventory_helpers.h"
#include "items/inventory_pages.h"
#include "items/inventory_stacks.h"
#include "items/item_presentation.h"
#include "skills/player_skills.h"
#include "world/item_serial.h"

#include <initializer_list>

const uint32_t RestrictedItemCodes[RESTRICTED_ITEM_COUNT] = {
    0x07010100, 0x07010200, 0x07010300, 0x07010400, 0x07010500, 0x07010600, 0x09010100,
    0x09020100, 0x09020200, 0x08030100, 0x08030200, 0x08030300, 0x08030400, 0x08030500,
    0x07010700, 0x07010800, 0x07010900, 0x07010A00, 0x07010B00, 0x07010C00, 0x07010D00,
    0x07010E00, 0x07010F00, 0x07011000, 0x08030600,
};

namespace {

constexpr int POSITION_BODY = 3, POSITION_COSTUME = 14;

bool IsQuestItemCode(uint32_t code) {
    for (uint32_t quest : RestrictedItemCodes)
        if (quest == code) return true;
    return false;
}

bool OutsideWindow(const sITEM& item) {
    return OutsideInventoryArea(item.x, item.y);
}

// Mend: an equipment position that no position of the table names would mark a row past the
// table's end: the item is carried in the bag.
void KeepPositionSound(sITEM& item, int page) {
    if (ValidEquipPos(item.equipPos)) return;
    Logger::Instance()->Log(LOG_ERROR, "record item %08X names equipment position %d: carried in the bag",
                            item.info.code, item.equipPos);
    item.equipPos = 0;
    FindFreeBagSpotOnPage(&item, page);
}

// Without a device no icon loads at all, which says nothing about the item.
bool LacksIcon(uint32_t code) {
    const int row = FindItemTableIndex(code);
    return row < 0 || (ItemIconsCanLoad() && !LoadItemIconOf(row));
}

void FreeBadChecksum(sITEM& item, const char* page) {
    Logger::Instance()->Log(LOG_ERROR, "record item %08X (serial %d) on %s fails its checksum: dropped",
                            item.info.code, item.info.serial, page);
    FreeCarriedItem(&item);
}

} // namespace

namespace {

// The item's size and client parts from its definition row, its own block and place kept: the
// row, or -1 when the code has none. *pouch is the pouch's row when the item shows as the pouch.
int CopyDefinitionRow(sITEM* item, int* pouch) {
    *pouch = -1;
    const int row = FindItemTableIndex(item->info.code);
    if (row < 0) return -1;
    const sITEMINFO info = item->info;
    const int32_t x = item->x, y = item->y, equipPos = item->equipPos;
    *item = ItemDefTable[row];
    item->info = info;
    item->x = x;
    item->y = y;
    item->equipPos = equipPos;
    item->inUse = 1;
    // A wrapped puzzle piece shows as the pouch until it is revealed.
    const uint32_t family = ItemCodeFamily(info.code);
    if ((family == FAMILY_PUZZLE || family == FAMILY_MOSAIC) && info.count <= 1) {
        *pouch = FindItemTableIndex(ITEM_PUZZLE_POUCH);
        if (*pouch >= 0) {
            item->pixelWidth = ItemDefTable[*pouch].pixelWidth;
            item->pixelHeight = ItemDefTable[*pouch].pixelHeight;
        }
    }
    return row;
}

// The icons an item with its definition row shows.
void LoadIconsOf(const sITEM& item) {
    const int row = FindItemTableIndex(item.info.code);
    if (row < 0) return;
    LoadItemIconOf(row);
    const uint32_t family = ItemCodeFamily(item.info.code);
    if ((family == FAMILY_PUZZLE || family == FAMILY_MOSAIC) && item.info.count <= 1) {
        const int pouch = FindItemTableIndex(ITEM_PUZZLE_POUCH);
        if (pouch >= 0) LoadItemIconOf(pouch);
    }
}

} // namespace

int ApplyDefinitionRow(sITEM* item) {
    if (!item) return 0;
    int pouch = -1;
    const int row = CopyDefinitionRow(item, &pouch);
    if (row < 0) return 0;
    LoadItemIconOf(row);
    if (pouch >= 0) LoadItemIconOf(pouch);
    return 1;
}

int SyncPageFlags() {
    int16_t* values = InventoryPages::displayValues;
    if (values[0] == 0) values[0] = 1;
    if (values[1] == 0) values[1] = 3;
    InventoryPages::shownPage = values[0] == 2 ? 1 : 0;
    InventoryPages::weaponSet = values[1] == 4 ? 1 : 0;
    return 1;
}

int SettleRecordItems() {
    sITEM* page1 = InventoryPages::page1;
    sITEM* page2 = InventoryPages::page2;
    for (sITEM* page : {page2, page1})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            if (page[i].inUse && IsQuestItemCode(page[i].info.code)) page[i].info.itemFlag = ITEM_FLAG_QUEST;

    // The marks describe page 1 as the record left it; a position's first item wears it.
    int pouch = -1;
    for (sEQUIP_SLOT& row : EquipSlotTable)
        row.itemIndex = 0;
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        sITEM& item = page1[i];
        if (!item.inUse) continue;
        // The record holds no sizes: the row's come first, so a bag spot fits the item.
        CopyDefinitionRow(&item, &pouch);
        KeepPositionSound(item, 1);
        if (item.equipPos && !EquipSlotTable[item.equipPos - 1].itemIndex)
            EquipSlotTable[item.equipPos - 1].itemIndex = i + 1;
    }
    for (int i = 0; i < INVENTORY_QUEST_FIRST; ++i) {
        if (!page2[i].inUse) continue;
        CopyDefinitionRow(&page2[i], &pouch);
        KeepPositionSound(page2[i], 2);
    }

    // The second page: off-window items to a bag spot, a doubled position's later item and
    // items whose checksum fails dropped.
    bool claimed[EQUIP_SLOT_COUNT + 1] = {};
    for (sITEM& item : InventoryPages::page2) {
        if (!item.inUse) continue;
        if (OutsideWindow(item)) FindFreeBagSpotOnPage(&item, 2);
        if (item.equipPos >= 1 && item.equipPos <= EQUIP_SLOT_COUNT) {
            if (claimed[item.equipPos]) {
                Logger::Instance()->Log(LOG_ERROR, "record item %08X doubles spare position %d: dropped",
                                        item.info.code, item.equipPos);
                item.inUse = 0;
                continue;
            }
            claimed[item.equipPos] = true;
        }
        if (!IsTwoHandedCopy(item) && !VerifyItemChecksum(&item.info))
            FreeBadChecksum(item, "the second page");
    }

    // The first page, likewise; a two-handed weapon keeps its left-hand copy and nothing else there.
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        sITEM& item = page1[i];
        if (!item.inUse) continue;
        if (OutsideWindow(item)) FindFreeBagSpotOnPage(&item, 1);
        if (item.equipPos >= 1 && item.equipPos <= 15 &&
            EquipSlotTable[item.equipPos - 1].itemIndex != i + 1) {
            Logger::Instance()->Log(LOG_ERROR, "record item %08X doubles equipment position %d: dropped",
                                    item.info.code, item.equipPos);
            item.inUse = 0;
            continue;
        }
        if (!IsTwoHandedCopy(item) && !VerifyItemChecksum(&item.info))
            FreeBadChecksum(item, "the first page");
    }
    // Mend: the weapon's own mark stays and it gets its left-hand copy back: clearing both marks
    // would leave the weapon at position 1 with no mark, worn by nothing and in no bag spot.
    sITEM* weapon = WornItem(1);
    sITEM* left = WornItem(2);
    if (weapon && weapon->slotMask == SLOT_TWO_HANDED && left && left->info.code != weapon->itemCode) {
        Logger::Instance()->Log(LOG_ERROR,
                                "record item %08X in the left hand beside a two-handed weapon: dropped",
                                left->info.code);
        left->inUse = 0;
        EquipSlotTable[1].itemIndex = 0;
        MakeTwoHandedCopy(weapon);
    }
    if (!WornItem(1) && left && IsTwoHandedCopy(*left)) FreeCarriedItem(left);
    InventoryPages::RecalcWeight();
    return 1;
}

int RebuildFromRecord() {
    SettleRecordItems();
    sITEM* page1 = InventoryPages::page1;
    sITEM* page2 = InventoryPages::page2;
    // What only the client shows: the icons, the worn models and the notice of an item without
    // an icon.
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
        if (page1[i].inUse) LoadIconsOf(page1[i]);
    for (int i = 0; i < INVENTORY_QUEST_FIRST; ++i)
        if (page2[i].inUse) LoadIconsOf(page2[i]);
    const bool costumeWorn = WornItem(POSITION_COSTUME) != nullptr;
    for (int pos = 1; pos <= EQUIP_SLOT_COUNT; ++pos) {
        const sITEM* worn = WornItem(pos);
        if (!worn || IsTwoHandedCopy(*worn) || (pos == POSITION_BODY && costumeWorn)) continue;
        AttachEquipModel(*worn, 1);
    }
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
        if (page1[i].inUse && LacksIcon(page1[i].info.code)) ShowPlayerMessage(16);

    if (!WornItem(POSITION_BODY) && !InventoryPages::costumeView) SetWornModel(0, 8, 0);
    SyncPageFlags();
    InventoryPages::RecalcCharacterStats(0);
    CheckAllRequirements();

    if (HeldItem.inUse) {
        ApplyDefinitionRow(&HeldItem);
        InventoryPages::AddItem(&HeldItem, 0);
    }

    FixEquipPositions();
    CompactQuestItems();
    InventoryPages::ShowQuestItems(2);
    CheckPuzzlePlaces();
    for (sITEM* page : {page1, page2})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            if (page[i].inUse && page[i].x > 1000 && page[i].x < 2000) page[i].x += 9000;
    // The skill window's list is built again whenever the inventory reloads its items.
    BuildPlayerSkillList();
    return 1;
}
