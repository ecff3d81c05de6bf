// The server's signals, notice texts, shop lists and timed effects for players, and the area
// broadcasts.
#include "protocol/request_layouts.h"
#include "server/players/server_messages.h"

#include "gamedata/item_definitions.h"
#include "gamedata/server_settings.h"
#include "gamedata/unit_info.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "protocol/world_messages.h"
#include "protocol/skill_cast_word.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/players/player_messages.h"
#include "server/record/warehouse_file.h"
#include "server/rules/player_combat_values.h"
#include "server/rules/server_rules.h"
#include "server/world/server_world.h"
#include "protocol/npc_services.h"
#include "protocol/shop_messages.h"
#include "protocol/warehouse_messages.h"
#include "protocol/window_signals.h"
#include "units/unit.h"
#include "world/monster_rules.h"

#include "win32_time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The damage waiting to be shown. BroadcastLastDamage sends it only while it is above 0 and sets
// both values back to 0 afterwards, so one hit is shown once.
int32_t LastDamageValue = 0;
int32_t LastDamageFlag = 0;

namespace {

// Added to the text's length for the size of a ring message. The longest text, 255 bytes, makes
// 268, which fits the 269 bytes of SendNoticeRing's buffer.
constexpr int RING_CHAT_HEADER = 13;
// A player more than this many entries behind is moved to RING_JUMP_BACK before the write index:
// at 100 behind, 92 entries are skipped and the last 8 are still sent.
constexpr int RING_JUMP_AFTER = 32;
constexpr int RING_JUMP_BACK = 8;
constexpr int COMBAT_KIND_FLAGGED = 6;
constexpr int COMBAT_KIND_PLAIN = 5;
constexpr uint32_t LUCK_ITEM_CODE = 0x08013800;
constexpr int32_t LUCK_SECONDS = 10800;
constexpr int32_t LUCK_ITEM_MODE = 3;
constexpr int FIELD_ITEM_KIND_ALL = 36;
// The fields with this entry in the table also have a lower bound: they take the indexes 0x0500
// (1280) to 0x0C00.
constexpr uint32_t FIELD_ITEM_WIDE = 0x02350C00;
constexpr uint32_t FIELD_ITEM_WIDE_FIRST = 1280;
constexpr int BUFF_SCROLL_SKILL = 241;
// The scroll's two places in the player's effects: the server tick at which it ends, and its
// value.
constexpr int BUFF_SCROLL_END_ENTRY = 38;
constexpr int BUFF_SCROLL_VALUE_ENTRY = 39;
// The second of a minute at which MidnightResetAt is armed again.
constexpr int MIDNIGHT_CLEAR_SECOND = 5;

// Per field below 36, the highest allowed item of the 0x0235 kind.
constexpr uint32_t FieldItemTable[FIELD_ITEM_KIND_ALL] = {
    0x02350600, 0x02350600, 0x02350600, 0x02350600, 0x02350600, 0x02350600, 0x02350600, 0x02350600,
    0x02350600, 0x02350700, 0x02350700, 0x02350700, 0x02350800, 0x02350700, 0x02350700, 0x02350800,
    0x02350600, 0x02350600, 0x02350600, 0x02350600, 0x02350600, 0x02350600, 0x02350C00, 0x02350C00,
    0x02350800, 0x02350800, 0x02350C00, 0x02350C00, 0x02350C00, 0x02350600, 0x02350600, 0x02350C00,
    0x02350600, 0x02350600, 0x02350600, 0x02350600};

// Sends six words: the size, the code and the four values. A null connection gives 0, so callers
// such as SendCommand24 need not check it.
int SendSignal(smCONNECTION* connection, uint32_t code, int32_t a = 0, int32_t b = 0, int32_t c = 0,
               int32_t d = 0) {
    if (!connection) return 0;
    const int32_t m[SIGNAL_SIZE / 4] = {SIGNAL_SIZE, static_cast<int32_t>(code), a, b, c, d};
    return connection->Send(m, SIGNAL_SIZE, 1);
}

int SendWindowSignal(smCONNECTION* connection, uint32_t code, int32_t value) {
    if (!connection) return 0;
    const sWINDOW_SIGNAL m = MakeWindowSignal(code, value);
    return connection->Send(&m, sizeof m, 1);
}

int SendProgressSignal(smCONNECTION* connection, uint32_t code) {
    if (!connection) return 0;
    const sPROGRESS_SIGNAL m = MakeProgressSignal(code);
    return connection->Send(&m, sizeof m, 1);
}

// A slot counts only with a connection, the in-game mark and a serial; the notice ring and the
// midnight reset pass over the others.
bool InGame(const rsPLAYINFO& p) {
    return p.lpsmSock && p.bInGame && p.dwSerial;
}

// The buff scroll's level by code and class: 4, 8, or 0 when the class may not use it.
int BuffScrollLevel(uint32_t code, int classCode) {
    // These three classes use the second pair of scrolls and the other classes the first. Class 3
    // gets 0 for 0x08080100 and level 4 for 0x08080300.
    const bool casterClass = classCode == 3 || classCode == 5 || classCode == 8;
    switch (code) {
    case 0x08080100:
        return casterClass ? 0 : 4;
    case 0x08080200:
        return casterClass ? 0 : 8;
    case 0x08080300:
        return casterClass ? 4 : 0;
    case 0x08080400:
        return casterClass ? 8 : 0;
    default:
        return 0;
    }
}

} // namespace

