// A saved record measured against what the server holds for the player, before it is kept.
#include "server/record/record_holdings.h"

#include "engine/stage.h"
#include "gamedata/item_info.h"
#include "gamedata/server_settings.h"
#include "server/core/player_info.h"
#include "server/record/record_output.h"
#include "server/record/record_store.h"
#include "server/record/record_validation.h"
#include "server/rules/gift_items.h"
#include "server/rules/item_lists.h"
#include "server/world/server_world.h"
#include "world/char_record.h"
#include "world/field_record.h"
#include "world/run_length.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

constexpr int ENTRY_HEAD_SIZE = 44; // the entry's header and sITEMINFO up to its code
constexpr uint32_t POTION_TOP_BYTE = 0x04;
constexpr int REFUSAL_TEXT_SIZE = 400;
constexpr int RECORD_ITEMS_LIMIT = 200; // the entries a record may hold

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Items whose codes the lists never follow: potions are counted, gold is money.
bool OutsideTheLists(uint32_t code) {
    return (code >> 24) == POTION_TOP_BYTE || code == ITEM_CODE_GOLD;
}

bool HasIdentity(const sITEM_IDENTITY& key) {
    return key.serial != 0 && key.checksum != 0;
}

// The identities met so far in a record: a record may hold many thousand tiny entries, and each
// is looked up once.
class SeenKeys {
  public:
    // false when the identity was met before.
    bool Add(const sITEM_IDENTITY& key) {
        return keys_.insert(std::make_tuple(key.code, key.serial, key.checksum)).second;
    }

  private:
    std::set<std::tuple<uint32_t, int32_t, int32_t>> keys_;
};

bool IsHeldItem(const rsPLAYINFO* player, const sITEM_IDENTITY& info) {
    const int n = std::clamp(player->nHeldItems, 0, PLAYER_HELD_ITEMS);
    for (int i = 0; i < n; ++i) {
        const rsITEM_KEY& h = player->HeldItems[i];
        if (static_cast<uint32_t>(h.code) == info.code && h.key1 == info.serial && h.key2 == info.checksum)
            return true;
    }
    return false;
}

// One packed entry: where it starts, its length and its item's identity.
struct Entry {
    int offset, length;
    sITEM_IDENTITY key;
};

// The record's item entries as the client's restore walks them: the item count's entries, up to a
// broken one.
std::vector<Entry> EntriesOf(const sCHAR_RECORD* record) {
    std::vector<Entry> entries;
    int offset = CHAR_RECORD_ITEMS_OFFSET;
    for (int n = 0; n < record->itemCount; ++n) {
        Entry e = {offset, 0, {}};
        if (!GetRecordItemEntry(record, offset, &e.length)) break;
        sRECORD_ITEM head = {};
        if (DecodeRLELimit(reinterpret_cast<const uint8_t*>(record) + offset, e.length, &head,
                           ENTRY_HEAD_SIZE) < 0)
            break;
        e.key = {head.info.code, head.info.serial, head.info.checksum};
        entries.push_back(e);
        offset += e.length;
    }
    return entries;
}

// The server counts potions for the player: the settings count them and he is not exempt.
bool CountsPotions(const rsPLAYINFO* player) {
    return RecordSettings.potionSetting != 0 && !player->StoreState.bPotionExempt;
}

