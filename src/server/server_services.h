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
// The room (0..6) of the castle's event arena at a position (world units), -1 outside.
int GetArenaRoom(int x, int y, int z);
