// The inventory's pages: taking items in (belt, equipment, bag), placing them in slots, and the
// first-fit search for room in the bag grid.
#include "base/logger.h"
#include "base/player_feedback.h"
#include "base/shell_state.h"
#include "items/inventory.h"
#include "items/inventory_helpers.h"
#include "items/inventory_pages.h"
#include "items/inventory_stacks.h"
#include "items/inventory_reports.h"
#include "items/item_presentation.h"
#include "gamedata/unit_info.h"

#include <cstdio>

// Moves items into the carried pages and keeps the equipment marks in step with them. AddItem
// tries the quest slots, the belt, an equipment position and then the bag; the equipment and bag
// routes end in PlaceItem, which copies the record into a free slot of page 1 and sets marks,
// model, stats and weight. The searches only work out coordinates, so a caller sets targetX,
// targetY and equipPos before PlaceItem runs. EquipSlotTable links a position to its item by page
// index plus one, with 0 for an empty position.
int32_t InventoryPages::isOpen = 0;
int32_t InventoryPages::selectedItem = 0;
int32_t InventoryPages::promptShown = 0;
sITEM InventoryPages::page1[INVENTORY_PAGE_SLOTS];
sITEM InventoryPages::page2[INVENTORY_PAGE_SLOTS];
sITEM InventoryPages::scratchPage[INVENTORY_PAGE_SLOTS];
int16_t InventoryPages::displayValues[2] = {};
int32_t InventoryPages::costumeView = 0;
int32_t InventoryPages::relicWindow = 0;
int32_t InventoryPages::attackBonusPercent = 0;
int32_t InventoryPages::attackBonusFlat = 0;
int32_t InventoryPages::premiumKind = 0;
int32_t InventoryPages::wingCostumeWorn = 0;
int32_t InventoryPages::wingDisplayCurrent = 0;
int32_t InventoryPages::setReserved = 0;
sSET_TALLY InventoryPages::setTally[INVENTORY_PAGE_SLOTS] = {};
int32_t InventoryPages::swapLock = 0;
int32_t InventoryPages::shownPage = 0;
int32_t InventoryPages::weaponSet = 0;
sITEM HeldItem = {};
// Item records hold absolute coordinates counted from this corner, so changing it while items lie
// in the bag would leave them off the grid the searches walk.
int32_t BagOriginX = 23, BagOriginY = 436;
int32_t QuestViewOn = 0;
int32_t HoveredItemSlot = 0;
// The item under the mouse while an exchange with the held item runs (EquipFromHeld).
sITEM ExchangeSavedItem = {};

int CostumeWingEffect(uint32_t code) {
    // Whole codes, bounds included: a code between two listed ones (its low byte set) shows none.
    struct WingRange {
        uint32_t first, last;
        int effect;
    };
    static constexpr WingRange Ranges[] = {
        {0x02065200, 0x02065500, 0x09010006}, {0x02075200, 0x02075500, 0x09010006},
        {0x02066500, 0x02066800, 0x09010004}, {0x02076500, 0x02076800, 0x09010004},
        {0x02066900, 0x02066C00, 0x09010005}, {0x02076900, 0x02076C00, 0x09010005},
    };
    // 0x02065380 lies between 0x02065200 and 0x02065500 and would pass the range test below, so
    // the low byte is tested first. 0x02065300 goes on and gives 0x09010006.
    if (code & 0xFFu) return 0;
    for (const WingRange& r : Ranges)
        if (code >= r.first && code <= r.last) return r.effect;
    return 0;
}

namespace {

constexpr int SOUND_VOLUME = 400;
// Its marks are separate characters after their letters; the bytes stay as written.
constexpr char RECEIVED_TEXT[] = "Nhận được món đồ ";
// The class that holds a kind 0x010A weapon, and the one that holds a kind 0x010B weapon, in both
// hands.
constexpr int CLASS_DUAL_DAGGERS = 9, CLASS_DUAL_BRACES = 11;

bool IsWingCostume(uint32_t code) {
    return CostumeWingEffect(code) != 0;
}

// Rows 0 and 1 are positions 1 and 2, the two hands. A two-handed weapon fills both, since its
// copy marks the second.
bool HandsHoldItem() {
    return EquipSlotTable[0].itemIndex != 0 || EquipSlotTable[1].itemIndex != 0;
}

} // namespace

