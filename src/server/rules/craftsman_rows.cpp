#include "server/rules/craftsman_rows.h"

#include "base/logger.h"
#include "gamedata/character_files.h"
#include "gamedata/item_info.h"
#include "protocol/craft_messages.h"
#include "items/process_outcomes.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/item_processing_messages.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/log/item_log_records.h"
#include "server/players/server_messages.h"
#include "server/record/record_holdings.h"
#include "server/rules/castle_money.h"
#include "server/rules/given_items.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/rules/npc_talk.h"
#include "server/rules/server_rules.h"
#include "server/rules/wing_exchange.h"
#include "units/unit.h"
#include "world/castle_siege.h"
#include "world/item_serial.h"

#include <algorithm>
#include <cstring>

namespace {

// The requests that share the alchemy's message: the alchemy names this in place of an item, the
// wing exchange is of kind 0 and an event's exchange of kind 2.
constexpr uint32_t ALCHEMY_REQUEST_ITEM = 1000;
constexpr int32_t WING_EXCHANGE_KIND = 0;

// The two charms of an aging: code, serial and checksum each.
constexpr int CRAFT_CHARM_KEYS_AT[2] = {956, 968};
constexpr int CRAFT_LOG_REASON = 560;
static_assert(ITEM_PROCESS_KEYS + 3 <= PROCESSED_ITEMS_MAX);

// The worked item, as the server signed it: the block whose checksum verifies, of an item he
// carries. It is rebuilt from that block alone, whatever else the client's slot held.
bool AddWorkedItem(const rsPLAYINFO* player, sITEM_PROCESS_RECORD* record, ProcessedItems* named) {
    sITEMINFO info = record->item.info;
    if (info.code == 0 || !VerifyItemChecksum(&info) ||
        !named->Add(player, {info.code, info.serial, info.checksum}))
        return false;
    // Mend: the checksum leaves out the aging level, the mixed and aged marks and the maturing
    // words, and the rules read them as the client wrote them: a client that lowered an item's
    // level aged it on the plan and the odds of a cheaper level, and one that cleared the mixed
    // mark aged a mixed item. Where the server keeps the item's block, that block is the item,
    // but for the maturing count, which the client counts as the item is used.
    sITEMINFO known;
    if (FindKnownItemBlock(player, info.code, info.serial, info.checksum, &known)) {
        known.maturingCount = info.maturingCount;
        info = known;
    }
    record->item = sITEM{};
    record->item.itemCode = info.code;
    record->item.info = info;
    return true;
}

// Mend: the aging window refuses a unique item, one still maturing from its last aging, a gift
// and an item of special kind 3, but the server's rules did not, so a client that skipped its own
// check aged a maturing item and restarted its maturing. The server refuses them on its own copy,
// before anything is taken.
bool RefusedByAgingWindow(const sITEMINFO& item) {
    constexpr int16_t MATURING = 1, GIFT_MARK = 2;
    constexpr int32_t NEVER_AGED_KIND = 3;
    return item.unique != 0 || item.maturingState == MATURING || item.originMark == GIFT_MARK ||
           item.specialKind == NEVER_AGED_KIND;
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

// The item the rules made, given to the player in place of the old one.
void GiveMade(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record, const ProcessedItem& old) {
    GiveMadeItem(player, &record->item.info, old);
    record->item.itemCode = record->item.info.code;
}

void AnswerRecord(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record, uint32_t code) {
    record->size = ITEM_PROCESS_RECORD_SIZE;
    record->code = code;
    if (player->lpsmSock) player->lpsmSock->Send(record, ITEM_PROCESS_RECORD_SIZE, 1);
}

// What the window lets go of as it reads a failure: the mixing window the materials (its item goes
// back to the bag), the aging window everything it held: the item, the stones and the charms.
int LetGoOnFailure(const sITEM_PROCESS_RECORD& record, uint32_t code, ProcessedItem* out) {
    int n = 0;
    if (code == MSG_ITEM_PROCESS)
        out[n++] = {record.item.info.code, record.item.info.serial, record.item.info.checksum};
    for (int i = 0; i < ITEM_PROCESS_KEYS; ++i)
        out[n++] = {record.codes[i], record.serials[i], record.checksums[i]};
    if (code == MSG_ITEM_PROCESS)
        for (int at : CRAFT_CHARM_KEYS_AT) {
            int32_t keys[3];
            std::memcpy(keys, reinterpret_cast<const uint8_t*>(&record) + at, sizeof keys);
            out[n++] = {static_cast<uint32_t>(keys[0]), keys[1], keys[2]};
        }
    return n;
}

// Mend: the client pays the mix and the aging with the castle's tax; the server took the bare fee,
// so the tax left the player's gold at his next save and reached no one. The fee with its tax is
// what he pays, and the tax is the treasury's, as a shop's is.
int64_t WithCastleTax(int64_t fee) {
    // The rate as the client holds it.
    return CastleTaxedPrice(
        fee, std::clamp(GetCastleTaxPercent(), CASTLE_TAX_MIN_PERCENT, CASTLE_TAX_MAX_PERCENT));
}
// The fee's tax goes to the treasury first, in the castle file and his record before anything else
// moves: false when it could not be kept (nothing moved, and the request is refused).
bool KeepFeeTax(rsPLAYINFO* player, int64_t fee) {
    return DepositCastleTax(player, WithCastleTax(fee) - fee) != 0;
}

// What the window took of the player's gold for a request the server refuses: the mixing window
// pays its item's price with the castle's tax as it reads the failure; the aging window paid its fee
// with the tax as it sent the request (nothing when the keeper ages for nothing, or when his gold
// did not cover it). The aging fee the client wrote is held to the item's own.
int64_t FeeTakenFor(const rsPLAYINFO* player, const sITEM_PROCESS_RECORD& record, uint32_t code) {
    const sITEMINFO& item = record.item.info;
    if (!item.code || item.price <= 0) return 0;
    if (code == MSG_CRAFT_OPEN) return WithCastleTax(item.price);
    if (code != MSG_ITEM_PROCESS || record.price <= 0) return 0;
    const int64_t taxed =
        WithCastleTax(std::min<int64_t>(record.price, AgingFeeOf(item.agingLevel, item.price)));
    return taxed <= GetCarriedGoldCeiling(player) ? taxed : 0;
}

// The refusal the client reads as a failure, so that its waiting request ends; nothing was taken,
// the fee its window took is given back, and what the window lets go of as it reads it comes back.
ePROCESS_RESULT AnswerCraftRefusal(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record, uint32_t code,
                                   const char* what, ePROCESS_RESULT why) {
    GiveBackFee(player, FeeTakenFor(player, *record, code));
    record->result = 0;
    AnswerRecord(player, record, code);
    ProcessedItem named[PROCESSED_ITEMS_MAX];
    HandBackItems(player, named, LetGoOnFailure(*record, code, named));
    return RefuseProcess(player, what, why);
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

// A rune recipe: the item and exactly the runes one rune code needs, each fitting the item's level.
// The outcome rules give the item back; it is paid its price (nothing for an item of the free
// level) and comes back under a new identity like a mixed one.
ePROCESS_RESULT TakeRuneRecipe(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record) {
    constexpr const char* WHAT = "rune recipe";
    ProcessedItems named;
    if (!AddWorkedItem(player, record, &named) || !AddMaterials(player, *record, &named))
        return AnswerCraftRefusal(player, record, MSG_CRAFT_OPEN, WHAT, PROCESS_NOT_HELD);
    const sITEMINFO& item = record->item.info;
    const uint32_t rune = named.Count() > 1 ? named.At(1).code : 0;
    bool runesFit = RunesNeeded(rune) == named.Count() - 1 && RuneFitsLevel(rune, item.reqLevel);
    for (int i = 1; i < named.Count(); ++i)
        runesFit = runesFit && named.At(i).code == rune;
    if (!runesFit) return AnswerCraftRefusal(player, record, MSG_CRAFT_OPEN, WHAT, PROCESS_WRONG_ITEMS);
    const int64_t fee = item.reqLevel == RUNE_FREE_LEVEL ? 0 : item.price;
    if (!CanPayFee(player, WithCastleTax(fee)))
        return AnswerCraftRefusal(player, record, MSG_CRAFT_OPEN, WHAT, PROCESS_NO_GOLD);
    const ProcessedItem old = {item.code, item.serial, item.checksum};
    if (EvaluateMix(record) != RUNE_RECIPE_KIND)
        return AnswerCraftRefusal(player, record, MSG_CRAFT_OPEN, WHAT, PROCESS_WRONG_ITEMS);
    if (!KeepFeeTax(player, fee))
        return AnswerCraftRefusal(player, record, MSG_CRAFT_OPEN, WHAT, PROCESS_NOT_KEPT);
    PayFee(player, WithCastleTax(fee), MIX_MONEY_REASON);
    named.TakeAll(player, CRAFT_LOG_REASON);
    GiveMade(player, record, old);
    AnswerRecord(player, record, MSG_CRAFT_OPEN);
    return PROCESS_DONE;
}

// The quest weapon: its counting kills send it for its upgrade wherever the player stands, with no
// craftsman, stones or fee. The stages it counts at.
constexpr int32_t QUEST_WEAPON_SPECIAL_KIND = 7;
constexpr int QUEST_WEAPON_FIRST_STAGE = 1, QUEST_WEAPON_LAST_STAGE = 3;

// A quest weapon's upgrade the server does not take: the failure is answered and nothing is handed
// back, for the client keeps the weapon in its bag while it waits (it sent a copy).
ePROCESS_RESULT RefuseQuestWeapon(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record, ePROCESS_RESULT why) {
    record->result = 0;
    AnswerRecord(player, record, MSG_ITEM_PROCESS);
    return RefuseProcess(player, "quest weapon", why);
}

// The upgrade: the weapon he carries, in the block the server signed, counted down at a stage the
// quest counts; it grows by the quest's rules and comes back under a new identity, the old leaving
// his list in the same step. Its kind and stage are read from the server's copy of the block (the
// checksum covers neither); the count of kills is the client's alone.
ePROCESS_RESULT TakeQuestWeaponRecord(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record) {
    for (int i = 0; i < ITEM_PROCESS_KEYS; ++i)
        if (record->codes[i]) return RefuseQuestWeapon(player, record, PROCESS_WRONG_ITEMS);
    ProcessedItems named;
    sITEMINFO known;
    // The client's block, which a refusal names back: its client knows the answer by its kind.
    const sITEMINFO sent = record->item.info;
    auto refuse = [&](ePROCESS_RESULT why) {
        record->item.info = sent;
        return RefuseQuestWeapon(player, record, why);
    };
    if (!AddWorkedItem(player, record, &named) ||
        !FindKnownItemBlock(player, sent.code, sent.serial, sent.checksum, &known))
        return refuse(PROCESS_NOT_HELD);
    if (known.specialKind != QUEST_WEAPON_SPECIAL_KIND || known.maturingState < QUEST_WEAPON_FIRST_STAGE ||
        known.maturingState > QUEST_WEAPON_LAST_STAGE || sent.maturingCount >= 1)
        return refuse(PROCESS_WRONG_ITEMS);
    const int16_t counted = sent.maturingCount;
    record->item.info = known;
    record->item.info.maturingCount = counted;
    const ProcessedItem old = {known.code, known.serial, known.checksum};
    EvaluateAging(record, 0);
    named.TakeAll(player, CRAFT_LOG_REASON);
    GiveMade(player, record, old);
    AnswerRecord(player, record, MSG_ITEM_PROCESS);
    return PROCESS_DONE;
}

} // namespace

const sNPC_ROLE NpcMixRole = {"mixing craftsman", OffersMixing, OpenMixWindow};
const sNPC_ROLE NpcAgingRole = {"aging craftsman", OffersAging, OpenAgingWindow};

ePROCESS_RESULT TakeMixRecord(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record) {
    constexpr const char* WHAT = "mix";
    if (!TalksToNpcThat(player, &sNPC_SERVICES::itemCombination))
        return AnswerCraftRefusal(player, record, MSG_CRAFT_OPEN, WHAT, PROCESS_NO_WINDOW);
    if (record->kind == RUNE_RECIPE_KIND) return TakeRuneRecipe(player, record);
    ProcessedItems named;
    if (!AddWorkedItem(player, record, &named) || !AddMaterials(player, *record, &named))
        return AnswerCraftRefusal(player, record, MSG_CRAFT_OPEN, WHAT, PROCESS_NOT_HELD);
    // The client pays the item's price whatever comes of the mix.
    const int64_t fee = record->item.info.price;
    if (!CanPayFee(player, WithCastleTax(fee)))
        return AnswerCraftRefusal(player, record, MSG_CRAFT_OPEN, WHAT, PROCESS_NO_GOLD);
    if (!KeepFeeTax(player, fee))
        return AnswerCraftRefusal(player, record, MSG_CRAFT_OPEN, WHAT, PROCESS_NOT_KEPT);
    const ProcessedItem old = {record->item.info.code, record->item.info.serial, record->item.info.checksum};
    record->kind = 0;
    const bool mixed = EvaluateMix(record) == 1;
    // A failed mix uses up the sheltoms and leaves the item his; a mix replaces it.
    PayFee(player, WithCastleTax(fee), MIX_MONEY_REASON);
    if (mixed) {
        named.TakeAll(player, CRAFT_LOG_REASON);
        GiveMade(player, record, old);
    } else {
        named.TakeMaterials(player, CRAFT_LOG_REASON);
    }
    AnswerRecord(player, record, MSG_CRAFT_OPEN);
    return mixed ? PROCESS_DONE : PROCESS_FAILED;
}

ePROCESS_RESULT TakeAgingRecord(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record) {
    constexpr const char* WHAT = "aging";
    if (record->item.info.specialKind == QUEST_WEAPON_SPECIAL_KIND)
        return TakeQuestWeaponRecord(player, record);
    if (!TalksToNpcThat(player, &sNPC_SERVICES::aging))
        return AnswerCraftRefusal(player, record, MSG_ITEM_PROCESS, WHAT, PROCESS_NO_WINDOW);
    ProcessedItems named;
    if (!AddWorkedItem(player, record, &named) || !AddMaterials(player, *record, &named) ||
        !AddCharms(player, *record, &named))
        return AnswerCraftRefusal(player, record, MSG_ITEM_PROCESS, WHAT, PROCESS_NOT_HELD);
    if (RefusedByAgingWindow(record->item.info))
        return AnswerCraftRefusal(player, record, MSG_ITEM_PROCESS, WHAT, PROCESS_WRONG_ITEMS);
    // The fee is the server's, from the signed block: the price word the client wrote is not read.
    const int64_t fee = AgingFeeOf(record->item.info.agingLevel, record->item.info.price);
    if (!CanPayFee(player, WithCastleTax(fee)))
        return AnswerCraftRefusal(player, record, MSG_ITEM_PROCESS, WHAT, PROCESS_NO_GOLD);
    if (!KeepFeeTax(player, fee))
        return AnswerCraftRefusal(player, record, MSG_ITEM_PROCESS, WHAT, PROCESS_NOT_KEPT);
    record->price = static_cast<int32_t>(fee);
    const ProcessedItem old = {record->item.info.code, record->item.info.serial, record->item.info.checksum};
    // The item, its stones and charms go whatever comes of it; a lost item comes back no more.
    const int outcome = EvaluateAging(record, 0);
    PayFee(player, WithCastleTax(fee), AGING_MONEY_REASON);
    named.TakeAll(player, CRAFT_LOG_REASON);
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

int TakeCraftRequest(rsPLAYINFO* player, const MessageReader& m) {
    static sITEM_PROCESS_RECORD record; // the window thread's, under csServerUpdate
    if (!m.Copy(0, ITEM_PROCESS_RECORD_SIZE, &record)) return 0;
    const bool alchemy = record.item.itemCode == ALCHEMY_REQUEST_ITEM;
    // A handed-in puzzle is of kind 0 too: its pieces are no step's items, and it is refused there.
    if (record.kind == WING_EXCHANGE_KIND && !alchemy) {
        TakeWingExchangeRecord(player, &record);
        return 1;
    }
    // What the alchemy makes, and what an event's exchange gives for its items, is not this
    // server's: no table says. The refusal names no item, so that the client ends its wait and
    // lets go of none of the items it sent.
    std::memset(record.codes, 0, sizeof record.codes);
    std::memset(record.serials, 0, sizeof record.serials);
    std::memset(record.checksums, 0, sizeof record.checksums);
    record.item = sITEM{};
    record.price = 0;
    AnswerCraftRefusal(player, &record, MSG_CRAFT_REQUEST, alchemy ? "alchemy" : "event exchange",
                       PROCESS_NOT_SERVED);
    return 1;
}

int TakeAgingRequest(rsPLAYINFO* player, const MessageReader& m) {
    static sITEM_PROCESS_RECORD record; // the window thread's, under csServerUpdate
    if (!m.Copy(0, ITEM_PROCESS_RECORD_SIZE, &record)) return 0;
    TakeAgingRecord(player, &record);
    return 1;
}
