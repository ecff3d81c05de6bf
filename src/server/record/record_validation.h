// The rules a received character record is judged by: the skill-point allowance, the packed item
// list, the experience gained since the last save, the wake-up fix-ups, and the conversion of the
// items of older records. The settings they read are part of the server's settings file.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct sCHAR_RECORD;
struct sITEMINFO;

// One experience allowance per ten levels; a level beyond the table takes the last bracket.
constexpr int EXP_ALLOWANCE_BRACKETS = 16;
constexpr int EXP_RATE_SETTINGS = 5;
constexpr int PLAYER_REPORT_OFF = 2;

constexpr int RECORD_EVENT_GIFTS = 3;
struct sRECORD_EVENT_GIFT {
    int32_t on;
    int32_t levelAbove, levelBelow; // the record's level lies strictly between them
    int32_t minutes[4];             // the second gift extends four times, each by its own minutes
};
constexpr int RECORD_SERVER_LIST_SIZE = 8;
// A server whose accounts may be imported, and where its data lives.
struct sRECORD_SERVER {
    char name[16];
    char dataFolder[128];
};
static_assert(sizeof(sRECORD_SERVER) == 144);

struct sRECORD_SETTINGS {
    int32_t recordDebug;                 // the error files of the recovery path; merges held back
    int32_t skillRegressionCheck;        // a skill level below the server's refuses the record
    int32_t expRates[EXP_RATE_SETTINGS]; // percent; the first four replace the allowance, the fifth adds
    int32_t expCap;                      // percent of the allowance; 0 keeps experience as saved
    int32_t scrollRestamp;               // the three scroll codes are re-stamped on conversion
    int32_t playerReportMode;            // PLAYER_REPORT_OFF stops the player report
    int32_t expAllowance[EXP_ALLOWANCE_BRACKETS];
    // The record loader's fix-ups; 0 each when not configured.
    int32_t levelReset; // a loaded level below levelResetBelow becomes levelResetLevel
    int32_t levelResetBelow;
    int32_t levelResetLevel;
    int32_t levelResetTier;
    int32_t premiumState;  // 1: premium flag 8 gives the premium look for a day
    int32_t premiumLevel;  // premium flag 4 is dropped below this level
    int32_t premiumFlags;  // ORed into every loaded record's premium flags
    int32_t startField;    // replaces the field of every loaded record
    int32_t potionSetting; // the potion-count marker; 0 counts no potions
    int32_t levelGift;
    sRECORD_EVENT_GIFT eventGifts[RECORD_EVENT_GIFTS];
    // Where other servers' files lie: record files of server numbers above 1000, and the servers
    // whose accounts may be imported (names of imported characters may then be longer).
    char serversRoot[128];
    int32_t serverListCount;
    sRECORD_SERVER serverList[RECORD_SERVER_LIST_SIZE];
};
extern sRECORD_SETTINGS RecordSettings;
// The defaults: record debug off, the skill-regression check on, no allowances.
void ResetRecordSettings();

// 1 when the levels of skills 1..20 fit what the level and quests allow; *sums (when given)
// receives (upper-tier sum << 16) + class-skill sum.
int rsCheckSkillPoints(int level, const uint8_t* skillLevels, int* sums, int flagsA, int flagsB);
// 1 when the packed item entries add up to the packed byte count, never stepping outside it.
int rsCheckPackedItems(const sCHAR_RECORD* record);
// May stop a record from being loaded; 0 (allowed) for every name.
int StubRecordCheck(const char* name);
// The allowance of a level's bracket (bounded to the table).
int32_t GetExpAllowance(int level);
// Weighs the experience gained since the last save against what the server granted; may cap the
// record's experience. 1 when the save counted as suspicious.
int rsCheckExpGain(rsPLAYINFO* player, sCHAR_RECORD* record);
// A character below its field's minimum level, or without life, wakes in its home town at half
// the life maximum the server computed for the player.
void rsApplyWakeFixups(rsPLAYINFO* player, sCHAR_RECORD* record);
// The client's own settings an accepted record carries, kept to what the client's settings take: a
// camera mode other than manual (0), automatic (1) or fixed (2) becomes manual, as the client reads
// any other. 1 when the record was changed.
int rsBoundRecordSettings(sCHAR_RECORD* record);
// The record's 64-bit experience.
int64_t GetRecordExp(const sCHAR_RECORD* record);
void SetRecordExp(sCHAR_RECORD* record, int64_t exp);

// A specialisation field of a single 4-bit group: 4 becomes 3 and 8 becomes 4; any other value
// is kept.
uint32_t ConvertSpecializationValue(uint32_t value);
// The items of a record older than the current version: expired items lose their socket fields
// and are re-stamped; the entries are packed again. 1, or 0 with a report for an item count
// outside 0..200 or entries that do not unpack.
int ConvertItemSpecialization(sCHAR_RECORD* record, rsPLAYINFO* player, const char* name);
// One item made before now with a specialisation: the field converted and the item re-stamped.
// 1 when it qualified.
int ConvertItemInfoSpecialization(sITEMINFO* info);
// With the scroll re-stamp setting on, the three scroll codes are re-stamped and their header
// and checksum copied to their copy fields.
void RestampScroll(sITEMINFO* info);
// The specialisation conversion of the record's items (item count 5..200). 1, or 0 with a report.
int ConvertItemSpecializationMask(sCHAR_RECORD* record);
