// Network-layer services the application shell calls.
#pragma once

#include "net/game_save.h"
#include "net/server_links.h"
#include "net/skill_requests.h" // the stat block

struct ID3DXFont;

int InitNetwork(int serverMode); // the socket layer (net/connection_table.h)
int SendTradeRequest(int targetId, int step);
// Reports the player's gold to the Data link (after every change of it).
int SendMoneyState();
// Draws the chat log's most recent lines, oldest first, from (x, y) down, while its show counter
// runs: 0 when it has run out, else 1.
int DrawRecentChatLines(ID3DXFont* font, int x, int y, int lineLimit);
// The own character's information to the server that asked for it.
int SendCharInfo();
// PLACEHOLDER: what the trade-request and money placeholders were asked, until the requests are
// really sent (the shell's quit sequence is tested on it).
struct NetPlaceholderCalls {
    int tradeRequests;
    int lastTradeTarget, lastTradeStep;
    int moneyStates;
};
extern NetPlaceholderCalls NetPlaceholderLog;
int UpdateNetwork();
int ReplayHeldMessages();
