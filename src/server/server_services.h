// What the shared client code asks of the game server's code.
#pragma once

#include <cstdint>

struct smUNIT;

// 1 once the process runs as the game server.
extern int bServerMode;
// The server's search for a live unit near a point (world units); null when none.
smUNIT* FindUnitNearPoint(int x, int y, int z);
// The server's count of the items a player carries: a restored record entry adds its item.
int AddServerItemCount(smUNIT* player, uint32_t code, int count);
// PLACEHOLDER: what the item-count placeholder was asked, until the server counts items.
struct ServerPlaceholderCalls {
    int itemCounts;
    uint32_t lastItemCode;
    int lastItemCount;
};
extern ServerPlaceholderCalls ServerPlaceholderLog;
// The two boxes of the event arena (80 and 40) a position may lie in.
constexpr int EVENT_ARENA_BOX_A = 80;
constexpr int EVENT_ARENA_BOX_B = 40;
// 1 when the position (1/256 units) lies in the named arena box; 0 for any other box.
int IsInEventArena(int x, int y, int z, int box);
// The room (0..6) of the castle's event arena at a position (1/256 units), -1 outside box 80 or
// in none of the rooms.
int GetArenaRoom(int x, int y, int z);