// The potion entries of a kept record hold no more of a code than the server counts for the
// player: walking the entries in order, a stack is kept while the code's count covers it, cut to
// what is left of it, or left out when nothing is left. What was cut is reported. The entries
// changed.
int TrimUncountedPotions(rsPLAYINFO* player, sCHAR_RECORD* record, bool report) {
    const std::vector<Entry> entries = EntriesOf(record);
    std::map<uint32_t, int64_t> left, held;
    std::vector<uint8_t> kept;
    kept.reserve(static_cast<size_t>(std::max(record->packedBytes, 0)));
    int changed = 0, removed = 0, page1 = record->page1Count;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const uint8_t* from = reinterpret_cast<const uint8_t*>(record) + e.offset;
        sRECORD_ITEM item = {};
        if (!IsCountedPotion(e.key.code) || !CountsPotionCode(player, e.key.code) ||
            DecodeRLELimit(from, e.length, &item, sizeof item) < 0 ||
            IsInRecordDropList(record, &item.info)) {
            kept.insert(kept.end(), from, from + e.length);
            continue;
        }
        const uint32_t code = item.info.code;
        const int64_t count = item.info.count > 0 ? item.info.count : 1;
        held[code] += count;
        auto budget = left.find(code);
        if (budget == left.end()) budget = left.emplace(code, GetHeldPotions(player, code)).first;
        if (count <= budget->second) {
            budget->second -= count;
            kept.insert(kept.end(), from, from + e.length);
            continue;
        }
        ++changed;
        if (budget->second <= 0) {
            if (static_cast<int>(i) < record->page1Count) --page1;
            ++removed;
            continue;
        }
        // The count is outside the item's checksum: the cut stack is still the same item.
        item.info.count = static_cast<int32_t>(budget->second);
        budget->second = 0;
        uint8_t bytes[GetRLEPackedBound(sizeof item)];
        const int length = EncodeRLE(&item, bytes, static_cast<int>(sizeof item));
        kept.insert(kept.end(), bytes, bytes + length);
    }
    if (changed == 0) return 0;
    // What the walk did not reach (after a broken entry) stays as it was.
    const int walked =
        entries.empty() ? 0 : entries.back().offset + entries.back().length - CHAR_RECORD_ITEMS_OFFSET;
    const int packed = std::clamp(record->packedBytes, walked, static_cast<int>(sizeof record->items));
    kept.insert(kept.end(), record->items + walked, record->items + packed);
    if (kept.size() > sizeof record->items) return 0; // a cut that does not fit: nothing cut
    const int64_t size = static_cast<int64_t>(record->size) - packed + static_cast<int64_t>(kept.size());
    if (size > RECORD_CACHE_LIMIT) return 0;
    std::memcpy(record->items, kept.data(), kept.size());
    if (static_cast<size_t>(packed) > kept.size())
        std::memset(record->items + kept.size(), 0, static_cast<size_t>(packed) - kept.size());
    record->itemCount -= removed;
    record->page1Count = std::max(page1, 0);
    record->packedBytes = static_cast<int32_t>(kept.size());
    record->size = static_cast<int32_t>(size);
    if (!report) return changed;
    char text[REFUSAL_TEXT_SIZE];
    int n = std::snprintf(text, sizeof text, "*POTIONS NOT COUNTED");
    int64_t over = 0;
    for (const auto& [code, total] : held) {
        const int32_t counted = GetHeldPotions(player, code);
        if (total <= counted) continue;
        over += total - counted;
        if (n < static_cast<int>(sizeof text))
            n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " %08X: %lld held, %d counted",
                               code, static_cast<long long>(total), counted);
    }
    rsReportEvent(player, EVENT_POTIONS_LEFT_OUT, changed, removed, Clamp32(over), text);
    return changed;
}

// Why a save is refused, with the items that made it so.
class Refusal {
  public:
    void Add(int result, const sITEM_IDENTITY* key) {
        if (result_ == RECORD_STORED) result_ = result;
        if (!key) return;
        if (named_ < SAVE_REFUSAL_ITEMS_NAMED) keys_[named_++] = *key;
        ++items_;
    }
    int result() const { return result_; }

    // The event log's line: the result, the items counted and the first of them, then the reason
    // and the items named.
    void Report(rsPLAYINFO* player) const {
        char text[REFUSAL_TEXT_SIZE];
        int n = std::snprintf(text, sizeof text, "*SAVE REFUSED %s", Reason());
        for (int i = 0; i < named_ && n < static_cast<int>(sizeof text); ++i)
            n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " %08X/%d/%d", keys_[i].code,
                               keys_[i].serial, keys_[i].checksum);
        if (items_ > named_ && n < static_cast<int>(sizeof text))
            n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " and %d more",
                               items_ - named_);
        rsReportEvent(player, EVENT_SAVE_REFUSED, result_, items_,
                      named_ ? static_cast<int32_t>(keys_[0].code) : 0, text);
    }

  private:
    const char* Reason() const {
        switch (result_) {
        case RECORD_BAD_GOLD:
            return "gold below zero";
        case RECORD_BAD_PLACE:
            return "a place outside the fields";
        case RECORD_COPIED_ITEM:
            return "an item held twice";
        default:
            return "items the server did not give:";
        }
    }

    int result_ = RECORD_STORED;
    int named_ = 0, items_ = 0;
    sITEM_IDENTITY keys_[SAVE_REFUSAL_ITEMS_NAMED] = {};
};

