#include "server/rules/craftsman_rows.h"

#include "base/logger.h"
#include "gamedata/character_files.h"
#include "gamedata/item_info.h"
#include "protocol/craft_messages.h"
#include "items/process_outcomes.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/log/item_log_records.h"
#include "server/players/server_messages.h"
#include "server/record/record_holdings.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/rules/npc_talk.h"
#include "units/unit.h"
#include "world/item_serial.h"

#include <cstring>

namespace {

// The two charms of an aging: code, serial and checksum each.
constexpr int CRAFT_CHARM_KEYS_AT[2] = {956, 968};
constexpr int CRAFT_LOG_REASON = 560;
// The most items one request names: the item, the keyed materials and the two charms.
constexpr int PROCESSED_MAX = ITEM_PROCESS_KEYS + 3;
// A client decides how often it asks: at most this many refusal lines a second.
constexpr int CRAFT_REFUSALS_PER_SECOND = 16;

uint32_t CraftRefusalSecond = 0;
int CraftRefusalLines = 0;

ePROCESS_RESULT RefuseProcess(const rsPLAYINFO* player, const char* what, ePROCESS_RESULT why) {
    static const char* const Reasons[] = {"",           "",          "no window open", "an item not his",
                                          "gold short", "not served"};
    const uint32_t second = dwServerTick / 1000;
    if (second != CraftRefusalSecond) {
        CraftRefusalSecond = second;
        CraftRefusalLines = 0;
    }
    if (CraftRefusalLines++ < CRAFT_REFUSALS_PER_SECOND)
        Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) Name( %s ): the %s refused: %s",
                                PlayerSlotOf(player), player->szID, player->szName, what, Reasons[why]);
    return why;
}

struct ProcessedItem {
    uint32_t code;
    int32_t serial, checksum;
};

// The items a request names, each checked once: one named twice counts as absent, so that one
// sheltom cannot pass for two.
class ProcessedItems {
  public:
    bool Add(const rsPLAYINFO* player, const ProcessedItem& item) {
        for (int i = 0; i < n_; ++i)
            if (items_[i].code == item.code && items_[i].serial == item.serial &&
                items_[i].checksum == item.checksum)
                return false;
        if (n_ >= PROCESSED_MAX || FindCarriedItem(player, item.code, item.serial, item.checksum) == -1)
            return false;
        items_[n_++] = item;
        return true;
    }
    // Out of the player's list, onto the items taken since his save, and logged.
    void TakeAll(rsPLAYINFO* player) const {
        for (int i = 0; i < n_; ++i) {
            const ProcessedItem& item = items_[i];
            TakeTrackedItem(player, item.code, item.serial, item.checksum);
            LogItemEvent(player, static_cast<int32_t>(item.code), item.serial, item.checksum,
                         CRAFT_LOG_REASON);
        }
    }
    // All but the first (the worked item).
    void TakeMaterials(rsPLAYINFO* player) const {
        ProcessedItems rest;
        for (int i = 1; i < n_; ++i)
            rest.items_[rest.n_++] = items_[i];
        rest.TakeAll(player);
    }

  private:
    ProcessedItem items_[PROCESSED_MAX] = {};
    int n_ = 0;
};

// The worked item, as the server signed it: the block whose checksum verifies, of an item he
// carries. It is rebuilt from that block alone, whatever else the client's slot held.
bool AddWorkedItem(const rsPLAYINFO* player, sITEM_PROCESS_RECORD* record, ProcessedItems* named) {
    sITEMINFO info = record->item.info;
    if (info.code == 0 || !VerifyItemChecksum(&info) ||
        !named->Add(player, {info.code, info.serial, info.checksum}))
        return false;
    record->item = sITEM{};
    record->item.itemCode = info.code;
    record->item.info = info;
    return true;
}

bool AddMaterials(const rsPLAYINFO* player, const sITEM_PROCESS_RECORD& record, ProcessedItems* named) {
    for (int i = 0; i < ITEM_PROCESS_KEYS; ++i)
        if (record.codes[i] && !named->Add(player, {record.codes[i], record.serials[i], record.checksums[i]}))
            return false;
    return true;
}

bool AddCharms(const rsPLAYINFO* player, const sITEM_PROCESS_RECORD& record, ProcessedItems* named) {
    for (int at : CRAFT_CHARM_KEYS_AT) {
        int32_t keys[3];
        std::memcpy(keys, reinterpret_cast<const uint8_t*>(&record) + at, sizeof keys);
        if (keys[0] && !named->Add(player, {static_cast<uint32_t>(keys[0]), keys[1], keys[2]})) return false;
    }
    return true;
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

// The item the rules made: a new identity that remembers the old one (the client lets go of the
// old item by it), tracked as the player's.
void GiveMade(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record, const ProcessedItem& old) {
    sITEMINFO& made = record->item.info;
    made.dropKey2 = old.serial;
    made.dropKey3 = old.checksum;
    StampGivenItem(&made);
    record->item.itemCode = made.code;
    TrackGivenItem(player, &made);
}

void AnswerRecord(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record, uint32_t code) {
    record->size = ITEM_PROCESS_RECORD_SIZE;
    record->code = code;
    if (player->lpsmSock) player->lpsmSock->Send(record, ITEM_PROCESS_RECORD_SIZE, 1);
}

// The refusal the client reads as a failure, so that its waiting request ends; nothing was taken.
ePROCESS_RESULT AnswerCraftRefusal(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record, uint32_t code,
                                   const char* what, ePROCESS_RESULT why) {
    record->result = 0;
    AnswerRecord(player, record, code);
    return RefuseProcess(player, what, why);
}

bool TalksToNpcThat(const rsPLAYINFO* player, int32_t sNPC_SERVICES::*service) {
    const smUNIT* npc = GetTalkingNpc(player);
    return npc && npc->monsterInfo.services.*service != 0;
}

int OffersMixing(const smUNIT* npc) {
    return npc->monsterInfo.services.itemCombination != 0;
}
int OpenMixWindow(rsPLAYINFO* player, smUNIT*) {
    return SendOpenWindow6(player->lpsmSock, 0);
}
int OffersAging(const smUNIT* npc) {
    return npc->monsterInfo.services.aging != 0;
}
int OpenAgingWindow(rsPLAYINFO* player, smUNIT*) {
    return SendOpenWindow7(player->lpsmSock);
}

} // namespace

