// The server's dated logs. Every write opens its file of the day, appends one piece at its end and
// closes it; no writer keeps a file open or shares state with another.
#include "server/log/server_logs.h"

#include "base/file_replace.h"
#include "gamedata/unit_info.h"
#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/core/server_settings_file.h"
#include "server/record/record_validation.h"
#include "server/rules/server_rules.h"
#include "server/world/server_world.h"
#include "world/char_record.h"

#include "win32_file.h"
#include "win32_time.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The whole line must fit in this, with its time and ending zero. AppendLine cuts a longer one to
// 511 characters, and the line end at its tail is lost with the rest.
constexpr int LOG_TEXT_SIZE = 512;
constexpr int CASTLE_LOG_TEXT_SIZE = 4096;
constexpr int LOG_PATH_SIZE = 256;
// Deaths and summon errors of characters below this level are not logged; level 30 itself is.
constexpr int DEATH_LOG_MIN_LEVEL = 30;

// Local time, not UTC. A writer takes it once and uses it for both the file name and the line, so
// a line written around midnight lands in the file of the day it shows.
SYSTEMTIME Now() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return t;
}

// "<folder>\(<kind>)<month>-<day>-<year>.log".
void DatedPath(char* out, const SYSTEMTIME& t, const char* kind) {
    // Writes up to LOG_PATH_SIZE bytes, so out must be that large. Numbers are not padded: the
    // kind "Death" on 7 March 2024 gives "(Death)3-7-2024.log". The folder is not created here and
    // must already exist, since opening a file does not make it.
    std::snprintf(out, LOG_PATH_SIZE, "%s\\(%s)%d-%d-%d.log", SERVER_LOG_FOLDER, kind, t.wMonth, t.wDay,
                  t.wYear);
}

// Takes text up to its first zero, so data with a zero inside cannot go through here. Gives 1 only
// when the whole text was written.
int AppendText(const char* path, const char* text) {
    // OPEN_ALWAYS creates the day's file on the first write and otherwise keeps what it holds.
    // Sharing for reading and writing lets others have the log open meanwhile.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    // A newly opened file stands at its beginning, so without this step each write would overwrite
    // the oldest lines.
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::strlen(text));
    const BOOL ok = WriteFile(file, text, size, &written, nullptr);
    CloseHandle(file);
    return ok && written == size ? 1 : 0;
}

// The line: the time of day, then the format with its values.
int AppendLine(const char* path, const SYSTEMTIME& t, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The format attribute on the declaration has the compiler check the values against the format, as
// for printf. Line ends are not added: each format brings its own.
int AppendLine(const char* path, const SYSTEMTIME& t, const char* format, ...) {
    char text[LOG_TEXT_SIZE];
    // The time takes at most 11 characters, as in "23:59:59 - ", so n stays far below the buffer
    // size and the room left for the message cannot wrap below zero.
    const int n = std::snprintf(text, sizeof text, "%d:%d:%d - ", t.wHour, t.wMinute, t.wSecond);
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + n, sizeof text - static_cast<size_t>(n), format, args);
    va_end(args);
    return AppendText(path, text);
}

// Gives an empty text without a connection, so the result can go straight to a %s. The player
// itself must not be null.
const char* IpOf(const rsPLAYINFO* player) {
    return player->lpsmSock ? player->lpsmSock->peerText : "";
}

bool Connected(const rsPLAYINFO* player) {
    return player && player->lpsmSock;
}

// The result is ignored because the call also fails when the folder is already there, the usual
// case. Only the last part of the path is made; its parent must exist.
void MakeFolder(const char* folder) {
    CreateDirectoryA(folder, nullptr);
}

} // namespace