// The field is one of the field table's, and the position lies inside it: inside its stage when
// this server loaded it, else inside the bound no field reaches. A record of no field (-1) has no
// position to check.
bool PlaceFits(const sRECORD_GAME& game) {
    const int field = game.field;
    if (field == -1) return true;
    if (field < 0 || field >= FieldCount || field >= FIELD_TABLE_SIZE || !FieldTable[field].szStageFile[0])
        return false;
    if (const ServerArea* area = AreaOfField(field)) {
        const smSTAGE* s = area->stage;
        return game.x >= s->minX && game.x <= s->maxX && game.z >= s->minZ && game.z <= s->maxZ;
    }
    return game.x >= -FIELD_POSITION_LIMIT && game.x <= FIELD_POSITION_LIMIT &&
           game.z >= -FIELD_POSITION_LIMIT && game.z <= FIELD_POSITION_LIMIT;
}

// Gold beyond what the player may carry is taken back, as the logout check would take it.
void KeepGoldWithin(rsPLAYINFO* player, sCHAR_RECORD* record) {
    const int ceiling = std::max(GetCarriedGoldCeiling(player), 0);
    if (record->info.money > ceiling) {
        rsReportEvent(player, EVENT_RECORD_MONEY, 1, ceiling, record->info.money);
        record->info.money = ceiling;
    }
    // The money mark sets the gold the client takes at the next load.
    const int32_t mark = record->game.moneyPlusOne;
    if (mark > 0 && mark - 1 > ceiling) {
        rsReportEvent(player, EVENT_RECORD_MONEY, 3, ceiling, mark - 1);
        SetRecordMoney(&record->game, ceiling);
    }
}

// What becomes of one entry as a record's entries are rebuilt.
enum class Fate { KEPT, CHANGED, LEFT_OUT };

// Rebuilds the record's packed entries: each walked entry as fate says of it (it may change the
// decoded item, which is packed again), then the added entries. What the walk did not reach (after
// a broken entry) stays after them when nothing is added, and goes when entries are added, as the
// load would never reach them. false, with the record unchanged, when the entries do not fit limit
// bytes, or added entries pass the item count.
template <class F>
bool RebuildEntries(sCHAR_RECORD* record, int limit, const std::vector<sRECORD_ITEM>& added, F&& fate) {
    const std::vector<Entry> entries = EntriesOf(record);
    std::vector<uint8_t> kept;
    kept.reserve(static_cast<size_t>(std::max(record->packedBytes, 0)));
    int n = 0, page1 = record->page1Count;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const uint8_t* from = reinterpret_cast<const uint8_t*>(record) + e.offset;
        sRECORD_ITEM item = {};
        const Fate f =
            DecodeRLELimit(from, e.length, &item, sizeof item) < 0 ? Fate::KEPT : fate(item, record);
        if (f == Fate::LEFT_OUT) {
            if (static_cast<int>(i) < record->page1Count) --page1;
            continue;
        }
        ++n;
        if (f == Fate::KEPT) {
            kept.insert(kept.end(), from, from + e.length);
            continue;
        }
        uint8_t bytes[GetRLEPackedBound(sizeof item)];
        const int length = EncodeRLE(&item, bytes, static_cast<int>(sizeof item));
        kept.insert(kept.end(), bytes, bytes + length);
    }
    for (const sRECORD_ITEM& item : added) {
        uint8_t bytes[GetRLEPackedBound(sizeof item)];
        const int length = EncodeRLE(&item, bytes, static_cast<int>(sizeof item));
        kept.insert(kept.end(), bytes, bytes + length);
        ++n;
    }
    const int walked =
        entries.empty() ? 0 : entries.back().offset + entries.back().length - CHAR_RECORD_ITEMS_OFFSET;
    const int packed = std::clamp(record->packedBytes, walked, static_cast<int>(sizeof record->items));
    if (added.empty()) kept.insert(kept.end(), record->items + walked, record->items + packed);
    const int64_t size = static_cast<int64_t>(record->size) - packed + static_cast<int64_t>(kept.size());
    if ((!added.empty() && n > RECORD_ITEMS_LIMIT) || kept.size() > sizeof record->items || size > limit)
        return false;
    if (!kept.empty()) std::memcpy(record->items, kept.data(), kept.size());
    if (static_cast<size_t>(packed) > kept.size())
        std::memset(record->items + kept.size(), 0, static_cast<size_t>(packed) - kept.size());
    record->itemCount = n;
    record->page1Count = std::max(page1, 0);
    record->packedBytes = static_cast<int32_t>(kept.size());
    record->size = static_cast<int32_t>(size);
    return true;
}

