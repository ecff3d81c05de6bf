// The job table: every job of every class with its code, and the lookup of a class's job by tier.
#pragma once

#include <cstdint>

// Job codes of the eleven first-tier jobs (the codes used for item specialisation).
constexpr int32_t JOB_CODE_MECHANICIAN = 0x1;
constexpr int32_t JOB_CODE_FIGHTER = 0x2;
constexpr int32_t JOB_CODE_PIKEMAN = 0x4;
constexpr int32_t JOB_CODE_ARCHER = 0x8;
constexpr int32_t JOB_CODE_ASSASSIN = 0x5;
constexpr int32_t JOB_CODE_MARTIAL_ARTIST = 0x6;
constexpr int32_t JOB_CODE_KNIGHT = 0x10000;
constexpr int32_t JOB_CODE_ATALANTA = 0x20000;
constexpr int32_t JOB_CODE_PRIESTESS = 0x40000;
constexpr int32_t JOB_CODE_MAGICIAN = 0x80000;
constexpr int32_t JOB_CODE_SHAMAN = 0x50000;

struct sJOB_DATA {
    const char* name; // the lookup name; empty in the end row
    const char* displayName;
    int32_t jobCode;
    int32_t classNumber; // 1 Fighter .. 11 MartialArtist, 0 in the end row
    int32_t tribe;       // 1 or 2
    // Start values, only in the first-tier rows: the first is not read; the other three go into
    // the character information (the second of them is the mana kind).
    int32_t startValues[4];
    int16_t strengthKind, agilityKind, spiritKind; // attack-formula selectors
    int16_t spare;
};

constexpr int JOB_TABLE_ROWS = 55;
// 55 rows and an end row with an empty name.
extern const sJOB_DATA JobTable[JOB_TABLE_ROWS + 1];

// The tier-th row (from 0, in table order) of the class in the low 16 bits of jobNumber. The
// tier is the selector's low 3 bits when it is not 0, else the top byte of jobNumber. Null when
// the class has no row at that tier.
const sJOB_DATA* GetJobData(int jobNumber, int tierSelector);
// The first row whose name equals the text, ignoring case; null when none.
const sJOB_DATA* FindJobByName(const char* name);
