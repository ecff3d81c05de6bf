#include "server/rules/npc_events.h"

#include "gamedata/character_files.h"
#include "gamedata/item_definitions.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/event_messages.h"
#include "protocol/progress_messages.h"
#include "server/core/player_info.h"
#include "server/core/server_hooks.h"
#include "server/players/server_messages.h"
#include "server/record/record_holdings.h"
#include "server/rules/grand_fury_fight.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/rules/npc_talk.h"
#include "server/world/clock_events.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "world/event_arena_areas.h"
#include "world/field_record.h"

#include <cstring>

namespace {

// What each player slot paid, for the player who paid it (a link taken back keeps it).
struct PayEntry {
    int32_t playerSerial;
    int32_t feePaid;
    int64_t fightPaid; // the hour serial of the fight the move was paid for, 0 none
    int32_t told;      // the entrance's opening was sent for that fight
};
PayEntry Payments[MAX_PLAYER_CAPACITY];

PayEntry* EntryOf(const rsPLAYINFO* player, bool claim) {
    const int slot = PlayerSlotOf(player);
    if (slot < 0 || slot >= MAX_PLAYER_CAPACITY) return nullptr;
    PayEntry& e = Payments[slot];
    if (!player->dwSerial) return nullptr;
    if (e.playerSerial != player->dwSerial) {
        if (!claim) return nullptr;
        e = {player->dwSerial, 0, 0, 0};
    }
    return &e;
}

// The server's local time: the hour it is in, as a serial that no other hour of any day shares, and
// the countdown to its end.
struct FightClock {
    int64_t hour;
    int countdown;
};
FightClock Now() {
    SYSTEMTIME t{};
    ClockEventsLocalTime(&t);
    const int64_t day = (int64_t{t.wYear} * 13 + t.wMonth) * 32 + t.wDay;
    return {day * 24 + t.wHour, GetGrandFuryCountdown(t.wMinute, t.wSecond)};
}

bool EntranceOpen(int countdown) {
    return countdown >= GRANDFURY_ENTRANCE_LAST && countdown <= GRANDFURY_ENTRANCE_FIRST;
}

int IsEventKeeper(const smUNIT* npc) {
    return npc->monsterInfo.services.eventTicketOffice != 0;
}

bool TalksToKeeper(const rsPLAYINFO* player) {
    const smUNIT* npc = GetTalkingNpc(player);
    return npc && IsEventKeeper(npc);
}

int SendLayout(rsPLAYINFO* player, const void* message, int size) {
    return player->lpsmSock ? player->lpsmSock->Send(message, size, 1) : 0;
}

int SendWindowState(rsPLAYINFO* player, int countdown) {
    const sGRANDFURY_STATE m = MakeGrandFuryState(GetGrandFuryWindowState(countdown),
                                                  GetGrandFurySelector(Now().hour), countdown, 0);
    return SendLayout(player, &m, sizeof m);
}

// The server decided the move: its copy of the player is where the client is sent.
void MovePlayer(rsPLAYINFO* player, int field, int x, int z) {
    WarpPlayer(player, x * 256, z * 256, field);
    player->nField = field;
}
void MoveToFieldStart(rsPLAYINFO* player, int field) {
    MovePlayer(player, field, FieldTable[field].DefaultStartX, FieldTable[field].DefaultStartZ);
}

// The talk opens the boss event's window: with the entry while the arena's entrance is open.
int OpenEventWindow(rsPLAYINFO* player, smUNIT*) {
    return SendWindowState(player, Now().countdown);
}

void TakeGold(rsPLAYINFO* player, int32_t amount) {
    player->nMoney -= amount;
    OnMoneyPaid(player, amount, EVENT_MONEY_REASON);
}

// Mend: the window's client sends the move without spending its price (unlike the fee's box, which
// spends before it sends), so the server that took the price tells it to spend the same, untaxed.
// Without it the client kept showing the gold and its next save claimed gold the server does not
// hold.
void TellGoldSpent(rsPLAYINFO* player, int32_t amount) {
    const sMONEY_CHANGE change = MakeMoneyChange(amount, false);
    SendLayout(player, &change, sizeof change);
}

eEVENT_RESULT MoveToArea(rsPLAYINFO* player) {
    if (!TalksToKeeper(player)) return EVENT_NO_KEEPER;
    // The server's level decides, not the one the request carries.
    const int level = player->CharInfo.level;
    if (level < GRANDFURY_AREA_LEVEL) return EVENT_LOW_LEVEL;
    const int64_t price = int64_t{level} * GRANDFURY_AREA_PRICE_PER_LEVEL;
    if (price > GetCarriedGoldCeiling(player)) return EVENT_NO_GOLD;
    PayEntry* e = EntryOf(player, true);
    if (!e) return EVENT_REFUSED;
    const FightClock now = Now();
    // A second move for the same fight would charge twice for one entry.
    if (e->fightPaid == now.hour) return EVENT_PAID_ALREADY;
    TakeGold(player, static_cast<int32_t>(price));
    TellGoldSpent(player, static_cast<int32_t>(price));
    e->fightPaid = now.hour;
    e->told = 0;
    MoveToFieldStart(player, GRANDFURY_AREA_FIELD);
    if (EntranceOpen(now.countdown) && SendWindowState(player, now.countdown)) e->told = 1;
    return EVENT_DONE;
}

eEVENT_RESULT EnterArena(rsPLAYINFO* player) {
    if (!HasPaidGrandFury(player)) return EVENT_NOT_PAID;
    if (!EntranceOpen(Now().countdown)) return EVENT_CLOSED;
    MovePlayer(player, GRANDFURY_AREA_FIELD, GRANDFURY_ARENA_X, GRANDFURY_ARENA_Z);
    return EVENT_DONE;
}

} // namespace

