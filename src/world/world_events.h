// World services the server's messages call: field loads and warps, timed appearances and the
// delayed events of units.
#pragma once

#include "win32.h"
#include "world/warp_links.h"

struct smUNIT;

// Loads the field with its first linked field into the stage pair; the start point nearest to
// (x, z) (world units) goes to the out values. 0 for a field number of 256 or more or a field
// that is not configured: nothing is loaded.
int LoadFieldAt(int fieldNumber, int x, int z, int* outX = nullptr, int* outZ = nullptr);
int SetCharAppearanceMode(int mode, int expiry);
// The same for an event that belongs to a unit (a firework burst: x holds its pattern).
int AddDelayedCharEvent(int kind, DWORD time, int x, int y, int z, smUNIT* unit);
// An event of the kind due at the game-clock time with three values and no unit: 1, or 0 when
// every row is taken.
int AddDelayedEvent(int kind, DWORD time, int x, int y, int z);