const sNPC_ROLE NpcMixRole = {"mixing craftsman", OffersMixing, OpenMixWindow};
const sNPC_ROLE NpcAgingRole = {"aging craftsman", OffersAging, OpenAgingWindow};

int64_t AgingFeeOf(int agingLevel, int price) {
    return (static_cast<int64_t>(agingLevel) + 1) * price / 2;
}

ePROCESS_RESULT TakeMixRecord(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record) {
    constexpr const char* WHAT = "mix";
    if (!TalksToNpcThat(player, &sNPC_SERVICES::itemCombination))
        return AnswerCraftRefusal(player, record, MSG_CRAFT_OPEN, WHAT, PROCESS_NO_WINDOW);
    // The rune recipes and the alchemy have windows of their own that this server does not work.
    if (record->kind == RUNE_RECIPE_KIND)
        return AnswerCraftRefusal(player, record, MSG_CRAFT_OPEN, WHAT, PROCESS_NOT_SERVED);
    ProcessedItems named;
    if (!AddWorkedItem(player, record, &named) || !AddMaterials(player, *record, &named))
        return AnswerCraftRefusal(player, record, MSG_CRAFT_OPEN, WHAT, PROCESS_NOT_HELD);
    // The client pays the item's price whatever comes of the mix.
    const int64_t fee = record->item.info.price;
    if (!CanPayFee(player, fee))
        return AnswerCraftRefusal(player, record, MSG_CRAFT_OPEN, WHAT, PROCESS_NO_GOLD);
    const ProcessedItem old = {record->item.info.code, record->item.info.serial, record->item.info.checksum};
    record->kind = 0;
    const bool mixed = EvaluateMix(record) == 1;
    // A failed mix uses up the sheltoms and leaves the item his; a mix replaces it.
    PayFee(player, fee, MIX_MONEY_REASON);
    if (mixed) {
        named.TakeAll(player);
        GiveMade(player, record, old);
    } else {
        named.TakeMaterials(player);
    }
    AnswerRecord(player, record, MSG_CRAFT_OPEN);
    return mixed ? PROCESS_DONE : PROCESS_FAILED;
}

ePROCESS_RESULT TakeAgingRecord(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record) {
    constexpr const char* WHAT = "aging";
    if (!TalksToNpcThat(player, &sNPC_SERVICES::aging))
        return AnswerCraftRefusal(player, record, MSG_ITEM_PROCESS, WHAT, PROCESS_NO_WINDOW);
    ProcessedItems named;
    if (!AddWorkedItem(player, record, &named) || !AddMaterials(player, *record, &named) ||
        !AddCharms(player, *record, &named))
        return AnswerCraftRefusal(player, record, MSG_ITEM_PROCESS, WHAT, PROCESS_NOT_HELD);
    // The fee is the server's, from the signed block: the price word the client wrote is not read.
    const int64_t fee = AgingFeeOf(record->item.info.agingLevel, record->item.info.price);
    if (!CanPayFee(player, fee))
        return AnswerCraftRefusal(player, record, MSG_ITEM_PROCESS, WHAT, PROCESS_NO_GOLD);
    record->price = static_cast<int32_t>(fee);
    const ProcessedItem old = {record->item.info.code, record->item.info.serial, record->item.info.checksum};
    // The item, its stones and charms go whatever comes of it; a lost item comes back no more.
    const int outcome = EvaluateAging(record, 0);
    PayFee(player, fee, AGING_MONEY_REASON);
    named.TakeAll(player);
    if (outcome != 0 && record->item.info.code) GiveMade(player, record, old);
    AnswerRecord(player, record, MSG_ITEM_PROCESS);
    return outcome != 0 ? PROCESS_DONE : PROCESS_FAILED;
}

int TakeMixRequest(rsPLAYINFO* player, const MessageReader& m) {
    static sITEM_PROCESS_RECORD record; // the window thread's, under csServerUpdate
    if (!m.Copy(0, ITEM_PROCESS_RECORD_SIZE, &record)) return 0;
    TakeMixRecord(player, &record);
    return 1;
}

int TakeAgingRequest(rsPLAYINFO* player, const MessageReader& m) {
    static sITEM_PROCESS_RECORD record; // the window thread's, under csServerUpdate
    if (!m.Copy(0, ITEM_PROCESS_RECORD_SIZE, &record)) return 0;
    TakeAgingRecord(player, &record);
    return 1;
}
