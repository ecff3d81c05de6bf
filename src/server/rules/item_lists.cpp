/*
 * Keeps the server's account of what a player holds. Items are followed by identity, the triple of
 * code, serial and checksum, in one array on the player, while potions are only counted, in fixed
 * counters or in a small table for other codes. Taking an item from the carried slots notes it as
 * held, and tracking it again removes that note, so the two calls work as a pair. Lookups answer
 * with a carried slot, -1 for not found, or TRACK_UNTRACKED, which is no slot and must be tested
 * for before indexing. The remaining functions keep watch codes and compare item records and
 * names.
 */
#include "server/rules/item_lists.h"

#include "base/logger.h"
#include "gamedata/item_info.h"
#include "gamedata/server_settings.h"
#include "server/core/player_info.h"
#include "server/record/record_validation.h"
#include "server/rules/gift_items.h"
#include "server/rules/given_items.h"
#include "server/rules/player_combat_values.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// While this is null, IsListedName finds no name.
const uint8_t* ListedNameRows = nullptr;
int ListedNameRowCount = 0;

namespace {

// With item tracking switched off every code lands here, so the lookups stop refusing anything.
// Potions and gold are kept as amounts and have no slot of their own.
bool Untracked(uint32_t code) {
    return !ServerSettings.itemTracking || (code >> 24) == 0x04 || code == GOLD_ITEM_CODE;
}

bool Same(const rsITEM_KEY& key, uint32_t code, int32_t serial, int32_t checksum) {
    return static_cast<uint32_t>(key.code) == code && key.key1 == serial && key.key2 == checksum;
}

// The warehouse's slots follow the carried ones in the same array, so index 0 here is
// ItemTrack[PLAYER_TRACKED_ITEMS].
rsITEM_KEY* WareHouseItems(rsPLAYINFO* player) {
    return player->ItemTrack + PLAYER_TRACKED_ITEMS;
}

// Until this flag is set, the functions below neither search nor change the warehouse's slots.
bool WareHouseOpen(const rsPLAYINFO* player) {
    return player->StoreState.bWareHouseChecked != 0;
}

// Each carried slot has a two-bit count of 0 to 3, packed four slots to a byte.
constexpr int MISS_BITS = 2, MISS_MASK = 3, MISSES_PER_BYTE = 8 / MISS_BITS;

int MissesOf(const rsPLAYINFO* player, int slot) {
    // Slot 6, for example, lies in byte 1 at shift 4.
    const int shift = (slot % MISSES_PER_BYTE) * MISS_BITS;
    return (player->StoreState.trackMisses[slot / MISSES_PER_BYTE] >> shift) & MISS_MASK;
}

void SetMisses(rsPLAYINFO* player, int slot, int misses) {
    const int shift = (slot % MISSES_PER_BYTE) * MISS_BITS;
    uint8_t& bits = player->StoreState.trackMisses[slot / MISSES_PER_BYTE];
    // The slot's two bits are cleared before the new count is put in, and the other three slots of
    // the byte keep theirs.
    bits = static_cast<uint8_t>((bits & ~(MISS_MASK << shift)) | ((misses & MISS_MASK) << shift));
}

// The highest count ever stored is one below the limit, because AgeTrackedItems frees the slot on
// reaching it. Raising the limit past 4 needs wider fields.
static_assert(TRACK_MISSES_ALLOWED - 1 <= MISS_MASK);

} // namespace