// Mend: the craft window's mode goes to +12, where the client reads it; at +8 a mode of 200
// never reached the window.
int SendOpenWindow6(smCONNECTION* connection, int value) {
    return SendWindowSignal(connection, MSG_OPEN_WINDOW_6, value);
}
int SendOpenWindow7(smCONNECTION* connection) {
    return SendWindowSignal(connection, MSG_OPEN_WINDOW_7, MessageSettings.windowValue7);
}
int SendOpenWindow10(smCONNECTION* connection) {
    return SendWindowSignal(connection, MSG_OPEN_WINDOW_10, 0);
}
int SendOpenWindow12(smCONNECTION* connection) {
    return SendWindowSignal(connection, MSG_OPEN_WINDOW_12, 0);
}
int SendOpenWindowById(smCONNECTION* connection, int windowId) {
    // Mend: the window's id where the client reads it (+12), the two settings around it; at +8
    // the client took it for the value and the window named never opened.
    return SendOpenWindowWith(connection, windowId, MessageSettings.windowValueA,
                              MessageSettings.windowValueB);
}
int SendOpenWindowWith(smCONNECTION* connection, int windowId, int32_t value, int32_t parameter) {
    if (!connection) return 0;
    const sOPEN_WINDOW m = MakeOpenWindow(windowId, value, parameter);
    return connection->Send(&m, sizeof m, 1);
}
int SendOpenWindowData(smCONNECTION* connection) {
    if (!connection) return 0;
    const sWAREHOUSE_OPEN m = MakeWarehouseOpen();
    return connection->Send(&m, sizeof m, 1);
}
int SendClanBoardSignal(smCONNECTION* connection) {
    return SendWindowSignal(connection, MSG_EVENT_END, 0);
}
int SendClanStateSignal(smCONNECTION* connection) {
    return SendWindowSignal(connection, MSG_CONFIRM_BOX, 0);
}
int SendClanMenu(smCONNECTION* connection) {
    return SendWindowSignal(connection, MSG_CLAN_MENU, 0);
}
int SendEventWindowSignal(smCONNECTION* connection, int kind) {
    // Only kind 16 carries a value from the settings; the rest send 0.
    if (kind == 16) return SendWindowSignal(connection, MSG_OPEN_WINDOW_16, MessageSettings.windowValue16);
    return SendWindowSignal(connection, kind == 17 ? MSG_OPEN_WINDOW_17 : 0, 0);
}
int SendEventSignal(smCONNECTION* connection) {
    return SendWindowSignal(connection, MSG_OPEN_WINDOW_11, 0);
}
int SendValueSignal(smCONNECTION* connection, int value) {
    if (!connection) return 0;
    // The configured plain value goes out as 0, any other value as it is.
    const sCLASS_MASTER m = MakeClassMaster(value == MessageSettings.plainValue ? 0 : value);
    return connection->Send(&m, sizeof m, 1);
}
int SendSaveRequest(rsPLAYINFO* player) {
    if (!player || !player->lpsmSock) return 0;
    return SendProgressSignal(player->lpsmSock, MSG_SAVE_NOW);
}
int SendCommand24(rsPLAYINFO* player, uint32_t code, int32_t a, int32_t b, int32_t c, int32_t d) {
    return player ? SendSignal(player->lpsmSock, code, a, b, c, d) : 0;
}

