// The other character standing near a point, for the terrain move check.
#pragma once

struct smUNIT;

// The first other character of the unit table, in table order, that is in use, alive, updated in
// the last 7,000 ms, within 4,096 of y and less than 16 map units away in plan; null when none.
// The game server asks its own areas instead.
smUNIT* FindCharNear(int x, int y, int z);
