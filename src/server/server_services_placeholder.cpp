#include "server/server_services.h"

ServerPlaceholderCalls ServerPlaceholderLog = {};
// PLACEHOLDER: waits for the server's item counts of a player; the call is only noted.
int AddServerItemCount(smUNIT*, uint32_t code, int count) {
    ServerPlaceholderLog.itemCounts++;
    ServerPlaceholderLog.lastItemCode = code;
    ServerPlaceholderLog.lastItemCount = count;
    return 0;
}
