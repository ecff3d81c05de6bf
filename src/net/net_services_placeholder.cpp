#include "net/net_services.h"

#include "world/world_services.h"

NetPlaceholderCalls NetPlaceholderLog = {};

// PLACEHOLDER: waits for the trade messages; without a User link nothing is sent.
int SendTradeRequest(int targetId, int step) {
    NetPlaceholderLog.tradeRequests++;
    NetPlaceholderLog.lastTradeTarget = targetId;
    NetPlaceholderLog.lastTradeStep = step;
    return 0;
}