bool IsDualHandWeapon(uint32_t code) {
    // Without a player record the class counts as 0, which matches neither weapon kind, so the
    // weapon is treated as an ordinary one.
    const int classCode = PlayerInfo ? PlayerInfo->classCode : 0;
    const uint32_t family = code & 0xFFFF0000u;
    return (family == 0x010A0000 && classCode == CLASS_DUAL_DAGGERS) ||
           (family == 0x010B0000 && classCode == CLASS_DUAL_BRACES);
}

// A weapon held in both hands goes on or off at model slots 4 and 2 together, and its own
// modelSlot is not used. The choice depends on the player's class at the time of the call, so
// attaching and removing must happen under the same class to touch the same slots.
void AttachEquipModel(const sITEM& item, int on) {
    if (IsDualHandWeapon(item.itemCode)) {
        SetWornModel(static_cast<int>(item.itemCode), 4, on);
        SetWornModel(static_cast<int>(item.itemCode), 2, on);
        return;
    }
    SetWornModel(static_cast<int>(item.itemCode), item.modelSlot, on);
}

// Tries grid positions column by column, top to bottom, and returns the first one free of overlap.
// `ignore` is compared by address, so it must point into `page` itself; a copy of the record would
// still block its place.
int FindFirstFitSpotIgnoring(const sITEM* page, int width, int height, const sITEM* ignore, int* outX,
                             int* outY) {
    if (!page) return 0;
    // The bound is inclusive: the last column tried is the one where the item's right edge just
    // meets the bag's edge. An item wider than the bag gives no pass at all, and the result is 0.
    for (int x = BagOriginX; x <= BagOriginX + BAG_WIDTH - width; x += BAG_CELL) {
        for (int y = BagOriginY; y <= BagOriginY + BAG_HEIGHT - height; y += BAG_CELL) {
            bool free = true;
            for (int i = 0; i < INVENTORY_PAGE_SLOTS && free; ++i) {
                const sITEM& it = page[i];
                if (!it.inUse || &it == ignore) continue;
                // The strict comparisons let items touch. With an item at x 23 that is 22 wide, a
                // candidate at 45 is free because 45 < 45 fails, while one at 44 overlaps if the
                // rows meet too.
                if (it.x - width < x && x < it.x + it.pixelWidth && it.y - height < y &&
                    y < it.y + it.pixelHeight)
                    free = false;
            }
            if (!free) continue;
            if (outX) *outX = x;
            if (outY) *outY = y;
            return 1;
        }
    }
    return 0;
}

int FindFirstFitSpot(const sITEM* page, int width, int height, int* x, int* y) {
    return FindFirstFitSpotIgnoring(page, width, height, nullptr, x, y);
}

int InventoryPages::AddItem(sITEM* item, int mode) {
    if (!item) return 0;
    // Quest items are filed before the weight check, so CanCarry does not hold them back. One that
    // finds no quest slot or cell goes on through the ordinary route below.
    if (FileQuestItem(item)) return 1;
    ShowQuestItems(2);
    if (mode == 2 || mode == 3) {
        char text[128];
        // The precision ends the name after 32 bytes even when no terminator comes sooner, which
        // leaves room for the fixed text in the buffer.
        std::snprintf(text, sizeof text, "%.32s %s", item->info.name, RECEIVED_TEXT);
        if (mode == 2) {
            item->targetX = BagOriginX + 176;
            item->targetY = BagOriginY;
            item->equipPos = 0;
            if (PlaceItem(item, 1)) {
                ShowPlayerText(text);
                return 1;
            }
        } else {
            ShowPlayerText(text);
        }
    } else if (mode == 0 && !CanCarry(item, 1)) {
        return 0;
    }
    if (StackPotionOnBelt(item)) return 1;
    for (int row = 0; row < EQUIP_SLOT_COUNT; ++row) {
        const sEQUIP_SLOT& slot = EquipSlotTable[row];
        // The masks need only one bit in common, so an item that fits several positions takes the
        // lowest free row.
        if (!(slot.classMask & item->slotMask) || slot.itemIndex) continue;
        // Only the first free position that takes the item is tried.
        if ((item->slotMask == SLOT_TWO_HANDED && HandsHoldItem()) || item->info.cannotUse) break;
        // Centres the item in the position's box: a box 66 wide and an item 44 wide give an offset
        // of (66 - 44) / 2 = 11.
        item->targetX = slot.rect[0] + (slot.rect[2] - slot.rect[0] - item->pixelWidth) / 2;
        item->targetY = slot.rect[1] + (slot.rect[3] - slot.rect[1] - item->pixelHeight) / 2;
        item->equipPos = row + 1;
        if (PlaceItem(item, 1)) return 1;
        break;
    }
    // A failed try above leaves its target and equipPos in the item; AddToBag overwrites both
    // before it places anything.
    if (AddToBag(item)) return 1;
    ShowPlayerMessage(0);
    return 0;
}

