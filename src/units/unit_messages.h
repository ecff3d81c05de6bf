// The unit messages' records that other subsystems keep or build.
#pragma once

#include "gamedata/unit_info.h"
#include "protocol/unit_streams.h"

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
constexpr int UNIT_SHORT_INFO_HEADER = 40; // MSG_UNIT_STATE_D before its information bytes
constexpr int UNIT_HIT_SIZE = 52;          // the part of a hit message a unit keeps
constexpr int UNIT_INFO_SIZE = sizeof(TransUnitInfo);

// A model file name from a unit's information names a file of the game folder: not empty, not
// rooted, no drive and no ".." part. Other names are not loaded (a server could otherwise make
// the client read, and write caches beside, any file it can reach).
bool IsGameFileName(const char* name);

// PLACEHOLDER: the event flag that shows the high-level merit star waits for the event that sets
// it; while 0 no star is sent.
extern int32_t MeritStarEvent;
