// The server's texts, notices to one player or to all, the relays a client forwards to its other
// links, unit information for a client, play time, the administrator trace, money requests, the
// record writer's start and the command-line word reader.
#include "server/players/server_messages.h"

#include "gamedata/server_settings.h"
#include "gamedata/unit_info.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/message_reader.h"
#include "net/protocol.h"
#include "protocol/clan_messages.h"
#include "protocol/item_notices.h"
#include "protocol/login_messages.h"
#include "protocol/relay_messages.h"
#include "protocol/unit_info_messages.h"
#include "protocol/world_messages.h"
#include "protocol/name_list.h"
#include "base/string_utils.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/log/item_log_records.h"
#include "server/log/server_logs.h"
#include "server/players/player_messages.h"
#include "server/players/unit_streams.h"
#include "server/record/record_holdings.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/rules/server_rules.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/experience.h"

#include "win32_file.h"
#include "win32_thread.h"
#include "win32_time.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

sSERVER_MESSAGE_SETTINGS MessageSettings = {};
int64_t ServerMoneyTotals[2] = {};

// The notice ring every player's upkeep reads from, and the standing notice with its change count.
NoticeRingEntry* NoticeRing = nullptr;
int32_t nNoticeWriteIndex = 0;
char szServerNotice[NOTICE_TEXT_SIZE];
int32_t nNoticeChangeCount = 0;

namespace {

constexpr const char* ServerTexts[SERVER_TEXT_COUNT] = {
    "Server",
    "Premium time until %d-%02d-%02d",
    "Premium time until %d-%02d-%02d %02d:%02d",
    "Premium time left: %d hours %d minutes",
    "Premium time left: %d minutes",
    "Premium time added. ",
    "A new day has begun: the daily counts start again.",
    "Notice: %s",
    "%s asks about %s",
    "Paid %d gold.",
    " 您累计在线时间已满1小时. ",
    " 您累计在线时间已满2小时. ",
    " 您累计在线时间已满3小时.您的游戏收益将降为1/2.请您下线休息,做适当身体活动. ",
    " 您进入疲劳游戏时间.您的游戏收益将降为1/2.请尽快下线休息,适当运动,合理安排学习生活. ",
    " 您进入不健康游戏时间.请下线休息.您的游戏收益已降为0.下线时间累计满5小时后可恢复正常. ",
    "> Rcv(%d) Snd(%d) ScoopRcv(%d) ScoopFail(%d) SndFail(%d) RcvFail(%d)",
    "Sealed item",
    "Too many wrong gift numbers were entered.",
    "The gift number is not right.",
    "You received %s.",
    "A gift for you: %s.",
    "The gift cannot be given now: the gift list could not be written. Please try again later.",
    "Festival Hopy",
    "Festival Goblin",
    "Festival Golem",
    "Castle Raider",
    "Castle Archer",
    "Castle Sorcerer",
    "Castle Sentinel",
    "Castle Warlord",
    "The castle siege has begun.",
    "The castle siege is over.",
    "The next siege of the league begins in three minutes.",
    "%s received a castle potion (%d left).",
    "Thank you for your contribution of %d.",
    "The castle siege begins in 30 minutes.",
    "The castle siege begins in one hour.",
    "The event begins in 30 minutes.",
    "The event begins in 3 minutes.",
    "The event has begun.",
    "The event is over.",
};

constexpr uint32_t ClientStateRelays[] = {MSG_TIMER_CLEAR_A, MSG_TIMER_CLEAR_B, MSG_TIMER_CLEAR_C,
                                          MSG_TIMER_CLEAR_D, MSG_TIMER_CLEAR_E, MSG_TIMER_CLEAR_F};
constexpr int32_t HIDDEN_ATTACK_MIN = 1000;
constexpr int32_t HIDDEN_ATTACK_MAX = 9999;
constexpr int PLAY_MINUTE_MS = 60000;
constexpr int PAY_AMOUNT = 12;
constexpr int MONEY_STAT_AMOUNT = 8;
constexpr int MONEY_STAT_KIND = 12;
constexpr int MONEY_STAT_REASONS[2] = {460, 470};
constexpr int RECORD_REQUEST_ID = 8;
constexpr int RECORD_REQUEST_NAME = 40;

int SendText(rsPLAYINFO* player, uint32_t code, int kind, const char* text) {
    if (!player || !player->lpsmSock) return 0;
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    const int size = MakeNoticeText(m, code, kind, 0, text);
    return size ? player->lpsmSock->Transmit(m, size, 1) : 0;
}

// Each slot's linked names, for the connection and player they were kept for.
struct LinkedNamesEntry {
    int32_t connection;
    int32_t playerSerial;
    sLINKED_NAMES names;
};
LinkedNamesEntry LinkedNamesTable[MAX_PLAYER_CAPACITY];

// Within the unit-stream range of the player, measured as the streams measure it. Mend: a shift
// rounded a unit west or south of the player one map unit further than the streams' division,
// so a unit at the edge that a stream listed was refused its information, and its client showed
// it nameless.
bool NearPlayer(const rsPLAYINFO* player, int x, int z) {
    const int64_t d2 = StreamDistance2(player->x, player->z, x, z);
    return d2 >= 0 && d2 < STREAM_FAR_RANGE;
}

int SendFullInfo(rsPLAYINFO* player, const smUNITINFO& info, int32_t id, int x, int y, int z) {
    const TransUnitInfo m = MakeUnitInfo(info, id, x, y, z);
    return player->lpsmSock->Send(&m, sizeof m, 1);
}

int32_t ReadInt(const void* message, int offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(message) + offset, sizeof v);
    return v;
}

