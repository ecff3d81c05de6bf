/*
 * Builds the client's outgoing requests and picks the connection each one travels on. Most senders
 * fill a small fixed-size message and hand it to LinkSend, to LinkTransmit for the plain form, or
 * to LinkSendFixedKey. Connections can coincide, one server serving several roles, so broadcasts
 * compare the pointers to avoid sending twice to Main. Two static initialisers also put some of
 * these senders into hook tables, through which the area links and the inventory rules reach them.
 * The position sender keeps state between calls, in PositionThinning, to leave out reports that
 * add little.
 */
#include "messages/request_senders.h"

#include "protocol/combat_relays.h"
#include "base/process_globals.h"
#include "net/area_links.h"
#include "messages/box_requests.h"
#include "items/inventory_reports.h"
#include "items/item_services.h"
#include "net/connection_table.h"
#include "messages/game_save.h"
#include "net/message_codes.h"
#include "messages/progress_senders.h"
#include "net/net_atomic.h"
#include "net/quest_requests.h"
#include "messages/receive_dispatcher.h"
#include "net/send_path.h"
#include "messages/net_services.h"
#include "net/link_hooks.h"
#include "net/server_links.h"
#include "protocol/unit_info_messages.h"
#include "protocol/world_messages.h"
#include "messages/unit_finders.h"
#include "gamedata/model_info.h"
#include "gamedata/clan_code.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/warp_links.h"

#include <cstring>

int SendCharInfoRequest(smCONNECTION* connection, int unitId) {
    // A connection whose socket is already gone counts as none, and 0 tells the caller that
    // nothing was sent.
    if (!connection || !AtomicGet(connection->sock)) return 0;
    const sCHAR_INFO_REQUEST message = MakeCharInfoRequest(unitId);
    return LinkTransmit(connection, &message, sizeof message, 1);
}

// SendMoneyState counts its calls here, including those it then decides not to send.
NetPlaceholderCalls NetPlaceholderLog = {};
// Tick at which SendClientVersion went out, or 0 when nothing is awaited. A restored record or an
// accepted character id sets it back to 0.
DWORD CharRequestWaitStart = 0;

sCHAR_INFO BuildCharInfo() {
    // Without a player the message has its code but no character data.
    if (!PlayerUnit) return MakeMessage<sCHAR_INFO>(MSG_CHAR_INFO);
    return MakeCharInfo(PlayerUnit->smCharInfo, static_cast<int32_t>(PlayerUnit->serverId), PlayerUnit->pX,
                        PlayerUnit->pY, PlayerUnit->pZ);
}

namespace {

// The area links introduce the player to a new area server with these.
[[maybe_unused]] const bool LinkCharInfoHookSet = [] {
    // Runs during static initialisation, so the hooks are in place without a call from start-up
    // code.
    LinkGameHooks.buildCharInfo = [](sCHAR_INFO* message) {
        // 0 leaves the caller's message unfilled.
        if (!PlayerUnit) return 0;
        *message = BuildCharInfo();
        return 1;
    };
    LinkGameHooks.clientReadyOn = [](smCONNECTION* connection) { return SendClientReadyOn(1, connection); };
    return true;
}();

// Six 32-bit words, 24 bytes: the size, the code, then the words at bytes 8, 12, 16 and 20, after
// which the parameters are named.
int SendRequest(smCONNECTION* link, uint32_t code, int32_t w8, int32_t w12, int32_t w16, int32_t w20) {
    const int32_t message[6] = {REQUEST_SIZE, static_cast<int32_t>(code), w8, w12, w16, w20};
    return LinkSend(link, message, sizeof message, 1);
}

// A 52-byte message with a text in its last 32 bytes.
int SendTextMessage(smCONNECTION* link, uint32_t code, int32_t w8, int32_t w12, int32_t w16, const char* text,
                    bool plain) {
    BYTE message[TEXT_REQUEST_SIZE] = {};
    const int32_t words[5] = {TEXT_REQUEST_SIZE, static_cast<int32_t>(code), w8, w12, w16};
    std::memcpy(message, words, sizeof words);
    // At most 31 characters are copied into the zeroed buffer, so the 32-byte text field ends with
    // a zero even for a longer text.
    if (text) std::memcpy(message + TEXT_REQUEST_TEXT, text, strnlen(text, 31));
    return plain ? LinkTransmit(link, message, sizeof message, 1)
                 : LinkSend(link, message, sizeof message, 1);
}

// The Data server stands in when there is no area connection.
smCONNECTION* AreaOrData() {
    smCONNECTION* area = GetAreaConnection();
    return area ? area : lpConnData;
}

} // namespace

