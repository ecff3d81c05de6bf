// The inventory's bookkeeping: deleting and counting items, the weight, the quest view, the
// quest slots, the worn items' places, sets and sockets, repairs, and the server's item answers.
#include "base/logger.h"
#include "base/player_feedback.h"
#include "base/shell_state.h"
#include "engine/materials.h"
#include "items/inventory.h"
#include "items/stat_bonus.h"
#include "items/inventory_helpers.h"
#include "items/inventory_pages.h"
#include "items/inventory_reports.h"
#include "gamedata/unit_info.h"
#include "world/item_serial.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr uint32_t ITEM_EVENT_TICKET = 0x08011000;
constexpr uint32_t FAMILY_MAKING_DUST = 0x09020000;

// Code, serial and checksum together name one item; the code alone is shared by items of a kind.
bool SameKeys(const sITEMINFO& info, uint32_t code, int32_t serial, int32_t checksum) {
    return info.code == code && info.serial == serial && info.checksum == checksum;
}

// Walks page 1, then page 2. The in-use flag is read just before each visit, so a visitor may free
// the record it is given, and a record freed by an earlier visit is passed over.
template <typename Visit> void ForEachCarried(Visit visit) {
    for (sITEM* page : {InventoryPages::page1, InventoryPages::page2})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            if (page[i].inUse) visit(page[i]);
}

// Marks that point at a slot no longer in use are cleared.
void ClearStaleMarks() {
    // Marks are 1-based, with 0 for an empty position, so index 1 means page1[0].
    for (sEQUIP_SLOT& row : EquipSlotTable) {
        const int index = row.itemIndex;
        if (index < 1 || index > INVENTORY_PAGE_SLOTS || !InventoryPages::page1[index - 1].inUse)
            row.itemIndex = 0;
    }
}

// What a stone in a socket adds to its stat.
int StoneAmount(uint32_t stone) {
    // A stone's code has the form 0x0313NN00, where NN is its number; any other code adds nothing.
    if ((stone & 0xFFFF00FFu) != 0x03130000u) return 0;
    const uint32_t number = (stone >> 8) & 0xFF;
    // The numbers run in threes worth 5, 10 and 15: number 5 gives (5 - 1) % 3 = 1, so 5 * 2 = 10.
    if (number >= 0x01 && number <= 0x0F) return 5 * (1 + static_cast<int>((number - 1) % 3));
    if (number >= 0x10 && number <= 0x14) return 25;
    return 0;
}

// The socket stat kinds 1001..1005 (strength, spirit, health, agility, talent) as places of the
// bonus list (strength, health, talent, spirit, agility); -1 for any other kind.
int SocketBonusIndex(int32_t stat) {
    switch (stat) {
    case 1001:
        return 0;
    case 1002:
        return 3;
    case 1003:
        return 1;
    case 1004:
        return 4;
    case 1005:
        return 2;
    default:
        return -1;
    }
}

} // namespace

// Position 0, not worn, passes as well, so a caller must still exclude it before indexing
// EquipSlotTable with pos - 1.
bool ValidEquipPos(int pos) {
    return pos >= 0 && pos <= EQUIP_SLOT_COUNT;
}

// A serial of 0 is what tells the left-hand copy from the weapon itself, as both carry the
// two-handed slot mask.
bool IsTwoHandedCopy(const sITEM& item) {
    return item.slotMask == SLOT_TWO_HANDED && item.info.serial == 0;
}

// Goes through the position's mark rather than searching for equipPos, so an item whose mark was
// cleared no longer counts as worn here. A mark to a freed slot gives null.
sITEM* WornItem(int pos) {
    if (pos < 1 || pos > EQUIP_SLOT_COUNT) return nullptr;
    const int index = EquipSlotTable[pos - 1].itemIndex;
    if (index < 1 || index > INVENTORY_PAGE_SLOTS) return nullptr;
    sITEM* item = &InventoryPages::page1[index - 1];
    return item->inUse ? item : nullptr;
}

