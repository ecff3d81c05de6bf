// Network-layer services the application shell calls.
#pragma once

#include "net/server_links.h"

int InitNetwork(int serverMode); // the socket layer (net/connection_table.h)
int SaveGame();
int IsGameSaveAcknowledged();
int SendTradeRequest(int targetId, int step);
// PLACEHOLDER: what the save and trade-request placeholders were asked, until the requests are
// really sent (the shell's quit sequence is tested on it).
struct NetPlaceholderCalls {
    int saves;
    int tradeRequests;
    int lastTradeTarget, lastTradeStep;
};
extern NetPlaceholderCalls NetPlaceholderLog;
// True when a character with that id has a name and stands within 256 units of the player.
bool IsPlayerNearby(int unitId);
void UpdateNetwork();
int ReplayHeldMessages();
