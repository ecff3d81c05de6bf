// Network-layer services the application shell calls.
#pragma once

#include "net/game_save.h"
#include "net/server_links.h"

int InitNetwork(int serverMode); // the socket layer (net/connection_table.h)
int SendTradeRequest(int targetId, int step);
// PLACEHOLDER: what the trade-request placeholder was asked, until the request is really sent
// (the shell's quit sequence is tested on it).
struct NetPlaceholderCalls {
    int tradeRequests;
    int lastTradeTarget, lastTradeStep;
};
extern NetPlaceholderCalls NetPlaceholderLog;
// True when a character with that id has a name and stands within 256 units of the player.
bool IsPlayerNearby(int unitId);
void UpdateNetwork();
int ReplayHeldMessages();
