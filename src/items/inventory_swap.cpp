// Moving items between the inventory's places: the bag page and weapon set swaps, the exchange of
// the held item with a worn or carried one, the potion belt's stacks, and throwing to the ground.
#include "base/logger.h"
#include "base/player_feedback.h"
#include "base/shell_state.h"
#include "interface/interface_states.h"
#include "items/inventory.h"
#include "items/inventory_helpers.h"
#include "items/inventory_stacks.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/timed_item_list.h"
#include "sound/game_sound.h"
#include "gamedata/unit_info.h"
#include "world/warp_links.h"

#include <climits>
#include <initializer_list>

namespace {

constexpr int SWAP_SOUND_VOLUME = 400;
constexpr int SWAP_LOCK_STEPS = 70;
constexpr int BELT_FIRST = 11, BELT_LAST = 13;

// Items nobody throws: the upgraded quest weapons of the first eight weapon kinds, the timed
// costumes and earrings (also in the timed-item list), and the wing of the quest.
constexpr uint32_t NeverThrownCodes[] = {
    0x01014300, 0x01014400, 0x01014500, 0x01024300, 0x01024400, 0x01024500, 0x01034300, 0x01034400,
    0x01034500, 0x01044300, 0x01044400, 0x01044500, 0x01054300, 0x01054400, 0x01054500, 0x01064300,
    0x01064400, 0x01064500, 0x01074400, 0x01074500, 0x01074600, 0x01084300, 0x01084400, 0x01084500,
    0x02062F00, 0x02063100, 0x02063300, 0x02063500, 0x02063B00, 0x02063D00, 0x02073000, 0x02073200,
    0x02073300, 0x02073500, 0x02073B00, 0x02073D00, 0x02100100, 0x02100200, 0x02110100, 0x02110200,
    0x02110300, 0x02110500, 0x030A0100, 0x030A0200, 0x030A0300, 0x08030600,
};

bool PremiumHelpOpen() {
    for (const sHELP_BOX_SLOT& slot : HelpBoxWindow::slots)
        if (slot.type == HELP_BOX_PREMIUM) return true;
    return false;
}

bool ItemWindowOpen() {
    return TradeWindow::isOpen || WarehouseWindow::isOpen || CraftWindow::isOpen || AgingWindow::isOpen ||
           SmeltingWindow::isOpen || ManufactureWindow::isOpen || ItemResetWindow::isOpen ||
           SocketWindow::isOpen || CompoundWindow::isOpen;
}

int PotionCapacity() {
    return PlayerInfo ? PlayerInfo->potionCapacity : 0;
}

// Moves an in-use item into the first free slot of a range of a page; false when none is free.
bool MoveInto(sITEM& item, sITEM* page, int first, int last, int* slot = nullptr) {
    for (int i = first; i <= last; ++i) {
        if (page[i].inUse) continue;
        page[i] = item;
        item.inUse = 0;
        if (slot) *slot = i;
        return true;
    }
    return false;
}

// A worn two-handed weapon and, in the other hand, an item of another code cannot both stay.
void CheckTwoHandedPair() {
    sITEM* weapon = WornItem(1);
    sITEM* other = WornItem(2);
    if (!weapon || !other || weapon->slotMask != SLOT_TWO_HANDED || other->info.code == weapon->itemCode)
        return;
    AttachEquipModel(*weapon, 0);
    weapon->inUse = 0;
    other->inUse = 0;
    EquipSlotTable[0].itemIndex = 0;
    EquipSlotTable[1].itemIndex = 0;
}

void SwapBagPages() {
    sITEM* page1 = InventoryWindow::page1;
    sITEM* page2 = InventoryWindow::page2;
    sITEM* scratch = InventoryWindow::scratchPage;
    for (int i = 0; i < INVENTORY_BAG_SLOTS; ++i) {
        scratch[i] = page2[i];
        page2[i].inUse = 0;
    }
    for (int i = 0; i < INVENTORY_BAG_SLOTS; ++i)
        if (page1[i].inUse && page1[i].equipPos == 0) MoveInto(page1[i], page2, 0, INVENTORY_BAG_SLOTS - 1);
    for (int i = 0; i < INVENTORY_BAG_SLOTS; ++i)
        if (scratch[i].inUse) MoveInto(scratch[i], page1, 0, INVENTORY_BAG_SLOTS - 1);
}

void SwapWeaponSets() {
    sITEM* page1 = InventoryWindow::page1;
    sITEM* page2 = InventoryWindow::page2;
    sITEM* scratch = InventoryWindow::scratchPage;
    const int spareFirst = INVENTORY_SPARE_HANDS, spareLast = INVENTORY_SPARE_HANDS + 1;
    for (int i = spareFirst; i <= spareLast; ++i) {
        scratch[i] = page2[i];
        page2[i].inUse = 0;
    }
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        sITEM& item = page1[i];
        if (!item.inUse || (item.equipPos != 1 && item.equipPos != 2)) continue;
        sEQUIP_SLOT& row = EquipSlotTable[item.equipPos - 1];
        if (row.itemIndex == i + 1) row.itemIndex = 0;
        if (!IsTwoHandedCopy(item)) AttachEquipModel(item, 0);
        MoveInto(item, page2, spareFirst, spareLast);
    }
    for (int i = spareFirst; i <= spareLast; ++i) {
        sITEM& item = scratch[i];
        if (!item.inUse) continue;
        // Mend: the spare set comes from the record; a hand other than 1 or 2 would mark a row
        // outside the equipment table, and a spare that finds no free slot would be overwritten by
        // the next swap: both stay on the spare page.
        if (item.equipPos != 1 && item.equipPos != 2) {
            Logger::Instance()->Log(LOG_GAME, "spare weapon %08X names hand %d: left on the spare page",
                                    item.info.code, item.equipPos);
            MoveInto(item, page2, spareFirst, spareLast);
            continue;
        }
        int slot = -1;
        if (!MoveInto(item, page1, 0, INVENTORY_PAGE_SLOTS - 1, &slot)) {
            MoveInto(item, page2, spareFirst, spareLast);
            continue;
        }
        const sITEM& worn = page1[slot];
        EquipSlotTable[worn.equipPos - 1].itemIndex = slot + 1;
        if (!IsTwoHandedCopy(worn)) {
            AttachEquipModel(worn, 1);
            PlayInterfaceSound(worn.soundKind, SWAP_SOUND_VOLUME);
        }
    }
    InventoryWindow::RecalcCharacterStats(0);
}

