#include "server/rules/item_throws.h"

#include "base/logger.h"
#include "gamedata/clan_code.h"
#include "gamedata/item_info.h"
#include "items/premium_item_times.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "net/protocol.h"
#include "protocol/item_throw_messages.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/players/ground_items.h"
#include "server/record/record_holdings.h"
#include "server/record/record_validation.h"
#include "server/rules/given_items.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/rules/npc_shop.h"
#include "server/world/server_world.h"
#include "skills/timed_boosts.h"
#include "world/item_serial.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr uint32_t THROWN_POTION_FAMILY = 0x04;
constexpr uint32_t FORCE_ORB_FAMILY = 0x03060000;
// A client decides how often it throws: at most this many refusal lines a second.
constexpr int REFUSAL_LINES_PER_SECOND = 16;

bool IsThrownPotion(uint32_t code) {
    return (code >> 24) == THROWN_POTION_FAMILY;
}

// The festival gift and the two premium tickets a right click uses up, with the count word the
// client's use writes into them.
constexpr uint32_t FESTIVAL_GIFT_CODE = 0x08013800;
constexpr uint32_t PREMIUM_TICKET_CODES[] = {0x080F0600, 0x080F0700};
constexpr int PLAIN_USED_MARK = 100, PREMIUM_USED_MARK = 300;

// Mend: the client uses up the festival gift (marked 100) and the premium tickets (marked 300) by
// throwing them as it throws every item it uses, but the shared used marks know neither family,
// so their throw landed on the ground where the player could pick the used item up again: a
// second item made from one. The server takes them as used as well; the client still sends their
// throw as a plain one.
bool IsUsedUpByThrow(const sITEMINFO& item) {
    if (IsUsedByThrow(item)) return true;
    if (item.code == FESTIVAL_GIFT_CODE) return item.count == PLAIN_USED_MARK;
    for (uint32_t ticket : PREMIUM_TICKET_CODES)
        if (item.code == ticket) return item.count == PREMIUM_USED_MARK;
    return false;
}

// The throw a player's answered notice announced, until it comes.
struct WaitingThrow {
    int32_t serial; // the player's serial, 0: nothing waits
    int32_t connection;
    uint32_t answered; // dwServerTick
    int32_t itemSerial, checksum;
    uint32_t code;
    int32_t amount; // a gold item's gold
};
WaitingThrow Waiting[MAX_PLAYER_CAPACITY];

WaitingThrow* WaitingOf(const rsPLAYINFO* player) {
    const int slot = PlayerSlotOf(player);
    return slot >= 0 && slot < MAX_PLAYER_CAPACITY ? &Waiting[slot] : nullptr;
}

uint32_t RefusalSecond = 0;
int RefusalLines = 0;

void LogRefusal(const rsPLAYINFO* player, const char* what, uint32_t code, int32_t serial, const char* why) {
    const uint32_t second = dwServerTick / 1000;
    if (second != RefusalSecond) {
        RefusalSecond = second;
        RefusalLines = 0;
    }
    if (RefusalLines++ >= REFUSAL_LINES_PER_SECOND) return;
    Logger::Instance()->Log(LOG_GAME,
                            "server: slot %d: ID( %s ) Name( %s ): %s of item 0x%08X/%d refused: %s",
                            PlayerSlotOf(player), player->szID, player->szName, what, code, serial, why);
}

void AnswerThrower(rsPLAYINFO* player, const void* message, int size) {
    if (player->lpsmSock) player->lpsmSock->Send(message, size, 1);
}

// The player holds it as the notice names it: the gold within his ceiling, potions while his
// counts cover one (or while potions are not counted), another item on his list (or of a code the
// lists do not follow), never from the warehouse.
bool HoldsNoticed(const rsPLAYINFO* player, const sITEM_THROW_NOTICE& n) {
    if (n.code == GOLD_ITEM_CODE) return n.amount > 0 && n.amount <= GetCarriedGoldCeiling(player);
    if (n.code == 0) return false;
    if (IsThrownPotion(n.code)) return HoldsPotions(player, n.code, 1);
    return FindCarriedItem(player, n.code, n.serial, n.checksum) != -1;
}