bool SameIdentity(const sITEMINFO& a, const sITEMINFO& b) {
    return a.code == b.code && a.serial == b.serial && a.checksum == b.checksum;
}

} // namespace

int GetCarriedGoldCeiling(const rsPLAYINFO* player) {
    if (!player) return 0;
    const rsSTORE_STATE& s = player->StoreState;
    return Clamp32(static_cast<int64_t>(player->nMoney) - (s.bWareHouseCounted ? s.nWareHouseMoney : 0));
}

void rsCountWareHouseMoney(rsPLAYINFO* player, int money) {
    if (!player) return;
    rsSTORE_STATE& s = player->StoreState;
    const int64_t counted = s.bWareHouseCounted ? s.nWareHouseMoney : 0;
    player->nMoney = Clamp32(static_cast<int64_t>(player->nMoney) + money - counted);
    s.nWareHouseMoney = money;
    s.bWareHouseCounted = 1;
}

int rsCheckSaveHoldings(rsPLAYINFO* player, const sCHAR_RECORD* record) {
    if (!player || !record) return RECORD_STORED;
    Refusal refusal;
    if (record->info.money < 0) refusal.Add(RECORD_BAD_GOLD, nullptr);
    if (!PlaceFits(record->game)) refusal.Add(RECORD_BAD_PLACE, nullptr);
    const bool tracking = ServerSettings.itemTracking != 0;
    // Potions refuse no save: a kept save is cut to the server's counts (rsKeepSaveHoldings).
    SeenKeys seen;
    for (const Entry& e : EntriesOf(record)) {
        const sITEM_IDENTITY& info = e.key;
        if (info.code == 0 || OutsideTheLists(info.code)) continue;
        // An item without an identity is nothing the server gave: every item it hands over, and
        // every item the client keeps when it loads a record, has one.
        if (!HasIdentity(info)) {
            if (tracking) refusal.Add(RECORD_UNTRACKED_ITEM, &info);
            continue;
        }
        if (!seen.Add(info)) {
            refusal.Add(RECORD_COPIED_ITEM, &info);
            continue;
        }
        // Carried, or taken from the player after his client made this save (it is dropped at the
        // next load).
        if (tracking && FindCarriedItem(player, info.code, info.serial, info.checksum) < 0 &&
            !IsHeldItem(player, info))
            refusal.Add(RECORD_UNTRACKED_ITEM, &info);
    }
    if (refusal.result() != RECORD_STORED) refusal.Report(player);
    return refusal.result();
}