// For callers that choose their own folder, which is made if needed. The file name has the same
// form as DatedPath gives, but the line may be twice as long, up to 1023 characters with the time.
int AppendDatedLogLine(const char* folder, const char* kind, const char* format, ...) {
    const SYSTEMTIME t = Now();
    CreateDirectoryA(folder, nullptr);
    char path[LOG_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s\\(%s)%d-%d-%d.log", folder, kind, t.wMonth, t.wDay, t.wYear);
    char text[2 * LOG_TEXT_SIZE];
    const int n = std::snprintf(text, sizeof text, "%d:%d:%d - ", t.wHour, t.wMinute, t.wSecond);
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + n, sizeof text - static_cast<size_t>(n), format, args);
    va_end(args);
    return AppendText(path, text);
}

// Writes nothing and answers 1, so a caller sees success.
int rsWriteErrorLog(const char*) {
    return 1;
}

// The reports are taken and left: the record module keeps its own count of them.
int rsWriteEventLog(rsPLAYINFO*, const sEVENT_REPORT*) {
    return 1;
}

int WritePlayerCountLog() {
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    DatedPath(path, t, "PlayerCount");
    // The count is read without a lock, at the moment the line is made.
    return AppendLine(path, t, "PlayerCount[%d]\r\n", nOnlinePlayers);
}

// The day's total stands as decimal text at the very start of the file. A missing file gives 0,
// which makes the first donation of a day start a new total.
int ReadDonationTotal(const char* path) {
    char text[DONATION_TOTAL_TEXT + 1] = {};
    FILE* f = win_fopen(path, "rb");
    if (!f) return 0;
    // Reads no more than the number can take. The buffer has one byte extra for the ending zero,
    // and atoi stops at the zero stored behind the number, so the donation line after it is not
    // read.
    const size_t n = std::fread(text, 1, DONATION_TOTAL_TEXT, f);
    std::fclose(f);
    text[n] = '\0';
    return std::atoi(text);
}

int WriteDonationLog(rsPLAYINFO* player, int amount) {
    if (!Connected(player)) return 0;
    MakeFolder(DONATION_LOG_FOLDER);
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s\\%d-%d-%d.txt", DONATION_LOG_FOLDER, t.wMonth, t.wDay, t.wYear);
    // Added as unsigned, because an int overflow would be undefined; a total beyond the int range
    // wraps instead.
    const int total =
        static_cast<int>(static_cast<unsigned>(ReadDonationTotal(path)) + static_cast<unsigned>(amount));
    // The total, its terminating zero, then the donation line: one file, replaced whole.
    char text[DONATION_TOTAL_TEXT + LOG_TEXT_SIZE];
    // The + 1 keeps the ending zero in the file, where it parts the number from the line. With 500
    // already given today and 250 now, the file becomes "750", a zero byte and the line for the
    // 250; the line for the 500 is gone.
    int n = std::snprintf(text, DONATION_TOTAL_TEXT, "%d", total) + 1;
    n += std::snprintf(
        text + n, sizeof text - static_cast<size_t>(n),
        "%d:%d:%d - ID:( %s ) / Name:( %s ) / IP ( %s ) Donations ( %d Gold ) Today's Total( %d Gold )\r\n",
        t.wHour, t.wMinute, t.wSecond, player->szID, player->szName, IpOf(player), amount, total);
    // snprintf answers the length it wanted, not the length it wrote, so after a cut n would point
    // past the buffer. The limit keeps the write inside it.
    if (n > static_cast<int>(sizeof text)) n = sizeof text;
    // The length is passed along because the zero inside the text would end it early for
    // AppendText.
    return WriteFileReplacing(path, text, static_cast<size_t>(n)) ? 1 : 0;
}

