// The rules a received character record is judged by: the skill-point allowance, the packed item
// list, the experience gained since the last save, the wake-up fix-ups, and the conversion of the
// items of older records. The settings they read are part of the server's settings file.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct sCHAR_RECORD;

// One experience allowance per ten levels; a level beyond the table takes the last bracket.
constexpr int EXP_ALLOWANCE_BRACKETS = 16;
constexpr int EXP_RATE_SETTINGS = 5;
constexpr int PLAYER_REPORT_OFF = 2;

struct sRECORD_SETTINGS {
    int32_t recordDebug;                 // the error files of the recovery path; merges held back
    int32_t skillRegressionCheck;        // a skill level below the server's refuses the record
    int32_t expRates[EXP_RATE_SETTINGS]; // percent; the first four replace the allowance, the fifth adds
    int32_t expCap;                      // percent of the allowance; 0 keeps experience as saved
    int32_t scrollRestamp;               // the three scroll codes are re-stamped on conversion
    int32_t playerReportMode;            // PLAYER_REPORT_OFF stops the player report
    int32_t expAllowance[EXP_ALLOWANCE_BRACKETS];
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
// life.
void rsApplyWakeFixups(rsPLAYINFO* player, sCHAR_RECORD* record);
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
// The specialisation conversion of the record's items (item count 5..200). 1, or 0 with a report.
int ConvertItemSpecializationMask(sCHAR_RECORD* record);
