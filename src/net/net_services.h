// Network-layer services the application shell calls.
#pragma once

struct smCONNECTION;

extern smCONNECTION* lpConnMain;

int InitNetwork(int serverMode); // the socket layer (net/connection_table.h)
int SaveGame();
int IsGameSaveAcknowledged();
int SendTradeRequest(int targetId, int step);
void UpdateNetwork();
int ReplayHeldMessages();
