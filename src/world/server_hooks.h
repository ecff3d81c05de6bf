// What the world code asks of the game server's own code when the process runs as the game
// server. The server defines them.
#pragma once

struct smUNIT;

// 1 once the process runs as the game server.
extern int bServerMode;
// The server's search for a live unit near a point (world units); null when none.
smUNIT* FindUnitNearPoint(int x, int y, int z);