int WriteCastleCheckLog(const sCASTLE_CHECK* score, const sCASTLE_TOWER* tower) {
    if (!score) return 0;
    const SYSTEMTIME t = Now();
    char text[CASTLE_LOG_TEXT_SIZE];
    // The whole check is gathered in one buffer and appended with a single write, so its lines
    // stay together. Each piece starts at n, so the sum must stay below CASTLE_LOG_TEXT_SIZE: more
    // clans or longer lines call for a larger buffer.
    int n = std::snprintf(text, sizeof text,
                          "=================== Check Time [ %d:%d:%d ] =====================\r\n", t.wHour,
                          t.wMinute, t.wSecond);
    for (int i = 0; i < CASTLE_CHECK_CLANS; ++i)
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n),
                           "%d> ClanCode[%d] Damage:%d Count:%d \r\n", i + 1, score->clanCode[i],
                           score->damage[i], score->count[i]);
    n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "* Tower Crystal ( %d %d %d %d )\r\n",
                       score->towerCrystal[0], score->towerCrystal[1], score->towerCrystal[2],
                       score->towerCrystal[3]);
    // The tower line is optional: it appears only for a living unit with the tower's monster code.
    // The tower or its info may be null, and the rest is logged all the same.
    if (tower && tower->info && tower->info->life > 0 &&
        tower->info->monsterCode == CASTLE_TOWER_MONSTER_CODE)
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n),
                      "* ValhallaTower ( %d:%d )/( %d/%d )\r\n", tower->value, tower->info->life,
                      tower->counter1, tower->counter2);
    char path[LOG_PATH_SIZE];
    DatedPath(path, t, "BlessCastle");
    return AppendText(path, text);
}

int WriteCastleSettingsLog(rsPLAYINFO* player, int ownerClan, int price, const sCASTLE_SETTINGS_LOG* s) {
    if (!Connected(player) || !s) return 0;
    const SYSTEMTIME t = Now();
    char first[LOG_TEXT_SIZE];
    // The first line is built apart and is at most 511 characters, so the second buffer has ample
    // room for it and the settings. Both go out in one write, into the same daily file as the
    // castle checks.
    std::snprintf(first, sizeof first, "%d:%d:%d - Name(%s)/IP(%s) MasterClan(%d) Price(%d)\r\n", t.wHour,
                  t.wMinute, t.wSecond, player->szName, IpOf(player), ownerClan, price);
    char text[CASTLE_LOG_TEXT_SIZE];
    std::snprintf(text, sizeof text,
                  "%s=> TaxRate(%d) Tower(%d %d %d %d %d %d) Mercenary(%d %d %d) ClanSkill(%d)\r\n\r\n",
                  first, s->taxRate, s->tower[0], s->tower[1], s->tower[2], s->tower[3], s->tower[4],
                  s->tower[5], s->mercenary[0], s->mercenary[1], s->mercenary[2], s->clanSkill);
    char path[LOG_PATH_SIZE];
    DatedPath(path, t, "BlessCastle");
    return AppendText(path, text);
}

// Works from the unit's info alone, so unlike most writers here it needs no player and no
// connection. The file lies in HACK_LOG_FOLDER, which is made first.
int WriteGoldLog(const smUNITINFO* info) {
    if (!info) return 0;
    MakeFolder(HACK_LOG_FOLDER);
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s\\(Gold)%d-%d-%d.log", HACK_LOG_FOLDER, t.wMonth, t.wDay, t.wYear);
    return AppendLine(path, t, "Name:( %s ) Level( %d ) Money ( %d )\r\n", info->szName, info->level,
                      info->money);
}

// Any nonzero toWareHouse means from the inventory to the warehouse, 0 the other way. Item moves,
// money moves and openings share one daily file, so a player's visit can be followed in order.
int WriteWareHouseItemLog(rsPLAYINFO* player, int toWareHouse, int invenMoney, int wareHouseMoney, int page,
                          const char* itemName, int head, int checksum) {
    if (!Connected(player)) return 0;
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    DatedPath(path, t, "WareHouse");
    return AppendLine(
        path, t,
        "%s - ID:( %s ) / Name:( %s ) IP:( %s ) / Field:( %d ) - InvenMoney ( %d ) - WareHouseMoney ( %d )- "
        "WareHousePage:( %d ) / ItemName:( %s ) / Head:( %d ) / CheckSum:( %d )\r\n",
        toWareHouse ? "(Inven->WareHouse)" : "(WareHouse->Inven)", player->szID, player->szName, IpOf(player),
        player->nField, invenMoney, wareHouseMoney, page, itemName ? itemName : "", head, checksum);
}

