/*
 * Remembers, per player slot, the full blocks of items handed out, so that an item can be found by
 * code, serial and checksum before a record holds it. KeepGivenBlock adds to the slot's list,
 * FindKnownItemBlock searches that list and then the player's cached record, and
 * ForgetSavedGivenBlocks thins the list against a record. The lists live in Given; lookups and
 * additions check the owner's connection and serial first.
 */
#include "server/rules/given_items.h"

#include "gamedata/item_info.h"
#include "server/core/player_info.h"
#include "server/record/record_store.h"
#include "server/rules/item_lists.h"
#include "world/char_record.h"
#include "world/run_length.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One player slot's blocks, oldest first, and the connection and character they were given to: a
// slot taken by another starts empty even if the leave that should have cleared it was missed.
struct GivenBlocks {
    int32_t connection = 0, playerSerial = 0;
    int n = 0;
    // Only the first n entries are live; what lies past them is stale.
    sITEMINFO blocks[GIVEN_BLOCKS_KEPT];
};

// By player slot, made as a slot is first given something: the window thread's, under
// csServerUpdate like every rule that gives items.
std::vector<std::unique_ptr<GivenBlocks>> Given;

bool Same(const sITEMINFO& a, uint32_t code, int32_t serial, int32_t checksum) {
    return a.code == code && a.serial == serial && a.checksum == checksum;
}

bool OwnedBy(const GivenBlocks& g, const rsPLAYINFO* player) {
    return g.connection == player->nConnectionSeq && g.playerSerial == player->dwSerial;
}

// Changes nothing: a list left by the slot's former owner reads as no list at all.
GivenBlocks* BlocksOf(const rsPLAYINFO* player) {
    const int slot = PlayerSlotOf(player);
    if (slot < 0 || static_cast<size_t>(slot) >= Given.size() || !Given[slot]) return nullptr;
    return OwnedBy(*Given[slot], player) ? Given[slot].get() : nullptr;
}

GivenBlocks* MakeBlocksOf(const rsPLAYINFO* player) {
    const int slot = PlayerSlotOf(player);
    if (slot < 0) return nullptr;
    // Slot 5 on an empty vector makes six entries, five of them null, hence the null test in
    // BlocksOf. Growing moves the pointers and not the lists, so a GivenBlocks* already held stays
    // valid.
    if (static_cast<size_t>(slot) >= Given.size()) Given.resize(static_cast<size_t>(slot) + 1);
    std::unique_ptr<GivenBlocks>& g = Given[slot];
    if (!g) g = std::make_unique<GivenBlocks>();
    if (!OwnedBy(*g, player)) {
        g->n = 0;
        g->connection = player->nConnectionSeq;
        g->playerSerial = player->dwSerial;
    }
    return g.get();
}

// Each item entry of a record, walked as the client's load walks it, up to a broken one; none when
// the record is larger than limit. Stops when f answers true.
template <class F> void EachRecordItem(const sCHAR_RECORD* record, int limit, F&& f) {
    if (!record || record->size < CHAR_RECORD_ITEMS_OFFSET || record->size > limit) return;
    int offset = CHAR_RECORD_ITEMS_OFFSET, length = 0;
    for (int n = 0; n < record->itemCount && GetRecordItemEntry(record, offset, &length);
         ++n, offset += length) {
        // Cleared for each entry, so a short decode cannot leave the previous item's bytes behind.
        sRECORD_ITEM entry = {};
        if (DecodeRLELimit(reinterpret_cast<const uint8_t*>(record) + offset, length, &entry,
                           static_cast<int>(sizeof entry)) < 0 ||
            f(entry.info))
            return;
    }
}

void Remove(GivenBlocks* g, int i) {
    // Closes the gap in order, so index 0 stays the oldest: with n 4 and i 1, blocks 2 and 3 move
    // to 1 and 2, and n becomes 3.
    std::copy(g->blocks + i + 1, g->blocks + g->n, g->blocks + i);
    --g->n;
}

} // namespace

void KeepGivenBlock(rsPLAYINFO* player, const sITEMINFO* item) {
    if (!player || !item || item->serial == 0 || item->checksum == 0) return;
    GivenBlocks* g = MakeBlocksOf(player);
    if (!g) return;
    // Stepping i back rechecks the block that slid into its place. This runs before the full
    // check: a repeat in a list of 64 leaves 63, and the oldest is not dropped for it.
    for (int i = 0; i < g->n; ++i)
        if (Same(g->blocks[i], item->code, item->serial, item->checksum)) Remove(g, i--);
    // A full list lets go of its oldest.
    if (g->n == GIVEN_BLOCKS_KEPT) Remove(g, 0);
    g->blocks[g->n++] = *item;
}

bool FindGivenBlock(const rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum,
                    sITEMINFO* out) {
    const GivenBlocks* g = BlocksOf(player);
    // Newest first; without a list the index starts at -1 and the loop is skipped.
    for (int i = g ? g->n - 1 : -1; i >= 0; --i) {
        if (!Same(g->blocks[i], code, serial, checksum)) continue;
        if (out) *out = g->blocks[i];
        return true;
    }
    return false;
}

bool FindRecordItemBlock(const sCHAR_RECORD* record, int limit, uint32_t code, int32_t serial,
                         int32_t checksum, sITEMINFO* out) {
    bool found = false;
    EachRecordItem(record, limit, [&](const sITEMINFO& info) {
        found = Same(info, code, serial, checksum);
        if (found && out) *out = info;
        // A match ends the walk, so found keeps its value.
        return found;
    });
    return found;
}

bool FindKnownItemBlock(const rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum,
                        sITEMINFO* out) {
    return player && (FindGivenBlock(player, code, serial, checksum, out) ||
                      FindRecordItemBlock(reinterpret_cast<const sCHAR_RECORD*>(player->lpRecordDataBuff),
                                          RECORD_CACHE_LIMIT, code, serial, checksum, out));
}

void ForgetSavedGivenBlocks(rsPLAYINFO* player, const sCHAR_RECORD* record) {
    GivenBlocks* g = BlocksOf(player);
    if (!g || !record) return;
    // Flags go by block index, so the list must not shift until the walk is over.
    bool saved[GIVEN_BLOCKS_KEPT] = {};
    EachRecordItem(record, CHAR_RECORD_SIZE, [&](const sITEMINFO& info) {
        for (int i = 0; i < g->n; ++i)
            saved[i] = saved[i] || Same(g->blocks[i], info.code, info.serial, info.checksum);
        return false;
    });
    int kept = 0;
    // Compacts in place, as kept never passes i: of three blocks, the first saved, the second
    // carried and the third gone, only the second stays, at index 0.
    for (int i = 0; i < g->n; ++i) {
        const sITEMINFO& b = g->blocks[i];
        if (saved[i] || FindCarriedItem(player, b.code, b.serial, b.checksum) == -1) continue;
        g->blocks[kept++] = b;
    }
    g->n = kept;
}

void ForgetGivenBlocks(const rsPLAYINFO* player) {
    // The slot's list is freed without an owner check, whoever it was made for.
    const int slot = PlayerSlotOf(player);
    if (slot >= 0 && static_cast<size_t>(slot) < Given.size()) Given[slot].reset();
}

int CountGivenBlocks(const rsPLAYINFO* player) {
    const GivenBlocks* g = BlocksOf(player);
    return g ? g->n : 0;
}