// Frees a record together with what hangs on it when worn: its mark, its model and the left hand
// of a pair. Clearing inUse alone is enough only for an item that is not worn. The pointer may
// also lie outside page 1, and then just the flag is cleared.
void FreeCarriedItem(sITEM* item) {
    if (!item) return;
    sITEM* page1 = InventoryPages::page1;
    const bool onPage1 = item >= page1 && item < page1 + INVENTORY_PAGE_SLOTS;
    if (item->inUse && onPage1 && item->equipPos >= 1 && item->equipPos <= EQUIP_SLOT_COUNT) {
        sEQUIP_SLOT& row = EquipSlotTable[item->equipPos - 1];
        // The mark is cleared only if it names this very record, since another item may hold the
        // position by now.
        if (row.itemIndex == static_cast<int>(item - page1) + 1) row.itemIndex = 0;
        if (!IsTwoHandedCopy(*item)) AttachEquipModel(*item, 0);
        if (item->slotMask == SLOT_TWO_HANDED && item->equipPos == 1) {
            // The copy made when the weapon was worn has no code of its own; one rebuilt from the
            // record has the weapon's, and goes with the weapon all the same.
            sITEM* left = WornItem(2);
            if (left && (left->itemCode != item->itemCode || IsTwoHandedCopy(*left))) {
                left->inUse = 0;
                EquipSlotTable[1].itemIndex = 0;
            }
        }
    }
    item->inUse = 0;
}

// Clears the item from the mouse and frees at most one carried record with the same keys. It
// returns 1 even when nothing matched, so the result does not tell whether an item went.
int InventoryPages::DeleteItem(uint32_t code, int serial, int checksum) {
    if (HeldItem.inUse && SameKeys(HeldItem.info, code, serial, checksum)) HeldItem.inUse = 0;
    bool found = false;
    for (sITEM* page : {page1, page2}) {
        for (int i = 0; i < INVENTORY_PAGE_SLOTS && !found; ++i) {
            if (!page[i].inUse || !SameKeys(page[i].info, code, serial, checksum)) continue;
            FreeCarriedItem(&page[i]);
            found = true;
        }
        if (found) break;
    }
    // A left-hand copy without its weapon goes too.
    sITEM* left = WornItem(2);
    // This has to run after the deletion above, when the right hand may have just become empty.
    if (!WornItem(1) && left && left->info.serial == 0) FreeCarriedItem(left);
    ClearStaleMarks();
    RecalcWeight();
    return 1;
}

// A code takes precedence and kindCode is then ignored; with both 0 the count is 0.
int InventoryPages::CountItems(uint32_t code, int kindCode) {
    int n = 0;
    if (code) {
        ForEachCarried([&](const sITEM& item) { n += item.itemCode == code; });
    } else if (kindCode) {
        ForEachCarried([&](const sITEM& item) { n += item.info.specialKind == kindCode; });
    }
    return n;
}

// Both tests apply to each item, so one that matches the code and the kind counts twice.
int CountItemsAll(uint32_t code, int kindCode) {
    int n = 0;
    ForEachCarried([&](const sITEM& item) {
        if (code && item.itemCode == code) ++n;
        if (kindCode && item.info.specialKind == kindCode) ++n;
    });
    return n;
}

// The slot loop is the outer one: slot 0 of page 1, slot 0 of page 2, then slot 1 of each. An item
// in a low slot of page 2 is therefore found before one in a higher slot of page 1.
sITEM* FindCarriedItem(uint32_t code) {
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
        for (sITEM* page : {InventoryPages::page1, InventoryPages::page2})
            if (page[i].inUse && page[i].itemCode == code) return &page[i];
    return nullptr;
}