// A 32-byte text of a request, always ended.
void ReadName(const void* message, int offset, char* out) {
    std::memcpy(out, static_cast<const uint8_t*>(message) + offset, 32);
    out[31] = '\0';
}

} // namespace

// The players whose play time is limited: those the play-time notices go to.
static bool HasPlayLimit() {
    return ServerSettings.playTimeMode == 3;
}

const char* ServerText(int id) {
    return id >= 0 && id < SERVER_TEXT_COUNT ? ServerTexts[id] : "";
}

int IsRelayableMessage(const void* message, int available) {
    if (!message || available < static_cast<int>(sizeof(smPACKET_HEADER))) return 0;
    const int32_t size = ReadInt(message, 0);
    return size >= static_cast<int32_t>(sizeof(smPACKET_HEADER)) && size <= RELAY_INNER_MAX &&
                   size <= available
               ? 1
               : 0;
}

int BuildRelayMessage(uint32_t relayCode, const void* message, int available, void* out) {
    return MakeRelay(relayCode, message, available, RELAY_INNER_MAX, out,
                     RELAY_MESSAGE_OFFSET + RELAY_INNER_MAX);
}

int RelayMessage(smCONNECTION* connection, uint32_t relayCode, const void* message) {
    if (!connection) return 0;
    uint8_t relay[RELAY_MESSAGE_OFFSET + RELAY_INNER_MAX];
    const int size = BuildRelayMessage(relayCode, message, RELAY_INNER_MAX, relay);
    return size ? connection->Send(relay, size, 1) : 0;
}

int RelayToDataLink(smCONNECTION* connection, const void* message) {
    return RelayMessage(connection, MSG_RELAY_DATA, message);
}
int RelayToMainLink(smCONNECTION* connection, const void* message) {
    return RelayMessage(connection, MSG_RELAY_ALL, message);
}
int RelayToAreaLink(smCONNECTION* connection, const void* message) {
    return RelayMessage(connection, MSG_RELAY_AREA, message);
}
int RelayClientState(smCONNECTION* connection, uint32_t relayCode, const void* message) {
    for (uint32_t code : ClientStateRelays)
        if (code == relayCode) return RelayMessage(connection, relayCode, message);
    return 0;
}

int BroadcastText(int kind, const char* text) {
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    const int size = MakeNoticeText(m, MSG_NOTICE_TEXT, kind, 0, text);
    if (!size || !PlayerTable) return 0;
    int sent = 0;
    for (int i = 0; i < PlayerCapacity; ++i)
        if (PlayerTable[i].lpsmSock) {
            PlayerTable[i].lpsmSock->Transmit(m, size, 1);
            ++sent;
        }
    return sent;
}