int SendNoticeText(rsPLAYINFO* player, const char* text) {
    // Gives 1 even without a player or a connection, so the result does not tell whether the text
    // went out.
    if (!player || !player->lpsmSock) return 1;
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    // A size of 0 means that no message was made, and nothing is sent.
    const int size = MakeNoticeText(m, MSG_NOTICE_TEXT, 0, 0, text);
    if (size) player->lpsmSock->Transmit(m, size, 1);
    return 1;
}

int SendFromNotice(rsPLAYINFO* player, const char* text) {
    char line[NOTICE_TEXT_SIZE];
    // A line too long for the buffer is cut at 255 characters, and a null text counts as empty.
    std::snprintf(line, sizeof line, "From> %s: %s", ServerText(TEXT_FROM_SENDER), text ? text : "");
    return SendNoticeText(player, line);
}

// Gives each player in the game at most one entry per call, so a backlog drains over repeated
// calls. The result is the number of entries sent.
int SendNoticeRing() {
    if (!NoticeRing || !PlayerTable) return 0;
    int sent = 0;
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (!InGame(p) || p.nNoticeRead >= nNoticeWriteIndex) continue;
        if (nNoticeWriteIndex - p.nNoticeRead > RING_JUMP_AFTER)
            p.nNoticeRead = nNoticeWriteIndex - RING_JUMP_BACK;
        // The read and write indexes count on without wrapping; only the mask brings them into the
        // ring, so entry 1030 lies at 6. This needs NOTICE_RING_SIZE to stay a power of two.
        const NoticeRingEntry& e = NoticeRing[p.nNoticeRead & (NOTICE_RING_SIZE - 1)];
        const int length = static_cast<int>(strnlen(e.text, NOTICE_TEXT_SIZE - 1));
        uint8_t m[NOTICE_TEXT_SIZE + RING_CHAT_HEADER] = {};
        const sCHAT_LOG_HEAD head{{length + RING_CHAT_HEADER, MSG_CHAT}, e.value};
        std::memcpy(m, &head, sizeof head);
        std::memcpy(m + CHAT_LOG_TEXT_OFFSET, e.text, static_cast<size_t>(length));
        // The player's index moves on only when Send reports success; otherwise the same entry is
        // tried again on the next call.
        if (p.lpsmSock->Send(m, length + RING_CHAT_HEADER, 1)) {
            ++p.nNoticeRead;
            ++sent;
        }
    }
    return sent;
}

// Sends up to three lists, numbered 1 to 3, each in its own message; an empty one is left out. The
// result is 1 even when all three are empty.
int SendNpcShopLists(smCONNECTION* connection, smUNIT* npc) {
    if (!connection || !npc) return 0;
    static uint8_t message[SHOP_LIST_LIMIT]; // the window thread's, under csServerUpdate
    for (int k = 0; k < 3; ++k) {
        // The unit's count is held to the size of its item array, so a wrong count cannot lead the
        // loop past the end.
        const int entries = std::clamp(npc->shopCounts[k], 0, MONSTER_SHOP_ITEMS);
        if (entries == 0) continue;
        int size = BeginShopList(message, k + 1);
        for (int i = 0; i < entries; ++i) {
            const sDEF_ITEMINFO* def = npc->shopItems[k][i];
            // An item without a definition, or with a packed size above the limit, is left out and
            // the rest of the list still goes.
            if (!def || def->packedSize > ITEM_DEF_PACKED_SIZE) continue;
            AppendShopListItem(message, &size, def->packedItem, def->packedSize);
        }
        connection->Transmit(message, size, 1);
    }
    return 1;
}