// The rest of a potion stack goes to the bag, or to the ground when the bag has no room.
void BagOrThrow(sITEM* item) {
    if (AddToBag(item)) return;
    ThrowMouseItem(item);
}

// A two-handed weapon sends the other hand's item to the bag, or to the ground when the bag is
// full. Mend: an item that may not be thrown and finds no room was lost (freed from the hand, the
// throw refused), so the exchange is refused before anything moves.
bool OtherHandCanLeave(const sITEM& held, const sITEM& under) {
    if (held.slotMask != SLOT_TWO_HANDED || (held.equipPos != 1 && held.equipPos != 2)) return true;
    if (under.slotMask == SLOT_TWO_HANDED && (under.equipPos == 1 || under.equipPos == 2)) return true;
    for (int pos : {1, 2}) {
        const sITEM* other = WornItem(pos);
        if (!other || other == &under || IsTwoHandedCopy(*other) || !IsNeverThrown(other)) continue;
        sITEM trial = *other;
        if (!InventoryWindow::FindFreeBagSpot(&trial)) return false;
    }
    return true;
}

} // namespace

int IsItemJobRunning() {
    return ItemRequestPending ? 1 : 0;
}

int InventoryWindow::SwapPage(int kind) {
    swapLock = SWAP_LOCK_STEPS;
    if (PersonalShopWindow::isOpen) return 0;
    if (QuestViewOn) {
        ShowQuestItems(2);
        return 1;
    }
    if ((WarehouseWindow::isOpen && HeldItem.inUse) || PremiumHelpOpen() || IsItemJobRunning()) return 1;
    if (kind == 1 || kind == 2) {
        const int page = kind - 1;
        // Mend: showing the page that is shown moves nothing; a swap would put the hidden page's
        // items under the shown page's number, and the record would save them as that page.
        if (page != shownPage) SwapBagPages();
        shownPage = page;
        displayValues[0] = static_cast<int16_t>(kind);
    } else if (kind == 3 || kind == 4) {
        const int set = kind - 3;
        if (set != weaponSet) SwapWeaponSets();
        weaponSet = set;
        displayValues[1] = static_cast<int16_t>(kind);
    } else {
        return 1;
    }
    CheckTwoHandedPair();
    CheckAllRequirements();
    ShowQuestItems(2);
    CheckPuzzleArrangement();
    return 1;
}