// Moves the item: the live record afterwards is the one in page 1, and the caller's record is
// marked unused. Callers must go on with the page's slot, not with their own pointer. On 0 nothing
// has been changed.
int PlaceItem(sITEM* item, int unchecked) {
    if (!item) return 0;
    // Mend: the position comes from records and other windows; one outside 0..16 would mark a row
    // past the end of the equipment table.
    if (!ValidEquipPos(item->equipPos)) {
        Logger::Instance()->Log(LOG_GAME, "item %08X aimed at equipment position %d: not placed",
                                item->info.code, item->equipPos);
        return 0;
    }
    // With the window closed a checked call may fill only positions 11 to 13; other callers pass
    // `unchecked` to get past this.
    if (!unchecked && !InventoryPages::isOpen && !(item->equipPos >= 11 && item->equipPos <= 13)) return 0;
    sITEM* page = InventoryPages::page1;
    int index = -1;
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        if (page[i].inUse) continue;
        // The slot just left by the item of an exchange still holds it until the exchange ends.
        // Mend: only a saved record with a serial is looked for; with none saved (serial 0), every
        // never-used slot would match and nothing could be placed.
        if (ExchangeSavedItem.info.serial && page[i].info.serial == ExchangeSavedItem.info.serial) continue;
        index = i;
        break;
    }
    if (index < 0) return 0;
    sITEM& placed = page[index];
    if (&placed != item) placed = *item;
    placed.inUse = 1;
    placed.x = placed.targetX;
    placed.y = placed.targetY;
    if (placed.equipPos) {
        // Both wing values are set again for whatever goes to position 14, so a costume without a
        // wing clears the state the last one left.
        if (placed.equipPos == 14) {
            InventoryPages::wingDisplayCurrent = 0;
            InventoryPages::wingCostumeWorn = IsWingCostume(placed.itemCode) ? 1 : 0;
        }
        // This must come before the mark, as it may turn position 2 into 1. A weapon aimed at 2
        // that lies in slot 5 becomes position 1, its copy marks row 1, and the next line then
        // sets row 0 to 6.
        MakeTwoHandedCopy(&placed);
        EquipSlotTable[placed.equipPos - 1].itemIndex = index + 1;
        AttachEquipModel(placed, 1);
    }
    // When the free slot found is the item's own record, clearing inUse would drop the item just
    // placed.
    if (item != &placed) item->inUse = 0;
    // The stats are derived from the worn items, so they are rebuilt only once the slot and its
    // mark are set.
    InventoryPages::RecalcCharacterStats(0);
    PlayPlayerSound(placed.soundKind, SOUND_VOLUME);
    InventoryPages::RecalcWeight();
    if (OutsideInventoryArea(placed.x, placed.y)) InventoryPages::AddItem(&placed, 0);
    ReportItemToUserServer(&placed.info);
    CheckPuzzlePlaces();
    return 1;
}

// A potion that merges into a stack needs no slot, so that is tried before the search. The item's
// target changes only when a spot is found.
int AddToBag(sITEM* item) {
    if (!item) return 0;
    if (StackPotionInBag(item)) return 1;
    int x = 0, y = 0;
    if (!FindFirstFitSpot(InventoryPages::page1, item->pixelWidth, item->pixelHeight, &x, &y)) return 0;
    item->targetX = x;
    item->targetY = y;
    item->equipPos = 0;
    return PlaceItem(item, 1);
}

// Aims the item without placing it. Nothing is reserved, so another item placed before the
// PlaceItem call can take the same spot.
int InventoryPages::FindFreeBagSpot(sITEM* item) {
    if (!item) return 0;
    int x = 0, y = 0;
    if (!FindFirstFitSpot(page1, item->pixelWidth, item->pixelHeight, &x, &y)) return 0;
    item->targetX = x;
    item->targetY = y;
    item->equipPos = 0;
    return 1;
}

