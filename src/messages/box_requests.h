// The requests the message boxes send beside those of their own windows.
#pragma once

#include "messages/skill_requests.h" // the siege requests

int SendGameCommand(int command, int a, int b, int c);
int SendAreaEventCommand(int command, int a, int b);
// Counts of the calls above, for the tests of the box actions.
struct sBOX_REQUEST_LOG {
    int gameCommand, areaEvent;
    int lastGameCommand;
};
extern sBOX_REQUEST_LOG BoxRequestLog;