const sNPC_ROLE NpcEventRole = {"event keeper", IsEventKeeper, OpenEventWindow};

int64_t GetEventHour() {
    return Now().hour;
}

int GetGrandFurySelector(int64_t paidHour) {
    return static_cast<int>(paidHour & 1);
}

int HasPaidFightOf(const rsPLAYINFO* player, int64_t paidHour) {
    const PayEntry* e = player ? EntryOf(player, false) : nullptr;
    return e && paidHour && e->fightPaid == paidHour ? 1 : 0;
}

int GetGrandFuryCountdown(int minute, int second) {
    return 3600 - (minute * 60 + second);
}

int GetGrandFuryWindowState(int countdown) {
    return EntranceOpen(countdown) ? GRANDFURY_STATE_ENTRANCE : GRANDFURY_STATE_COUNTDOWN;
}

eEVENT_RESULT TakeEventFee(rsPLAYINFO* player, const sEVENT_FEE& fee) {
    if (!player) return EVENT_REFUSED;
    if (!TalksToKeeper(player)) return EVENT_NO_KEEPER;
    // The fee is the server's level's, in gold; anything else would buy the entry for less.
    if (fee.itemCode != EVENT_FEE_ITEM_CODE ||
        int64_t{fee.amount} != int64_t{player->CharInfo.level} * EVENT_FEE_PER_LEVEL || fee.amount < 0)
        return EVENT_WRONG_AMOUNT;
    if (fee.amount > GetCarriedGoldCeiling(player)) return EVENT_NO_GOLD;
    PayEntry* e = EntryOf(player, true);
    if (!e) return EVENT_REFUSED;
    if (e->feePaid) return EVENT_PAID_ALREADY;
    TakeGold(player, fee.amount);
    e->feePaid = 1;
    MoveToFieldStart(player, SURVIVAL_ARENA_FIELD);
    return EVENT_DONE;
}

int HasPaidEventFee(const rsPLAYINFO* player) {
    const PayEntry* e = player ? EntryOf(player, false) : nullptr;
    return e && e->feePaid ? 1 : 0;
}

int HasPaidGrandFury(const rsPLAYINFO* player) {
    return HasPaidFightOf(player, Now().hour);
}

eEVENT_RESULT TakeGrandFuryRequest(rsPLAYINFO* player, const sGRANDFURY_STATE& request) {
    if (!player) return EVENT_REFUSED;
    switch (request.state) {
    case GRANDFURY_MOVE_TO_AREA:
        return MoveToArea(player);
    case GRANDFURY_ENTER_ARENA:
        return EnterArena(player);
    case GRANDFURY_EXCHANGE:
        // The words of the first event item the client names are its own to know: the server
        // takes the event items its lists hold, whatever the request says of them.
        return ExchangeEventItems(player);
    default:
        return EVENT_REFUSED;
    }
}

eEVENT_RESULT ExchangeEventItems(rsPLAYINFO* player) {
    if (!player || !player->lpsmSock) return EVENT_REFUSED;
    if (!TalksToKeeper(player)) return EVENT_NO_KEEPER;
    const sDEF_ITEMINFO* def = FindItemDefinitionByCode(GRANDFURY_REWARD_ROOM_ITEM);
    if (!def) return EVENT_REFUSED;
    // With item tracking off the server keeps no list to weigh the event items against.
    if (ServerSettings.itemTracking) {
        bool carried = false;
        for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
            carried |= static_cast<uint32_t>(player->ItemTrack[i].code) == GRANDFURY_EXCHANGE_ITEM;
        if (!carried) return EVENT_NOT_CARRIED;
        for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i) {
            const rsITEM_KEY key = player->ItemTrack[i];
            if (static_cast<uint32_t>(key.code) == GRANDFURY_EXCHANGE_ITEM)
                TakeTrackedItem(player, GRANDFURY_EXCHANGE_ITEM, key.key1, key.key2);
        }
    }
    sITEMINFO item;
    std::memset(&item, 0, sizeof item);
    MakeItemFromDefinition(&item, def, 0);
    StampGivenItem(&item);
    TrackGivenItem(player, &item);
    const sGRANDFURY_EXCHANGE m = MakeGrandFuryExchange(item);
    SendLayout(player, &m, sizeof m);
    return EVENT_DONE;
}

