#include "server/rules/skill_training.h"

#include "gamedata/character_files.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/npc_services.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_hooks.h"
#include "server/record/record_holdings.h"
#include "server/rules/castle_money.h"
#include "server/rules/npc_shop.h"
#include "server/rules/npc_talk.h"
#include "server/rules/processed_items.h"
#include "server/rules/server_rules.h"
#include "skills/skill_prices.h"
#include "skills/skill_record.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/quest_allowances.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int FIRST_CLASS_SKILL = 1, LAST_CLASS_SKILL = 12;
constexpr int FIRST_UPPER_SKILL = 13, LAST_UPPER_SKILL = 20;
constexpr int CLASS_POINTS_LEVEL = 10, UPPER_POINTS_LEVEL = 60;

// The levels each slot's connection paid for since its last accepted save: the bare price of each
// (a payment names no skill, so a save's new levels are matched to them by price; the bare price
// keeps the match when the tax or the character's level changes in between).
constexpr int MAX_PENDING_RAISES = 16;
struct RaiseEntry {
    int32_t connection;
    int32_t playerSerial;
    int32_t paid;
    int32_t prices[MAX_PENDING_RAISES];
};
RaiseEntry Raises[MAX_PLAYER_CAPACITY];

RaiseEntry* EntryOf(const rsPLAYINFO* player) {
    const int slot = PlayerSlotOf(player);
    if (slot < 0 || slot >= MAX_PLAYER_CAPACITY) return nullptr;
    RaiseEntry& e = Raises[slot];
    // Another connection of the slot, or another character of it, paid nothing yet.
    if (e.connection != player->nConnectionSeq || e.playerSerial != player->dwSerial)
        e = {player->nConnectionSeq, player->dwSerial, 0, {}};
    return &e;
}

int PoolOfRow(int row) {
    return row <= LAST_CLASS_SKILL ? SKILL_POOL_CLASS : SKILL_POOL_UPPER;
}

// The bare price of a level the player may be learning whose fee, with the tax, is the amount:
// the next level of a skill of a pool with a free point, counted from the last accepted save and
// past as many levels as he paid for since. -1 when no such level costs the amount. *fee: that
// level's fee before the tax.
int32_t PriceOfPaidLevel(const rsPLAYINFO* player, int32_t amount, int pending, int32_t* fee) {
    const uint8_t* held = player->RecordState.skillLevels;
    const int tax = GetCastleTaxPercent();
    for (int row = FIRST_CLASS_SKILL; row <= LAST_UPPER_SKILL; ++row) {
        if (GetServerFreeSkillPoints(player, PoolOfRow(row)) <= 0) continue;
        for (int level = held[row]; level < SKILL_LEVEL_MAX && level <= held[row] + pending; ++level) {
            *fee = SkillLevelFee(row - 1, level, player->CharInfo.level);
            if (ShopPriceWithTax(*fee, 1, tax) == amount) return SkillRaisePrice(row - 1, level);
        }
    }
    return -1;
}

// The fee whose price with the tax is the amount, or -1 when the amount is no such price.
int32_t UntaxedFee(int32_t amount, int tax) {
    const int64_t estimate = int64_t{amount} * 100 / (100 + std::max(tax, 0));
    for (int64_t fee = std::max<int64_t>(estimate - 2, 0); fee <= estimate + 2; ++fee)
        if (ShopPriceWithTax(static_cast<int32_t>(fee), 1, tax) == amount) return static_cast<int32_t>(fee);
    return -1;
}

// Matches each level a save adds to a payment of its price; 1 when all were paid for. The entry
// is left without the matched payments.
int MatchRaises(RaiseEntry& e, const uint8_t* accepted, const uint8_t* saved) {
    for (int row = FIRST_CLASS_SKILL; row <= LAST_UPPER_SKILL; ++row) {
        for (int level = accepted[row]; level < saved[row]; ++level) {
            const int32_t price = SkillRaisePrice(row - 1, level);
            int32_t* end = e.prices + e.paid;
            int32_t* hit = std::find(e.prices, end, price);
            if (hit == end) return 0;
            *hit = end[-1];
            --e.paid;
        }
    }
    return 1;
}