int WriteWareHouseMoneyLog(rsPLAYINFO* player, int toWareHouse, int money) {
    if (!Connected(player)) return 0;
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    DatedPath(path, t, "WareHouse");
    return AppendLine(path, t, "%s - ID:( %s ) / Name:( %s ) IP:( %s ) / Field:( %d ) / Money:( %d )\r\n",
                      toWareHouse ? "(Inven->WareHouse)" : "(WareHouse->Inven)", player->szID, player->szName,
                      IpOf(player), player->nField, money);
}

// Writes the opening when open is nonzero and the closing otherwise, to the same file as the moves
// made in between.
int WriteWareHouseOpenLog(rsPLAYINFO* player, int open) {
    if (!Connected(player)) return 0;
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    DatedPath(path, t, "WareHouse");
    return AppendLine(path, t, "%s - ID:( %s ) / Name:( %s ) IP:( %s ) / Field:( %d )\r\n",
                      open ? "(WareHouse Open)" : "(WareHouse Close)", player->szID, player->szName,
                      IpOf(player), player->nField);
}

int WriteEventEntryLog(rsPLAYINFO* player) {
    if (!Connected(player)) return 0;
    MakeFolder(EVENT_LOG_FOLDER);
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    // The name is the date alone, without a kind, because these entries have a folder to
    // themselves.
    std::snprintf(path, sizeof path, "%s\\%d-%d-%d.log", EVENT_LOG_FOLDER, t.wMonth, t.wDay, t.wYear);
    return AppendLine(path, t, "ID:( %s ) / Name:( %s ) / IP ( %s )\r\n", player->szID, player->szName,
                      IpOf(player));
}

int WriteRecordQuestLog(rsPLAYINFO* player, int reason, int value, int questGroup) {
    if (!Connected(player)) return 0;
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    DatedPath(path, t, "RecordQuest");
    return AppendLine(path, t, " IP-(%s) ID-( %s ) Name-( %s ) / ( %d ) - ( %d , %d )\r\n", IpOf(player),
                      player->szID, player->szName, reason, value, questGroup);
}

int WriteSmeltingLog(rsPLAYINFO* player, const char* itemName, int value1, int value2, int value3) {
    if (!Connected(player)) return 0;
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    // Built by hand because this name has a space after the kind, which DatedPath does not put in.
    std::snprintf(path, sizeof path, "%s\\(Smelting) %d-%d-%d.log", SERVER_LOG_FOLDER, t.wMonth, t.wDay,
                  t.wYear);
    return AppendLine(path, t, "ID:( %s ) / Name:( %s ) / IP ( %s ) - Item ( %s ) ( %d %d <%d> )\r\n",
                      player->szID, player->szName, IpOf(player), itemName ? itemName : "", value1, value2,
                      value3);
}

int WriteLevel100ItemLog(rsPLAYINFO* player) {
    if (!Connected(player)) return 0;
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    DatedPath(path, t, "100LvItem");
    return AppendLine(path, t,
                      "ID:( %s ) Name:( %s ) IP:(%s) Level:( %d ) - illegal to attempt to loot \r\n\r\n",
                      player->szID, player->szName, IpOf(player), player->CharInfo.level);
}