int BroadcastTextFormat(int kind, const char* format, ...) {
    char text[NOTICE_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return BroadcastText(kind, text);
}

int SendPlayerTextFormat(rsPLAYINFO* player, const char* format, ...) {
    char text[PLAYER_TEXT_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return SendText(player, MSG_MESSAGE_TEXT, 0, text);
}

int SendTextToAdmin(rsPLAYINFO* player, const char* text) {
    if (!player || player->nAdminLevel <= 2) return 0;
    SendText(player, MSG_NOTICE_TEXT, 0, text);
    return 1;
}

int SendNetStats(rsPLAYINFO* player) {
    if (!player || !player->lpsmSock) return 0;
    const int32_t* s = player->lpsmSock->stats;
    char text[NOTICE_TEXT_SIZE];
    std::snprintf(text, sizeof text, ServerText(TEXT_NET_STATS), s[0], s[1], s[2], s[3], s[4], s[5]);
    return SendText(player, MSG_NOTICE_TEXT, 0, text);
}

int SetServerNoticeText(const char* text) {
    std::snprintf(szServerNotice, sizeof szServerNotice, "%s", text ? text : "");
    ++nNoticeChangeCount;
    return 1;
}

int SendCurrentNotice(rsPLAYINFO* player) {
    if (!player) return 0;
    char text[NOTICE_TEXT_SIZE];
    std::snprintf(text, sizeof text, ServerText(TEXT_CURRENT_NOTICE), szServerNotice);
    player->nNoticeSerial = nNoticeChangeCount;
    return SendText(player, MSG_NOTICE_TEXT, NOTICE_KIND_SERVER, text);
}

int SendUnitInfo(smUNIT* unit, rsPLAYINFO* player) {
    if (!unit || !player || !player->lpsmSock) return 0;
    smUNITINFO info = unit->smCharInfo;
    if (player->nAdminLevel == 0) {
        info.attackMin = HIDDEN_ATTACK_MIN;
        info.attackMax = HIDDEN_ATTACK_MAX;
    }
    return SendFullInfo(player, info, unit->smCharInfo.serial, unit->pX, unit->pY, unit->pZ);
}

// Mend: the unit information carries the unit's place, and the id is the client's word: answered
// for any unit in the world, it showed any client where every player stood, a hidden one too. Only
// what the asker's streams could show him is answered: what lies within their range, of whatever
// field (near a border they show the units and players over it, whose names the client then asks
// for once), and no hidden player; an asker not yet in a field is shown nothing.
namespace {
bool ShownTo(const rsPLAYINFO* player, const rsPLAYINFO& q) {
    return player->nField >= 0 && !q.bHidden && NearPlayer(player, q.x, q.z);
}
} // namespace

int SendUnitInfoById(rsPLAYINFO* player, const sCHAR_INFO_REQUEST& request) {
    if (!player || !player->lpsmSock || player->nField < 0) return 0;
    const int32_t id = request.unitId;
    if (!id) return 0;
    // Mend: a server unit too only within the streams' range (else any client learned where any
    // unit of the world stood, a boss wherever it waits).
    if (ServerUnits)
        for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
            smUNIT& u = ServerUnits[i];
            if (!u.inUse || u.smCharInfo.serial != id) continue;
            if (!u.serverArea || !NearPlayer(player, u.pX, u.pZ)) return 0;
            return SendUnitInfo(&u, player);
        }
    for (int i = 0; PlayerTable && i < PlayerCapacity; ++i) {
        rsPLAYINFO& q = PlayerTable[i];
        if (!q.lpsmSock || !q.bInGame || q.dwSerial != id) continue;
        if (!ShownTo(player, q)) return 0;
        return SendFullInfo(player, q.CharInfo, q.dwSerial, q.x, q.y, q.z);
    }
    return 0;
}

int SendUnitInfoShortById(rsPLAYINFO* player, const sCHAR_INFO_REQUEST& request) {
    if (!player || !player->lpsmSock) return 0;
    const int32_t id = request.unitId;
    for (int i = 0; id && PlayerTable && i < PlayerCapacity; ++i) {
        rsPLAYINFO& q = PlayerTable[i];
        if (!q.lpsmSock || !q.bInGame || q.dwSerial != id) continue;
        if (!ShownTo(player, q)) return 0;
        // The asking player's flag chooses the longer part of the block.
        const sLINKED_NAMES* own = LinkedNamesOf(player);
        const int size = own && own->fullUnitInfo ? UNIT_SHORT_INFO_LONG_SIZE : UNIT_SHORT_INFO_SIZE;
        const sUNIT_SHORT_INFO m =
            MakeShortUnitInfo(q.dwSerial, q.x, q.y, q.z, q.CharInfo, size - UNIT_SHORT_INFO_HEADER);
        return player->lpsmSock->Send(&m, m.head.size, 1);
    }
    return 0;
}

int SendServerInfo(smCONNECTION* connection, int value) {
    if (!connection) return 0;
    static uint8_t message[SERVER_INFO_HEADER + SERVER_INFO_ROWS * SERVER_INFO_ROW];
    static int size = 0;
    if (!size) {
        const int rows = std::min(ServerList.gameRowCount, SERVER_LIST_ROWS);
        for (int i = 0; i < rows; ++i)
            std::memcpy(message + SERVER_INFO_HEADER + i * SERVER_INFO_ROW, &ServerList.rows[i],
                        sizeof ServerList.rows[i]);
        size = SERVER_INFO_HEADER + std::max(rows, 0) * SERVER_INFO_ROW;
        const int32_t head[5] = {size, static_cast<int32_t>(MSG_SERVER_LIST), ServerSettings.serverNumber, 0,
                                 std::max(rows, 0)};
        std::memcpy(message, head, sizeof head);
    }
    std::memcpy(message + 12, &value, sizeof value);
    return connection->Send(message, size, 1);
}

int WarpPlayer(rsPLAYINFO* player, int x, int z, int field) {
    if (!player) return 0;
    const sWARP_FIELD m = MakeWarpField(x, z, field == -1 ? player->nField : field);
    const int result = player->lpsmSock ? player->lpsmSock->Send(&m, sizeof m, 1) : 0;
    player->x = x;
    player->z = z;
    return result;
}

int SendAccountNames(rsPLAYINFO* player) {
    if (!player || !player->lpsmSock) return 0;
    const sACCOUNT_NAMES m = MakeAccountNames(player->szID, player->szName);
    return RelayToMainLink(player->lpsmSock, &m);
}

int TakeAccountNames(rsPLAYINFO* player, const MessageReader& m) {
    sACCOUNT_NAMES names;
    if (!ReadMessage(m.data(), m.size(), &names)) return 0;
    StoreAccountNames(player, names);
    return 1;
}

sLINKED_NAMES* LinkedNamesOf(rsPLAYINFO* player) {
    const int slot = PlayerSlotOf(player);
    if (slot < 0 || slot >= MAX_PLAYER_CAPACITY) return nullptr;
    LinkedNamesEntry& e = LinkedNamesTable[slot];
    if (e.connection != player->nConnectionSeq || e.playerSerial != player->dwSerial)
        e = {player->nConnectionSeq, player->dwSerial, {}};
    return &e.names;
}

int StoreAccountNames(rsPLAYINFO* player, const sACCOUNT_NAMES& names) {
    sLINKED_NAMES* n = LinkedNamesOf(player);
    if (!n) return 0;
    std::snprintf(n->accountId, sizeof n->accountId, "%.*s", static_cast<int>(sizeof names.account),
                  names.account);
    std::snprintf(n->charName, sizeof n->charName, "%.*s", static_cast<int>(sizeof names.name), names.name);
    if (!HasPlayLimit()) ReportPlayTimeSeconds(player, 0);
    return 1;
}

int SendMainValue(smCONNECTION* connection, int value) {
    const int32_t m[SIGNAL_SIZE / 4] = {SIGNAL_SIZE, static_cast<int32_t>(MSG_MAIN_VALUE), value};
    return RelayToMainLink(connection, m);
}

int SendPlainSignal(smCONNECTION* connection) {
    if (!connection) return 0;
    const sKILLED_BY_PLAYER m = MakeMessage<sKILLED_BY_PLAYER>(MSG_KILLED_BY_PLAYER); // nothing in it
    return connection->Send(&m, sizeof m, 1);
}

int SendTimerReset(rsPLAYINFO* player) {
    if (!player || !player->lpsmSock) return 0;
    const sPROGRESS_SIGNAL m = MakeProgressSignal(MSG_DISCONNECT_NOTICE);
    return player->lpsmSock->Send(&m, sizeof m, 1);
}

int SendItemNote(rsPLAYINFO* player, int32_t a, int32_t b, int32_t c) {
    if (!player || !player->lpsmSock) return 0;
    const sITEM_NOTE m = MakeItemNote(a, static_cast<uint32_t>(b), c, 0);
    return player->lpsmSock->Send(&m, ITEM_NOTE_SIZE, 1);
}

int SendItemNoteForItem(rsPLAYINFO* player, const rsITEM_KEY* item) {
    if (!player || !player->lpsmSock || !item) return 0;
    const sITEM_NOTE m = MakeItemNote(0, static_cast<uint32_t>(item->code), item->key1, item->key2);
    return player->lpsmSock->Send(&m, ITEM_NOTE_SIZE, 1);
}

int SendLevelEvent(rsPLAYINFO* player, const int32_t values[5]) {
    if (!player || !player->lpsmSock || !values) return 0;
    sLEVEL_EVENT m = MakeLevelEvent(player->CharInfo.level, values);
    // The Data link weighs the level and values against the check word before it takes them.
    m.check = MakeCheckWord(reinterpret_cast<const uint8_t*>(&m) + LEVEL_EVENT_CHECKED_AT,
                            LEVEL_EVENT_CHECKED_SIZE);
    return RelayToDataLink(player->lpsmSock, &m);
}

int NotifyNamedPlayers(rsPLAYINFO* sender, const void* list, int size) {
    if (!sender || !list) return -1;
    // Mend: the client's member list names up to a clan's 100 members, where the server's name
    // lists hold 63: a clan of more than 63 members was refused whole and none of them was told to
    // read the clan again. This list is read to the client's bound.
    sNAME_LIST_ENTRY entries[CLAN_MEMBER_NOTICE_NAMES];
    int count = 0;
    if (!UnpackNameListUpTo(list, size, entries, CLAN_MEMBER_NOTICE_NAMES, &count, nullptr)) return -1;
    const int32_t m[SIGNAL_SIZE / 4] = {SIGNAL_SIZE, static_cast<int32_t>(MSG_CLAN_REFRESH),
                                        sender->dwSerial};
    int sent = 0;
    // The client names each player by his name and its hash: a player carrying both is told.
    for (int e = 0; e < count; ++e) {
        rsPLAYINFO* named = FindPlayerByName(entries[e].name);
        if (!named || named == sender || !named->lpsmSock || !named->bInGame ||
            static_cast<int32_t>(GetNameHash(named->szName)) != entries[e].id)
            continue;
        named->lpsmSock->Send(m, SIGNAL_SIZE, 1);
        ++sent;
    }
    return sent;
}

int NotifyListedPlayers(rsPLAYINFO* sender, const void* list, int size) {
    if (!sender || !list || !PlayerTable) return 0;
    sNAME_LIST_ENTRY entries[NAME_LIST_MAX];
    int count = 0;
    if (!UnpackNameList(list, size, entries, &count, nullptr)) return 0;
    const sCLAN_REFRESH m = MakeClanRefresh(sender->dwSerial);
    int sent = 0;
    for (int e = 0; e < count; ++e)
        for (int i = 0; i < PlayerCapacity; ++i) {
            rsPLAYINFO& q = PlayerTable[i];
            if (!q.lpsmSock || !q.bInGame || q.dwSerial != entries[e].id ||
                strncmp(q.szName, entries[e].name, sizeof q.szName) != 0)
                continue;
            q.lpsmSock->Send(&m, sizeof m, 1);
            ++sent;
            break;
        }
    return sent;
}

int SendNamedNotice(rsPLAYINFO* player, const void* request) {
    if (!player || !request) return 0;
    const uint8_t* r = static_cast<const uint8_t*>(request);
    if (strnlen(reinterpret_cast<const char*>(r + 20), 32) >= 32 ||
        strnlen(reinterpret_cast<const char*>(r + 52), 32) >= 32)
        return 0;
    char text[NOTICE_TEXT_SIZE];
    std::snprintf(text, sizeof text, ServerText(TEXT_NAMED_NOTICE), reinterpret_cast<const char*>(r + 20),
                  reinterpret_cast<const char*>(r + 52));
    SendText(player, MSG_NOTICE_TEXT, NOTICE_KIND_SERVER, text);
    return 1;
}

int SendPlayTimeNotice(rsPLAYINFO* player, uint32_t previousPlayTime) {
    if (!player) return 0;
    const uint32_t m = player->dwPlayTime / PLAY_MINUTE_MS, p = previousPlayTime / PLAY_MINUTE_MS;
    int text = -1;
    auto crossed = [&](uint32_t minute) { return m >= minute && p < minute; };
    if (crossed(60))
        text = TEXT_PLAY_1H;
    else if (crossed(120))
        text = TEXT_PLAY_2H;
    else if (crossed(180))
        text = TEXT_PLAY_3H;
    else if (crossed(210) || crossed(240) || crossed(270))
        text = TEXT_PLAY_TIRED;
    else if (m >= 300) {
        // Every quarter of an hour: a new hour or minute 15, 30 or 45 reached since the last look.
        const bool newHour = m / 60 != p / 60;
        bool quarter = false;
        for (uint32_t q = 15; q <= 45; q += 15)
            quarter = quarter || (m % 60 >= q && (p / 60 != m / 60 || p % 60 < q));
        if (newHour || quarter) text = TEXT_PLAY_UNHEALTHY;
    }
    if (text >= 0) SendText(player, MSG_NOTICE_TEXT, NOTICE_KIND_SERVER, ServerText(text));
    return 0;
}

int GetPlayTimeRewardPercent(const rsPLAYINFO* player) {
    if (!player || !HasPlayLimit()) return 100;
    const uint32_t hours = player->dwPlayTime / (60 * PLAY_MINUTE_MS);
    if (hours <= 2) return 100;
    return hours <= 4 ? 50 : 0;
}

int ReportPlayerOnLeave(rsPLAYINFO* player) {
    if (!player || !player->lpsmSock || !player->szID[0] || !player->szName[0]) return 0;
    const char* address = player->lpsmSock->peerText;
    smUNITINFO& info = player->CharInfo;
    // The level cap: a character that entered below it and whose experience has reached it since
    // leaves with the level its experience gives; the record module is told and the reach logged.
    const int cap = MessageSettings.levelCap;
    const int entry = player->StoreState.nEntryLevel;
    if (cap > 0 && entry > 0 && info.level < cap) {
        const int64_t exp = GetCharExp(&info);
        const int level =
            GetLevelFromExp(static_cast<int32_t>(exp & 0xFFFFFFFF), static_cast<int32_t>(exp >> 32));
        if (level > 0) info.level = level; // 0: experience outside the table, the level stays
        if (entry < cap && level >= cap) {
            rsNoteLevelCapReached(player, level);
            LogPlayerEvent(player, LEVEL_CAP_LOG_KIND, level, entry, 0, "", LEVEL_CAP_LOG_REASON);
        }
    }
    ReportCharacterOnLeave(3, address, player->szID, player->szName, player->szPremiumCode, 1, info.classCode,
                           GetCharExp(&info), info.level, GetCarriedGoldCeiling(player));
    const int32_t left = player->dwPremiumExpiry > 0 ? (player->dwPremiumExpiry - dwServerClock) / 60 : 0;
    ReportAccountOnLeave(257, address, player->szID, player->szName, player->szPremiumCode, info.classCode,
                         "",
                         player->dwPremiumExpiry > 0 ? (left > 0 ? left : 0) : PLAY_TIME_UNLIMITED_MINUTES);
    if (player->szPremiumCode[0])
        ReportPremiumOnLeave(player->szID, player->szName, address, player->szPremiumCode,
                             player->nPremiumAmount, player->nPremiumMinutes, "", player->nPremiumKind);
    if (HasPlayLimit()) ReportPlayTimeSeconds(player, static_cast<int>(player->dwPlayTime / 1000));
    return 1;
}

int ReloadRecordOnLeave(rsPLAYINFO* player) {
    if (!player || !player->lpRecordDataBuff || !player->szID[0] || !player->szName[0]) return 0;
    char path[SERVER_RECORD_PATH_SIZE];
    if (!GetUserDataPath(player->szName, path)) return 0;
    void* fresh = std::calloc(1, CHAR_RECORD_SIZE);
    if (!fresh) return 0;
    const int size = rsReadRecordFile(path, fresh);
    const int done = size > 0 ? rsCheckRecordItems(player, fresh) : 0;
    std::free(fresh);
    return done ? 1 : 0;
}

int TraceAdminCommand(rsPLAYINFO* player, const char* text, int level) {
    if (!player || !text || !MessageSettings.traceLevel || level > MessageSettings.traceLevel) return 0;
    if (MessageSettings.dataServerMode) return WriteAdminLog(player, text, level);
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    MakeNoticeText(m, MSG_ADMIN_TRACE, level, player->dwSerial, text);
    RelayToDataLink(player->lpsmSock, m);
    return 1;
}

int WriteAdminLog(rsPLAYINFO* player, const char* text, int level) {
    if (!player || !player->lpsmSock || !text) return 0;
    // Mend: the command text comes from the client; a line break in it would write a forged line of
    // its own into the administrator log, so control characters become spaces.
    char command[ADMIN_LOG_LINE_SIZE];
    std::snprintf(command, sizeof command, "%s", text);
    for (char* c = command; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20) *c = ' ';
    return AppendDatedLogLine(ADMIN_LOG_FOLDER, "Admin", "ID( %s ) Name( %s ) IP( %s ) AdminLv( %d )> %s\r\n",
                              player->szID, player->szName, player->lpsmSock->peerText, level, command);
}

int PayWithText(rsPLAYINFO* player, const void* request) {
    if (!player || !request) return 0;
    const int32_t amount = ReadInt(request, PAY_AMOUNT);
    if (amount <= 0 || GetCarriedGoldCeiling(player) < amount) return 0;
    player->nMoney -= amount;
    OnMoneyPaid(player, amount, PAYMENT_REASON);
    ReportPayment(player, amount);
    SendPlayerTextFormat(player, ServerText(TEXT_PAYMENT), amount);
    return 1;
}

int AddServerMoneyStat(rsPLAYINFO* player, const void* request) {
    if (!player || !request) return 0;
    const int32_t amount = ReadInt(request, MONEY_STAT_AMOUNT);
    if (amount < 0 || amount > SERVER_MONEY_STAT_MAX) return 0;
    const int32_t kind = ReadInt(request, MONEY_STAT_KIND);
    if (kind != 1 && kind != 2) return 1;
    ServerMoneyTotals[kind - 1] += amount;
    return OnMoneyPaid(player, amount, MONEY_STAT_REASONS[kind - 1]);
}

int CountQueuedRecordJobs() {
    return static_cast<int>(RecordJobs.writeCount - RecordJobs.readCount);
}

int StartRecordThread(rsPLAYINFO* player, const void* request) {
    if (!player || !player->lpsmSock || !request) return 0;
    // Mend: another game server may hand this server its records; a game client never may, or it
    // could have any character record it made up written as its own.
    if (player->nLinkKind == LINK_KIND_CLIENT) return 0;
    static int started = 0; // the window thread's
    if (!started) {
        started = 1;
        HANDLE thread = CreateThread(nullptr, 0, RecordWriterThread, nullptr, 0, nullptr);
        if (thread) {
            SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL);
            CloseHandle(thread);
        }
        MessageSettings.dataServerMode = 1;
    }
    char id[32], name[32];
    ReadName(request, RECORD_REQUEST_ID, id);
    ReadName(request, RECORD_REQUEST_NAME, name);
    return RequestRecordSave(player, id, name, player->lpsmSock->peerText, request);
}

int ReadWord(char* out, int capacity, const char* text) {
    if (!out || capacity <= 0) return 0;
    out[0] = '\0';
    if (!text) return 0;
    int at = 0;
    while (text[at] == '\t' || text[at] == ' ' || text[at] == ':')
        ++at;
    int n = 0;
    for (; text[at] && !std::strchr(" \t\r\n:", text[at]); ++at)
        if (n < capacity - 1) out[n++] = text[at];
    out[n] = '\0';
    return at;
}