void rsKeepSaveHoldings(rsPLAYINFO* player, sCHAR_RECORD* record) {
    if (!player || !record) return;
    // Potions are counted, not followed one by one: a save keeps no more of a code than the
    // server knows the player to have, or a potion bought once would come back from every save.
    // Only what the counts do not cover is left out, never the rest of the save: a player whose
    // client holds a potion the server did not see loses that potion, not his progress.
    if (CountsPotions(player)) {
        TrimUncountedPotions(player, record, true);
        // The kept record holds no more than the counts: what it holds less was drunk (or left
        // the player unseen) since the last save.
        std::map<uint32_t, int64_t> held;
        for (const Entry& e : EntriesOf(record)) {
            if (!IsCountedPotion(e.key.code)) continue;
            sRECORD_ITEM item = {};
            if (DecodeRLELimit(reinterpret_cast<const uint8_t*>(record) + e.offset, e.length, &item,
                               sizeof item) < 0 ||
                IsInRecordDropList(record, &item.info))
                continue;
            held[item.info.code] += item.info.count > 0 ? item.info.count : 1;
        }
        uint32_t codes[HELD_POTION_CODES_MAX];
        const int n = ListHeldPotions(player, codes, HELD_POTION_CODES_MAX);
        for (int i = 0; i < n; ++i) {
            const int32_t counted = GetHeldPotions(player, codes[i]);
            const auto h = held.find(codes[i]);
            const int64_t now = h == held.end() ? 0 : std::min<int64_t>(h->second, counted);
            AddHeldPotions(player, codes[i], static_cast<int>(now - counted));
        }
    }
    KeepGoldWithin(player, record);
    rsPutHeldItems(player, record);
    if (!ServerSettings.itemTracking) return;
    uint8_t carried[PLAYER_TRACKED_ITEMS] = {};
    for (const Entry& e : EntriesOf(record)) {
        const sITEM_IDENTITY& info = e.key;
        const int slot = FindCarriedItem(player, info.code, info.serial, info.checksum);
        if (slot >= 0 && slot < PLAYER_TRACKED_ITEMS) carried[slot] = 1;
    }
    AgeTrackedItems(player, carried);
}

void rsPutHeldItems(const rsPLAYINFO* player, sCHAR_RECORD* record) {
    if (!player || !record) return;
    const int n = std::clamp(player->nHeldItems, 0, std::min(PLAYER_HELD_ITEMS, RECORD_DROP_LIST_MAX));
    for (int i = 0; i < n; ++i) {
        const rsITEM_KEY& h = player->HeldItems[i];
        record->dropList[i] = {static_cast<uint32_t>(h.code), h.key1, h.key2};
    }
    record->dropCount = n;
}

int rsFollowWareHouseReturn(rsPLAYINFO* player, int goldChange) {
    if (!player || !player->lpRecordDataBuff) return 0;
    sCHAR_RECORD* record = reinterpret_cast<sCHAR_RECORD*>(player->lpRecordDataBuff);
    if (record->size <= 0 || record->size > RECORD_CACHE_LIMIT) return 0;
    const int64_t gold = static_cast<int64_t>(record->info.money) + goldChange;
    record->info.money = Clamp32(std::clamp<int64_t>(gold, 0, std::max(GetCarriedGoldCeiling(player), 0)));
    if (record->game.moneyPlusOne > 0) SetRecordMoney(&record->game, record->info.money);
    rsPutHeldItems(player, record);
    // What is on its way to the file replaces the copy queued before the return.
    rsWriteCachedRecordBehind(player);
    return 1;
}

int rsCutPotionsToCounts(rsPLAYINFO* player, sCHAR_RECORD* record) {
    if (!player || !record || !CountsPotions(player)) return 0;
    return TrimUncountedPotions(player, record, false);
}