// The item leaves the player: a potion stack from his counts, gold from his ceiling, another item
// from his list. false (nothing changed) when he no longer holds it.
bool TakeFromPlayer(rsPLAYINFO* player, const sITEMINFO& item, int32_t amount) {
    if (item.code == GOLD_ITEM_CODE) {
        if (amount <= 0 || amount > GetCarriedGoldCeiling(player)) return false;
        player->nMoney -= amount;
        OnMoneyPaid(player, amount, THROW_MONEY_REASON);
        return true;
    }
    if (IsThrownPotion(item.code)) {
        if (!HoldsPotions(player, item.code, item.count)) return false;
        AddHeldPotions(player, item.code, -item.count);
        return true;
    }
    return TakeTrackedItem(player, item.code, item.serial, item.checksum) != -1;
}

// An item that could not land goes back to its thrower as any delivered item does, so that a full
// ground neither loses it nor leaves it his twice.
void HandBack(rsPLAYINFO* player, const sITEMINFO& item, int32_t amount) {
    if (item.code == GOLD_ITEM_CODE) {
        OnMoneyReceived(player, amount, THROW_MONEY_REASON);
        GiveGold(player, amount);
        return;
    }
    // The delivery counts a potion stack back (once).
    SendItemToPlayer(player, &item);
}

constexpr uint32_t CLAN_SCROLL_CODE = 0x06010500;

// The second text the item's name field holds after the name: the player the item names.
bool SecondName(const sITEMINFO& item, char* out, size_t outSize) {
    const size_t length = strnlen(item.name, sizeof item.name);
    if (length + 1 >= sizeof item.name || item.name[length + 1] == 0) return false;
    const size_t second = strnlen(item.name + length + 1, sizeof item.name - length - 1);
    const size_t n = second < outSize - 1 ? second : outSize - 1;
    std::memcpy(out, item.name + length + 1, n);
    out[n] = 0;
    return true;
}

// The record's end slots (in the record module's order) of the premium timers.
enum {
    END_THIRD_EYES = 0,
    END_EXP_POTION = 1,
    END_MIGHT_300 = 4,
    END_MIGHT_500 = 5,
    END_MANA_REDUCE = 6,
    END_PHOENIX_PET = 7,
    END_GUIDE_PET = 8,
    END_DRACULA_CUSPID = 9,
    END_STAMINA_REDUCE = 10,
    END_FIRST_WING = 11,
    END_WAREHOUSE_PAGE = 15
};
constexpr int KIND_MIGHT = 5, KIND_MANA_REDUCE = 6, KIND_FIRST_GUIDE_PET = 8, KIND_DRACULA_CUSPID = 12,
              KIND_STAMINA_REDUCE = 13, KIND_FIRST_WING = 14, KIND_FIRST_PAGE = 18, KIND_LAST_PAGE = 21;
constexpr int MIGHT_STRONG = 500;

// The end slot a timer of the kind keeps, -1 for a kind the record has none for.
int EndSlotOf(const sPREMIUM_TIMER& timer) {
    const int kind = timer.kind;
    if (kind >= 1 && kind <= 4) return kind - 1;
    if (kind == KIND_MIGHT) return timer.value == MIGHT_STRONG ? END_MIGHT_500 : END_MIGHT_300;
    if (kind == KIND_MANA_REDUCE) return END_MANA_REDUCE;
    if (kind == PREMIUM_PHOENIX_KIND) return END_PHOENIX_PET;
    if (kind >= KIND_FIRST_GUIDE_PET && kind < KIND_FIRST_GUIDE_PET + 4) return END_GUIDE_PET;
    if (kind == KIND_DRACULA_CUSPID) return END_DRACULA_CUSPID;
    if (kind == KIND_STAMINA_REDUCE) return END_STAMINA_REDUCE;
    if (kind >= KIND_FIRST_WING && kind < KIND_FIRST_PAGE) return END_FIRST_WING + kind - KIND_FIRST_WING;
    if (kind >= KIND_FIRST_PAGE && kind <= KIND_LAST_PAGE) return END_WAREHOUSE_PAGE;
    return -1;
}