// The three rows of scores follow the unit's id and the clock in the status's data.
static_assert(2 + 3 * SIEGE_SCORE_ROWS <= static_cast<int>(sizeof(sLINK_COMMAND::data) / 4));

// Picks the entries with the highest damage, best first, and uses them up: each one picked loses
// its clan code in the unit's own list. A second call on the same list therefore gives the next
// best.
int BuildSiegeScoreList(smUNIT* unit, void* out) {
    if (!unit || !unit->siegeScores || !out) return 0;
    SiegeScoreEntry* list = static_cast<SiegeScoreEntry*>(unit->siegeScores);
    sLINK_COMMAND m = MakeLinkCommand(LINK_STATUS, ServerSettings.serverNumber);
    m.head.size = LINK_STATUS_SIZE;
    m.data[0] = unit->smCharInfo.serial;
    m.data[1] = static_cast<int32_t>(dwServerTick);
    for (int row = 0; row < SIEGE_SCORE_ROWS; ++row) {
        SiegeScoreEntry* best = nullptr;
        // A clan code of 0 marks an entry as empty or already taken. Of two entries with equal
        // damage the earlier one wins, as only a greater damage replaces the best.
        for (int i = 0; i < SIEGE_SCORE_ENTRIES; ++i)
            if (list[i].clanCode && (!best || list[i].damage > best->damage)) best = &list[i];
        if (!best) break;
        // The data is laid out by column, not by row: first the clan codes, then the damages, then
        // the values. With three rows the best clan's figures are at data[2], data[5] and data[8].
        m.data[2 + row] = best->clanCode;
        m.data[2 + SIEGE_SCORE_ROWS + row] = best->damage;
        m.data[2 + 2 * SIEGE_SCORE_ROWS + row] = best->value;
        best->clanCode = 0;
    }
    std::memcpy(out, &m, sizeof m);
    return SIEGE_SCORE_SIZE;
}

int SendSiegeScoreToLink(smUNIT* unit) {
    int32_t m[SIEGE_SCORE_SIZE / 4];
    // The list is built before the link is looked at, so its picked entries are used up even when
    // no linked server is configured, which counts as success.
    if (!BuildSiegeScoreList(unit, m)) return 0;
    if (!ServerSettings.linkedServerAddress[0]) return 1;
    smCONNECTION* link = PickLinkedConnection();
    return link ? link->Send(m, SIEGE_SCORE_SIZE, 1) : 0;
}

int SendWareHousetoClient(rsPLAYINFO* player) {
    if (!player || (player->dwDataError & 1) || !player->lpRecordDataBuff) return 0;
    int32_t cachedSize = 0;
    // The record buffer begins with its size; at 0 or below there is no record to load the
    // warehouse for.
    std::memcpy(&cachedSize, player->lpRecordDataBuff, sizeof cachedSize);
    if (!player->szID[0] || player->szServerID[0] || cachedSize <= 0) return 0;
    return rsLoadWareHouseData(player);
}

int IsInBroadcastRange(int sourceX, int sourceY, int sourceZ, const rsPLAYINFO* player) {
    // Positions are in 1/256 of a map unit, so the shift gives whole units, and the squares are
    // summed in 64 bits to keep far distances from overflowing.
    const int64_t dx = (sourceX - player->x) >> 8, dz = (sourceZ - player->z) >> 8;
    if (dx * dx + dz * dz > BROADCAST_RANGE2) return 0;
    // Rounded down to whole map units: a player above the source always passes.
    const int below = (sourceY - player->y) & ~0xFF;
    // A source 300 above the player counts as 256 here, and one 1 below him as -256.
    return below <= BROADCAST_BELOW ? 1 : 0;
}