// Main comes first, and User and Extend are left out where they are the same connection as Main.
// The Data connection is not in the list, so a sender that needs it must add it, as SendCharStatus
// does.
int GetEveryLinkConnections(smCONNECTION* out[6]) {
    int n = 0;
    if (lpConnMain) out[n++] = lpConnMain;
    if (lpConnUser && lpConnUser != lpConnMain) out[n++] = lpConnUser;
    if (lpConnExtend && lpConnExtend != lpConnMain) out[n++] = lpConnExtend;
    if (AreaConnTable.areaMode)
        for (smCONNECTION* area : AreaConnTable.link)
            if (area) out[n++] = area;
    return n;
}

int SendCharInfo() {
    const sCHAR_INFO message = BuildCharInfo();
    smCONNECTION* links[6];
    const int n = GetEveryLinkConnections(links);
    for (int i = 0; i < n; ++i)
        LinkSend(links[i], &message, sizeof message, 1);
    return 1;
}

int ResendCharInfo() {
    // Main and the area servers are not addressed here; OnGameStart calls this once Main has
    // started the game.
    const sCHAR_INFO message = BuildCharInfo();
    if (lpConnUser && lpConnUser != lpConnMain) LinkSendFixedKey(lpConnUser, &message, sizeof message, 1);
    if (lpConnExtend && lpConnExtend != lpConnMain)
        LinkSendFixedKey(lpConnExtend, &message, sizeof message, 1);
    return 1;
}

int SendLevelStatus() {
    // The word at byte 12 is 0 here and 1 in SendCharStatus, which also fills the clan and status
    // words.
    return SendRequest(lpConnMain, MSG_CHAR_STATUS, PlayerUnit ? PlayerUnit->smCharInfo.level : 0, 0, 0, 0);
}

int SendCharStatus() {
    if (!PlayerUnit) return 1;
    const smUNITINFO& info = PlayerUnit->smCharInfo;
    // The revision takes the low bits and the appearance serial starts at bit 8: revision 5 with
    // serial 2 gives 5 + 512 = 517.
    const int32_t status = info.infoRevision | (info.appearanceSerial << 8);
    smCONNECTION* links[6];
    const int n = GetEveryLinkConnections(links);
    for (int i = 0; i < n; ++i)
        SendRequest(links[i], MSG_CHAR_STATUS, info.level, 1, info.clanCode, status);
    // The Data server keeps the clan of the active clan code only.
    if (lpConnData && lpConnData != lpConnMain && NormalizeClanCode(info.clanCode) == ActiveClanCode)
        SendRequest(lpConnData, MSG_CHAR_STATUS, info.level, 1, info.clanCode, status);
    return 1;
}

int SendClientReady(int value) {
    const sLINK_VALUE message = MakeClientReady(value);
    // Each step skips a connection that Main or Data already covers. Main is served last, and its
    // result is the one returned.
    if (lpConnData && lpConnData != lpConnMain) LinkSend(lpConnData, &message, sizeof message, 1);
    if (lpConnUser && lpConnUser != lpConnMain && lpConnUser != lpConnData)
        LinkSend(lpConnUser, &message, sizeof message, 1);
    if (lpConnExtend && lpConnExtend != lpConnMain && lpConnExtend != lpConnData)
        LinkSend(lpConnExtend, &message, sizeof message, 1);
    return LinkSend(lpConnMain, &message, sizeof message, 1);
}

int SendClientReadyOn(int value, smCONNECTION* connection) {
    const sLINK_VALUE message = MakeClientReady(value);
    return LinkSendFixedKey(connection, &message, sizeof message, 1);
}

int SendLinkInfo(int linkKind, smCONNECTION* connection) {
    // The peer text is taken from the connection described, while the message itself goes to the
    // Data server.
    const sLINK_INFO message = MakeLinkInfo(linkKind, connection ? connection->peerText : nullptr);
    return LinkSend(lpConnData, &message, sizeof message, 1);
}

int SendClientVersion(const char* name) {
    if (!lpConnData) return 0;
    // Stamped before the send, so the wait is already running when an answer arrives.
    CharRequestWaitStart = GetTickCount();
    if (!CharRequestWaitStart) CharRequestWaitStart = 1; // 0 means no wait
    const sCLIENT_VERSION message = MakeClientVersion(CLIENT_VERSION_NUMBER, name);
    return LinkTransmit(lpConnData, &message, sizeof message, 1);
}