// Mode 1 leaves the quest view and returns 0 if it was not on, mode 2 turns it off and goes over
// the items regardless, and any other mode toggles it.
int InventoryPages::ShowQuestItems(int mode) {
    if (mode == 1) {
        if (!QuestViewOn) return 0;
        QuestViewOn = 0;
    } else if (mode == 2) {
        QuestViewOn = 0;
    } else {
        QuestViewOn = !QuestViewOn;
    }
    for (sITEM& item : page1) {
        if (!item.inUse || item.equipPos) continue;
        const bool quest = item.info.itemFlag == ITEM_FLAG_QUEST;
        const bool shown = QuestViewOn ? quest : !quest;
        // The position itself records whether an item is hidden, so a repeated call does not shift
        // it twice: 44 becomes 10044 when hidden and 44 again when shown.
        if (shown && item.x > QUEST_VIEW_SHIFT) item.x -= QUEST_VIEW_SHIFT;
        if (!shown && item.x < QUEST_VIEW_SHIFT) item.x += QUEST_VIEW_SHIFT;
    }
    return 1;
}

// A potion stack weighs its count, so 30 potions add 30 whatever their weight field says. Call it
// after any change to the pages, because CanCarry relies on the stored sum.
int InventoryPages::RecalcWeight() {
    int32_t sum = 0;
    ForEachCarried([&](const sITEM& item) {
        const int32_t value = IsPotionItemCode(item.info.code) ? item.info.count : item.info.weight;
        if (value > 0) sum += static_cast<uint16_t>(value);
    });
    if (PlayerInfo) PlayerInfo->weight = static_cast<int16_t>(sum);
    return 1;
}

int CanCarry(const sITEM* item, int fromServer) {
    if (!item) return 0;
    if (PlayerInfo && item->info.specialKind != 7) {
        const int32_t adds = IsPotionItemCode(item->info.code) ? item->info.count : item->info.weight;
        // Reaching the limit exactly is allowed: 90 carried plus 10 fits a limit of 100, plus 11
        // does not.
        if (static_cast<int64_t>(PlayerInfo->weight) + adds > PlayerInfo->weightLimit) {
            ShowPlayerMessage(1);
            return 0;
        }
    }
    if (!fromServer && item->equipPos && item->info.cannotUse) {
        ShowPlayerMessage(2);
        return 0;
    }
    return 1;
}

// Gathers quest items from both pages into the slots of page 1 from INVENTORY_QUEST_FIRST on. When
// those are full, an item stays where it is.
int CompactQuestItems() {
    for (sITEM* page : {InventoryPages::page1, InventoryPages::page2}) {
        for (int i = 0; i < INVENTORY_QUEST_FIRST; ++i) {
            sITEM& item = page[i];
            // Mend: a worn item keeps its place: moved, its position's mark would point at a freed
            // slot while the item still counted as worn in a quest slot.
            if (!item.inUse || item.info.itemFlag != ITEM_FLAG_QUEST || item.equipPos) continue;
            for (int q = INVENTORY_QUEST_FIRST; q < INVENTORY_PAGE_SLOTS; ++q) {
                sITEM& slot = InventoryPages::page1[q];
                if (slot.inUse) continue;
                // The whole record is copied while still in use, so the new slot is marked in use
                // too; only then is the old one freed.
                slot = item;
                item.inUse = 0;
                break;
            }
        }
    }
    InventoryPages::RecalcCharacterStats(0);
    return 1;
}

int FixEquipPositions() {
    for (sITEM* page : {InventoryPages::page1, InventoryPages::page2}) {
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
            sITEM& item = page[i];
            if (!item.inUse || item.equipPos < 1 || item.equipPos > EQUIP_SLOT_COUNT) continue;
            const int32_t* r = EquipSlotTable[item.equipPos - 1].rect;
            // The rectangle is left, top, right, bottom, and an item may overhang the right and
            // bottom edges by 2 pixels before it is moved.
            if (item.x >= r[0] && item.y >= r[1] && item.x + item.pixelWidth <= r[2] + 2 &&
                item.y + item.pixelHeight <= r[3] + 2)
                continue;
            // Centres the item: in a rectangle from 100 to 144, an item 22 wide goes to 100 + (44
            // - 22) / 2 = 111.
            item.x = r[0] + (r[2] - r[0] - item.pixelWidth) / 2;
            item.y = r[1] + (r[3] - r[1] - item.pixelHeight) / 2;
        }
    }
    return 1;
}