// The message must begin with its size, and the caller's buffer is changed: the word at +8 becomes
// the player's serial. The player himself gets no copy, and the result counts the players it was
// sent to, whether or not Send succeeded.
int BroadcastToAreaPlayers(rsPLAYINFO* player, void* message) {
    if (!player || !message || !PlayerTable || player->nField == BROADCAST_SKIP_FIELD) return 0;
    int32_t size = 0;
    std::memcpy(&size, message, sizeof size);
    // At least 12 bytes are needed, because the serial is written over bytes 8 to 11.
    if (size < 12 || size > kMaxMessageSize) return 0;
    std::memcpy(static_cast<uint8_t*>(message) + 8, &player->dwSerial, 4);
    int sent = 0;
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& q = PlayerTable[i];
        if (&q == player || !q.lpsmSock || q.nField != player->nField) continue;
        if (!IsInBroadcastRange(player->x, player->y, player->z, &q)) continue;
        q.lpsmSock->Send(message, size, 1);
        ++sent;
    }
    return sent;
}

int BroadcastLastDamage(smUNIT* unit) {
    // Returning here leaves the waiting damage in place, so a call for a unit that is no monster
    // does not lose it.
    if (!unit || unit->smCharInfo.kind != UNIT_KIND_MONSTER || LastDamageValue <= 0) return 0;
    const int32_t m[COMBAT_INFO_SIZE / 4] = {
        COMBAT_INFO_SIZE, static_cast<int32_t>(MSG_COMBAT_INFO), unit->smCharInfo.serial,
        LastDamageFlag == 1 ? COMBAT_KIND_FLAGGED : COMBAT_KIND_PLAIN, LastDamageValue};
    int sent = 0;
    for (int i = 0; PlayerTable && i < PlayerCapacity; ++i) {
        rsPLAYINFO& q = PlayerTable[i];
        if (!q.lpsmSock || q.nField == BROADCAST_SKIP_FIELD) continue;
        if (!IsInBroadcastRange(unit->pX, unit->pY, unit->pZ, &q)) continue;
        q.lpsmSock->Send(m, COMBAT_INFO_SIZE, 1);
        ++sent;
    }
    // Cleared even when nobody was in range, so an old hit cannot appear with a later call.
    LastDamageValue = 0;
    LastDamageFlag = 0;
    return sent;
}

int UseBuffScroll(rsPLAYINFO* player, uint32_t code) {
    if (!player) return 0;
    const int level = BuffScrollLevel(code, player->CharInfo.classCode);
    // Level 0 means an unknown scroll or one of the other classes; nothing has been changed yet.
    if (!level) return 0;
    // The level tables of the scroll's skill: seconds and value of levels 4 and 8.
    const int seconds = level == 4 ? 180 : 260;
    const int value = level == 4 ? 18 : 26;
    PlayerCombatValues* v = CombatValuesOf(player);
    // The end is a tick in milliseconds: at tick 50000 a level 4 scroll ends at 230000. A second
    // scroll overwrites the end and the value instead of adding to them.
    v->effects[BUFF_SCROLL_END_ENTRY] =
        static_cast<int32_t>(dwServerTick + static_cast<DWORD>(seconds) * 1000);
    v->effects[BUFF_SCROLL_VALUE_ENTRY] = value;
    sSKILL_USE m =
        MakeSkillUse(MSG_SKILL_CAST, player->dwSerial, SkillCastWord(BUFF_SCROLL_SKILL, level), 0, 0);
    SendToPlayersNear(player, &m);
    return 1;
}

// Gives -1 for a code that is not this item, 0 without a player and otherwise 1, even when the
// player has no connection to be told through.
int UseLongBuffItem(uint32_t code, rsPLAYINFO* player) {
    if (code != LUCK_ITEM_CODE) return -1;
    if (!player) return 0;
    if (!player->lpsmSock) return 1;
    const sAPPEARANCE luck = MakeAppearance(LUCK_SECONDS, LUCK_ITEM_MODE, 1);
    player->lpsmSock->Send(&luck, sizeof luck, 1);
    return 1;
}

