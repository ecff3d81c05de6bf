// The game server's item counts that its record checks keep.
#pragma once

#include <cstdint>

struct smUNIT;

// The server's count of the items a player carries: a restored record entry adds its item.
int AddServerItemCount(smUNIT* player, uint32_t code, int count);
// PLACEHOLDER: what the item-count placeholder was asked, until the server counts items.
struct ServerPlaceholderCalls {
    int itemCounts;
    uint32_t lastItemCode;
    int lastItemCount;
};
extern ServerPlaceholderCalls ServerPlaceholderLog;