namespace {

// The entries that add the items to a record as items of an open window (each unless the record
// holds it already), and where they go: false when they do not fit its item count or the room of
// a cached record.
struct WindowItems {
    int end = 0, entries = 0, added = 0;
    int64_t size = 0;
    std::vector<uint8_t> packed;
};
bool PackWindowItems(const sCHAR_RECORD* record, const sITEMINFO* items, int count, WindowItems* out) {
    const std::vector<Entry> entries = EntriesOf(record);
    // Entries go after the last one the walk reached: what lies past a broken one is not kept.
    out->end = entries.empty() ? CHAR_RECORD_ITEMS_OFFSET : entries.back().offset + entries.back().length;
    out->entries = static_cast<int>(entries.size());
    SeenKeys seen;
    for (const Entry& e : entries)
        seen.Add(e.key);
    for (int i = 0; i < count; ++i) {
        const sITEMINFO& info = items[i];
        if (info.code == 0 || !seen.Add({info.code, info.serial, info.checksum})) continue;
        sRECORD_ITEM entry = {};
        entry.equipPos = RECORD_ITEM_SPECIAL;
        entry.info = info;
        uint8_t bytes[GetRLEPackedBound(sizeof entry)];
        const int length = EncodeRLE(&entry, bytes, static_cast<int>(sizeof entry));
        out->packed.insert(out->packed.end(), bytes, bytes + length);
        ++out->added;
    }
    out->size = static_cast<int64_t>(out->end) + static_cast<int64_t>(out->packed.size());
    return out->entries + out->added <= RECORD_ITEMS_LIMIT && out->size <= RECORD_CACHE_LIMIT;
}

// The player's cached record when he has one of a size it may have.
sCHAR_RECORD* CachedRecordOf(const rsPLAYINFO* player) {
    if (!player || !player->lpRecordDataBuff) return nullptr;
    auto* record = reinterpret_cast<sCHAR_RECORD*>(player->lpRecordDataBuff);
    return record->size >= CHAR_RECORD_ITEMS_OFFSET && record->size <= RECORD_CACHE_LIMIT ? record : nullptr;
}

// The record's gold moves by the change, within what the player may carry.
void FollowGold(const rsPLAYINFO* player, sCHAR_RECORD* record, int64_t change) {
    const int64_t gold = static_cast<int64_t>(record->info.money) + change;
    record->info.money = Clamp32(std::clamp<int64_t>(gold, 0, std::max(GetCarriedGoldCeiling(player), 0)));
    if (record->game.moneyPlusOne > 0) SetRecordMoney(&record->game, record->info.money);
}

} // namespace

int rsAddWindowItems(sCHAR_RECORD* record, const sITEMINFO* items, int count) {
    if (!record || count < 0 || (count > 0 && !items)) return 0;
    if (count == 0) return 1;
    WindowItems w;
    if (!PackWindowItems(record, items, count, &w)) return 0;
    uint8_t* at = reinterpret_cast<uint8_t*>(record) + w.end;
    std::memcpy(at, w.packed.data(), w.packed.size());
    record->itemCount = w.entries + w.added;
    record->packedBytes = static_cast<int32_t>(w.size - CHAR_RECORD_ITEMS_OFFSET);
    record->size = static_cast<int32_t>(w.size);
    return 1;
}

bool rsCachedRecordTakes(const rsPLAYINFO* player, const sITEMINFO* item) {
    const sCHAR_RECORD* record = CachedRecordOf(player);
    WindowItems w;
    return !record || !item || PackWindowItems(record, item, 1, &w);
}

int rsFollowShopMove(rsPLAYINFO* player, int64_t goldChange, const sITEMINFO* bought) {
    sCHAR_RECORD* record = CachedRecordOf(player);
    if (!record || (bought && !rsAddWindowItems(record, bought, 1))) return 0;
    FollowGold(player, record, goldChange);
    rsPutHeldItems(player, record);
    rsCutPotionsToCounts(player, record);
    rsWriteCachedRecordBehind(player);
    return 1;
}

void rsNoteGoldGranted(rsPLAYINFO* player, int32_t amount) {
    if (!player || amount <= 0) return;
    rsRECORD_STATE& state = player->RecordState;
    if (state.bSaveArriving)
        state.nGoldInFlight = Clamp32(static_cast<int64_t>(state.nGoldInFlight) + amount);
    if (sCHAR_RECORD* record = CachedRecordOf(player)) {
        FollowGold(player, record, amount);
        rsWriteCachedRecordBehind(player);
    }
}

void rsTakeGoldInFlight(rsPLAYINFO* player, sCHAR_RECORD* record) {
    if (!player) return;
    rsRECORD_STATE& state = player->RecordState;
    // Mend: a save whose parts were still arriving when the server handed over gold was built
    // without it; kept as sent, it would hold less than the player was given, and a link lost
    // before the next save would lose that gold for good.
    if (record && state.nGoldInFlight > 0) FollowGold(player, record, state.nGoldInFlight);
    state.bSaveArriving = 0;
    state.nGoldInFlight = 0;
}

