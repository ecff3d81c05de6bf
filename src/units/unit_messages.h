// The unit messages' records that other subsystems keep or build.
#pragma once

#include "units/unit_info.h"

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