int EquipFromHeld(sITEM* held) {
    if (!held || PremiumHelpOpen()) return 0;
    const bool toBelt = held->equipPos >= BELT_FIRST && held->equipPos <= BELT_LAST;
    if (!InventoryWindow::isOpen && !toBelt) return 0;
    if (HoveredItemSlot < 1 || HoveredItemSlot > INVENTORY_PAGE_SLOTS) return 0;
    sITEM* under = &InventoryWindow::page1[HoveredItemSlot - 1];
    if (!under->inUse) return 0;
    if (!OtherHandCanLeave(*held, *under)) {
        ShowPlayerMessage(0);
        return 0;
    }
    // Either half of a worn two-handed pair is exchanged as the weapon itself.
    sITEM saved = {};
    int savedSlot = HoveredItemSlot;
    if (under->slotMask == SLOT_TWO_HANDED && (under->equipPos == 1 || under->equipPos == 2) &&
        EquipSlotTable[0].itemIndex) {
        savedSlot = EquipSlotTable[0].itemIndex;
        saved = InventoryWindow::page1[savedSlot - 1];
        AttachEquipModel(saved, 0);
        TakeTwoHandedPair(under, &saved);
    } else {
        saved = *under;
        if (saved.equipPos >= 1 && saved.equipPos <= EQUIP_SLOT_COUNT) {
            AttachEquipModel(saved, 0);
            if (EquipSlotTable[saved.equipPos - 1].itemIndex == HoveredItemSlot)
                EquipSlotTable[saved.equipPos - 1].itemIndex = 0;
        }
        under->inUse = 0;
    }
    ExchangeSavedItem = saved;
    saved.x = held->x;
    saved.y = held->y;
    if (held->slotMask == SLOT_TWO_HANDED && (held->equipPos == 1 || held->equipPos == 2)) {
        // The other hand is given up for the weapon.
        for (int pos : {1, 2}) {
            sITEM* other = WornItem(pos);
            if (!other) continue;
            sITEM moved = *other;
            FreeCarriedItem(other);
            if (IsTwoHandedCopy(moved)) continue;
            moved.equipPos = 0;
            if (!AddToBag(&moved)) ThrowItem(&moved, 1);
        }
    }
    if (!PlaceItem(held, 0)) {
        // Nothing was exchanged: what was under the mouse goes back where it lay.
        sITEM& back = InventoryWindow::page1[savedSlot - 1];
        back = ExchangeSavedItem;
        back.inUse = 1;
        if (back.equipPos >= 1 && back.equipPos <= EQUIP_SLOT_COUNT) {
            EquipSlotTable[back.equipPos - 1].itemIndex = savedSlot;
            MakeTwoHandedCopy(&back);
            AttachEquipModel(back, 1);
        }
        ExchangeSavedItem = sITEM{};
        return 0;
    }
    ExchangeSavedItem = sITEM{};
    HeldItem = saved;
    HeldItem.inUse = 1;
    return 1;
}

int StackOnBelt(sITEM* item) {
    if (!item || !IsPotionItemCode(item->info.code)) return 0;
    const int capacity = PotionCapacity();
    if (capacity <= 0) return 0;
    // Mend: a negative count from the server's block would be added to a belt stack and take its
    // potions away; it stacks as none.
    if (item->info.count < 0) {
        Logger::Instance()->Log(LOG_GAME, "potion stack %08X of %d: nothing to stack", item->info.code,
                                item->info.count);
        item->info.count = 0;
    }
    for (int pos = BELT_FIRST; pos <= BELT_LAST; ++pos) {
        const sEQUIP_SLOT& row = EquipSlotTable[pos - 1];
        sITEM* stack = WornItem(pos);
        if (stack) {
            if (stack->info.code != item->info.code || stack->info.count == capacity) continue;
            // The potions go over one at a time, each with its sound.
            while (stack->info.count < capacity && item->info.count > 0) {
                ++stack->info.count;
                --item->info.count;
                PlayInterfaceSound(item->soundKind, SWAP_SOUND_VOLUME);
            }
            if (item->info.count <= 0) {
                item->inUse = 0;
                InventoryWindow::RecalcWeight();
                return 1;
            }
            BagOrThrow(item);
            InventoryWindow::RecalcWeight();
            return 1;
        }
        sITEM part = *item;
        part.targetX = row.rect[0] + (row.rect[2] - row.rect[0] - part.pixelWidth) / 2;
        part.targetY = row.rect[1] + (row.rect[3] - row.rect[1] - part.pixelHeight) / 2;
        part.equipPos = pos;
        if (item->info.count <= capacity) {
            *item = part;
            return PlaceItem(item, 1) ? 1 : 0;
        }
        part.info.count = capacity;
        if (!PlaceItem(&part, 1)) return 0;
        item->info.count -= capacity;
        item->equipPos = 0;
        BagOrThrow(item);
        return 1;
    }
    return 0;
}