// Gives the slot that holds the item afterwards. Tracking the same identity twice is harmless: the
// second call finds the first slot and only resets its misses.
int TrackItem(rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum) {
    if (!player || Untracked(code)) return TRACK_UNTRACKED;
    int freeSlot = -1;
    // The scan runs to the end before a free slot is used, since the item may sit behind a gap and
    // would otherwise be listed twice. The last free slot is the one taken.
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i) {
        const rsITEM_KEY& key = player->ItemTrack[i];
        if (Same(key, code, serial, checksum)) {
            SetMisses(player, i, 0);
            ForgetHeldItem(player, static_cast<int32_t>(code), serial, checksum);
            return i;
        }
        if (key.code == 0) freeSlot = i;
    }
    // An item taken out of the warehouse is no longer one of its items.
    if (WareHouseOpen(player))
        for (int i = 0; i < PLAYER_TRACKED_WAREHOUSE_ITEMS; ++i)
            if (Same(WareHouseItems(player)[i], code, serial, checksum)) WareHouseItems(player)[i] = {};
    if (freeSlot < 0) return TRACK_FULL;
    player->ItemTrack[freeSlot] = {static_cast<int32_t>(code), serial, checksum};
    // Taking or removing an item leaves the slot's miss count behind; without this reset the new
    // item would inherit it and be dropped too early.
    SetMisses(player, freeSlot, 0);
    // Carried again (taken back from the warehouse, handed back in a trade): a save that carries it
    // must not have it dropped at the next load.
    ForgetHeldItem(player, static_cast<int32_t>(code), serial, checksum);
    return freeSlot;
}

int TrackGivenItem(rsPLAYINFO* player, const sITEMINFO* item) {
    if (!player || !item) return TRACK_UNTRACKED;
    // Without an identity the item cannot be told from a copy: nothing the server follows.
    if (item->serial == 0 || item->checksum == 0) return TRACK_UNTRACKED;
    // The result is passed on as it is, so a caller can tell a full list from an item that is not
    // followed.
    const int slot = TrackItem(player, item->code, item->serial, item->checksum);
    // His cached record, written before he had it, holds no block of it: a refusal that hands it
    // back finds it here.
    if (slot >= 0 && slot != TRACK_UNTRACKED) KeepGivenBlock(player, item);
    if (slot == TRACK_FULL)
        Logger::Instance()->Log(LOG_ERROR,
                                "server: the item list of ID( %s ) Name( %s ) is full: %08X %d %d is not "
                                "followed, and a save that carries it is refused",
                                player->szID, player->szName, item->code, item->serial, item->checksum);
    return slot;
}

// Looks at the carried slots only: an item lying in the warehouse gives -1 here, while
// FindTrackedItem would accept it.
int FindCarriedItem(const rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum) {
    if (!player || Untracked(code)) return TRACK_UNTRACKED;
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
        if (Same(player->ItemTrack[i], code, serial, checksum)) return i;
    return -1;
}

// Unlike RemoveTrackedItem, this also notes the item as held, so it suits items that leave the
// player's hands but still exist. The return is the slot it had, now empty.
int TakeTrackedItem(rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum) {
    const int slot = FindCarriedItem(player, code, serial, checksum);
    if (slot < 0 || slot == TRACK_UNTRACKED) return slot;
    player->ItemTrack[slot] = {};
    AddHeldItem(player, static_cast<int32_t>(code), serial, checksum);
    return slot;
}

int HandTrackedItem(rsPLAYINFO* from, rsPLAYINFO* to, uint32_t code, int32_t serial, int32_t checksum) {
    if (!from || !to) return 0;
    // Taken from the giver before it is listed for the receiver, so the identity is never in both
    // lists at once.
    const int slot = TakeTrackedItem(from, code, serial, checksum);
    // An item that is not followed has nothing to move and counts as handed over; one the giver
    // should carry but does not is refused with 0.
    if (slot == TRACK_UNTRACKED) return 1;
    if (slot < 0) return 0;
    if (TrackItem(to, code, serial, checksum) == TRACK_FULL)
        Logger::Instance()->Log(LOG_ERROR,
                                "server: the item list of ID( %s ) Name( %s ) is full: %08X %d %d is not "
                                "followed, and a save that carries it is refused",
                                to->szID, to->szName, code, serial, checksum);
    return 1;
}

// Frees carried slots whose item has been absent from several calls in a row. `carried` needs one
// byte for each of the PLAYER_TRACKED_ITEMS slots, nonzero when the item was seen. Returns how
// many slots were freed.
int AgeTrackedItems(rsPLAYINFO* player, const uint8_t* carried) {
    if (!player || !carried) return 0;
    int freed = 0;
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i) {
        // One sighting wipes the earlier misses, so only an unbroken run of them counts.
        if (player->ItemTrack[i].code == 0 || carried[i]) {
            SetMisses(player, i, 0);
            continue;
        }
        const int misses = MissesOf(player, i) + 1;
        // With a limit of 3, the first two misses are stored as 1 and 2, and the third frees the
        // slot.
        if (misses < TRACK_MISSES_ALLOWED) {
            SetMisses(player, i, misses);
            continue;
        }
        player->ItemTrack[i] = {};
        SetMisses(player, i, 0);
        ++freed;
    }
    return freed;
}