// The grade the record keeps for the strength of the third eyes, experience and mana timers: the
// sets of an experience and a mana timer of 10, 20, 30 or 40 are grades 5 to 8, the others 0.
int TimedGradeOf(const sPREMIUM_TIMER timers[2], int count) {
    if (count < 2 || timers[0].kind != 2 || timers[1].kind != KIND_MANA_REDUCE) return 0;
    switch (timers[0].value) {
    case 10:
        return 5;
    case 20:
        return 6;
    case 30:
        return 7;
    case 40:
        return 8;
    default:
        return 0;
    }
}

bool Ahead(uint32_t end) {
    return end != 0 && static_cast<int32_t>(end - dwServerTick) > 0;
}

// A booster's use that the client's own rules refuse beside those running on the server's copy
// (one of its kind, or one that blocks it): the client keeps the item, and so does the server.
bool BoosterUseRefused(const rsPLAYINFO* player, const sITEM_THROW_NOTICE& notice) {
    BoosterUse use;
    if (!FindBoosterUse(notice.code, &use)) return false;
    // Used, not thrown to the ground: its count word is the boosters' mark, or the one a booster's
    // 100 counts as.
    const int32_t byMark = MakeItemThrowCheck(ItemUsedMark(notice.code), notice.checksum);
    const int32_t byOtherMark = MakeItemThrowCheck(ItemUsedMark(FORCE_ORB_FAMILY), notice.checksum);
    if (notice.countCheck != byMark && notice.countCheck != byOtherMark) return false;
    const rsSTORE_STATE& state = player->StoreState;
    auto runs = [&state](uint32_t running) {
        for (int i = 0; i < PLAYER_TIMED_ITEMS; ++i) {
            BoosterUse other;
            if (Ahead(state.dwItemEnd[i]) &&
                FindBoosterUse(static_cast<uint32_t>(state.itemCode[i]), &other) &&
                other.runningCode == running)
                return true;
        }
        return false;
    };
    return BoosterRefusedBeside(use.runningCode, runs);
}

// A used force orb, booster or premium item starts its time on the player's copy, which his record
// keeps from save to save: the client restores the same timers from the record the server gives.
void KeepUsedItemTime(rsPLAYINFO* player, uint32_t code) {
    rsSTORE_STATE& state = player->StoreState;
    static_assert(BOOSTER_RECORD_PLACES == PLAYER_TIMED_ITEMS);
    BoosterUse booster;
    if (FindBoosterUse(code, &booster)) {
        state.itemCode[booster.recordPlace] = static_cast<int32_t>(code);
        state.dwItemEnd[booster.recordPlace] = dwServerTick + static_cast<uint32_t>(booster.seconds) * 1000u;
        return;
    }
    if ((code & 0xFFFF0000) == FORCE_ORB_FAMILY) {
        const int seconds = GetForceOrbSeconds(static_cast<int>((code >> 8) & 0xFF));
        if (!seconds) return;
        state.orbCode = static_cast<int32_t>(code);
        state.dwOrbEnd = dwServerTick + static_cast<uint32_t>(seconds) * 1000u;
        return;
    }
    sPREMIUM_TIMER timers[2];
    int seconds = 0;
    const int count = GetPremiumTimers(code, timers, &seconds);
    for (int i = 0; i < count; ++i) {
        const int slot = EndSlotOf(timers[i]);
        if (slot < 0) continue;
        state.timedEnds[slot] = dwServerClock + seconds;
        if (slot == END_WAREHOUSE_PAGE) state.extraPage = timers[i].kind - KIND_FIRST_PAGE + 1;
        if (slot <= END_EXP_POTION || slot == END_MANA_REDUCE) state.timedGrade = TimedGradeOf(timers, count);
    }
}

} // namespace