int FindFreeBagSpotOnPage(sITEM* item, int page) {
    if (!item) return 0;
    // Mend: only the item a mark points at gives the mark up. A spare weapon of page 2 keeps its
    // hand in equipPos; clearing that hand's mark took it from the weapon worn on page 1, which
    // stayed in the hand counted as worn by nothing.
    sITEM* first = InventoryPages::page1;
    // The address test comes first because the index is worked out by pointer subtraction, which
    // has meaning only inside page 1. The item at index 7 owns the mark only if it reads 8.
    if (item->equipPos >= 1 && item->equipPos <= EQUIP_SLOT_COUNT && item >= first &&
        item < first + INVENTORY_PAGE_SLOTS &&
        EquipSlotTable[item->equipPos - 1].itemIndex == item - first + 1)
        EquipSlotTable[item->equipPos - 1].itemIndex = 0;
    item->equipPos = 0;
    const sITEM* items = page == 2 ? InventoryPages::page2 : InventoryPages::page1;
    int x = 0, y = 0;
    // The item is left out of its own overlap test, so it may be given the place it already has.
    // The mark and equipPos are given up before the search and stay cleared when it returns 0.
    if (!FindFirstFitSpotIgnoring(items, item->pixelWidth, item->pixelHeight, item, &x, &y)) return 0;
    item->x = x;
    item->y = y;
    return 1;
}

// Finds a new place for an item that leaves positions 1 to 10 or overlaps another in the bag. 0
// means either that a bag item already lies clear of the others or that no room was found; 1 means
// x and y have changed.
int FindBagSpotAvoiding(sITEM* item, int ignoreSlot) {
    if (!item) return 0;
    const sITEM* page = InventoryPages::page1;
    // Slot numbers count from 1 here too; a number outside 1..100 means that no item is ignored.
    const sITEM* ignored =
        ignoreSlot >= 1 && ignoreSlot <= INVENTORY_PAGE_SLOTS ? &page[ignoreSlot - 1] : nullptr;
    if (item->equipPos >= 1 && item->equipPos <= 10) {
        EquipSlotTable[item->equipPos - 1].itemIndex = 0;
        item->equipPos = 0;
    } else if (item->equipPos == 0) {
        bool overlaps = false;
        for (int i = 0; i < INVENTORY_PAGE_SLOTS && !overlaps; ++i) {
            const sITEM& it = page[i];
            if (!it.inUse || &it == ignored || &it == item) continue;
            overlaps = it.x - item->pixelWidth < item->x && item->x < it.x + it.pixelWidth &&
                       it.y - item->pixelHeight < item->y && item->y < it.y + it.pixelHeight;
        }
        if (!overlaps) return 0;
    }
    int x = 0, y = 0;
    if (!FindFirstFitSpotIgnoring(page, item->pixelWidth, item->pixelHeight, ignored, &x, &y)) return 0;
    item->x = x;
    item->y = y;
    return 1;
}

int InventoryPages::CheckRoomForItem(sITEM* item) {
    if (!item) return 0;
    const uint32_t code = item->info.code ? item->info.code : item->itemCode;
    if (code == ITEM_CODE_GOLD || code == ITEM_CODE_EXP) return 1;
    // The trial works on a copy, so the caller's item keeps its size and its inUse. A code without
    // a table row is tried with the item's own size.
    sITEM trial = *item;
    const int row = FindItemTableIndex(code);
    if (row >= 0) {
        LoadItemIconOf(row);
        trial.pixelWidth = ItemDefTable[row].pixelWidth;
        trial.pixelHeight = ItemDefTable[row].pixelHeight;
    }
    trial.inUse = 1;
    return TrialPlaceOnPage(page1, &trial);
}

