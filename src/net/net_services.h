// Network-layer services the application shell calls.
#pragma once

#include "net/server_links.h"

int InitNetwork(int serverMode); // the socket layer (net/connection_table.h)
int SaveGame();
int IsGameSaveAcknowledged();
int SendTradeRequest(int targetId, int step);
// True when a character with that id has a name and stands within 256 units of the player.
bool IsPlayerNearby(int unitId);
void UpdateNetwork();
int ReplayHeldMessages();
