/*
 * Carries an item-processing request from its named items to its outcome. A request's items are
 * gathered into a ProcessedItems list that admits only what the player carries; on success the
 * list is taken and logged, the fee leaves his gold and the made item is stamped and tracked. On
 * refusal nothing is taken: the reason is logged, and the fee and items can be sent back to the
 * client. Items sent back are remembered in the player's RecordState, which links HandBackItems to
 * the later KeepHandedBackItems call on his next record.
 */
#include "server/rules/processed_items.h"

#include "base/logger.h"
#include "gamedata/item_info.h"
#include "net/connection_table.h"
#include "protocol/progress_messages.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/log/item_log_records.h"
#include "server/record/record_holdings.h"
#include "server/record/record_store.h"
#include "server/rules/given_items.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/rules/npc_talk.h"
#include "units/unit.h"
#include "world/char_record.h"

#include <algorithm>
#include <cstdint>

namespace {

// A client decides how often it asks: at most this many refusal lines a second.
constexpr int PROCESS_REFUSALS_PER_SECOND = 16;

// Both counters are shared by all players, so one client's flood of refusals also uses up the
// lines of the others for that second.
uint32_t RefusalSecond = 0;
int RefusalLines = 0;

bool SameKey(const rsITEM_KEY& key, const ProcessedItem& item) {
    return static_cast<uint32_t>(key.code) == item.code && key.key1 == item.serial &&
           key.key2 == item.checksum;
}

bool FindRecordBlock(const sCHAR_RECORD* record, int limit, const ProcessedItem& item, sITEMINFO* out) {
    return FindRecordItemBlock(record, limit, item.code, item.serial, item.checksum, out);
}

// The block the server knows of an item he holds.
bool FindKnownBlock(const rsPLAYINFO* player, const ProcessedItem& item, sITEMINFO* out) {
    return FindKnownItemBlock(player, item.code, item.serial, item.checksum, out);
}

// Keeps the list oldest first and without duplicates, so an item handed back twice takes one
// place.
void RememberHandedBack(rsPLAYINFO* player, const ProcessedItem& item) {
    rsRECORD_STATE& state = player->RecordState;
    int& n = state.nHandedBack;
    n = std::clamp(n, 0, RECORD_HANDED_BACK_ITEMS);
    for (int i = 0; i < n; ++i)
        if (SameKey(state.handedBack[i], item)) return;
    // A full list lets go of its oldest: that one's save came long ago.
    if (n == RECORD_HANDED_BACK_ITEMS) {
        // Moves entries 1 to n-1 down by one, which drops entry 0 and frees the last place for the
        // new key.
        std::copy(state.handedBack + 1, state.handedBack + n, state.handedBack);
        --n;
    }
    state.handedBack[n++] = {static_cast<int32_t>(item.code), item.serial, item.checksum};
}

} // namespace

ePROCESS_RESULT RefuseProcess(const rsPLAYINFO* player, const char* what, ePROCESS_RESULT why) {
    // Indexed by ePROCESS_RESULT, so the order must follow the enum; the two empty texts stand for
    // PROCESS_DONE and PROCESS_FAILED, which are not refusals.
    static const char* const Reasons[] = {"",
                                          "",
                                          "no window open",
                                          "an item not his",
                                          "gold short",
                                          "not served",
                                          "items the rules do not take",
                                          "the tax could not be kept"};
    // Ticks are milliseconds: 5999 gives second 5 and 6000 gives 6, so the count starts anew
    // there.
    const uint32_t second = dwServerTick / 1000;
    if (second != RefusalSecond) {
        RefusalSecond = second;
        RefusalLines = 0;
    }
    if (RefusalLines++ < PROCESS_REFUSALS_PER_SECOND)
        Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) Name( %s ): the %s refused: %s",
                                PlayerSlotOf(player), player->szID, player->szName, what, Reasons[why]);
    return why;
}

// A false answer leaves the list as it was. For an item named twice the first entry stays, so a
// caller that must refuse duplicates has to act on the result.
bool ProcessedItems::Add(const rsPLAYINFO* player, const ProcessedItem& item) {
    for (int i = 0; i < n_; ++i)
        if (items_[i].code == item.code && items_[i].serial == item.serial &&
            items_[i].checksum == item.checksum)
            return false;
    if (n_ >= PROCESSED_ITEMS_MAX || FindCarriedItem(player, item.code, item.serial, item.checksum) == -1)
        return false;
    items_[n_++] = item;
    return true;
}

// The list itself is not emptied, so a second call would take and log the same items again.
void ProcessedItems::TakeAll(rsPLAYINFO* player, int reason) const {
    for (int i = 0; i < n_; ++i) {
        const ProcessedItem& item = items_[i];
        TakeTrackedItem(player, item.code, item.serial, item.checksum);
        LogItemEvent(player, static_cast<int32_t>(item.code), item.serial, item.checksum, reason);
    }
}

void ProcessedItems::TakeMaterials(rsPLAYINFO* player, int reason) const {
    ProcessedItems rest;
    // Starts at 1 because entry 0 is the worked item, which the caller must therefore add first.
    // The entries are copied directly, since Add has already checked them.
    for (int i = 1; i < n_; ++i)
        rest.items_[rest.n_++] = items_[i];
    rest.TakeAll(player, reason);
}

