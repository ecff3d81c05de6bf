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

// PLACEHOLDER: waits for the money report; with no Data link nothing is sent.
int SendMoneyState() {
    NetPlaceholderLog.moneyStates++;
    return 0;
}