// An item found in the opened warehouse is accepted as TRACK_UNTRACKED, because it has no carried
// slot to name.
int FindTrackedItem(rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum) {
    if (!player || Untracked(code)) return TRACK_UNTRACKED;
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
        if (Same(player->ItemTrack[i], code, serial, checksum)) return i;
    if (WareHouseOpen(player))
        for (int i = 0; i < PLAYER_TRACKED_WAREHOUSE_ITEMS; ++i)
            if (Same(WareHouseItems(player)[i], code, serial, checksum)) return TRACK_UNTRACKED;
    return -1;
}

int FindTrackedCode(rsPLAYINFO* player, uint32_t code) {
    if (!player || Untracked(code)) return TRACK_UNTRACKED;
    // Before the warehouse is open the answer is -1 even for a code the player carries.
    if (!WareHouseOpen(player)) return -1;
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
        if (static_cast<uint32_t>(player->ItemTrack[i].code) == code) return i;
    for (int i = 0; i < PLAYER_TRACKED_WAREHOUSE_ITEMS; ++i)
        if (static_cast<uint32_t>(WareHouseItems(player)[i].code) == code) return TRACK_UNTRACKED;
    return -1;
}

// Clears one entry at most. The carried slots come first, and the warehouse is searched only when
// they do not hold the item.
int RemoveTrackedItem(rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum) {
    if (!player || Untracked(code)) return TRACK_UNTRACKED;
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
        if (Same(player->ItemTrack[i], code, serial, checksum)) {
            player->ItemTrack[i] = {};
            return i;
        }
    if (WareHouseOpen(player))
        for (int i = 0; i < PLAYER_TRACKED_WAREHOUSE_ITEMS; ++i)
            if (Same(WareHouseItems(player)[i], code, serial, checksum)) {
                WareHouseItems(player)[i] = {};
                return TRACK_UNTRACKED;
            }
    return -1;
}

int GetPotionCounterIndex(uint32_t code) {
    const uint32_t kind = code >> 16;
    // Three kinds with four sizes make twelve counters. 0x04010300 is row 1, size 3, so index 1 *
    // 4 + 3 - 1 = 6. CounterCode lists the kinds in this same order, and both must change
    // together.
    const int row = kind == 0x0402 ? 0 : kind == 0x0401 ? 1 : kind == 0x0403 ? 2 : -1;
    const int size = static_cast<int>((code >> 8) & 0xFF);
    if (row < 0 || size < 1 || size > 4 || (code & 0xFF) != 0) return -1;
    return row * 4 + size - 1;
}

int AddPotionCount(rsPLAYINFO* player, uint32_t code, int n) {
    const int index = GetPotionCounterIndex(code);
    if (!player || !RecordSettings.potionSetting || index < 0) return 0;
    int32_t& counter = player->StoreState.potionCounts[index];
    // Mend: the sum is held to the counter's range; a 32-bit sum past it would wrap a huge count
    // into a negative one (and is undefined).
    const int64_t sum = static_cast<int64_t>(counter) + n;
    const int32_t clamped = sum > INT32_MAX   ? INT32_MAX
                            : sum < INT32_MIN ? INT32_MIN
                                              : static_cast<int32_t>(sum);
    // The counter and the return value differ when too many are taken: 3 with n = -5 stores 0 but
    // returns -2, which tells the caller how many were lacking. Adding to a counter already below
    // zero may leave it negative.
    counter = clamped < 0 && n < 0 ? 0 : clamped;
    return clamped;
}

int GetPotionCount(const rsPLAYINFO* player, uint32_t code) {
    const int index = GetPotionCounterIndex(code);
    // The raw counter, which can be negative; GetHeldPotions is the form that never goes below 0.
    return player && index >= 0 ? player->StoreState.potionCounts[index] : 0;
}