// Rebuilds the set state from nothing on each call. Slots without a worn item keep set 0, which
// the loop from 1 to 7 does not match.
int TallySets() {
    std::memset(CharacterBonus.setActive, 0, sizeof CharacterBonus.setActive);
    InventoryPages::setReserved = 0;
    std::memset(InventoryPages::setTally, 0, sizeof InventoryPages::setTally);
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        const sITEM& item = InventoryPages::page1[i];
        if (!item.inUse || !item.equipPos) continue;
        InventoryPages::setTally[i] = {item.info.setId, item.info.setPieces};
    }
    for (int set = 1; set <= 7; ++set) {
        int worn = 0, needed = -1;
        for (const sSET_TALLY& t : InventoryPages::setTally) {
            if (t.setId != set) continue;
            ++worn;
            // The first piece found sets the number needed, and a set whose number is 0 or less
            // stays inactive.
            if (needed < 0) needed = t.piecesNeeded;
        }
        if (needed > 0 && worn >= needed) CharacterBonus.setActive[set] = 1;
    }
    return 1;
}

int SocketStatBonus() {
    std::memset(CharacterBonus.socketBonus, 0, sizeof CharacterBonus.socketBonus);
    std::memset(CharacterBonus.socketCounters, 0, sizeof CharacterBonus.socketCounters);
    for (const sITEM& item : InventoryPages::page1) {
        if (!item.inUse || !item.equipPos) continue;
        // The copy is skipped so that the weapon's stones do not count once for each hand.
        if (item.equipPos == 2 && IsTwoHandedCopy(item)) continue;
        for (int s = 0; s < 2; ++s) {
            if (item.info.socketState[s] != 1 || !item.info.socketStone[s]) continue;
            const int index = SocketBonusIndex(item.info.socketStat[s]);
            const int amount = StoneAmount(item.info.socketStone[s]);
            if (index < 0 || !amount)
                Logger::Instance()->Log(
                    LOG_GAME, "item %08X socket %d names stat %d and stone %08X: not counted", item.info.code,
                    s + 1, item.info.socketStat[s], item.info.socketStone[s]);
            else
                CharacterBonus.socketBonus[index] += amount;
            // These extras are added whether the stone was counted or only logged.
            for (int c = 0; c < 3; ++c)
                CharacterBonus.socketCounters[c] += item.info.socketExtra[s][c];
        }
    }
    return 1;
}

int RepairForGold(sITEM* item, int cost) {
    if (!item || !PlayerInfo) return 0;
    // For the left-hand copy the weapon in the right hand is repaired, as that is the record with
    // the real keys.
    if (item->equipPos && IsTwoHandedCopy(*item))
        if (sITEM* weapon = WornItem(1)) item = weapon;
    if (item->info.maxDurability == 0) return 0;
    // Some gold must remain after paying: a cost of 500 needs at least 501.
    if (static_cast<int64_t>(PlayerInfo->money) - cost <= 0) return 0;
    if (item->info.durability >= item->info.maxDurability) return 0;
    // Payment comes before the durability is restored, so a refused payment leaves the item as it
    // was.
    if (!PayInventoryGold(cost, 0)) return 0;
    item->info.durability = item->info.maxDurability;
    ReportMoneyState();
    return 1;
}

// If the bag refuses the item, it stays on the mouse.
int ReturnHeldItemAtExit() {
    if (HeldItem.inUse && InventoryPages::AddItem(&HeldItem, 0)) HeldItem.inUse = 0;
    return 1;
}

// The values replace the previous bonus rather than adding to it, and are stored before the stats
// are computed again.
int InventoryPages::SetAttackPowerBonus(int percent, int flat) {
    attackBonusPercent = percent;
    attackBonusFlat = flat;
    RecalcCharacterStats(0);
    return 1;
}

