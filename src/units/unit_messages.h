// The unit messages' records that other subsystems keep or build.
#pragma once

#include "gamedata/unit_info.h"

#include <cstddef>
#include <cstdint>

// MSG_UNIT_INFO_FULL: a unit's whole information block with its id and position.
struct TransUnitInfo {
    int32_t size; // 504
    uint32_t code;
    smUNITINFO smCharInfo;
    int32_t id;
    int32_t x, y, z;
    // Sent as zero and ignored by receivers. The monster-information cache keeps the target
    // point (x, y, z) of a single position record here, or the three angles of a stream's last
    // record in the first three 16-bit halves.
    int32_t reserved[4];
};
static_assert(sizeof(TransUnitInfo) == 504);
static_assert(offsetof(TransUnitInfo, smCharInfo) == 8 && offsetof(TransUnitInfo, id) == 472);
static_assert(offsetof(TransUnitInfo, x) == 476 && offsetof(TransUnitInfo, reserved) == 488);

// Wire sizes of the unit messages.
constexpr int UNIT_STATE_SIZE = 40;         // MSG_UNIT_STATE: one position
constexpr int UNIT_STATE_B_SIZE = 92;       // MSG_UNIT_STATE_B: two records and their times
constexpr int UNIT_STATE_C_SIZE = 132;      // MSG_UNIT_STATE_C: three records and their times
constexpr int UNIT_STREAM_HEADER_SIZE = 44; // TransUnitStream before its records
constexpr int UNIT_STREAM_RECORD_SIZE = 40; // a time in steps and a ring record
constexpr int UNIT_STREAM_SUB_SIZE = 36;    // a status sub-record
constexpr int UNIT_SHORT_INFO_HEADER = 40;  // MSG_UNIT_STATE_D before its information bytes
constexpr int UNIT_HIT_SIZE = 52;           // the part of a hit message a unit keeps
constexpr int UNIT_INFO_SIZE = sizeof(TransUnitInfo);
// A stream keeps at most one ring of records: more could not be played before being overwritten.
constexpr int UNIT_STREAM_RECORD_MAX = 256;

// A model file name from a unit's information names a file of the game folder: not empty, not
// rooted, no drive and no ".." part. Other names are not loaded (a server could otherwise make
// the client read, and write caches beside, any file it can reach).
bool IsGameFileName(const char* name);