void ClearItemThrows() {
    std::memset(Waiting, 0, sizeof Waiting);
}

eITEM_THROW_RESULT TakeThrowNotice(rsPLAYINFO* player, const void* message, int size) {
    sITEM_THROW_NOTICE notice;
    WaitingThrow* w = WaitingOf(player);
    if (!w || !ReadMessage(message, size, &notice)) return THROW_BAD_ITEM;
    *w = {};
    if (!HoldsNoticed(player, notice)) {
        LogRefusal(player, "the throw notice", notice.code, notice.serial, "not held");
        const sITEM_THROW_NOTICE refusal = MakeItemThrowRefusal(notice);
        AnswerThrower(player, &refusal, sizeof refusal);
        return THROW_NOT_HELD;
    }
    if (BoosterUseRefused(player, notice)) {
        LogRefusal(player, "the booster use", notice.code, notice.serial, "one of its kind runs");
        const sITEM_THROW_NOTICE refusal = MakeItemThrowRefusal(notice);
        AnswerThrower(player, &refusal, sizeof refusal);
        return THROW_SAME_KIND_RUNS;
    }
    *w = {player->dwSerial, player->nConnectionSeq, dwServerTick, notice.serial, notice.checksum,
          notice.code,      notice.amount};
    // The answer is the notice as it came: its words are those the client copies into its throw.
    AnswerThrower(player, &notice, sizeof notice);
    return THROW_ACCEPTED;
}

eITEM_THROW_RESULT TakeThrow(rsPLAYINFO* player, const void* message, int size, GroundItemSlot** slotOut) {
    if (slotOut) *slotOut = nullptr;
    WaitingThrow* w = WaitingOf(player);
    static sITEM_THROW_MESSAGE m; // the window thread's, under csServerUpdate
    if (!w || !ReadMessage(message, size, &m)) return THROW_BAD_ITEM;
    sITEMINFO item = m.info;
    const WaitingThrow waited = *w;
    *w = {};
    // Only the item an answered notice named, from the connection it was answered on, comes down.
    if (waited.serial != player->dwSerial || waited.connection != player->nConnectionSeq ||
        static_cast<int32_t>(dwServerTick - waited.answered) > static_cast<int32_t>(ITEM_THROW_WAIT_MS) ||
        waited.code != item.code || waited.itemSerial != item.serial || waited.checksum != item.checksum) {
        LogRefusal(player, "the throw", item.code, item.serial, "no answered notice names it");
        return THROW_UNANNOUNCED;
    }
    const bool gold = item.code == GOLD_ITEM_CODE;
    const int32_t amount = gold ? waited.amount : 0;
    if (gold) {
        if (item.reserved204 != amount) {
            LogRefusal(player, "the throw", item.code, item.serial, "another amount than announced");
            return THROW_BAD_ITEM;
        }
        // The gold on the ground is the server's own item of the amount, whatever block came.
        MakeGoldItem(&item, amount);
        StampItemSerial(&item);
    } else if (!VerifyItemChecksum(&item) || (IsThrownPotion(item.code) && item.count < 1)) {
        LogRefusal(player, "the throw", item.code, item.serial, "a block that fails its checks");
        return THROW_BAD_ITEM;
    }
    if (!TakeFromPlayer(player, item, amount)) {
        LogRefusal(player, "the throw", item.code, item.serial, "no longer held");
        return THROW_NOT_HELD;
    }
    // A used item took its effect: nothing lands, its time runs. Gold the player dropped lands as
    // any gold does.
    if (!gold && IsUsedUpByThrow(m.info)) {
        KeepUsedItemTime(player, item.code);
        if (item.code == REMOTE_SHOP_TICKET_CODE) OpenRemoteShop(player);
        return THROW_USED_UP;
    }
    ServerArea* area = AreaOfField(player->nField);
    ItemHolder holder = {};
    holder.state = 1;
    holder.item = item;
    GroundItemSlot* slot =
        area ? AddGroundItem(area, &holder, player->x >> 8, player->y >> 8, player->z >> 8, 1) : nullptr;
    if (!slot) {
        HandBack(player, item, amount);
        return THROW_HANDED_BACK;
    }
    // Where an item went is the first question of a player who misses it.
    Logger::Instance()->Log(
        LOG_GAME, "server: slot %d: ID( %s ) Name( %s ): threw 0x%08X/%d to the ground of field %d at %d, %d",
        PlayerSlotOf(player), player->szID, player->szName, item.code, item.serial, player->nField, slot->x,
        slot->z);
    BroadcastGroundItem(area, slot);
    if (slotOut) *slotOut = slot;
    return THROW_ACCEPTED;
}

