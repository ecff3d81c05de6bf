// The items and money of a record and of the account's warehouse reconciled with what the server
// tracks for the player, and the potion counts a record carries.
#include "base/logger.h"
#include "items/item_record.h"
#include "server/core/player_info.h"
#include "server/record/record_holdings.h"
#include "server/record/record_output.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/record/record_validation.h"
#include "server/record/warehouse_file.h"
#include "server/rules/item_lists.h"
#include "server/rules/server_rules.h"
#include "world/char_record.h"
#include "world/run_length.h"

#include <cstring>
#include <vector>

namespace {

constexpr int ITEMS_MAX = 200;
constexpr int ITEMS_WALK_LIMIT = 109600;
constexpr int ITEM_HEAD_SIZE = 44; // the entry header and sITEMINFO up to its code
constexpr uint32_t POTION_FAMILY = 0x04;
constexpr int ADMIN_EXEMPT_LEVEL = 3;
constexpr int REMOVED_ITEM_COUNT = 3;
constexpr int POTION_FAMILIES = 3;

bool IsPotion(uint32_t code) {
    return (code >> 24) == POTION_FAMILY;
}

bool KeyMatches(const rsITEM_KEY& entry, const sITEMINFO& info) {
    return entry.code == static_cast<int32_t>(info.code) && entry.key1 == info.serial &&
           entry.key2 == info.checksum;
}

// Counts and clears the entries of [first, first + count) that hold the key.
int TakeTracked(rsITEM_KEY* first, int count, const sITEMINFO& info) {
    int found = 0;
    for (int i = 0; i < count; ++i)
        if (first[i].code != 0 && KeyMatches(first[i], info)) {
            first[i] = {};
            ++found;
        }
    return found;
}

// Walks the packed item entries: calls visit(entry bytes, length) for each, at most ITEMS_MAX of
// them and while the bytes walked stay below ITEMS_WALK_LIMIT.
template <class Visit> void WalkItems(const sCHAR_RECORD* record, Visit visit) {
    int offset = CHAR_RECORD_ITEMS_OFFSET, length = 0, walked = 0;
    for (int n = 0; n < ITEMS_MAX && walked < ITEMS_WALK_LIMIT; ++n) {
        if (!GetRecordItemEntry(record, offset, &length)) break;
        visit(reinterpret_cast<const uint8_t*>(record) + offset, length);
        offset += length;
        walked += length;
    }
}

// The entry's header and the start of its item; false when it does not unpack.
bool UnpackHead(const uint8_t* entry, int length, sRECORD_ITEM* item, int limit) {
    std::memset(item, 0, sizeof *item);
    return DecodeRLELimit(entry, length, item, limit) >= 0;
}

bool HasKey(const sITEMINFO& info) {
    return info.code != 0 && info.serial != 0 && info.checksum != 0;
}

void ReportItem(rsPLAYINFO* player, const sITEMINFO& info, const char* text, int count) {
    rsReportEvent(player, EVENT_RECORD_ITEM, static_cast<int32_t>(info.code), info.serial, info.checksum,
                  text, count);
}

void CheckCarriedItems(rsPLAYINFO* player, sCHAR_RECORD* record) {
    const bool warehouse = player->StoreState.bWareHouseChecked != 0;
    sITEM_IDENTITY kept[RECORD_DROP_LIST_MAX];
    int keptCount = 0;
    WalkItems(record, [&](const uint8_t* entry, int length) {
        sRECORD_ITEM item;
        if (!UnpackHead(entry, length, &item, ITEM_HEAD_SIZE) || !HasKey(item.info)) return;
        const sITEMINFO& info = item.info;
        // Mend: an item on the dropped-item list is not the player's: his client drops it when the
        // record loads (it went into the warehouse, or the server took it). Counted here, it took
        // its entry from the lists, and the warehouse slot that holds it, left untracked, was
        // emptied: the item was lost. It takes no entry and stays on the list.
        if (IsInRecordDropList(record, &info)) {
            if (keptCount < RECORD_DROP_LIST_MAX) kept[keptCount++] = {info.code, info.serial, info.checksum};
            return;
        }
        int count = 0;
        if (IsPotion(info.code)) {
            if (GetPotionListCount(player) == 0) return;
        } else {
            count = TakeTracked(player->ItemTrack, PLAYER_TRACKED_ITEMS, info);
            if (warehouse)
                count += TakeTracked(player->ItemTrack + PLAYER_TRACKED_ITEMS, PLAYER_TRACKED_WAREHOUSE_ITEMS,
                                     info);
        }
        if (count > 1) ReportItem(player, info, "*RECORD COPIED ITEM", count);
        if (count == 0) ReportItem(player, info, "*RECORD ITEM", 1);
    });
    if (keptCount > 0) {
        std::memcpy(record->dropList, kept, sizeof(sITEM_IDENTITY) * static_cast<size_t>(keptCount));
        record->dropCount = keptCount;
    }
}

// The warehouse against the tracking and the money ceiling. false when its file does not check
// out (the checked flag is then cleared and the money is checked without it).
bool CheckWareHouse(rsPLAYINFO* player, sCHAR_RECORD* record, int shutdown) {
    rsSTORE_STATE& state = player->StoreState;
    std::vector<uint8_t> image(WAREHOUSE_IMAGE_SIZE), block(WAREHOUSE_BLOCK_SIZE);
    if (!(player->dwDataError & 1)) {
        const int n = rsReadWareHouseFile(player->szID, image.data());
        if (n == 0) state.bWareHouseChecked = 0;
        if (state.bWareHouseChecked && !rsUnpackWareHouse(image.data(), n, block.data()))
            state.bWareHouseChecked = 0;
    } else {
        // A warehouse that failed its checksum is not trusted for anything.
        state.bWareHouseChecked = 0;
    }
    if (!state.bWareHouseChecked) return false;
    if (GetWareHouseChecksum(block.data()) !=
        reinterpret_cast<const sWAREHOUSE_HEADER*>(image.data())->dwChkSum) {
        state.bWareHouseChecked = 0;
        return false;
    }
    int changes = 0;
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        for (int slot = 0; slot < WAREHOUSE_SHOWN_SLOTS; ++slot) {
            sITEM* item = GetWareHouseSlot(block.data(), page, slot);
            if (!item->inUse) continue;
            const sITEMINFO& info = item->info;
            int count = TakeTracked(player->ItemTrack, PLAYER_TRACKED_ITEMS, info);
            count += TakeTracked(player->ItemTrack + PLAYER_TRACKED_ITEMS + page * WAREHOUSE_SHOWN_SLOTS,
                                 WAREHOUSE_SHOWN_SLOTS, info);
            if (count == 0) {
                item->inUse = 0;
                ++changes;
                char name[32];
                std::memcpy(name, info.name, sizeof name);
                name[sizeof name - 1] = '\0';
                ReportItem(player, info, name, REMOVED_ITEM_COUNT);
            } else if (count > 1) {
                ReportItem(player, info, "*RECORD COPIED ITEM IN WAREHOUSE", count);
            }
        }
    sWAREHOUSE_TAIL* tail = reinterpret_cast<sWAREHOUSE_TAIL*>(block.data() + WAREHOUSE_TAIL_OFFSET);
    const int64_t money = tail->money == 0 ? 0 : static_cast<int64_t>(tail->money) - WAREHOUSE_MONEY_OFFSET;
    // The next return of the warehouse is measured against what its file holds.
    state.nWareHouseMoney = static_cast<int32_t>(money);
    int32_t& gold = record->info.money;
    if (gold < 0) gold = 0;
    const int64_t total = static_cast<int64_t>(gold) + money;
    if (total > player->nMoney) {
        rsReportEvent(player, EVENT_RECORD_MONEY, 2, player->nMoney, static_cast<int32_t>(total));
        int64_t left = static_cast<int64_t>(gold) - (total - player->nMoney);
        player->nMoneyMark = -1;
        record->game.moneyPlusOne = -1;
        if (left < 0) {
            int64_t stored = static_cast<int64_t>(tail->money) + left;
            if (stored < WAREHOUSE_MONEY_OFFSET) stored = WAREHOUSE_MONEY_OFFSET;
            tail->money = static_cast<int32_t>(stored);
            left = 0;
            ++changes;
        }
        gold = static_cast<int32_t>(left);
    }
    if (changes && !shutdown && rsPackWareHouse(block.data(), image.data(), 0) &&
        rsWriteWareHouseFile(player->szID, image.data()))
        state.nWareHouseMoney = GetWareHouseMoney(block.data());
    return true;
}

// Without the warehouse's file the record's gold alone is measured.
// Mend: measured against the whole ceiling, which holds the warehouse money once the warehouse was
// opened, the gold kept a sum the warehouse still holds too: gold made from nothing. The ceiling
// less the warehouse money counted into it is what the character may carry.
void CheckMoney(rsPLAYINFO* player, sCHAR_RECORD* record) {
    const int32_t ceiling = GetCarriedGoldCeiling(player);
    int32_t& gold = record->info.money;
    if (ceiling < gold) {
        rsReportEvent(player, EVENT_RECORD_MONEY, 1, ceiling, gold);
        gold = ceiling < 0 ? 0 : ceiling;
        player->nMoneyMark = -1;
    }
    const int32_t mark = record->game.moneyPlusOne;
    if (mark != 0 && static_cast<int64_t>(ceiling) < static_cast<int64_t>(mark) - 1) {
        rsReportEvent(player, EVENT_RECORD_MONEY, 3, ceiling, mark - 1);
        record->game.moneyPlusOne = ceiling < 0 ? 0 : ceiling + 1;
    }
}

} // namespace

