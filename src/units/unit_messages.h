// The unit messages' records that other subsystems keep or build.
#pragma once

#include "gamedata/unit_info.h"
#include "protocol/unit_hit_messages.h"
#include "protocol/unit_info_messages.h"
#include "protocol/unit_streams.h"

#include <cstddef>
#include <cstdint>

// A model file name from a unit's information names a file of the game folder: not empty, not
// rooted, no drive and no ".." part. Other names are not loaded (a server could otherwise make
// the client read, and write caches beside, any file it can reach).
bool IsGameFileName(const char* name);