// Bosses that IsLoggedBossCode does not accept give 0 without touching a file. The same answer
// stands for an unknown event, so 0 does not always mean a failed write.
int WriteBossMonsterLog(const smUNITINFO* boss, int event, const char* itemName, rsPLAYINFO* finder) {
    if (!boss || !IsLoggedBossCode(boss->monsterCode)) return 0;
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    DatedPath(path, t, "BossMonster");
    switch (event) {
    case 0:
        return AppendLine(path, t, "Boss[%s] Appear. \r\n", boss->szName);
    case 1:
        return AppendLine(path, t, "Boss[%s] Appear Fail.\r\n", boss->szName);
    case 200:
        return AppendLine(path, t, "Boss[%s] Appear Fail. Already Appeared \r\n", boss->szName);
    case 300:
        return AppendLine(path, t, "Boss[%s] Appear Fail. Boss Info Is Invalid  \r\n", boss->szName);
    // Event 100 is a drop. The finder may be null, and the line then names only the boss and the
    // item; for the other events both finder and item name are ignored.
    case 100:
        if (finder)
            return AppendLine(path, t, "Boss[%s] DropItem[%s] Account[%s] Charatername[%s] \r\n",
                              boss->szName, itemName ? itemName : "", finder->szID, finder->szName);
        return AppendLine(path, t, "Boss[%s] DropItem[%s] \r\n", boss->szName, itemName ? itemName : "");
    default:
        return 0;
    }
}

int WriteDeathLog(rsPLAYINFO* player, const sDEATH_PENALTY* penalty, const char* text) {
    // A level of 29 gives 0 and no line. The connection test comes first because it also covers a
    // null player, which the level test would follow.
    if (!Connected(player) || !penalty || player->CharInfo.level < DEATH_LOG_MIN_LEVEL) return 0;
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    DatedPath(path, t, "Death");
    const char* said = text ? text : "";
    // The kind chooses only the wording: all three forms go to the same file. The resurrection
    // line leaves out the text, and other kinds show the percentage without calling it a loss.
    switch (penalty->kind) {
    case DEATH_KIND_DEATH:
        return AppendLine(
            path, t,
            "ID( %s ) Name( %s ) IP( %s ) - Level( %d )/Area( %d ) Exp( %d%c Loss - DEATH Penalty) / %s \r\n",
            player->szID, player->szName, IpOf(player), player->CharInfo.level, player->nField,
            penalty->percent, '%', said);
    case DEATH_KIND_RESURRECTION:
        return AppendLine(path, t,
                          "ID( %s ) Name( %s ) IP( %s ) - Level( %d )/Area( %d ) Exp( %d%c Loss - "
                          "RESURRECTION Penalty)\r\n",
                          player->szID, player->szName, IpOf(player), player->CharInfo.level, player->nField,
                          penalty->percent, '%');
    default:
        return AppendLine(path, t,
                          "ID( %s ) Name( %s ) IP( %s ) - Level( %d )/Area( %d ) Exp( %d%c) / %s \r\n",
                          player->szID, player->szName, IpOf(player), player->CharInfo.level, player->nField,
                          penalty->percent, '%', said);
    }
}

int WriteSummonErrorLog(rsPLAYINFO* player) {
    // The same level bound as the death log, so 0 can also mean that the character was below level
    // 30.
    if (!Connected(player) || player->CharInfo.level < DEATH_LOG_MIN_LEVEL) return 0;
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    DatedPath(path, t, "Summon-Error");
    return AppendLine(path, t, "ID( %s ) Name( %s ) IP( %s ) - Level( %d )/Area( %d )", player->szID,
                      player->szName, IpOf(player), player->CharInfo.level, player->nField);
}

int WriteLevelGiftLog(rsPLAYINFO* player) {
    if (!Connected(player)) return 0;
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    DatedPath(path, t, "lvGift");
    // Two line ends leave an empty line between entries.
    return AppendLine(path, t, "ID:( %s ) Name:( %s ) IP:(%s) Level:( %d )  \r\n\r\n", player->szID,
                      player->szName, IpOf(player), player->CharInfo.level);
}

int WriteOnlineRewardLog(rsPLAYINFO* player, const char* itemName) {
    if (!Connected(player)) return 0;
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    DatedPath(path, t, "OnlineReward");
    return AppendLine(path, t, "ID:( %s ) Name:( %s ) IP:(%s) Level:( %d ) Item ( %s )\r\n", player->szID,
                      player->szName, IpOf(player), player->CharInfo.level, itemName ? itemName : "");
}

