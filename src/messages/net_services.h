// Network-layer services the application shell calls.
#pragma once

#include "net/chat_channels.h"
#include "messages/game_save.h"
#include "net/server_links.h"
#include "messages/skill_requests.h" // the stat block

struct ID3DXFont;

int InitNetwork(int serverMode); // the socket layer (net/connection_table.h)
// MSG_TRADE_REQUEST on User: step 0 asks, 2 starts, 3 cancels (messages/trade_requests.h).
int SendTradeRequest(int targetId, int step);
// Reports the player's gold to the Data link (after every change of it): 24 bytes, the money
// check word at 8 and the gold at 12. Nothing (0) while the warehouse window is open with the gold
// of the received warehouse not yet saved.
int SendMoneyState();
// The own character's information to the server that asked for it.
int SendCharInfo();
// The gold reports asked of SendMoneyState, which the interface's gold changes are tested on.
struct NetPlaceholderCalls {
    int moneyStates;
};
extern NetPlaceholderCalls NetPlaceholderLog;
int UpdateNetwork();
int ReplayHeldMessages();
