// The requests the message boxes send that have no message of their own yet.
#pragma once

#include "messages/skill_requests.h" // the siege requests

// Built in request_senders.cpp; they record their calls below as well.
int SendGameCommand(int command, int a, int b, int c);
int SendAreaEventCommand(int command, int a, int b);
#include <cstdint>

int SendResearchReply(int kind, const uint8_t* answers, int count);
// Counts of the calls above, for the tests of the box actions.
struct sBOX_REQUEST_LOG {
    int siege, siegeEx, gameCommand, areaEvent, research;
    int lastSiegeAmount, lastGameCommand;
};
extern sBOX_REQUEST_LOG BoxRequestLog;
