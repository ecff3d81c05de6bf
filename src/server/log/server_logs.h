// The server's dated logs (one file per kind and day, each line stamped with the time of day),
// its two report hooks, and the player report thread.
#pragma once

#include "win32.h"

#include <cstdint>

struct rsPLAYINFO;
struct smUNITINFO;

constexpr char SERVER_LOG_FOLDER[] = "LogFile";
constexpr char HACK_LOG_FOLDER[] = "HackLogFile";
constexpr char EVENT_LOG_FOLDER[] = "EventLog";
constexpr char DONATION_LOG_FOLDER[] = "CollMoney";
constexpr int DONATION_TOTAL_TEXT = 256;
constexpr DWORD PLAYER_REPORT_PERIOD_MS = 120000;
constexpr int PLAYER_REPORT_LIST_SIZE = 1024;

// A numbered report of the record, warehouse and rule code.
struct sEVENT_REPORT {
    int32_t reserved[2];
    int32_t value1;
    int32_t kind;
    int32_t value2;
    int32_t value3;
    const char* text;
    int32_t value4;
};

// The two report hooks take their text or report, write nothing and return 1.
int rsWriteErrorLog(const char* text);
int rsWriteEventLog(rsPLAYINFO* player, const sEVENT_REPORT* report);

// What the castle check log reads of a siege score message: the ten leading clans and the tower
// crystals.
constexpr int CASTLE_CHECK_CLANS = 10;
struct sCASTLE_CHECK {
    int32_t clanCode[CASTLE_CHECK_CLANS];
    int32_t damage[CASTLE_CHECK_CLANS];
    int32_t count[CASTLE_CHECK_CLANS];
    int8_t towerCrystal[4];
};
// The castle's tower unit as the check log shows it; null when there is none.
struct sCASTLE_TOWER {
    const smUNITINFO* info;
    int32_t value;
    int16_t counter1, counter2;
};
constexpr int CASTLE_TOWER_MONSTER_CODE = 0x5030;
// The castle settings a player sent, as their log shows them.
struct sCASTLE_SETTINGS_LOG {
    int32_t taxRate;
    int32_t tower[6];
    int32_t mercenary[3];
    int32_t clanSkill;
};

// The death penalty of WriteDeathLog.
constexpr int DEATH_KIND_DEATH = 1;
constexpr int DEATH_KIND_RESURRECTION = 2;
struct sDEATH_PENALTY {
    int32_t kind; // 1 death, 2 resurrection
    int32_t percent;
};

// Each writer appends one line (the time of day first) to its file of the day and gives 1, or 0
// when the file cannot be opened (its folder missing) or a required player connection is missing.
int WritePlayerCountLog();
int WriteCastleCheckLog(const sCASTLE_CHECK* score, const sCASTLE_TOWER* tower);
int WriteCastleSettingsLog(rsPLAYINFO* player, int ownerClan, int price,
                           const sCASTLE_SETTINGS_LOG* settings);
int WriteDonationLog(rsPLAYINFO* player, int amount);
int WriteGoldLog(const smUNITINFO* info);
int WriteWareHouseItemLog(rsPLAYINFO* player, int toWareHouse, int invenMoney, int wareHouseMoney, int page,
                          const char* itemName, int head, int checksum);
int WriteWareHouseMoneyLog(rsPLAYINFO* player, int toWareHouse, int money);
int WriteWareHouseOpenLog(rsPLAYINFO* player, int open);
int WriteEventEntryLog(rsPLAYINFO* player);
int WriteRecordQuestLog(rsPLAYINFO* player, int reason, int value, int questGroup);
int WriteSmeltingLog(rsPLAYINFO* player, const char* itemName, int value1, int value2, int value3);
int WriteLevel100ItemLog(rsPLAYINFO* player);
int WriteBossMonsterLog(const smUNITINFO* boss, int event, const char* itemName, rsPLAYINFO* finder);
int WriteDeathLog(rsPLAYINFO* player, const sDEATH_PENALTY* penalty, const char* text);
int WriteSummonErrorLog(rsPLAYINFO* player);
int WriteLevelGiftLog(rsPLAYINFO* player);
int WriteOnlineRewardLog(rsPLAYINFO* player, const char* itemName);
// kind names the file: "LogFile\(<kind>)<day>-<month>-<year>.log".
int rsWriteRecordKindLog(rsPLAYINFO* player, const char* kind, const void* record);
// The day's donation total held at the start of the day's file; 0 when there is none.
int ReadDonationTotal(const char* path);

// Every two minutes (unless the report mode is 2), the addresses of the connected players whose
// report state is 1, in two lists by their report kind, to the two outside reports (which do
// nothing here). Nothing starts it; it runs until the server stops.
DWORD WINAPI rsPlayerReportThread(LPVOID);
// One pass of the thread: the number of addresses reported.
int ReportConnectedPlayers();
// Appends one line to "<folder>\(<kind>)<month>-<day>-<year>.log", making the folder when it is
// missing, stamped with the time of day as every server log line is; 1 when written whole.
int AppendDatedLogLine(const char* folder, const char* kind, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Empty hooks.
int LogCharacterDeleted(const char* accountId, const char* recordPath);
int LogChatText(const char* kind, const char* text);
int LogItemRuleEvent(rsPLAYINFO* player, int code, const void* record, int zero);