int rsCheckRecordItems(rsPLAYINFO* player, void* bytes, int shutdown) {
    if (!player || !bytes || player->nAdminLevel >= ADMIN_EXEMPT_LEVEL || RecordSettings.recordDebug)
        return 0;
    sCHAR_RECORD* record = static_cast<sCHAR_RECORD*>(bytes);
    if (record->size <= 0) return 0;
    CheckCarriedItems(player, record);
    if (player->StoreState.bWareHouseChecked && CheckWareHouse(player, record, shutdown)) return 1;
    CheckMoney(player, record);
    return 1;
}

int rsCollectRecordItems(void* bytes, rsPLAYINFO* player) {
    if (!bytes || !player) return 0;
    sCHAR_RECORD* record = static_cast<sCHAR_RECORD*>(bytes);
    ClearHeldPotions(player);
    if (record->itemCount > ITEMS_MAX) record->itemCount = ITEMS_MAX;
    if (record->dropCount > RECORD_DROP_LIST_MAX) record->dropCount = RECORD_DROP_LIST_MAX;
    std::memset(player->ItemTrack, 0, sizeof(rsITEM_KEY) * PLAYER_TRACKED_ITEMS);
    rsITEM_KEY kept[PLAYER_HELD_ITEMS];
    int keptCount = 0, tracked = 0;
    WalkItems(record, [&](const uint8_t* entry, int length) {
        sRECORD_ITEM item;
        if (!UnpackHead(entry, length, &item, ITEM_HEAD_SIZE)) return;
        const sITEMINFO& info = item.info;
        if (IsPotion(info.code)) {
            if (!RecordSettings.potionSetting) return;
            if (!UnpackHead(entry, length, &item, static_cast<int>(sizeof item))) return;
            // Every potion code counts, the twelve of the record's block and any other.
            if (!IsInRecordDropList(record, &item.info))
                AddHeldPotions(player, item.info.code, item.info.count > 0 ? item.info.count : 1);
            return;
        }
        if (!HasKey(info)) return;
        if (IsInRecordDropList(record, &info)) {
            if (keptCount < PLAYER_HELD_ITEMS)
                kept[keptCount++] = {static_cast<int32_t>(info.code), info.serial, info.checksum};
            return;
        }
        for (int i = 0; i < tracked; ++i)
            if (KeyMatches(player->ItemTrack[i], info)) {
                rsReportEvent(player, EVENT_ITEM_HELD_TWICE, static_cast<int32_t>(info.code), info.serial,
                              info.checksum, "*INVENTORY", 1);
                return;
            }
        if (tracked < PLAYER_TRACKED_ITEMS)
            player->ItemTrack[tracked++] = {static_cast<int32_t>(info.code), info.serial, info.checksum};
    });
    std::memcpy(player->HeldItems, kept, sizeof(rsITEM_KEY) * static_cast<size_t>(keptCount));
    player->nHeldItems = keptCount;
    return 1;
}