int rsWriteRecordKindLog(rsPLAYINFO* player, const char* kind, const void* record) {
    if (!Connected(player) || !kind || !record) return 0;
    int32_t words[3];
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    // The three numbers are copied out by their offsets, so the record may be raw bytes at any
    // alignment. It must reach at least to the end of the furthest of these fields.
    std::memcpy(&words[0], bytes + offsetof(sCHAR_RECORD, dropCount), 4);
    std::memcpy(&words[1], bytes + offsetof(sCHAR_RECORD, itemCount), 4);
    std::memcpy(&words[2], bytes + offsetof(sCHAR_RECORD, size), 4);
    const SYSTEMTIME t = Now();
    char path[LOG_PATH_SIZE];
    // Day comes before month here, the reverse of DatedPath: 7 March 2024 gives "7-3-2024". The
    // kind is the caller's and goes into the file name as it is.
    std::snprintf(path, sizeof path, "%s\\(%s)%d-%d-%d.log", SERVER_LOG_FOLDER, kind, t.wDay, t.wMonth,
                  t.wYear);
    return AppendLine(path, t, "%s - %s ( throw item ( %d ) - itemcount ( %d ) - size ( %d ) ) \r\n",
                      player->szID, player->szName, words[0], words[1], words[2]);
}

int ReportConnectedPlayers() {
    // Each list: its count, then that many addresses.
    static int32_t lists[2][1 + PLAYER_REPORT_LIST_SIZE];
    int counts[2] = {0, 0};
    // The lock covers only the walk over the table. The reports are sent after it is released, so
    // sending does not hold up whoever else waits for it.
    EnterCriticalSection(&csServerUpdate);
    for (int i = 0; PlayerTable && i < PlayerCapacity && i < PLAYER_BLOCK_SIZE; ++i) {
        const rsPLAYINFO& p = PlayerTable[i];
        // Skips free places, connections without an account id yet, and players whose report state
        // is not 1.
        if (!p.lpsmSock || !p.szID[0] || GetPlayerReportState(&p) != 1) continue;
        // Kind 1 goes to the second list and every other kind to the first.
        const int kind = GetPlayerReportKind(&p) == 1 ? 1 : 0;
        if (counts[kind] < PLAYER_REPORT_LIST_SIZE)
            lists[kind][1 + counts[kind]++] = static_cast<int32_t>(p.lpsmSock->peerAddr.sin_addr.s_addr);
    }
    LeaveCriticalSection(&csServerUpdate);
    for (int kind = 0; kind < 2; ++kind) {
        // An empty list is not sent, so the receiver gets no report with a count of 0.
        if (!counts[kind]) continue;
        lists[kind][0] = counts[kind];
        // The reports learn which server sends them by the host it announces.
        if (kind == 0)
            ReportPlayerListKind0(ServerHost.announceHost, lists[kind]);
        else
            ReportPlayerListKind1(ServerHost.announceHost, lists[kind]);
    }
    return counts[0] + counts[1];
}

DWORD WINAPI rsPlayerReportThread(LPVOID) {
    while (!AtomicGet(bServerStopped)) {
        // The mode is read anew each round, so a change takes effect within one period without
        // restarting the thread.
        if (RecordSettings.playerReportMode != PLAYER_REPORT_OFF) ReportConnectedPlayers();
        // The stop flag is looked at only between sleeps, so the thread can take up to one period
        // to end after the server stops.
        Sleep(PLAYER_REPORT_PERIOD_MS);
    }
    return 0;
}

int LogCharacterDeleted(const char*, const char*) {
    return 1;
}

int LogChatText(const char*, const char*) {
    return 1;
}

int LogItemRuleEvent(rsPLAYINFO*, int, const void*, int) {
    return 1;
}
