#include "net/net_services.h"

#include "world/world_services.h"

// PLACEHOLDER: the Main link waits for the server links.
smCONNECTION* lpConnMain = nullptr;

NetPlaceholderCalls NetPlaceholderLog = {};

// PLACEHOLDER: waits for the trade messages; without a User link nothing is sent.
int SendTradeRequest(int targetId, int step) {
    NetPlaceholderLog.tradeRequests++;
    NetPlaceholderLog.lastTradeTarget = targetId;
    NetPlaceholderLog.lastTradeStep = step;
    return 0;
}

// PLACEHOLDER: waits for the per-step network upkeep.
void UpdateNetwork() {}

// PLACEHOLDER: waits for the ring of held-back received messages; nothing is ever held.
int ReplayHeldMessages() {
    return 1;
}

// PLACEHOLDER: waits for the other-player table; nobody is near.
bool IsPlayerNearby(int) {
    return false;
}

// PLACEHOLDER: waits for the login's identity message; there is no reader.
void* GetFirmwareIdentityReader() {
    return nullptr;
}
