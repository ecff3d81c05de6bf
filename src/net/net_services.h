// Network-layer services the application shell calls.
#pragma once

#include "net/server_links.h"

int InitNetwork(int serverMode); // the socket layer (net/connection_table.h)
int SaveGame();
int IsGameSaveAcknowledged();
int SendTradeRequest(int targetId, int step);
// Reports the player's gold to the Data link (after every change of it).
int SendMoneyState();
// Draws the last lines of the chat log, 44 characters a line, from (x, y) down.
int DrawChatHistory(int x, int y, int lineCount);
// The connection of the player's current field, null when none.
smCONNECTION* GetAreaConnection();
// PLACEHOLDER: what the save and trade-request placeholders were asked, until the requests are
// really sent (the shell's quit sequence is tested on it).
struct NetPlaceholderCalls {
    int saves;
    int tradeRequests;
    int lastTradeTarget, lastTradeStep;
    int moneyStates;
};
extern NetPlaceholderCalls NetPlaceholderLog;
// True when a character with that id has a name and stands within 256 units of the player.
bool IsPlayerNearby(int unitId);
void UpdateNetwork();
int ReplayHeldMessages();