// Fields 0 to 35 go by the table, higher ones allow every item and a negative field allows none.
int IsFieldItemAllowed(uint32_t code, rsPLAYINFO* player) {
    if (!player || player->nField < 0) return 0;
    if (player->nField >= FIELD_ITEM_KIND_ALL) return 1;
    const uint32_t allowed = FieldItemTable[player->nField];
    // Only the low half of the code is compared, so the item's kind is not checked here. In field
    // 9, whose limit is 0x0700, index 0x0600 passes and 0x0800 does not.
    const uint32_t index = code & 0xFFFF;
    if (index > (allowed & 0xFFFF)) return 0;
    if (allowed == FIELD_ITEM_WIDE && index < FIELD_ITEM_WIDE_FIRST) return 0;
    return 1;
}

// The notice is only for players with neither of the two low premium flags and with an expiry set.
// A nonzero seconds is added to the time left and puts the prefix before the text.
int SendPremiumTimeNotice(rsPLAYINFO* player, int seconds) {
    if (!player || (player->nPremiumFlags & 3)) return 0;
    if (player->dwPremiumExpiry <= 0) return 0;
    const int64_t left = std::max<int64_t>(static_cast<int64_t>(player->dwPremiumExpiry) - dwServerClock, 0);
    // Both parts are rounded down to minutes before they are added: 119 seconds left and 3600
    // added give 1 + 60 = 61 minutes, shown as 1 hour and 1 minute.
    const int minutes = static_cast<int>(left / 60 + seconds / 60);
    char text[NOTICE_TEXT_SIZE];
    int n = 0;
    if (seconds) n = std::snprintf(text, sizeof text, "%s", ServerText(TEXT_PREMIUM_ADDED_PREFIX));
    if (minutes >= 60)
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ServerText(TEXT_PREMIUM_LEFT_HOURS),
                      minutes / 60, minutes % 60);
    else
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ServerText(TEXT_PREMIUM_LEFT_MINUTES),
                      minutes);
    SendNoticeText(player, text);
    return 1;
}

// Resets the daily counts once per midnight, though it may be called many times within that
// second. Only a call within second 00:00:00 does the work.
int MidnightResetAt(const SYSTEMTIME& now) {
    static int calls = 0; // the window thread's
    // Every minute's second 5 arms the reset again, so the counter is back at 0 well before the
    // next midnight.
    if (now.wSecond == MIDNIGHT_CLEAR_SECOND) calls = 0;
    if (now.wHour != 0 || now.wMinute != 0 || now.wSecond != 0) return 0;
    if (calls++ != 0) return 0;
    int reset = 0;
    for (int i = 0; PlayerTable && i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        // Players with nothing counted today are passed over and get neither the signal nor the
        // notice.
        if (!InGame(p) || p.nDailyCount1 == 0) continue;
        SendProgressSignal(p.lpsmSock, MSG_BOOSTER_END);
        p.nDailyCount1 = 0;
        p.nDailyCount2 = 0;
        uint8_t m[NOTICE_TEXT_MAX_SIZE];
        const int size = MakeNoticeText(m, MSG_NOTICE_TEXT, NOTICE_KIND_SERVER, 0, ServerText(TEXT_MIDNIGHT));
        p.lpsmSock->Transmit(m, size, 1);
        ++reset;
    }
    return reset;
}

// Midnight is that of the server machine's local time.
int MidnightReset() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return MidnightResetAt(now);
}

// Gives 1 on the first call in each minute from 23:00 to 23:59: 23:05:10 gives 1, 23:05:40 gives 0
// and 23:06:00 gives 1 again.
int IsNewMinuteAt23At(const SYSTEMTIME& now) {
    static int lastMinute = -1; // the window thread's
    if (now.wHour != 23 || now.wMinute == lastMinute) return 0;
    lastMinute = now.wMinute;
    return 1;
}

// Asking uses up the minute, so a second caller within the same minute gets 0.
int IsNewMinuteAt23() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return IsNewMinuteAt23At(now);
}