// An array of this many codes has room for everything both potion stores can list.
static_assert(HELD_POTION_CODES_MAX == PLAYER_POTION_COUNTERS + PLAYER_OTHER_POTION_CODES);

namespace {

constexpr uint32_t POTION_CODE_FAMILY = 0x04;

// The code a counter counts (the inverse of GetPotionCounterIndex).
uint32_t CounterCode(int index) {
    constexpr uint32_t kinds[] = {0x0402, 0x0401, 0x0403};
    // Index 6 gives kind 0x0401 and size 3, so 0x04010300.
    return (kinds[index / 4] << 16) | static_cast<uint32_t>(index % 4 + 1) << 8;
}

// Finds the entry of a code, or with `add` opens one at count 0. The whole table is searched
// before a free entry is used, so a code gets no second one. Null means not found, or no room
// left.
rsPOTION_COUNT* OtherPotion(rsPLAYINFO* player, uint32_t code, bool add) {
    rsPOTION_COUNT* free = nullptr;
    for (rsPOTION_COUNT& p : player->StoreState.otherPotions) {
        if (p.code != 0 && static_cast<uint32_t>(p.code) == code) return &p;
        if (p.code == 0 && !free) free = &p;
    }
    if (!add || !free) return nullptr;
    *free = {static_cast<int32_t>(code), 0};
    return free;
}

} // namespace

bool IsCountedPotion(uint32_t code) {
    // The bare family code 0x04000000 names no potion and is left out.
    return (code >> 24) == POTION_CODE_FAMILY && code != (POTION_CODE_FAMILY << 24);
}

int AddHeldPotions(rsPLAYINFO* player, uint32_t code, int n) {
    if (!player || !RecordSettings.potionSetting || !IsCountedPotion(code)) return 0;
    if (GetPotionCounterIndex(code) >= 0) {
        AddPotionCount(player, code, n);
        return GetPotionCount(player, code);
    }
    // Only a gain may open an entry; taking potions that were never counted leaves the table as it
    // was.
    rsPOTION_COUNT* p = OtherPotion(player, code, n > 0);
    if (!p) {
        if (n > 0)
            Logger::Instance()->Log(LOG_ERROR,
                                    "server: ID( %s ) Name( %s ): no room to count potions of 0x%08X (%d)",
                                    player->szID, player->szName, code, n);
        return 0;
    }
    const int64_t sum = static_cast<int64_t>(p->count) + n;
    // Held at 0 from below, unlike the sum AddPotionCount returns: 3 with n = -5 leaves 0.
    p->count = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
    const int32_t left = p->count;
    // An entry that reaches 0 is given back at once, so the small table has room for another code.
    if (left == 0) *p = {};
    return left;
}

int GetHeldPotions(const rsPLAYINFO* player, uint32_t code) {
    if (!player || !IsCountedPotion(code)) return 0;
    if (GetPotionCounterIndex(code) >= 0) return std::max(GetPotionCount(player, code), 0);
    for (const rsPOTION_COUNT& p : player->StoreState.otherPotions)
        if (p.code != 0 && static_cast<uint32_t>(p.code) == code) return std::max(p.count, 0);
    return 0;
}

bool HoldsPotions(const rsPLAYINFO* player, uint32_t code, int count) {
    // With the potion setting off no counts are kept, so every request passes.
    return !RecordSettings.potionSetting || GetHeldPotions(player, code) >= count;
}

// True also while a free entry remains, so it tells whether the code can be counted, not whether
// the player holds any.
bool CountsPotionCode(const rsPLAYINFO* player, uint32_t code) {
    if (!player || !IsCountedPotion(code)) return false;
    if (GetPotionCounterIndex(code) >= 0) return true;
    for (const rsPOTION_COUNT& p : player->StoreState.otherPotions)
        if (p.code == 0 || static_cast<uint32_t>(p.code) == code) return true;
    return false;
}

void ClearHeldPotions(rsPLAYINFO* player) {
    if (!player) return;
    std::memset(player->StoreState.potionCounts, 0, sizeof player->StoreState.potionCounts);
    std::memset(player->StoreState.otherPotions, 0, sizeof player->StoreState.otherPotions);
}