int StackInBag(sITEM* item) {
    if (!item || !IsPotionItemCode(item->info.code)) return 0;
    for (sITEM& stack : InventoryWindow::page1) {
        if (!stack.inUse || stack.equipPos || &stack == item || stack.info.code != item->info.code) continue;
        // Mend: a negative count would take potions from the bag stack, and a sum past what an
        // int holds would wrap; the count is kept in range.
        if (item->info.count < 0) {
            Logger::Instance()->Log(LOG_GAME, "potion stack %08X of %d: nothing to stack", item->info.code,
                                    item->info.count);
            item->info.count = 0;
        }
        const int64_t total = static_cast<int64_t>(stack.info.count) + item->info.count;
        if (total > INT32_MAX || total < INT32_MIN)
            Logger::Instance()->Log(LOG_GAME, "potion stack %08X of %lld: kept at the largest count",
                                    stack.info.code, static_cast<long long>(total));
        stack.info.count = static_cast<int32_t>(total > INT32_MAX   ? INT32_MAX
                                                : total < INT32_MIN ? INT32_MIN
                                                                    : total);
        item->inUse = 0;
        if (stack.x < 3 || stack.y < 10) FindFreeBagSpotOnPage(&stack, 1);
        InventoryWindow::RecalcWeight();
        return 1;
    }
    return 0;
}

int SplitBeltOverflow() {
    const int capacity = PotionCapacity();
    if (capacity <= 0) return 1;
    for (int pos = BELT_FIRST; pos <= BELT_LAST; ++pos) {
        sITEM* stack = WornItem(pos);
        if (!stack || stack->info.count <= capacity) continue;
        sITEM rest = *stack;
        rest.info.count = stack->info.count - capacity;
        rest.equipPos = 0;
        stack->info.count = capacity;
        BagOrThrow(&rest);
    }
    InventoryWindow::RecalcWeight();
    return 1;
}

int IsNeverThrown(const sITEM* item) {
    if (!item) return 1;
    const sITEMINFO& info = item->info;
    if (info.serial == 0 || info.code == 0x08040100 || info.code == 0x07010700 || info.code == 0x07010800 ||
        info.specialKind == 7)
        return 1;
    if (IsRefusedBy(ThrowRefusalList, info)) return 1;
    const uint32_t family = ItemCodeFamily(info.code);
    if (family == 0x080B0000 || family == 0x080C0000 || family == 0x08100000 || family == 0x08110000)
        return 1;
    if (family == 0x080F0000 && info.code != 0x080F1300 && info.code != 0x080F1400) return 1;
    for (uint32_t code : NeverThrownCodes)
        if (code == info.code) return 1;
    return 0;
}

int ThrowItem(sITEM* item, int force) {
    if (!item) return 0;
    if (!force && ItemWindowOpen()) return 0;
    if (IsNeverThrown(item)) return 0;
    const int sound = item->soundKind;
    if (ThrowMouseItem(item) != ITEM_THROW_QUEUED) return 0;
    PlayInterfaceSound(sound, SWAP_SOUND_VOLUME);
    item->inUse = 0;
    return 1;
}

// Marks this file for the link (src/CMakeLists.txt): the inventory's pages stack potions, split
// the belt and check the puzzle only through these hooks.
extern "C" const bool InventoryStackHooksSet = [] {
    InventoryStackHooks.stackOnBelt = StackOnBelt;
    InventoryStackHooks.stackInBag = StackInBag;
    InventoryStackHooks.splitBeltOverflow = SplitBeltOverflow;
    InventoryStackHooks.checkPuzzle = CheckPuzzleArrangement;
    return true;
}();