// A copy of the payments the player's connection made since its last accepted save.
RaiseEntry PaidOf(const rsPLAYINFO* player) {
    const int slot = PlayerSlotOf(player);
    const RaiseEntry none{};
    RaiseEntry e = slot >= 0 && slot < MAX_PLAYER_CAPACITY ? Raises[slot] : none;
    if (e.connection != player->nConnectionSeq || e.playerSerial != player->dwSerial) e = none;
    return e;
}

const sCHAR_RECORD* CachedRecord(const rsPLAYINFO* player) {
    return player->lpRecordDataBuff ? reinterpret_cast<const sCHAR_RECORD*>(player->lpRecordDataBuff)
                                    : nullptr;
}

int Sum(const uint8_t* levels, int first, int last) {
    int sum = 0;
    for (int i = first; i <= last; ++i)
        sum += levels[i];
    return sum;
}

int TrainsSkills(const smUNIT* npc) {
    return npc->monsterInfo.services.skillTraining != 0;
}
// The plain training: the client opens the trainer's menu with the skill window in raise mode.
int OpenTraining(rsPLAYINFO* player, smUNIT*) {
    if (!player->lpsmSock) return 0;
    const sCLASS_MASTER m = MakeClassMaster(CLASS_MASTER_TRAINING);
    return player->lpsmSock->Send(&m, sizeof m, 1);
}

} // namespace

const sNPC_ROLE NpcTrainerRole = {"skill trainer", TrainsSkills, OpenTraining};

int GetPaidSkillRaises(const rsPLAYINFO* player) {
    if (!player) return 0;
    const int slot = PlayerSlotOf(player);
    if (slot < 0 || slot >= MAX_PLAYER_CAPACITY) return 0;
    const RaiseEntry& e = Raises[slot];
    return e.connection == player->nConnectionSeq && e.playerSerial == player->dwSerial ? e.paid : 0;
}

int GetPaidSkillLevel(const rsPLAYINFO* player, int row) {
    if (!player || row < FIRST_CLASS_SKILL || row > LAST_UPPER_SKILL) return 0;
    int level = player->RecordState.skillLevels[row];
    RaiseEntry e = PaidOf(player);
    for (; level < SKILL_LEVEL_MAX; ++level) {
        int32_t* end = e.prices + std::clamp(e.paid, 0, MAX_PENDING_RAISES);
        int32_t* hit = std::find(e.prices, end, SkillRaisePrice(row - 1, level));
        if (hit == end) break;
        *hit = end[-1];
        --e.paid;
    }
    return level;
}

int GetServerFreeSkillPoints(const rsPLAYINFO* player, int pool) {
    if (!player) return 0;
    const int level = player->CharInfo.level;
    const sCHAR_RECORD* record = CachedRecord(player);
    const int flagsA = record ? record->game.questRewardFlags : 0;
    const int flagsB = record ? record->game.levelQuestFlags : 0;
    const uint8_t* held = player->RecordState.skillLevels;
    int allowed = 0, used = 0;
    if (pool == SKILL_POOL_CLASS) {
        if (level < CLASS_POINTS_LEVEL) return 0;
        allowed = (level - 8) / 2 + GetQuestSkillPointBonus(level, flagsA);
        used = Sum(held, FIRST_CLASS_SKILL, LAST_CLASS_SKILL);
    } else if (pool == SKILL_POOL_UPPER) {
        if (level < UPPER_POINTS_LEVEL) return 0;
        allowed = (level - 58) / 2 + GetQuestTier4SkillPointBonus(level, flagsB);
        used = Sum(held, FIRST_UPPER_SKILL, LAST_UPPER_SKILL);
    } else {
        return 0;
    }
    return std::max(allowed - used - GetPaidSkillRaises(player), 0);
}