int RemoveItemsLike(const sITEM* item) {
    if (!item) return 0;
    // A copy is compared, because the item passed in may itself be one of the carried records
    // freed below.
    const sITEMINFO like = item->info;
    int removed = 0;
    ForEachCarried([&](sITEM& carried) {
        if (!carried.inUse || !IsSameItem(&carried.info, &like)) return;
        FreeCarriedItem(&carried);
        ++removed;
    });
    ClearStaleMarks();
    ReportRemovedItemCount(removed);
    return removed;
}

// The code is fixed to ITEM_EVENT_TICKET. One record goes per call, page 1 first, and 0 means none
// was carried.
int RemoveFirstOfCode() {
    for (sITEM* page : {InventoryPages::page1, InventoryPages::page2}) {
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
            if (!page[i].inUse || page[i].info.code != ITEM_EVENT_TICKET) continue;
            FreeCarriedItem(&page[i]);
            InventoryPages::RecalcWeight();
            return 1;
        }
    }
    return 0;
}

// Frees every carried item whose code has 0x0902 in its upper half, whatever the lower half is.
int RemoveFamily() {
    ForEachCarried([&](sITEM& item) {
        if (ItemCodeFamily(item.info.code) == FAMILY_MAKING_DUST) FreeCarriedItem(&item);
    });
    InventoryPages::RecalcWeight();
    return 1;
}

// Matches by code and two drop keys instead of the serial. Only the info block of the first match
// is replaced; its place and equipment position stay. Returns 0 when no item matched.
int OnItemDropReply(const sITEMINFO* info) {
    if (!info) return 0;
    int taken = 0;
    for (sITEM* page : {InventoryPages::page1, InventoryPages::page2}) {
        for (int i = 0; i < INVENTORY_PAGE_SLOTS && !taken; ++i) {
            sITEM& item = page[i];
            if (!item.inUse || item.info.code != info->code || item.info.dropKey2 != info->dropKey2 ||
                item.info.dropKey3 != info->dropKey3)
                continue;
            item.info = *info;
            taken = 1;
        }
    }
    InventoryPages::RecalcWeight();
    return taken;
}

// Either half may be passed, but the record handed out is the one at position 1.
int TakeTwoHandedPair(const sITEM* item, sITEM* out) {
    if (!item || !out || item->slotMask != SLOT_TWO_HANDED) return 0;
    if (item->equipPos != 1 && item->equipPos != 2) return 0;
    sITEM* weapon = WornItem(1);
    if (!weapon) return 0;
    *out = *weapon;
    // The copy into out is made first, so it is still marked in use. Both hands must also be
    // looked up before their marks are cleared, since WornItem finds them through those marks.
    weapon->inUse = 0;
    if (sITEM* left = WornItem(2)) left->inUse = 0;
    EquipSlotTable[0].itemIndex = 0;
    EquipSlotTable[1].itemIndex = 0;
    return 1;
}

int SetGroundPickupImage(sITEM* item) {
    if (!item) return 0;
    // The images are registered once and shared by later calls; after a failed registration the
    // index is still negative, so the next call tries again.
    static int goldImage = -1, expImage = -1;
    int* image = nullptr;
    const char* file = nullptr;
    if (item->info.code == ITEM_CODE_GOLD) {
        image = &goldImage;
        file = "image\\Dovarada\\MessageBox\\Gold7.bmp";
    } else if (item->info.code == ITEM_CODE_EXP) {
        image = &expImage;
        file = "image\\Dovarada\\MessageBox\\Exp7.bmp";
    } else {
        return 0;
    }
    if (*image < 0) *image = RegisterImage(file, nullptr, 0, 0, 0, 1);
    if (*image >= 0) item->image = static_cast<uint32_t>(*image);
    // The size is set even without an image: 44 pixels, two bag cells each way.
    item->pixelWidth = 44;
    item->pixelHeight = 44;
    return 1;
}