int TakeItemThrowNotice(rsPLAYINFO* player, const MessageReader& m) {
    TakeThrowNotice(player, m.data(), m.size());
    return 1;
}

int TakeItemThrow(rsPLAYINFO* player, const MessageReader& m) {
    TakeThrow(player, m.data(), m.size(), nullptr);
    return 1;
}

// A named item: one that names its holder is signed, its block comes back as the bag keeps it; one
// that names another player moves its holder to him when both are of one clan, and is used up.
int TakeItemDrop(rsPLAYINFO* player, const MessageReader& m) {
    static sITEM_MESSAGE drop; // the window thread's, under csServerUpdate
    if (!ReadMessage(m.data(), m.size(), &drop)) return 0;
    const sITEMINFO& sent = drop.info;
    sITEMINFO item;
    // Mend: the block decided on is the one the server keeps for him, never the one that came: a
    // block changed in the client's hands was stamped as his before, so any item he held could
    // come back with the values he wrote into it.
    if (sent.code == 0 || sent.code == GOLD_ITEM_CODE ||
        FindCarriedItem(player, sent.code, sent.serial, sent.checksum) == -1 ||
        !FindKnownItemBlock(player, sent.code, sent.serial, sent.checksum, &item)) {
        LogRefusal(player, "the drop", sent.code, sent.serial, "not held");
        return 1;
    }
    char named[sizeof item.name];
    const bool hasName = SecondName(item, named, sizeof named);
    if (!hasName || strncasecmp(named, player->szName, sizeof player->szName) == 0) {
        // The clan scroll that names nobody yet is signed with his name after its own, and comes
        // back with an identity the server made, which its lists follow in place of the old one.
        const size_t length = strnlen(item.name, sizeof item.name);
        if (!hasName && item.code == CLAN_SCROLL_CODE && length + 2 < sizeof item.name) {
            const size_t room = sizeof item.name - length - 2;
            const size_t n = strnlen(player->szName, sizeof player->szName);
            std::memset(item.name + length + 1, 0, sizeof item.name - length - 1);
            std::memcpy(item.name + length + 1, player->szName, n < room ? n : room);
            TakeTrackedItem(player, sent.code, sent.serial, sent.checksum);
            StampGivenItem(&item);
            TrackGivenItem(player, &item);
        }
        const sITEM_MESSAGE answer = MakeItemMessage(MSG_ITEM_DROP, item, 0, 0, 0);
        AnswerThrower(player, &answer, sizeof answer);
        return 1;
    }
    rsPLAYINFO* to = FindPlayerByName(named);
    const int32_t clan = NormalizeClanCode(player->nClanCode);
    if (!to || to == player || !to->bInGame || !to->dwSerial || clan == 0 ||
        NormalizeClanCode(to->nClanCode) != clan) {
        LogRefusal(player, "the drop", item.code, item.serial, "names no clan member in the game");
        return 1;
    }
    TakeTrackedItem(player, item.code, item.serial, item.checksum);
    const sTELEPORT_ITEM_ANSWER answer = MakeTeleportItemAnswer(item, to->nField, to->x, to->y, to->z);
    AnswerThrower(player, &answer, sizeof answer);
    return 1;
}
