// Network-layer services the application shell calls.
#pragma once

struct smCONNECTION;

extern smCONNECTION* lpConnMain;

void InitNetwork(int mode);
int SaveGame();
int IsGameSaveAcknowledged();
int SendTradeRequest(int targetId, int step);
void UpdateNetwork();
int ReplayHeldMessages();