int SendPremiumTime(const char* text, int first, int second) {
    if (!lpConnData) return 0;
    // The two numbers change places: second lands at byte 8 and first at byte 12.
    return SendTextMessage(lpConnData, MSG_PREMIUM_TIME, second, first, 0, text, true);
}

int SendNetMode(int value) {
    const sLINK_VALUE message = MakeNetMode(value);
    // Sent in the plain form on every link used here; the result is Main's.
    if (lpConnUser && lpConnUser != lpConnMain) LinkTransmit(lpConnUser, &message, sizeof message, 1);
    if (lpConnExtend && lpConnExtend != lpConnMain) LinkTransmit(lpConnExtend, &message, sizeof message, 1);
    return LinkTransmit(lpConnMain, &message, sizeof message, 1);
}

int SendClanTimeStamp() {
    // A player without a clan has nothing to stamp, and 0 is returned.
    if (!PlayerUnit || !PlayerUnit->smCharInfo.clanCode) return 0;
    return SendRequest(GetAreaConnection(), MSG_CLAN_TIMESTAMP, 0, static_cast<int32_t>(GameClock), 0, 0);
}

int SendEffectAt(int kind, int first, int second, int third) {
    // With no player the sender's id is given as 0.
    const sEFFECT_AT message =
        MakeEffectAt(kind, first, second, third, PlayerUnit ? static_cast<int32_t>(PlayerUnit->serverId) : 0);
    return LinkTransmit(lpConnUser, &message, sizeof message, 1);
}

int SendMoneyState() {
    ++NetPlaceholderLog.moneyStates;
    // The warehouse's gold is not the player's until the warehouse is saved.
    if (WarehouseWindow::isOpen && ReceivedWarehouseGold != 0) return 0;
    const int32_t gold = PlayerUnit ? PlayerUnit->smCharInfo.money : 0;
    // The check word made from the gold goes at byte 8, ahead of the gold itself at byte 12.
    return SendRequest(lpConnData, MSG_MONEY_STATE, MoneyCheckWord(gold), gold, 0, 0);
}

int SendRemovedItemCount(int count) {
    SendRequest(lpConnData, MSG_ITEMS_REMOVED, 0, count, 0, 0);
    // Gives 1 whatever became of the send.
    return 1;
}

int SendAreaCommand(uint32_t code, int a, int b, int c, int d) {
    // The first two arguments are swapped on the wire: a, b, c, d of 1, 2, 3, 4 go out as 2, 1, 3,
    // 4. SendDataCommand and SendUserCommand keep the same order.
    return SendRequest(GetAreaConnection(), code, b, a, c, d);
}

int SendDataCommand(uint32_t code, int a, int b, int c, int d) {
    return SendRequest(lpConnData, code, b, a, c, d);
}

int SendDeathReport(int kind, int unitId, int value) {
    const sDEATH_REPORT message = MakeDeathReport(kind, unitId, value);
    // The copy kind goes to the Data server, other kinds to the current area server.
    return LinkSend(kind == DEATH_REPORT_DATA_COPY ? lpConnData : GetAreaConnection(), &message,
                    sizeof message, 1);
}

int SendUserCommand(uint32_t code, int a, int b, int c, int d) {
    return SendRequest(lpConnUser, code, b, a, c, d);
}

int SendQuestStep(const sQUEST_STEP& step) {
    // The cheer is the one step that goes to the area server; the others go to User.
    smCONNECTION* link = step.head.code == MSG_CLASS_QUEST_CHEER ? GetAreaConnection() : lpConnUser;
    return LinkSend(link, &step, sizeof step, 1);
}

int SendQuestAbandon(const sQUEST_ABANDON& message) {
    return LinkSend(lpConnUser, &message, sizeof message, 1);
}

int SendGameCommand(int s, int a, int b, int c) {
    // An area server is addressed only once the game start has given the player an id, apart from
    // the few values of a named below.
    const bool haveId = PlayerUnit && PlayerUnit->serverId;
    const sGAME_COMMAND command = MakeGameCommand(a, s, b, c);
    auto send = [&](smCONNECTION* link) { return LinkSend(link, &command, sizeof command, 1); };
    // The tests run in order, and the first that returns settles the route. 32 to 40 go to Data
    // alone, 41 to the area or Data, and 268 to Main alone.
    if (s >= 32 && s <= 40) return lpConnData ? send(lpConnData) : 0;
    if (s == 41) {
        if (a == 0x07011100 || a == 0x07011200 || haveId) return send(AreaOrData());
        return 0;
    }
    if (s == 268) return lpConnMain ? send(lpConnMain) : 0;
    // These go to Data and then carry on, so the area and Main are sent a copy too.
    if (s >= 256 && s <= 261 && lpConnData) send(lpConnData);
    int areaResult = 0;
    if (a == 0x07013100 || haveId) areaResult = send(AreaOrData());
    // 44 and 48 finish at Data instead of Main, after any area copy. For the remaining values
    // Main's result is returned, or the area's when there is no Main.
    if (s == 44 || s == 48) return send(lpConnData);
    if (lpConnMain) return send(lpConnMain);
    return areaResult;
}

