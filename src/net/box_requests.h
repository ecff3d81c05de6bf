// The requests the message boxes send that have no message of their own yet.
#pragma once

#include "net/skill_requests.h" // the siege requests

// PLACEHOLDER: waits for its request sender; nothing is sent and 0 is returned.
int SendShopPurchase(int ownerId, int entry, int count, int price);
// Built in request_senders.cpp; they record their calls below as well.
int SendGameCommand(int command, int a, int b, int c);
int SendAreaEventCommand(int command, int a, int b);
#include <cstdint>

int SendResearchReply(int kind, const uint8_t* answers, int count);
// Counts of the calls above, for the tests of the box actions.
struct sBOX_REQUEST_LOG {
    int siege, siegeEx, shopPurchase, gameCommand, areaEvent, research;
    int lastSiegeAmount, lastPurchaseCount, lastGameCommand;
};
extern sBOX_REQUEST_LOG BoxRequestLog;
