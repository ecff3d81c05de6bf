// The player's unit and the unit services the application shell calls.
#pragma once

#include "units/unit_info.h"

#include <cstdint>

// PLACEHOLDER: the unit record waits for the characters subsystem; only what the shell reads,
// around the real character information block.
struct smUNIT {
    smUNITINFO smCharInfo;
    int pX, pY, pZ; // position, 1/256 map units
};

extern smUNIT* PlayerUnit;

int InitMotionMask();

// The key of the name caches: S | (((Q << 8) | L) << 16) over the bytes of the text.
uint32_t GetNameHash(const char* text);
