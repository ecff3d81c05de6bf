// The one intake of client messages: the shared receive checks, the table of rows and the rows of
// the keep-alives and the link set-up messages.
#include "protocol/attack_messages.h"
#include "protocol/request_layouts.h"
#include "protocol/party_layouts.h"
#include "server/core/client_intake.h"

#include "base/logger.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/message_reader.h"
#include "net/protocol.h"
#include "net/received_message.h"
#include "protocol/clan_messages.h"
#include "protocol/party_requests.h"
#include "protocol/personal_shop_messages.h"
#include "protocol/trade_messages.h"
#include "server/accounts/login_messages.h"
#include "server/combat/combat.h"
#include "server/core/admin_commands.h"
#include "server/core/admission.h"
#include "server/core/link_drops.h"
#include "server/core/linked_server.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/core/slow_readers.h"
#include "server/players/clan_invitations.h"
#include "server/players/party.h"
#include "server/players/personal_shops.h"
#include "server/players/player_reports.h"
#include "server/players/server_messages.h"
#include "server/players/unit_streams.h"
#include "units/unit_messages.h"
#include "server/record/record_store.h"
#include "server/record/warehouse_file.h"
#include "server/rules/castle_siege.h"
#include "server/rules/craftsman_rows.h"
#include "server/rules/gift_items.h"
#include "server/rules/item_processing.h"
#include "server/rules/item_submit.h"
#include "server/rules/item_throws.h"
#include "server/rules/item_use.h"
#include "server/rules/making_rows.h"
#include "server/rules/npc_events.h"
#include "server/rules/npc_shop.h"
#include "server/rules/player_trade.h"
#include "server/rules/npc_warehouse.h"
#include "server/rules/quest_commands.h"
#include "server/rules/quest_steps.h"
#include "server/rules/server_rules.h"
#include "server/rules/skill_effects.h"
#include "server/rules/skill_training.h"
#include "protocol/combat_relays.h"
#include "protocol/event_messages.h"
#include "protocol/item_processing_messages.h"
#include "protocol/item_throw_messages.h"
#include "protocol/item_use_messages.h"
#include "protocol/craft_messages.h"
#include "protocol/keep_alive.h"
#include "protocol/link_messages.h"
#include "protocol/login_messages.h"
#include "protocol/progress_messages.h"
#include "protocol/npc_services.h"
#include "protocol/shop_messages.h"
#include "protocol/unit_info_messages.h"
#include "protocol/item_delivery.h"
#include "protocol/socket_messages.h"
#include "protocol/warehouse_messages.h"
#include "protocol/warehouse_notes.h"
#include "protocol/world_messages.h"
#include "world/char_record.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

int nDroppedClientMessages = 0;
int nHandledClientMessages = 0;

