#include "server/rules/processed_items.h"

#include "base/logger.h"
#include "gamedata/item_info.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/log/item_log_records.h"
#include "server/record/record_holdings.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/rules/npc_talk.h"
#include "units/unit.h"

namespace {

// A client decides how often it asks: at most this many refusal lines a second.
constexpr int PROCESS_REFUSALS_PER_SECOND = 16;

uint32_t RefusalSecond = 0;
int RefusalLines = 0;

} // namespace

ePROCESS_RESULT RefuseProcess(const rsPLAYINFO* player, const char* what, ePROCESS_RESULT why) {
    static const char* const Reasons[] = {"",
                                          "",
                                          "no window open",
                                          "an item not his",
                                          "gold short",
                                          "not served",
                                          "items the rules do not take"};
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

void ProcessedItems::TakeAll(rsPLAYINFO* player, int reason) const {
    for (int i = 0; i < n_; ++i) {
        const ProcessedItem& item = items_[i];
        TakeTrackedItem(player, item.code, item.serial, item.checksum);
        LogItemEvent(player, static_cast<int32_t>(item.code), item.serial, item.checksum, reason);
    }
}

void ProcessedItems::TakeMaterials(rsPLAYINFO* player, int reason) const {
    ProcessedItems rest;
    for (int i = 1; i < n_; ++i)
        rest.items_[rest.n_++] = items_[i];
    rest.TakeAll(player, reason);
}

bool CanPayFee(const rsPLAYINFO* player, int64_t fee) {
    return fee >= 0 && fee <= GetCarriedGoldCeiling(player);
}

void PayFee(rsPLAYINFO* player, int64_t fee, int reason) {
    if (fee <= 0) return;
    const int amount = static_cast<int>(fee);
    OnMoneyPaid(player, amount, reason);
    player->nMoney -= amount;
}

void GiveMadeItem(rsPLAYINFO* player, sITEMINFO* made, const ProcessedItem& old) {
    made->dropKey2 = old.serial;
    made->dropKey3 = old.checksum;
    StampGivenItem(made);
    TrackGivenItem(player, made);
    // A potion made is one more the player's saves may hold.
    if (IsCountedPotion(made->code)) AddHeldPotions(player, made->code, made->count > 0 ? made->count : 1);
}

bool TalksToNpcThat(const rsPLAYINFO* player, int32_t sNPC_SERVICES::*service) {
    const smUNIT* npc = GetTalkingNpc(player);
    return npc && npc->monsterInfo.services.*service != 0;
}
