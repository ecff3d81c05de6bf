#include "server/server_services.h"
#include "world/server_hooks.h"

// PLACEHOLDER: waits for the game server's start; the process is a client.
int bServerMode = 0;
// PLACEHOLDER: waits for the server's areas and their monster lists; nothing is near.
smUNIT* FindUnitNearPoint(int, int, int) {
    return nullptr;
}

ServerPlaceholderCalls ServerPlaceholderLog = {};
// PLACEHOLDER: waits for the server's item counts of a player; the call is only noted.
int AddServerItemCount(smUNIT*, uint32_t code, int count) {
    ServerPlaceholderLog.itemCounts++;
    ServerPlaceholderLog.lastItemCode = code;
    ServerPlaceholderLog.lastItemCount = count;
    return 0;
}