namespace {

// At most one line per this many dropped messages, so a flood does not flood the log.
constexpr int DROP_LOG_EVERY = 1024;
constexpr int LINK_KIND_FIELD_END = 12; // a link command names its kind

void LogDrop(uint32_t code, int size, const char* reason) {
    if (nDroppedClientMessages++ % DROP_LOG_EVERY != 0) return;
    Logger::Instance()->Log(LOG_GAME,
                            "server: client message 0x%08X (%d bytes) dropped: %s; %d dropped so far", code,
                            size, reason, nDroppedClientMessages);
}

// A client decides how often it sends what is logged: at most this many such lines a second.
constexpr int INFO_LINES_PER_SECOND = 32;
DWORD InfoLineSecond = 0;
int InfoLinesThisSecond = 0;

bool InfoLineAllowed() {
    const DWORD second = dwServerTick / 1000;
    if (second != InfoLineSecond) {
        InfoLineSecond = second;
        InfoLinesThisSecond = 0;
    }
    return InfoLinesThisSecond++ < INFO_LINES_PER_SECOND;
}

// The keep-alives come back as they came; the Main link's answer carries the server time, whose
// word in milliseconds the client reads as game minutes of 800.
int EchoAlive(rsPLAYINFO* player, const MessageReader& m) {
    sKEEP_ALIVE received;
    if (!ReadMessage(m.data(), m.size(), &received)) return 0;
    const sKEEP_ALIVE echo = MakeKeepAliveEcho(received, dwServerTick);
    player->lpsmSock->Send(&echo, sizeof echo, 1);
    return 1;
}

// Messages the client waits to see again before it acts, answered as they came: an item delivered
// to it (a pick-up, a gift, a share of gold) goes into the bag only when its receipt comes back; it
// holds the delivery until then.
template <int SIZE> int EchoAsItCame(rsPLAYINFO* player, const MessageReader& m) {
    BYTE echo[SIZE];
    if (!m.Copy(0, SIZE, echo)) return 0;
    player->lpsmSock->Send(echo, SIZE, 1);
    return 1;
}

int TakeClientReady(rsPLAYINFO* player, const MessageReader& m) {
    if (!InfoLineAllowed()) return 1;
    Logger::Instance()->Log(LOG_GAME, "server: slot %d: client ready (%d)", PlayerSlotOf(player),
                            m.Int32(offsetof(sLINK_VALUE, value)));
    return 1;
}

int TakeNetMode(rsPLAYINFO* player, const MessageReader& m) {
    if (!InfoLineAllowed()) return 1;
    Logger::Instance()->Log(LOG_GAME, "server: slot %d: net mode %d", PlayerSlotOf(player),
                            m.Int32(offsetof(sLINK_VALUE, value)));
    return 1;
}

// Command records are served on the administrator listener only: one on a game connection closes
// it.
int CloseOnCommandRecord(rsPLAYINFO* player, const MessageReader&) {
    Logger::Instance()->Log(LOG_ERROR,
                            "server: slot %d: a command record on a game connection from %s; closed",
                            PlayerSlotOf(player), player->lpsmSock->peerText);
    ClosePlayerConnection(player->lpsmSock);
    return 1;
}

int TakeLinkInfo(rsPLAYINFO* player, const MessageReader& m) {
    if (!InfoLineAllowed()) return 1;
    char host[SENDER_TEXT_SIZE];
    m.Text(offsetof(sLINK_INFO, host), sizeof(sLINK_INFO::host), host, sizeof host);
    // The client writes this text: a line break or other control byte in it must not start a
    // line of its own in the log.
    for (char* c = host; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = '?';
    Logger::Instance()->Log(LOG_GAME, "server: slot %d: link %d to %s", PlayerSlotOf(player),
                            m.Int32(offsetof(sLINK_INFO, linkKind)), host);
    return 1;
}

// It describes the player's machine: taken, and not written anywhere.
int TakeClientInfo(rsPLAYINFO*, const MessageReader&) {
    return 1;
}

// Reports of what the client holds that the server keeps itself, taken and answered by nothing:
// its gold (the server's ceiling decides at each save), the count of items it removed as
// unusable, its own unit's information (its character information message carries what the
// server takes of it), its level and clan (the record and the clan check are the server's), and
// the periodic check of a carried item (the server's item lists decide at each save; an answer
// would take the item out of the bag, which a held item must not lose).
int TakeOwnReport(rsPLAYINFO*, const MessageReader&) {
    return 1;
}
// The client's other reports of its own state, for which no answer is due either: the windows it
// opened, its clan's time stamp and its regeneration rates. The server keeps the rates' sources
// itself; the clan data a time stamp would refresh is not served here.
int TakeOwnStateReport(rsPLAYINFO*, const MessageReader&) {
    return 1;
}

// The premium values the character list gave the client for a character it did not list: taken
// and answered by nothing. The server keeps each premium time itself, on its copy of the
// character from the use of the item on, and gives them in the record the client restores its
// timers from; an answer would start the warehouse page's timer a second time.
int TakePremiumTimeReport(rsPLAYINFO*, const MessageReader&) {
    return 1;
}

constexpr int RECORD_PART_MIN_SIZE = static_cast<int>(offsetof(sRECORD_PART, data)) + 1;

// A record part of the player's save; the end of the record is answered: result 1 when it was
// stored, 0 when it was refused, with the castle's tax and owner clan.
int TakeRecordPart(rsPLAYINFO* player, const MessageReader& m) {
    static sRECORD_PART part; // the window thread's, under csServerUpdate
    std::memset(&part, 0, sizeof part);
    if (!m.Copy(0, m.size(), &part)) return 0;
    sTRANS_RECORD_DATA* trans = GetTransRecordData(player);
    const int result = RecvRecordDataFromClient(trans, &part, m.size(), player);
    if (result == RECORD_PART_TAKEN) return 1;
    // The record is taken (or refused) and on its way to the disk: its reassembly buffer of over a
    // hundred kilobytes goes until the next save begins. Kept, every player who saved once held
    // one for the rest of his play, and a full server's memory grew with each first save.
    free(player->TransRecordData);
    player->TransRecordData = nullptr;
    if (result != RECORD_STORED && InfoLineAllowed())
        Logger::Instance()->Log(LOG_GAME,
                                "server: slot %d: the record of ID( %s ) Name( %s ) was refused (%d)",
                                PlayerSlotOf(player), player->szID, player->szName, result);
    const sSAVE_ACK ack =
        MakeSaveAck(result == RECORD_STORED ? 1 : 0, GetCastleTaxPercent(), GetCastleOwnerClan());
    player->lpsmSock->Send(&ack, sizeof ack, 1);
    return 1;
}

constexpr int CHAT_MIN_SIZE = CHAT_MESSAGE_HEADER + 1;
constexpr int CHAT_MAX_SIZE = CHAT_MESSAGE_HEADER + CHAT_TEXT_MAX + 1;

constexpr int WAREHOUSE_PART_MIN_SIZE = WAREHOUSE_PART_HEADER + 1;
constexpr int WAREHOUSE_PART_MAX_SIZE = WAREHOUSE_PART_SIZE_MAX;

// A part of the warehouse the client returns as its window closes; the last one has it written
// when it checks out.
int TakeWareHousePart(rsPLAYINFO* player, const MessageReader& m) {
    static sWAREHOUSE_PART part; // the window thread's, under csServerUpdate
    std::memset(&part, 0, sizeof part);
    if (!m.Copy(0, m.size(), &part)) return 0;
    rsRecvWareHouse(player, &part, m.size());
    return 1;
}

// A client asks for the information of a unit it sees, and for its warehouse (sending back the
// window signal it was given).
int TakeCharInfoRequest(rsPLAYINFO* player, const MessageReader& m) {
    sCHAR_INFO_REQUEST request;
    if (!ReadMessage(m.data(), m.size(), &request)) return 0;
    SendUnitInfoById(player, request);
    return 1;
}

int TakeWareHouseRequest(rsPLAYINFO* player, const MessageReader&) {
    SendWareHousetoClient(player);
    // The keeper's window opens on what was sent: a trade does not go on beside it.
    if (IsWareHouseOpen(player)) EndTradeOf(player);
    return 1;
}

// A skill the character cast, and a party skill the caster's client hands to the members around
// it: the rules check the skill, its level and whom it reaches.
constexpr int PARTY_SKILL_MIN_SIZE = AreaPlayersSize(1);
constexpr int PARTY_SKILL_MAX_SIZE = AreaPlayersSize(AREA_PLAYERS_MAX_IDS);

int TakeSkillCast(rsPLAYINFO* player, const MessageReader& m) {
    sSKILL_USE cast;
    if (!ReadMessage(m.data(), m.size(), &cast)) return 0;
    HandleSkillCast(player, &cast); // a cast the rules ignore is still a well-formed message
    return 1;
}

int TakePartySkill(rsPLAYINFO* player, const MessageReader& m) {
    sAREA_PLAYERS relay{};
    if (!m.Copy(0, m.size(), &relay) || !PartySkillListFits(&relay, m.size())) return 0;
    RelayPartySkill(player, &relay, m.size());
    return 1;
}

// The party requests: the accept of an invitation, a party command, and the positions the
// leader's client sends back, from which its party here is rebuilt.
// A request the party refuses is still a well-formed message.
int TakePartyAcceptRequest(rsPLAYINFO* player, const MessageReader& m) {
    TakePartyAccept(player, m.Int32(offsetof(sPROMPT_ACCEPT, inviterId)));
    return 1;
}

int TakePartyCommandRequest(rsPLAYINFO* player, const MessageReader& m) {
    TakePartyCommand(player, m.Int32(offsetof(sPARTY_COMMAND, command)),
                     m.Int32(offsetof(sPARTY_COMMAND, memberId)));
    return 1;
}

int TakePartyRebuild(rsPLAYINFO* player, const MessageReader& m) {
    RebuildPartyFromList(player, m.data(), m.size()); // a list refused is still a well-formed message
    return 1;
}

// A quest step the client reports: the rules give what the step earns, once where it must be once.
int TakeQuestCommand(rsPLAYINFO* player, const MessageReader& m) {
    int32_t command[QUEST_COMMAND_WORDS] = {};
    if (!m.Copy(0, QUEST_COMMAND_SIZE, command)) return 0;
    HandleQuestCommand(player, command); // a step the rules ignore is still a well-formed message
    return 1;
}

// The daily quest's report, answered with the grant that ends the quest (quest_steps.h); a quest
// the rules refuse is still a well-formed message.
int TakeDailyQuestReportMessage(rsPLAYINFO* player, const MessageReader& m) {
    sDAILY_QUEST_REPORT report;
    if (!ReadMessage(m.data(), m.size(), &report)) return 0;
    TakeDailyQuestReport(player, report);
    return 1;
}

// The quest steps outside the game command; as above, a step the rules refuse is well-formed.
template <int (*Take)(rsPLAYINFO*, const sQUEST_STEP&)>
int TakeQuestStep(rsPLAYINFO* player, const MessageReader& m) {
    sQUEST_STEP step;
    if (!ReadMessage(m.data(), m.size(), &step)) return 0;
    Take(player, step);
    return 1;
}

int TakeQuestAbandonStep(rsPLAYINFO* player, const MessageReader& m) {
    sQUEST_ABANDON step;
    if (!ReadMessage(m.data(), m.size(), &step)) return 0;
    TakeQuestAbandon(player, step);
    return 1;
}

sCLIENT_MESSAGE_HANDLER Rows[] = {
    {MSG_PROMPT_ACCEPT, PROMPT_ACCEPT_SIZE, PROMPT_ACCEPT_SIZE, CLIENT_IN_GAME, TakePartyAcceptRequest, {}},
    {MSG_PARTY_COMMAND, PARTY_COMMAND_SIZE, PARTY_COMMAND_SIZE, CLIENT_IN_GAME, TakePartyCommandRequest, {}},
    {MSG_PARTY_UPDATE,
     PARTY_POSITIONS_HEADER,
     PARTY_POSITIONS_SIZE,
     CLIENT_IN_GAME,
     TakePartyRebuild,
     {{offsetof(sPARTY_POSITIONS, leaderId), SENDER_SERIAL}}},
    // Trades between players: each step goes to the partner only; the server settles the trade.
    {MSG_TRADE_REQUEST,
     TRADE_REQUEST_SIZE,
     TRADE_REQUEST_SIZE,
     CLIENT_IN_GAME,
     TakeTradeRequest,
     {{offsetof(sTRADE_REQUEST_MESSAGE, ownId), SENDER_SERIAL}}},
    {MSG_TRADE_ITEMS,
     TRADE_ITEMS_HEADER,
     TRADE_ITEMS_MAX_SIZE,
     CLIENT_IN_GAME,
     TakeTradeItems,
     {{offsetof(sTRADE_ITEMS_HEAD, ownId), SENDER_SERIAL}}},
    {MSG_TRADE_FINISH,
     TRADE_FINISH_SIZE,
     TRADE_FINISH_SIZE,
     CLIENT_IN_GAME,
     TakeTradeFinish,
     {{offsetof(sTRADE_FINISH, ownId), SENDER_SERIAL}}},
    {MSG_TRADE_OFFER_CHECK,
     TRADE_CHECK_SIZE,
     TRADE_CHECK_SIZE,
     CLIENT_IN_GAME,
     TakeTradeKeys,
     {{offsetof(sTRADE_KEYS, ownId), SENDER_SERIAL}}},
    // Personal shops: the owner's title and contents, a viewer's asks.
    {MSG_PSHOP_TITLE, PSHOP_TITLE_SIZE, PSHOP_TITLE_SIZE, CLIENT_IN_GAME, TakeShopTitle, {}},
    {MSG_PSHOP_SIGN, PSHOP_ASK_SIZE, PSHOP_ASK_SIZE, CLIENT_IN_GAME, TakeShopSignAsk, {}},
    {MSG_PSHOP_VIEW, PSHOP_ASK_SIZE, PSHOP_ASK_SIZE, CLIENT_IN_GAME, TakeShopViewAsk, {}},
    {MSG_PSHOP_DATA,
     PSHOP_DATA_HEADER,
     PSHOP_DATA_MAX_SIZE,
     CLIENT_IN_GAME,
     TakeShopContents,
     {{offsetof(sPSHOP_DATA_HEAD, ownerId), SENDER_SERIAL}}},
    // Clan invitations: the sender and his account are the connection's.
    {MSG_CLAN_EVENT,
     CLAN_EVENT_SIZE,
     CLAN_EVENT_SIZE,
     CLIENT_IN_GAME,
     TakeClanEvent,
     {{offsetof(sCLAN_EVENT, senderId), SENDER_SERIAL}, {offsetof(sCLAN_EVENT, account), SENDER_ACCOUNT}}},
    {MSG_CLAN_REFRESH,
     NAME_LIST_OVERHEAD,
     NAME_LIST_OVERHEAD + NAME_LIST_AREA,
     CLIENT_IN_GAME,
     TakeClanMemberNotice,
     {}},
    // Attacks: the attacker and field are the connection's whatever the message says.
    {MSG_ATTACK, ATTACK_SIZE, ATTACK_SIZE, CLIENT_IN_GAME, TakeSingleAttack, {}},
    {MSG_AREA_ATTACK, AREA_ATTACK_HEADER, AREA_ATTACK_MAX_SIZE, CLIENT_IN_GAME, TakeAreaAttack, {}},
    // The player's death, and its pick-up of an item on the ground.
    {MSG_DEATH_REPORT, DEATH_REPORT_SIZE, DEATH_REPORT_SIZE, CLIENT_IN_GAME, TakeDeathReport, {}},
    {MSG_ITEM_RECEIVED, PICK_UP_REQUEST_SIZE, PICK_UP_REQUEST_SIZE, CLIENT_IN_GAME, TakePickUpRequest, {}},
    // An item leaves the bag (a throw to the ground, a force orb or premium item used) only when its
    // notice comes back naming it: until then the client's throw waits and every later one is
    // refused. Then the throw brings the item down; a named item is signed or moves its holder.
    {MSG_ITEM_THROW_NOTICE,
     ITEM_THROW_NOTICE_SIZE,
     ITEM_THROW_NOTICE_SIZE,
     CLIENT_IN_GAME,
     TakeItemThrowNotice,
     {}},
    {MSG_ITEM_THROW, ITEM_THROW_SIZE, ITEM_THROW_SIZE, CLIENT_IN_GAME, TakeItemThrow, {}},
    {MSG_ITEM_DROP, ITEM_MESSAGE_SIZE, ITEM_MESSAGE_SIZE, CLIENT_IN_GAME, TakeItemDrop, {}},
    {MSG_ITEM_DROP_MAIN, ITEM_MESSAGE_SIZE, ITEM_MESSAGE_SIZE, CLIENT_IN_GAME, TakeItemDrop, {}},
    {MSG_ITEM_RECEIVED_B,
     ITEM_RECEIPT_SIZE,
     ITEM_RECEIPT_SIZE,
     CLIENT_IN_GAME,
     EchoAsItCame<ITEM_RECEIPT_SIZE>,
     {}},
    // The other combat messages. The ids they carry of the sender must be his.
    {MSG_WISP,
     SKILL_ON_UNIT_SIZE,
     SKILL_ON_UNIT_SIZE,
     CLIENT_IN_GAME,
     TakeSkillOnUnit,
     {{offsetof(sSKILL_ON_UNIT, casterId), SENDER_SERIAL}}},
    {MSG_HOLY_MIND,
     SKILL_ON_UNIT_SIZE,
     SKILL_ON_UNIT_SIZE,
     CLIENT_IN_GAME,
     TakeSkillOnUnit,
     {{offsetof(sSKILL_ON_UNIT, casterId), SENDER_SERIAL}}},
    {MSG_ITEM_EFFECT, ITEM_EFFECT_SIZE, ITEM_EFFECT_SIZE, CLIENT_IN_GAME, TakeItemEffect, {}},
    {MSG_RUNNING_SKILL_TOGGLE,
     RUNNING_SKILL_TOGGLE_SIZE,
     RUNNING_SKILL_TOGGLE_SIZE,
     CLIENT_IN_GAME,
     TakeRunningSkillToggle,
     {}},
    {MSG_CHAR_STAT_BLOCK, CHAR_STAT_BLOCK_SIZE, CHAR_STAT_BLOCK_SIZE, CLIENT_IN_GAME, TakeCharStatBlock, {}},
    {MSG_KILLED_BY_PLAYER,
     KILLED_BY_PLAYER_SIZE,
     KILLED_BY_PLAYER_SIZE,
     CLIENT_IN_GAME,
     TakeKilledByPlayer,
     {{offsetof(sKILLED_BY_PLAYER, ownId), SENDER_SERIAL}}},
    {MSG_RECOVERY_1,
     RECOVERY_SIZE,
     RECOVERY_SIZE,
     CLIENT_IN_GAME,
     TakeRecovery,
     {{offsetof(sRECOVERY, sourceId), SENDER_SERIAL}}},
    {MSG_COMBAT_INFO, COMBAT_INFO_SIZE, COMBAT_INFO_SIZE, CLIENT_IN_GAME, TakeCombatInfo, {}},
    {MSG_EFFECT_AT,
     EFFECT_AT_SIZE,
     EFFECT_AT_SIZE,
     CLIENT_IN_GAME,
     TakeEffectAt,
     {{offsetof(sEFFECT_AT, unitId), SENDER_SERIAL}}},
    // Skills.
    {MSG_SKILL_CAST, SKILL_USE_SIZE, SKILL_USE_SIZE, CLIENT_IN_GAME, TakeSkillCast, {}},
    {MSG_AREA_PLAYERS,
     PARTY_SKILL_MIN_SIZE,
     PARTY_SKILL_MAX_SIZE,
     CLIENT_IN_GAME,
     TakePartySkill,
     {{offsetof(sAREA_PLAYERS, ids), SENDER_SERIAL}}},
    // What the client reports of itself that no answer follows.
    {MSG_MONEY_STATE, REQUEST_SIZE, REQUEST_SIZE, CLIENT_IN_GAME, TakeOwnReport, {}},
    {MSG_ITEMS_REMOVED, REQUEST_SIZE, REQUEST_SIZE, CLIENT_IN_GAME, TakeOwnReport, {}},
    {MSG_CHAR_STATUS, REQUEST_SIZE, REQUEST_SIZE, CLIENT_IN_GAME, TakeOwnReport, {}},
    // The client introduces its unit as it enters, before the server's entry is done: taken then
    // too (nothing follows from it), not logged as early.
    {MSG_UNIT_INFO_FULL, UNIT_INFO_SIZE, UNIT_INFO_SIZE, CLIENT_LOGGED_IN, TakeOwnReport, {}},
    {MSG_ITEM_CHECK, ITEM_MESSAGE_SIZE, ITEM_MESSAGE_SIZE, CLIENT_IN_GAME, TakeOwnReport, {}},
    // The town time this server sends its own data side through the client's Data link comes back
    // here, where the records are kept: the server counted it itself, and no keeping of it is due.
    {MSG_TOWN_TIME, TOWN_TIME_SIZE, TOWN_TIME_SIZE, CLIENT_IN_GAME, TakeOwnReport, {{8, SENDER_SERIAL}}},
    {MSG_PREMIUM_TIME,
     TEXT_REQUEST_SIZE,
     TEXT_REQUEST_SIZE,
     CLIENT_LOGGED_IN,
     TakePremiumTimeReport,
     {{TEXT_REQUEST_TEXT, SENDER_ACCOUNT}}},
    // Unit information and the warehouse.
    {MSG_REQUEST_CHAR_INFO,
     CHAR_INFO_REQUEST_SIZE,
     CHAR_INFO_REQUEST_SIZE,
     CLIENT_IN_GAME,
     TakeCharInfoRequest,
     {}},
    {MSG_WAREHOUSE_OPEN, WAREHOUSE_OPEN_SIZE, WAREHOUSE_OPEN_SIZE, CLIENT_IN_GAME, TakeWareHouseRequest, {}},
    // What the open warehouse window tells: for the warehouse log.
    {MSG_WAREHOUSE_STATE, WAREHOUSE_STATE_SIZE, WAREHOUSE_STATE_SIZE, CLIENT_IN_GAME, TakeWareHouseState, {}},
    {MSG_WAREHOUSE_GOLD, WAREHOUSE_GOLD_SIZE, WAREHOUSE_GOLD_SIZE, CLIENT_IN_GAME, TakeWareHouseGold, {}},
    {MSG_WAREHOUSE_PUT_LOG,
     WAREHOUSE_ITEM_NOTE_SIZE,
     WAREHOUSE_ITEM_NOTE_SIZE,
     CLIENT_IN_GAME,
     TakeWareHouseItemNote,
     {}},
    {MSG_WAREHOUSE_TAKE_NOTICE,
     WAREHOUSE_ITEM_NOTE_SIZE,
     WAREHOUSE_ITEM_NOTE_SIZE,
     CLIENT_IN_GAME,
     TakeWareHouseItemNote,
     {}},
    // A fee paid at a non-player character: a skill level learned at the trainer, a paid warp.
    {MSG_SERVICE_PAYMENT,
     SERVICE_PAYMENT_SIZE,
     SERVICE_PAYMENT_SIZE,
     CLIENT_IN_GAME,
     TakeServicePaymentMessage,
     {}},
    // The NPC shop: a purchase from the keeper the player talks to, a sale to him.
    {MSG_SHOP_BUY, SHOP_BUY_SIZE, SHOP_BUY_SIZE, CLIENT_IN_GAME, TakeShopBuy, {}},
    {MSG_SHOP_SELL, SHOP_SELL_SIZE, SHOP_SELL_SIZE, CLIENT_IN_GAME, TakeShopSell, {}},
    // The events: the fee, the boss event's window and the star points.
    {MSG_EVENT_FEE, EVENT_FEE_SIZE, EVENT_FEE_SIZE, CLIENT_IN_GAME, TakeEventFeeMessage, {}},
    {MSG_GRANDFURY_STATE,
     GRANDFURY_REQUEST_SIZE,
     GRANDFURY_REQUEST_SIZE,
     CLIENT_IN_GAME,
     TakeGrandFuryMessage,
     {}},
    {MSG_TRADE_CONFIRM, TRADE_CONFIRM_SIZE, TRADE_CONFIRM_SIZE, CLIENT_IN_GAME, TakeStarMessage, {}},
    // Quests.
    {MSG_GAME_COMMAND, QUEST_COMMAND_SIZE, QUEST_COMMAND_SIZE, CLIENT_IN_GAME, TakeQuestCommand, {}},
    {MSG_DAILY_QUEST_REPORT,
     DAILY_QUEST_REPORT_SIZE,
     DAILY_QUEST_REPORT_SIZE,
     CLIENT_IN_GAME,
     TakeDailyQuestReportMessage,
     {}},
    {MSG_QUEST_ABANDON, QUEST_STEP_SIZE, QUEST_STEP_SIZE, CLIENT_IN_GAME, TakeQuestAbandonStep, {}},
    {MSG_CLASS_QUEST_STEP,
     QUEST_STEP_SIZE,
     QUEST_STEP_SIZE,
     CLIENT_IN_GAME,
     TakeQuestStep<TakeClassQuestStep>,
     {}},
    {MSG_CLASS_QUEST_CHEER,
     QUEST_STEP_SIZE,
     QUEST_STEP_SIZE,
     CLIENT_IN_GAME,
     TakeQuestStep<TakeClassQuestCheer>,
     {}},
    // An item used up, decided on the server's lists of what the player carries; the inventory's
    // text and a help box's selection, which nothing here answers; the ranking board's refresh,
    // answered with the board.
    {MSG_ITEM_USED, ITEM_USED_SIZE, ITEM_USED_SIZE, CLIENT_IN_GAME, TakeItemUsed, {}},
    {MSG_ITEM_TEXT, ITEM_TEXT_SIZE, ITEM_TEXT_SIZE, CLIENT_IN_GAME, TakeItemText, {}},
    {MSG_TEXT_BOX, TEXT_BOX_SIZE, TEXT_BOX_SIZE, CLIENT_IN_GAME, TakeBoxSelection, {}},
    {MSG_RANKING_REFRESH, REQUEST_SIZE, REQUEST_SIZE, CLIENT_IN_GAME, TakeRankingRefresh, {}},
    // The client's reports of its own state: taken, nothing answered (TakeOwnStateReport).
    {MSG_WINDOW_OPEN_REPORT, REQUEST_SIZE, REQUEST_SIZE, CLIENT_IN_GAME, TakeOwnStateReport, {}},
    {MSG_CLAN_TIMESTAMP, REQUEST_SIZE, REQUEST_SIZE, CLIENT_IN_GAME, TakeOwnStateReport, {}},
    {MSG_REGEN_RATES, REGEN_RATES_SIZE, REGEN_RATES_SIZE, CLIENT_IN_GAME, TakeOwnStateReport, {}},
    // Keep-alives and the link set-up.
    {MSG_ALIVE_MAIN, KEEP_ALIVE_SIZE, KEEP_ALIVE_SIZE, CLIENT_CONNECTED, EchoAlive, {}},
    {MSG_ALIVE_DATA, KEEP_ALIVE_SIZE, KEEP_ALIVE_SIZE, CLIENT_CONNECTED, EchoAlive, {}},
    {MSG_ALIVE_USER, KEEP_ALIVE_SIZE, KEEP_ALIVE_SIZE, CLIENT_CONNECTED, EchoAlive, {}},
    {MSG_ALIVE_EXTEND, KEEP_ALIVE_SIZE, KEEP_ALIVE_SIZE, CLIENT_CONNECTED, EchoAlive, {}},
    {MSG_ALIVE_AREA, KEEP_ALIVE_SIZE, KEEP_ALIVE_SIZE, CLIENT_CONNECTED, EchoAlive, {}},
    {MSG_CLIENT_READY, LINK_VALUE_SIZE, LINK_VALUE_SIZE, CLIENT_CONNECTED, TakeClientReady, {}},
    {MSG_NET_MODE, LINK_VALUE_SIZE, LINK_VALUE_SIZE, CLIENT_CONNECTED, TakeNetMode, {}},
    {MSG_LINK_INFO, LINK_INFO_SIZE, LINK_INFO_SIZE, CLIENT_CONNECTED, TakeLinkInfo, {}},
    // The first message of a link that replaces a broken one: the player it names takes it back
    // with his session key. One without the key reaches the handler, which refuses it in the log.
    {MSG_LINK_CHECK, LINK_VALUE_SIZE, LINK_CHECK_SIZE, CLIENT_CONNECTED, TakeLinkCheck, {}},
    {MSG_QUIT_NOTICE,
     LINK_VALUE_SIZE,
     LINK_VALUE_SIZE,
     CLIENT_IN_GAME,
     TakeQuitNotice,
     {{offsetof(sLINK_VALUE, value), SENDER_SERIAL}}},
    // Any length reaches the handler: a record that has not said hello is closed by whatever other
    // link message it sends, and the kill entries are bounded by the message they come in.
    {MSG_LINK_COMMAND, LINK_KIND_FIELD_END, kMaxMessageSize, CLIENT_CONNECTED, HandleLinkCommand, {}},
    {MSG_COMMAND_RECORD, 12, kMaxMessageSize, CLIENT_CONNECTED, CloseOnCommandRecord, {}},
    {MSG_CLIENT_INFO,
     CLIENT_INFO_SIZE,
     CLIENT_INFO_SIZE,
     CLIENT_LOGGED_IN,
     TakeClientInfo,
     // The client reports its machine as the game starts, before it asks to enter with the character
     // it names: that name is not the player's yet, the account is.
     {{offsetof(sCLIENT_INFO, accountName), SENDER_ACCOUNT}}},
    {MSG_RECORD_DATA,
     RECORD_PART_MIN_SIZE,
     static_cast<int32_t>(sizeof(sRECORD_PART)),
     CLIENT_IN_GAME,
     TakeRecordPart,
     {}},
    {MSG_WAREHOUSE_DATA,
     WAREHOUSE_PART_MIN_SIZE,
     WAREHOUSE_PART_MAX_SIZE,
     CLIENT_IN_GAME,
     TakeWareHousePart,
     {}},
    // The character's movement, position and chat, which other players see.
    {MSG_UNIT_STATE,
     UNIT_STATE_SIZE,
     PLAYER_STREAM_SIZE,
     CLIENT_IN_GAME,
     TakeUnitStream,
     {{8, SENDER_SERIAL}}},
    {MSG_UNIT_STATE_B,
     UNIT_STATE_B_SIZE,
     PLAYER_STREAM_SIZE,
     CLIENT_IN_GAME,
     TakeUnitStream,
     {{8, SENDER_SERIAL}}},
    {MSG_UNIT_STATE_C,
     UNIT_STATE_C_SIZE,
     PLAYER_STREAM_SIZE,
     CLIENT_IN_GAME,
     TakeUnitStream,
     {{8, SENDER_SERIAL}}},
    {MSG_UNIT_STATE_PACKED,
     UNIT_STREAM_HEADER_SIZE,
     PLAYER_STREAM_SIZE,
     CLIENT_IN_GAME,
     TakeUnitStream,
     {{8, SENDER_SERIAL}}},
    {MSG_PLAYER_POSITION, PLAYER_POSITION_SIZE, PLAYER_POSITION_SIZE, CLIENT_IN_GAME, TakePlayerPosition, {}},
    {MSG_CHAT, CHAT_MIN_SIZE, CHAT_MAX_SIZE, CLIENT_IN_GAME, TakeChat, {}},
    {MSG_CHAT_WHISPER_ALL, CHAT_MIN_SIZE, CHAT_MAX_SIZE, CLIENT_IN_GAME, TakeChat, {}},
    // The login before anything else, the character requests once logged in, and the character's
    // own messages once it entered.
    {MSG_LOGIN_REQUEST, LOGIN_REQUEST_SIZE, LOGIN_REQUEST_SIZE, CLIENT_CONNECTED, TakeLoginRequest, {}},
    {MSG_LOGIN_REQUEST_C,
     LOGIN_REQUEST_SIZE,
     LOGIN_REQUEST_SIZE,
     CLIENT_LOGGED_IN,
     TakeCreateCharacter,
     {{offsetof(smLOGIN_REQUEST, account), SENDER_ACCOUNT}}},
    {MSG_LOGIN_REQUEST_B,
     LOGIN_REQUEST_SIZE,
     LOGIN_REQUEST_SIZE,
     CLIENT_LOGGED_IN,
     TakeDeleteCharacter,
     {{offsetof(smLOGIN_REQUEST, account), SENDER_ACCOUNT}}},
    {MSG_CLIENT_VERSION, CLIENT_VERSION_SIZE, CLIENT_VERSION_SIZE, CLIENT_LOGGED_IN, TakeClientVersion, {}},
    {MSG_GAME_START_ACK,
     GAME_START_ACK_SIZE,
     GAME_START_ACK_SIZE,
     CLIENT_LOGGED_IN,
     TakeGameStartAck,
     {{offsetof(sGAME_START_ACK, charId), SENDER_SERIAL}}},
    {MSG_CHAR_INFO,
     CHAR_INFO_SIZE,
     CHAR_INFO_SIZE,
     CLIENT_IN_GAME,
     TakeCharInfo,
     {{offsetof(sCHAR_INFO, serial), SENDER_SERIAL}, {offsetof(sCHAR_INFO, info.szName), SENDER_NAME}}},
    // Gifts, item offers and the item-processing windows.
    {MSG_INPUT_BOX_ANSWER, INPUT_BOX_ANSWER_SIZE, INPUT_BOX_ANSWER_SIZE, CLIENT_IN_GAME, TakeGiftClaim, {}},
    {MSG_PSHOP_BUY,
     PSHOP_BUY_SIZE,
     PSHOP_BUY_SIZE,
     CLIENT_IN_GAME,
     TakeItemOffer,
     {{offsetof(sPSHOP_PURCHASE_MESSAGE, senderId), SENDER_SERIAL}}},
    {MSG_COMPOUND_REQUEST, COMPOUND_SIZE, COMPOUND_SIZE, CLIENT_IN_GAME, TakeCompoundRequest, {}},
    {MSG_SOCKET_REQUEST, SOCKET_SIZE, SOCKET_SIZE, CLIENT_IN_GAME, TakeSocketRequest, {}},
    {MSG_ITEM_SUBMIT, ITEM_MESSAGE_SIZE, ITEM_MESSAGE_SIZE, CLIENT_IN_GAME, TakeItemSubmit, {}},
    {MSG_CRAFT_REQUEST,
     ITEM_PROCESS_RECORD_SIZE,
     ITEM_PROCESS_RECORD_SIZE,
     CLIENT_IN_GAME,
     TakeCraftRequest,
     {}},
    {MSG_CRAFT_OPEN, ITEM_PROCESS_RECORD_SIZE, ITEM_PROCESS_RECORD_SIZE, CLIENT_IN_GAME, TakeMixRequest, {}},
    {MSG_SMELTING_REQUEST,
     SMELTING_REQUEST_SIZE,
     SMELTING_REQUEST_SIZE,
     CLIENT_IN_GAME,
     TakeSmeltingRequest,
     {}},
    {MSG_MANUFACTURE_REQUEST,
     MANUFACTURE_REQUEST_SIZE,
     MANUFACTURE_REQUEST_SIZE,
     CLIENT_IN_GAME,
     TakeManufactureRequest,
     {}},
    {MSG_MANUFACTURE_LIST,
     MANUFACTURE_LIST_ASK_SIZE,
     MANUFACTURE_LIST_ASK_SIZE,
     CLIENT_IN_GAME,
     TakeManufactureListAsk,
     {}},
    {MSG_ITEM_RESET_REQUEST,
     ITEM_RESET_REQUEST_SIZE,
     ITEM_RESET_REQUEST_SIZE,
     CLIENT_IN_GAME,
     TakeItemResetRequest,
     {}},
    {MSG_ITEM_PROCESS,
     ITEM_PROCESS_RECORD_SIZE,
     ITEM_PROCESS_RECORD_SIZE,
     CLIENT_IN_GAME,
     TakeAgingRequest,
     {}},
    {MSG_CASTLE_SETTINGS, CASTLE_TAX_QUERY_SIZE, SIEGE_SETTINGS_SIZE, CLIENT_IN_GAME, TakeCastleSettings, {}},
    {MSG_SIEGE_REQUEST,
     TREASURY_MESSAGE_SIZE,
     TREASURY_MESSAGE_SIZE,
     CLIENT_IN_GAME,
     TakeCastleTreasuryRequest,
     {}},
    // What a server sent a client for another of its links comes back here when this server is
    // that link too: the player's names for the Main link (his own, as the sender fields say), the
    // castle owner's notice and a skill's effect on its target for the area link.
    {MSG_ACCOUNT_NAMES,
     ACCOUNT_NAMES_SIZE,
     ACCOUNT_NAMES_SIZE,
     CLIENT_IN_GAME,
     TakeAccountNames,
     {{offsetof(sACCOUNT_NAMES, account), SENDER_ACCOUNT}, {offsetof(sACCOUNT_NAMES, name), SENDER_NAME}}},
    {MSG_CASTLE_OWNER_NOTICE,
     EVENT_MESSAGE_SIZE,
     EVENT_MESSAGE_SIZE,
     CLIENT_IN_GAME,
     TakeCastleOwnerNotice,
     {}},
    {MSG_SKILL_ON_TARGET,
     SKILL_ON_TARGET_SIZE,
     SKILL_ON_TARGET_SIZE,
     CLIENT_IN_GAME,
     TakeSkillOnTargetNotice,
     {}},
    {MSG_MONEY_BOX,
     FUND_CONTRIBUTION_SIZE,
     FUND_CONTRIBUTION_SIZE,
     CLIENT_IN_GAME,
     TakeServerFundRequest,
     {}},
};
constexpr int ROW_COUNT = static_cast<int>(sizeof Rows / sizeof Rows[0]);

void SortRows() {
    static const bool sorted = [] {
        std::sort(Rows, Rows + ROW_COUNT,
                  [](const sCLIENT_MESSAGE_HANDLER& a, const sCLIENT_MESSAGE_HANDLER& b) {
                      return a.code < b.code;
                  });
        return true;
    }();
    (void)sorted;
}

// A text field of the message equal to the player's own text (both cut at SENDER_TEXT_SIZE);
// accounts and names are the same whatever the case of their letters.
bool SameText(const MessageReader& m, int offset, const char* own) {
    char text[SENDER_TEXT_SIZE + 1];
    if (!m.Fits(offset, SENDER_TEXT_SIZE)) return false;
    m.Text(offset, SENDER_TEXT_SIZE, text, sizeof text);
    return strncasecmp(text, own, SENDER_TEXT_SIZE) == 0;
}

} // namespace

const sCLIENT_MESSAGE_HANDLER* GetClientMessageHandlers(int* count) {
    SortRows();
    if (count) *count = ROW_COUNT;
    return Rows;
}

const sCLIENT_MESSAGE_HANDLER* FindClientMessageHandler(uint32_t code) {
    SortRows();
    const sCLIENT_MESSAGE_HANDLER* begin = Rows;
    const sCLIENT_MESSAGE_HANDLER* end = Rows + ROW_COUNT;
    const sCLIENT_MESSAGE_HANDLER* h = std::lower_bound(
        begin, end, code, [](const sCLIENT_MESSAGE_HANDLER& row, uint32_t c) { return row.code < c; });
    return h != end && h->code == code ? h : nullptr;
}

int ClientStateOf(const rsPLAYINFO* player) {
    if (!player) return -1;
    if (player->bInGame && player->dwSerial) return CLIENT_IN_GAME;
    if (player->szID[0]) return CLIENT_LOGGED_IN;
    return CLIENT_CONNECTED;
}

int NamesItsSender(const sCLIENT_MESSAGE_HANDLER& row, const rsPLAYINFO* player, const MessageReader& m) {
    for (const sSENDER_FIELD& f : row.sender) {
        switch (f.kind) {
        case SENDER_NONE:
            break;
        case SENDER_SERIAL:
            if (!m.Fits(f.offset, 4) || m.Int32(f.offset) != player->dwSerial) return 0;
            break;
        case SENDER_ACCOUNT:
            if (!SameText(m, f.offset, player->szID)) return 0;
            break;
        case SENDER_NAME:
            if (!SameText(m, f.offset, player->szName)) return 0;
            break;
        default:
            return 0;
        }
    }
    return 1;
}

LRESULT HandleClientMessage(smRECV_RECORD* record) {
    if (!record) return 0;
    smCONNECTION* c = record->Connection();
    // A handler may close connections (a login replaces the account's old one).
    EnterServerUpdate();
    rsPLAYINFO* player = c ? c->lpPlayInfo : nullptr;
    if (!player || player->lpsmSock != c) {
        LeaveServerUpdate();
        LogDrop(record->code, record->size, "no player on the connection");
        return 0;
    }
    player->dwLastRecv = dwServerTick;
    const char* reason = nullptr;
    BYTE unwrapped[kSendAreaSize];
    int size = 0;
    const BYTE* message = nullptr;
    if (!ReceivedRecordIsWhole(record))
        reason = "not one whole message";
    else if (!(message = OpenReceivedMessage(record, c, unwrapped, &size, nullptr)))
        reason = "failed the checks of the wrapped form";
    const MessageReader m(message, size, c);
    const sCLIENT_MESSAGE_HANDLER* row = nullptr;
    if (!reason) {
        row = FindClientMessageHandler(m.code());
        if (!row)
            reason = "unknown code";
        else if (m.size() < row->minSize)
            reason = "too short";
        else if (m.size() > row->maxSize)
            reason = "too long";
        else if (ClientStateOf(player) < row->state)
            reason = "early for the connection's state";
        else if (!NamesItsSender(*row, player, m))
            reason = "names another sender";
        else if (!CanTakeAnswers(c))
            reason = "its connection has no room for an answer";
        else if (!row->handler(player, m))
            reason = "refused by its handler";
    }
    if (!reason) ++nHandledClientMessages;
    const uint32_t code = message ? m.code() : record->code;
    const int shownSize = message ? m.size() : record->size;
    // The login's password and the link check's session key go no further than their check: the
    // unwrapped copy and the received bytes, which hold them in the clear when they came plain.
    if (code == MSG_LOGIN_REQUEST || code == MSG_LINK_CHECK) {
        if (message == unwrapped) SecureClear(unwrapped, static_cast<size_t>(size));
        if (record->size > 0)
            SecureClear(record->data, std::min(static_cast<size_t>(record->size), sizeof record->data));
    }
    // What the handler sent that a connection could not take closes that connection now.
    CloseConnectionsThatLostMessages();
    LeaveServerUpdate();
    if (reason) {
        LogDrop(code, shownSize, reason);
        return 0;
    }
    return 1;
}
