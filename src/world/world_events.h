// World services the server's messages call: field loads and warps, timed appearances and the
// delayed events of units.
#pragma once

#include "win32.h"
#include "world/warp_links.h"

struct smUNIT;

// Loads the field around (x, z) (fine units) into the stage pair: 1, 0 when it is not loaded.
int LoadFieldAt(int fieldNumber, int x, int z);
int SetCharAppearanceMode(int mode, int expiry);
int AddDelayedCharEvent(smUNIT* unit, int kind, DWORD time, int value);