// Gives a two-handed weapon its second record, so that both hands count as taken. It writes x and
// y directly, so PlaceItem calls it after taking them over from the target. The result is 1 in
// every case and does not tell whether a copy was made.
int MakeTwoHandedCopy(sITEM* item) {
    if (!item || item->slotMask != SLOT_TWO_HANDED) return 1;
    auto centre = [](const sITEM& it, const sEQUIP_SLOT& slot, int32_t* x, int32_t* y) {
        *x = slot.rect[0] + (slot.rect[2] - slot.rect[0] - it.pixelWidth) / 2;
        *y = slot.rect[1] + (slot.rect[3] - slot.rect[1] - it.pixelHeight) / 2;
    };
    if (item->equipPos == 2) {
        item->equipPos = 1;
        centre(*item, EquipSlotTable[0], &item->x, &item->y);
    }
    if (item->equipPos != 1) return 1;
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        sITEM& slot = InventoryPages::page1[i];
        // The address test keeps the weapon from being overwritten by its own copy if a caller has
        // not yet marked it as in use.
        if (slot.inUse || &slot == item) continue;
        // Blanking the slot first removes what its last item left there, the serial included; only
        // the fields set below carry over from the weapon.
        slot = sITEM{};
        slot.pixelWidth = item->pixelWidth;
        slot.pixelHeight = item->pixelHeight;
        slot.info.code = item->itemCode;
        slot.info.price = item->info.price;
        slot.image = item->image;
        slot.slotMask = SLOT_TWO_HANDED;
        slot.inUse = 1;
        slot.equipPos = 2;
        centre(slot, EquipSlotTable[1], &slot.x, &slot.y);
        EquipSlotTable[1].itemIndex = i + 1;
        break;
    }
    return 1;
}

namespace {

// The grid has 6 * 3 = 18 cells for the 16 quest slots 84 to 99, and it covers 264 by 132 pixels
// from the bag's corner.
constexpr int QUEST_CELL = 44, QUEST_COLUMNS = 6, QUEST_ROWS = 3;

// A quest slot's item as the grid sees it: while the view is off, one still at its unshifted
// place counts at its shifted place.
bool QuestCellTaken(int left, int top, int shift) {
    for (int q = INVENTORY_QUEST_FIRST; q < INVENTORY_PAGE_SLOTS; ++q) {
        const sITEM& other = InventoryPages::page1[q];
        if (!other.inUse || other.info.itemFlag != ITEM_FLAG_QUEST) continue;
        // An x below QUEST_VIEW_SHIFT is taken as unshifted, so the shift is not added twice to an
        // item already filed at its shifted place.
        const int x = shift && other.x < QUEST_VIEW_SHIFT ? other.x + shift : other.x;
        if (x < left + QUEST_CELL && x + other.pixelWidth > left && other.y < top + QUEST_CELL &&
            other.y + other.pixelHeight > top)
            return true;
    }
    return false;
}

} // namespace

// Needs both a free quest slot and a free cell, and returns 0 for lack of either, as it does for
// an item that is no quest item. It sets x and y itself instead of going through the target and
// PlaceItem.
int FileQuestItem(sITEM* item) {
    if (!item || item->info.itemFlag != ITEM_FLAG_QUEST) return 0;
    int slot = -1;
    for (int q = INVENTORY_QUEST_FIRST; q < INVENTORY_PAGE_SLOTS && slot < 0; ++q)
        if (!InventoryPages::page1[q].inUse) slot = q;
    if (slot < 0) return 0;
    // While the quest view is off, the cells are laid out moved by the shift, and QuestCellTaken
    // gets the same value so that both sides compare like positions.
    const int shift = QuestViewOn ? 0 : QUEST_VIEW_SHIFT;
    for (int column = 0; column < QUEST_COLUMNS; ++column) {
        for (int row = 0; row < QUEST_ROWS; ++row) {
            const int left = BagOriginX + shift + column * QUEST_CELL, top = BagOriginY + row * QUEST_CELL;
            if (QuestCellTaken(left, top, shift)) continue;
            // Centres the item in its cell: one 22 wide starts (44 - 22) / 2 = 11 pixels in.
            item->x = left + (QUEST_CELL - item->pixelWidth) / 2;
            item->y = top + (QUEST_CELL - item->pixelHeight) / 2;
            item->equipPos = 0;
            sITEM& filed = InventoryPages::page1[slot];
            // This is a copy: unlike in PlaceItem, the caller's record keeps its inUse.
            filed = *item;
            filed.inUse = 1;
            InventoryPages::RecalcCharacterStats(0);
            PlayPlayerSound(filed.soundKind, SOUND_VOLUME);
            InventoryPages::RecalcWeight();
            ReportItemToUserServer(&filed.info);
            return 1;
        }
    }
    return 0;
}