int rsPutPotionCounts(rsPLAYINFO* player, sRECORD_GAME* game) {
    if (!player || !game) return 0;
    if (RecordSettings.potionSetting == 0 || player->StoreState.bPotionExempt) {
        game->potionMarker = game->potionMarkerCopy = 0;
        return 1;
    }
    game->potionMarker = static_cast<int16_t>(RecordSettings.potionSetting);
    game->potionMarkerCopy = 0;
    int16_t* counts = &game->potionAllowance[0][0];
    for (int i = 0; i < PLAYER_POTION_COUNTERS; ++i)
        counts[i] = static_cast<int16_t>(player->StoreState.potionCounts[i]);
    return 1;
}

int rsCheckPotionCounts(rsPLAYINFO* player, const sRECORD_GAME* game) {
    if (!player || !game || !RecordSettings.potionSetting) return 1;
    if (game->potionMarker == 0 || game->potionMarker != game->potionMarkerCopy) return 1;
    int32_t* server = player->StoreState.potionCounts;
    const int16_t* counts = &game->potionAllowance[0][0];
    int32_t used[POTION_FAMILIES] = {};
    int usedCount = 0;
    for (int i = 0; i < PLAYER_POTION_COUNTERS; ++i)
        if (server[i] > counts[i]) {
            used[i / 4] += server[i] - counts[i];
            ++usedCount;
        }
    if (usedCount == 0) return 1;
    rsReportEvent(player, EVENT_POTIONS_USED, used[0], used[1], used[2]);
    for (int i = 0; i < PLAYER_POTION_COUNTERS; ++i)
        server[i] = counts[i] < 0 ? 0 : counts[i];
    return 1;
}
