// What the world code asks of the game server's own code when the process runs as the game
// server. The server sets them (server/core/player_table.cpp); a program without it leaves them
// empty.
#pragma once

struct smUNIT;

// 1 once the process runs as the game server.
extern int bServerMode;
// The server's search for a live unit near a point (world units); null when none.
extern smUNIT* (*ServerUnitNearPoint)(int x, int y, int z);