int rsDropRepeatedItems(rsPLAYINFO* player, sCHAR_RECORD* record) {
    if (!record) return 0;
    const std::vector<Entry> entries = EntriesOf(record);
    std::vector<uint8_t> kept;
    kept.reserve(static_cast<size_t>(std::max(record->packedBytes, 0)));
    SeenKeys seen;
    int dropped = 0, page1 = record->page1Count;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const sITEM_IDENTITY& info = e.key;
        const bool keyed = info.code != 0 && !OutsideTheLists(info.code) && HasIdentity(info);
        if (keyed && !seen.Add(info)) {
            rsReportEvent(player, EVENT_ITEM_HELD_TWICE, static_cast<int32_t>(info.code), info.serial,
                          info.checksum, "*INVENTORY", 1);
            if (static_cast<int>(i) < record->page1Count) --page1;
            ++dropped;
            continue;
        }
        const uint8_t* from = reinterpret_cast<const uint8_t*>(record) + e.offset;
        kept.insert(kept.end(), from, from + e.length);
    }
    if (dropped == 0) return 0;
    // What the walk did not reach (after a broken entry) stays as it was.
    const int walked =
        entries.empty() ? 0 : entries.back().offset + entries.back().length - CHAR_RECORD_ITEMS_OFFSET;
    const int packed = std::clamp(record->packedBytes, walked, static_cast<int>(sizeof record->items));
    kept.insert(kept.end(), record->items + walked, record->items + packed);
    const int removed = packed - static_cast<int>(kept.size());
    std::memcpy(record->items, kept.data(), kept.size());
    std::memset(record->items + kept.size(), 0, static_cast<size_t>(removed));
    record->itemCount -= dropped;
    record->page1Count = std::max(page1, 0);
    record->packedBytes = static_cast<int32_t>(kept.size());
    record->size -= removed;
    return dropped;
}

int rsTakeTradedItems(sCHAR_RECORD* record, const sITEM_IDENTITY* items, int nItems,
                      const uint32_t* potionCodes, const int32_t* potionCounts, int nPotions, int limit) {
    if (!record || nItems < 0 || nPotions < 0 || (nItems && !items) ||
        (nPotions && (!potionCodes || !potionCounts)))
        return 0;
    std::map<uint32_t, int64_t> left;
    for (int i = 0; i < nPotions; ++i)
        if (potionCounts[i] > 0) left[potionCodes[i]] += potionCounts[i];
    return RebuildEntries(record, limit, {},
                          [&](sRECORD_ITEM& item, const sCHAR_RECORD* r) {
                              const sITEMINFO& info = item.info;
                              if (IsInRecordDropList(r, &info)) return Fate::KEPT;
                              if ((info.code >> 24) == POTION_TOP_BYTE) {
                                  auto budget = left.find(info.code);
                                  if (budget == left.end() || budget->second <= 0) return Fate::KEPT;
                                  const int64_t count = info.count > 0 ? info.count : 1;
                                  if (count <= budget->second) {
                                      budget->second -= count;
                                      return Fate::LEFT_OUT;
                                  }
                                  // The count is outside the item's checksum: the cut stack is still the same
                                  // item.
                                  item.info.count = static_cast<int32_t>(count - budget->second);
                                  budget->second = 0;
                                  return Fate::CHANGED;
                              }
                              for (int i = 0; i < nItems; ++i)
                                  if (items[i].code == info.code && items[i].serial == info.serial &&
                                      items[i].checksum == info.checksum)
                                      return Fate::LEFT_OUT;
                              return Fate::KEPT;
                          })
               ? 1
               : 0;
}