int SendAreaEventCommand(int subCommand, int a, int b) {
    const sGAME_COMMAND command = MakeGameCommand(32, subCommand, a, b);
    // The warp to field 32 follows only when the command was sent; the function returns 0 either
    // way.
    if (LinkSend(GetAreaConnection(), &command, sizeof command, 1)) WarpToField(32);
    return 0;
}

// Starts zeroed: with sent at 0 no position can be left out before a first one has gone.
sPOSITION_THINNING PositionThinning = {};

namespace {

// Every second position of a living character that stayed within 64 whole units of the last one
// sent, on the same field, is left out: the servers learn nothing new from it.
bool ThinOutPosition(const smUNIT* unit, int fieldNumber, int life) {
    sPOSITION_THINNING& t = PositionThinning;
    // Odd calls are always sent and even ones may be left out, so two positions in a row are never
    // dropped.
    const bool second = (++t.calls & 1) == 0;
    // Coordinates have 8 fraction bits, which the shift removes. The 64-bit type keeps the squares
    // below from overflowing after a long warp.
    const int64_t dx = (unit->pX - t.x) >> 8, dz = (unit->pZ - t.z) >> 8;
    // A move of 40 by 40 units gives 1600 + 1600 = 3200, less than 64 squared = 4096, and is left
    // out. A changed field or a life of 0 is sent whatever the distance.
    if (second && t.sent && life > 0 && fieldNumber == t.fieldNumber &&
        dx * dx + dz * dz < POSITION_THIN_RADIUS2)
        return true;
    // The reference point moves only when a position is sent, so small steps add up against the
    // last one the servers know.
    t.sent = 1;
    t.x = unit->pX;
    t.z = unit->pZ;
    t.fieldNumber = fieldNumber;
    return false;
}

} // namespace

int SendPlayerPosition(smUNIT* unit) {
    if (!unit) return 1;
    const sFIELD* field = GetUnitField(unit);
    // In the dead motion the life is reported as 0 even if the character's own value has not been
    // set to it, as after a fatal life loss in OnLifeLoss.
    const int16_t life = unit->motion && unit->motion->stateCode == 288 ? 0 : unit->smCharInfo.life;
    // -1 stands for no field when the unit has no stage slot.
    const int fieldNumber = unit->stageSlot >= 0 && field ? field->FieldNumber : -1;
    // A position left out still counts as success.
    if (ThinOutPosition(unit, fieldNumber, life)) return 1;
    const sPLAYER_POSITION position =
        MakePlayerPosition(fieldNumber, unit->pX, unit->pY, unit->pZ, life, unit->smCharInfo.lifeMax);
    const void* message = &position;
    LinkSend(lpConnMain, message, PLAYER_POSITION_SIZE, 1);
    if (lpConnExtend && lpConnExtend != lpConnMain) LinkSend(lpConnExtend, message, PLAYER_POSITION_SIZE, 1);
    const int slot = unit->stageSlot;
    if (AreaConnTable.areaMode && slot >= 0) {
        // Picks the area connection of the other slot: slot 0 gives -1 & 1 = 1, and slot 1 gives
        // 0. One server may serve both slots, in which case nothing more is sent.
        smCONNECTION* other = AreaConnTable.current[(slot - 1) & 1];
        if (other && other != AreaConnTable.current[slot & 1])
            LinkSend(other, message, PLAYER_POSITION_SIZE, 1);
    }
    return 1;
}

int UpdatePlayerPosition() {
    // With Main and User on one connection and no area servers, no position is sent from here.
    if (lpConnMain == lpConnUser && !AreaConnTable.areaMode) return 1;
    return SendPlayerPosition(PlayerUnit);
}

namespace {

// The inventory's rules report the gold and the removed items through these.
[[maybe_unused]] const bool InventorySenderHooksSet = [] {
    // Set during static initialisation, so that inventory code can report through the table
    // without calling these senders by name.
    InventoryReportHooks.moneyState = SendMoneyState;
    InventoryReportHooks.removedItemCount = SendRemovedItemCount;
    return true;
}();

} // namespace