eSERVICE_PAYMENT_RESULT TakeServicePayment(rsPLAYINFO* player, const sSERVICE_PAYMENT& payment) {
    if (!player) return PAYMENT_BAD_KIND;
    if (payment.kind != SERVICE_SKILL_FEE && payment.kind != SERVICE_WARP_FEE) return PAYMENT_BAD_KIND;
    // A negative fee would be gold made from nothing.
    if (payment.amount < 0 || payment.amount > GetCarriedGoldCeiling(player)) return PAYMENT_BAD_AMOUNT;
    int32_t untaxed = payment.amount;
    if (payment.kind == SERVICE_SKILL_FEE) {
        const smUNIT* npc = GetTalkingNpc(player);
        if (!npc || !TrainsSkills(npc)) return PAYMENT_NO_TRAINER;
        RaiseEntry* e = EntryOf(player);
        if (!e) return PAYMENT_NO_POINTS;
        if (GetServerFreeSkillPoints(player, SKILL_POOL_CLASS) +
                    GetServerFreeSkillPoints(player, SKILL_POOL_UPPER) <=
                0 ||
            e->paid >= MAX_PENDING_RAISES) // the client saves after each level; more is no player
            return PAYMENT_NO_POINTS;
        // Mend: the amount was taken as the client named it, so a level could be had for any fee
        // down to nothing. Only the fee of a level the player may be learning is taken.
        const int32_t price = PriceOfPaidLevel(player, payment.amount, e->paid, &untaxed);
        if (price < 0) return PAYMENT_WRONG_PRICE;
        // The fee's tax is the castle's, as a shop's is, on disk before anything else moves.
        if (!DepositCastleTax(player, int64_t{payment.amount} - untaxed)) return PAYMENT_NOT_KEPT;
        e->prices[e->paid++] = price;
    } else {
        // Mend: a paid warp's amount carries the castle's tax as a shop's price does, but the tax
        // left the player and reached no treasury: gold lost. The part of the amount above the fee
        // it is the taxed price of goes to the castle; an amount that is no taxed price is taken
        // whole, as before.
        const int32_t fee = UntaxedFee(payment.amount, GetCastleTaxPercent());
        if (fee >= 0 && !DepositCastleTax(player, int64_t{payment.amount} - fee)) return PAYMENT_NOT_KEPT;
    }
    player->nMoney -= payment.amount;
    OnMoneyPaid(player, payment.amount, SERVICE_MONEY_REASON);
    return PAYMENT_TAKEN;
}

int CheckSkillRaises(const rsPLAYINFO* player, const uint8_t* accepted, const uint8_t* saved) {
    if (!player || !accepted || !saved) return 0;
    RaiseEntry e = PaidOf(player);
    return MatchRaises(e, accepted, saved);
}

int TrimUnpaidSkillRaises(const rsPLAYINFO* player, const uint8_t* accepted, uint8_t* saved) {
    if (!player || !accepted || !saved) return 0;
    RaiseEntry e = PaidOf(player);
    int trimmed = 0;
    for (int row = FIRST_CLASS_SKILL; row <= LAST_UPPER_SKILL; ++row) {
        for (int level = accepted[row]; level < saved[row]; ++level) {
            int32_t* end = e.prices + e.paid;
            int32_t* hit = std::find(e.prices, end, SkillRaisePrice(row - 1, level));
            if (hit != end) {
                *hit = end[-1];
                --e.paid;
                continue;
            }
            trimmed += saved[row] - level;
            saved[row] = static_cast<uint8_t>(level);
            break;
        }
    }
    return trimmed;
}

void UseSkillRaises(rsPLAYINFO* player, const uint8_t* accepted, const uint8_t* saved) {
    if (!player || !accepted || !saved) return;
    RaiseEntry* e = EntryOf(player);
    if (!e) return;
    // An accepted save passed CheckSkillRaises: every level it adds has its payment.
    MatchRaises(*e, accepted, saved);
}

void ForgetSkillRaises() {
    std::memset(Raises, 0, sizeof Raises);
}

int TakeServicePaymentMessage(rsPLAYINFO* player, const MessageReader& m) {
    sSERVICE_PAYMENT payment;
    if (!ReadMessage(m.data(), m.size(), &payment)) return 0;
    // A refused payment is still a well-formed message.
    const eSERVICE_PAYMENT_RESULT result = TakeServicePayment(player, payment);
    // Mend: the client takes a skill's fee from its gold and raises the level as it sends the
    // payment, and nothing told it of a refusal: it showed gold the server's copy still holds, and
    // its next save lost that gold. A fee refused after its amount was found within his gold comes
    // back (the level it raised is taken off his next save, record_store). An amount past his gold
    // is no fee his client took: nothing comes back for it.
    switch (result) {
    case PAYMENT_WRONG_PRICE:
    case PAYMENT_NO_TRAINER:
    case PAYMENT_NO_POINTS:
    case PAYMENT_NOT_KEPT:
        GiveBackFee(player, payment.amount);
        break;
    default:
        break;
    }
    return 1;
}