int rsAddTradedItems(sCHAR_RECORD* record, const sITEMINFO* items, int count, int limit) {
    if (!record || count < 0 || (count > 0 && !items)) return 0;
    if (count == 0) return 1;
    // What he gets is his again: a dropped-item entry of it would leave it out at the next load.
    int drops = std::clamp(record->dropCount, 0, RECORD_DROP_LIST_MAX);
    sITEM_IDENTITY dropList[RECORD_DROP_LIST_MAX];
    std::copy(record->dropList, record->dropList + drops, dropList);
    for (int i = 0; i < count; ++i) {
        const sITEMINFO& info = items[i];
        auto* end = std::remove_if(dropList, dropList + drops, [&](const sITEM_IDENTITY& d) {
            return d.code == info.code && d.serial == info.serial && d.checksum == info.checksum;
        });
        drops = static_cast<int>(end - dropList);
    }
    std::vector<uint8_t> was(reinterpret_cast<const uint8_t*>(record->dropList),
                             reinterpret_cast<const uint8_t*>(record->dropList) + sizeof record->dropList);
    const int32_t wasCount = record->dropCount;
    std::memset(record->dropList, 0, sizeof record->dropList);
    std::copy(dropList, dropList + drops, record->dropList);
    record->dropCount = drops;

    // Which of the items an entry holds already (a potion stack joins the first such entry).
    std::vector<bool> held(static_cast<size_t>(count), false);
    for (const Entry& e : EntriesOf(record)) {
        sRECORD_ITEM item = {};
        if (DecodeRLELimit(reinterpret_cast<const uint8_t*>(record) + e.offset, e.length, &item,
                           sizeof item) < 0 ||
            IsInRecordDropList(record, &item.info))
            continue;
        for (int i = 0; i < count; ++i)
            held[static_cast<size_t>(i)] = held[static_cast<size_t>(i)] || SameIdentity(items[i], item.info);
    }
    std::vector<sRECORD_ITEM> added;
    SeenKeys seen;
    for (int i = 0; i < count; ++i) {
        const sITEMINFO& info = items[i];
        if (held[static_cast<size_t>(i)] || info.code == 0) continue;
        // One item offered twice is added once; potion stacks of one identity are one stack.
        if ((info.code >> 24) == POTION_TOP_BYTE) {
            auto same = std::find_if(added.begin(), added.end(),
                                     [&](const sRECORD_ITEM& a) { return SameIdentity(a.info, info); });
            if (same != added.end()) {
                same->info.count = Clamp32(static_cast<int64_t>(same->info.count) + std::max(info.count, 1));
                continue;
            }
        } else if (!seen.Add({info.code, info.serial, info.checksum})) {
            continue;
        }
        sRECORD_ITEM entry = {};
        entry.equipPos = RECORD_ITEM_SPECIAL;
        entry.info = info;
        added.push_back(entry);
    }
    std::vector<bool> joined(static_cast<size_t>(count), false);
    const bool rebuilt = RebuildEntries(record, limit, added, [&](sRECORD_ITEM& item, const sCHAR_RECORD* r) {
        if (IsInRecordDropList(r, &item.info)) return Fate::KEPT;
        Fate f = Fate::KEPT;
        for (int i = 0; i < count; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (!held[k] || joined[k] || (items[i].code >> 24) != POTION_TOP_BYTE ||
                !SameIdentity(items[i], item.info))
                continue;
            joined[k] = true;
            item.info.count =
                Clamp32(static_cast<int64_t>(std::max(item.info.count, 1)) + std::max(items[i].count, 1));
            f = Fate::CHANGED;
        }
        return f;
    });
    if (rebuilt) return 1;
    // Nothing fits: the record as it was.
    std::memcpy(record->dropList, was.data(), was.size());
    record->dropCount = wasCount;
    return 0;
}

bool rsFindRecordPotion(const sCHAR_RECORD* record, uint32_t code, sITEMINFO* out) {
    if (!record || (code >> 24) != POTION_TOP_BYTE) return false;
    for (const Entry& e : EntriesOf(record)) {
        if (e.key.code != code) continue;
        sRECORD_ITEM item = {};
        if (DecodeRLELimit(reinterpret_cast<const uint8_t*>(record) + e.offset, e.length, &item,
                           sizeof item) < 0 ||
            IsInRecordDropList(record, &item.info))
            continue;
        if (out) *out = item.info;
        return true;
    }
    return false;
}