// Writes at most `max` codes, the fixed counters' first, and leaves out those with no potions. The
// return is the number written.
int ListHeldPotions(const rsPLAYINFO* player, uint32_t* codes, int max) {
    if (!player || !codes) return 0;
    int n = 0;
    for (int i = 0; i < PLAYER_POTION_COUNTERS && n < max; ++i)
        if (player->StoreState.potionCounts[i] > 0) codes[n++] = CounterCode(i);
    for (const rsPOTION_COUNT& p : player->StoreState.otherPotions)
        if (p.code != 0 && p.count > 0 && n < max) codes[n++] = static_cast<uint32_t>(p.code);
    return n;
}

int AddWatchCode(rsPLAYINFO* player, uint32_t code) {
    if (!player) return 0;
    PlayerCombatValues& v = *CombatValuesOf(player);
    // Room is tested first, so a full list answers 0 for any code. Below that limit a code already
    // listed gives 1 and is not stored twice.
    if (v.watchCount >= WATCH_CODES_MAX) return 0;
    if (!IsWatchCode(player, code)) v.watchCodes[v.watchCount++] = static_cast<int32_t>(code);
    return 1;
}

int IsWatchCode(const rsPLAYINFO* player, uint32_t code) {
    if (!player) return 0;
    const PlayerCombatValues& v = *CombatValuesOf(const_cast<rsPLAYINFO*>(player));
    // Capped so that a count beyond the array cannot lead the loop past its end.
    const int count = v.watchCount < WATCH_CODES_MAX ? v.watchCount : WATCH_CODES_MAX;
    for (int i = 0; i < count; ++i)
        if (static_cast<uint32_t>(v.watchCodes[i]) == code) return 1;
    return 0;
}

int IsSameItemRecord(const sITEMINFO* a, const sITEMINFO* b) {
    if (!a || !b || a->code == 0 || a->code != b->code) return 0;
    if (a->serial == b->serial && a->buildStamp == b->buildStamp && a->checksum == b->checksum) return 1;
    // dropKey2 and dropKey3 hold the serial and checksum the item had before its last stamp.
    if (a->dropKey2 == b->serial && a->dropKey3 == b->checksum) return 1;
    if (b->dropKey2 == a->serial && b->dropKey3 == a->checksum) return 1;
    // Both were stamped anew from one former identity. The nonzero tests matter: two items without
    // a former identity would otherwise match on their zeros.
    return a->dropKey2 && a->dropKey3 && a->dropKey2 == b->dropKey2 && a->dropKey3 == b->dropKey3 ? 1 : 0;
}

// Returns 0 when a record was found and cleared, 1 when nothing was done.
int RemoveFromItemBox(sITEM_BOX_RECORD* box, const sITEMINFO* item) {
    // Only codes below 0x04010000 whose low half is at least 0x0800 are searched for: 0x01010800
    // passes, 0x01010700 does not.
    if (!box || !item || item->code >= 0x04010000 || (item->code & 0xFFFF) <= 2047) return 1;
    for (int i = 0; i < ITEM_BOX_RECORDS; ++i) {
        if (box[i].code == 0) continue;
        sITEMINFO held;
        std::memcpy(&held, box[i].item, sizeof held);
        if (IsSameItemRecord(&held, item)) {
            // Clearing the whole record sets its code to 0, which marks the place as free.
            std::memset(&box[i], 0, sizeof box[i]);
            return 0;
        }
    }
    return 1;
}

int IsListedName(const char* name) {
    if (!name || !ListedNameRows) return 0;
    for (int row = 0; row < ListedNameRowCount; ++row)
        for (int n = 0; n < LISTED_NAMES_PER_ROW; ++n) {
            const char* listed = reinterpret_cast<const char*>(ListedNameRows + row * LISTED_NAME_ROW_SIZE +
                                                               n * LISTED_NAME_STRIDE);
            // The comparison covers at most one stride, so a longer name could agree on those
            // bytes alone; the length test refuses it. Upper and lower case differ, and empty
            // entries are passed over.
            if (listed[0] && std::strncmp(listed, name, LISTED_NAME_STRIDE) == 0 &&
                std::strlen(name) < static_cast<size_t>(LISTED_NAME_STRIDE))
                return 1;
        }
    return 0;
}