eEVENT_RESULT TakeStarRequest(rsPLAYINFO* player, const sTRADE_CONFIRM& request) {
    if (!player) return EVENT_REFUSED;
    // The client spends the price before it asks: a purchase the server cannot keep gives the gold
    // back, so that the client's gold is the server's again and the save loses none. Only a price
    // the client could have spent: whole stars, within the gold the server holds for him.
    if (request.flag == STAR_PURCHASE && request.value > 0 && request.value % STAR_PRICE == 0 &&
        request.value <= GetCarriedGoldCeiling(player)) {
        player->nMoney -= request.value;
        GiveGold(player, request.value);
    }
    const sTRADE_CONFIRM answer = MakeTradeConfirm(0, 0);
    SendLayout(player, &answer, sizeof answer);
    return request.flag == 0 && request.value == 0 ? EVENT_DONE : EVENT_REFUSED;
}

int IsInSurvivalArena(const rsPLAYINFO* player) {
    if (player->nField != SURVIVAL_ARENA_FIELD) return 0;
    return IsInEventArena(player->x, player->y, player->z, EVENT_ARENA_BOX_A) ||
                   IsInEventArena(player->x, player->y, player->z, EVENT_ARENA_BOX_B)
               ? 1
               : 0;
}

int IsInGrandFuryArenaField(const rsPLAYINFO* player) {
    return player->nField == GRANDFURY_AREA_FIELD && IsInGrandFuryArena(player->x, player->z) ? 1 : 0;
}

// The fight is for those who paid its move: one who stayed in the arena from an earlier fight, or
// came in otherwise, would meet the boss without paying.
int SendUnpaidOutOfGrandFuryArena() {
    if (!PlayerTable || !GrandFury.paidHour) return 0;
    int sent = 0;
    for (int i = 0; i < PlayerCapacity && i < MAX_PLAYER_CAPACITY; ++i) {
        rsPLAYINFO* player = &PlayerTable[i];
        if (!player->lpsmSock || !player->bInGame || player->nAdminLevel) continue;
        if (!IsInGrandFuryArenaField(player) || IsInGrandFuryFight(player)) continue;
        MoveToFieldStart(player, GRANDFURY_AREA_FIELD);
        ++sent;
    }
    return sent;
}

void StepServerEvents() {
    if (!PlayerTable) return;
    SendUnpaidOutOfGrandFuryArena();
    const FightClock now = Now();
    for (int i = 0; i < PlayerCapacity && i < MAX_PLAYER_CAPACITY; ++i) {
        rsPLAYINFO* player = &PlayerTable[i];
        if (!player->lpsmSock || !player->bInGame) continue;
        // The arena's rooms are the fee's: whoever stands in them without it goes back to the town.
        if (!player->nAdminLevel && IsInSurvivalArena(player) && !HasPaidEventFee(player))
            MoveToFieldStart(player, EVENT_TOWN_FIELD);
        PayEntry* e = EntryOf(player, false);
        if (!e || e->fightPaid != now.hour || e->told || !EntranceOpen(now.countdown)) continue;
        if (SendWindowState(player, now.countdown)) e->told = 1;
    }
}

void ForgetEventPayments() {
    std::memset(Payments, 0, sizeof Payments);
}

int TakeEventFeeMessage(rsPLAYINFO* player, const MessageReader& m) {
    sEVENT_FEE fee;
    if (!ReadMessage(m.data(), m.size(), &fee)) return 0;
    // A refused fee is still a well-formed message. Mend: the client's box spent the fee before it
    // sent it, so a refusal (a second payment, the herald out of reach) left its gold short of the
    // server's, and its next save lost the difference for good: the client is told to take back what
    // it spent. The server's copy is as it was; a client that spent nothing and takes it saves more
    // than the server holds, which the save's check takes back.
    if (TakeEventFee(player, fee) != EVENT_DONE && player && fee.amount > 0) {
        const sMONEY_CHANGE back = MakeMoneyChange(fee.amount, true);
        SendLayout(player, &back, sizeof back);
    }
    return 1;
}

int TakeGrandFuryMessage(rsPLAYINFO* player, const MessageReader& m) {
    sGRANDFURY_STATE request;
    if (!ReadMessage(m.data(), m.size(), &request)) return 0;
    TakeGrandFuryRequest(player, request);
    return 1;
}

int TakeStarMessage(rsPLAYINFO* player, const MessageReader& m) {
    sTRADE_CONFIRM request;
    if (!ReadMessage(m.data(), m.size(), &request)) return 0;
    TakeStarRequest(player, request);
    return 1;
}