bool CanPayFee(const rsPLAYINFO* player, int64_t fee) {
    return fee >= 0 && fee <= GetCarriedGoldCeiling(player);
}

// The amount is narrowed to int and the player's gold is not checked here, so CanPayFee must have
// passed for the same fee.
void PayFee(rsPLAYINFO* player, int64_t fee, int reason) {
    if (fee <= 0) return;
    const int amount = static_cast<int>(fee);
    OnMoneyPaid(player, amount, reason);
    player->nMoney -= amount;
}

// The old keys are written into the block and the new identity stamped before tracking, so that
// the player's list follows the item under its final keys. A potion with a count of 0 or less
// counts as one.
void GiveMadeItem(rsPLAYINFO* player, sITEMINFO* made, const ProcessedItem& old) {
    made->dropKey2 = old.serial;
    made->dropKey3 = old.checksum;
    StampGivenItem(made);
    TrackGivenItem(player, made);
    // A potion made is one more the player's saves may hold.
    if (IsCountedPotion(made->code)) AddHeldPotions(player, made->code, made->count > 0 ? made->count : 1);
}

// Only the client's gold changes; nMoney stays as it is, so calling this after PayFee would leave
// the two apart.
void GiveBackFee(rsPLAYINFO* player, int64_t amount) {
    if (!player || !player->lpsmSock || amount <= 0 || amount > INT32_MAX) return;
    const sMONEY_CHANGE change = MakeMoneyChange(static_cast<int32_t>(amount), true);
    player->lpsmSock->Send(&change, MONEY_CHANGE_SIZE, 1);
}

bool TalksToNpcThat(const rsPLAYINFO* player, int32_t sNPC_SERVICES::*service) {
    const smUNIT* npc = GetTalkingNpc(player);
    return npc && npc->monsterInfo.services.*service != 0;
}

int HandBackItems(rsPLAYINFO* player, const ProcessedItem* items, int n) {
    if (!player || !items || !player->lpsmSock) return 0;
    // Add serves as a filter here and its result is ignored: for A, A, B and a C he no longer
    // carries, the list holds A and B.
    ProcessedItems carried;
    for (int i = 0; i < n; ++i)
        if (items[i].code) carried.Add(player, items[i]);
    int sent = 0;
    for (int i = 0; i < carried.Count(); ++i) {
        const ProcessedItem& item = carried.At(i);
        sITEMINFO block;
        if (!FindKnownBlock(player, item, &block)) {
            Logger::Instance()->Log(
                LOG_GAME,
                "server: slot %d: ID( %s ) Name( %s ): %08X %d %d is his, but neither his "
                "record nor what he was given since holds a block of it to hand back",
                PlayerSlotOf(player), player->szID, player->szName, item.code, item.serial, item.checksum);
            continue;
        }
        // Remembered only once the send succeeds, so a later save is not made to keep an item that
        // was never delivered.
        if (SendItemToPlayer(player, &block) <= 0) continue;
        RememberHandedBack(player, item);
        ++sent;
    }
    return sent;
}

void KeepHandedBackItems(rsPLAYINFO* player, sCHAR_RECORD* record) {
    if (!player || !record) return;
    rsRECORD_STATE& state = player->RecordState;
    const int n = std::clamp(state.nHandedBack, 0, RECORD_HANDED_BACK_ITEMS);
    rsITEM_KEY kept[RECORD_HANDED_BACK_ITEMS];
    sITEMINFO blocks[RECORD_HANDED_BACK_ITEMS];
    int nKept = 0;
    // Three tests decide what stays remembered: he still carries it, the new record lacks it, and
    // a block of it is known. Of three keys, with one item sold and one already in the record,
    // only the third is kept.
    for (int i = 0; i < n; ++i) {
        const rsITEM_KEY& key = state.handedBack[i];
        const ProcessedItem item = {static_cast<uint32_t>(key.code), key.key1, key.key2};
        if (FindCarriedItem(player, item.code, item.serial, item.checksum) < 0) continue;
        if (FindRecordBlock(record, CHAR_RECORD_SIZE, item, nullptr)) continue;
        // The block is written at nKept, which advances only on success, so kept and blocks stay
        // in step and a failed lookup's place is reused.
        if (!FindKnownBlock(player, item, &blocks[nKept])) continue;
        kept[nKept++] = key;
    }
    if (nKept && !rsAddWindowItems(record, blocks, nKept))
        Logger::Instance()->Log(
            LOG_ERROR,
            "server: slot %d: ID( %s ) Name( %s ): the record has no room for the %d items "
            "handed back to it",
            PlayerSlotOf(player), player->szID, player->szName, nKept);
    // The kept keys stay remembered even when the record had no room, so the next accepted record
    // is tested for them again.
    std::copy(kept, kept + nKept, state.handedBack);
    state.nHandedBack = nKept;
    // What the record holds now (the items kept in it too) is found in it from here on.
    ForgetSavedGivenBlocks(player, record);
}
