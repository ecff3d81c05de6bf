// The requests the message boxes send beside those of their own windows.
#pragma once

#include "messages/skill_requests.h" // the siege requests

int SendGameCommand(int command, int a, int b, int c);
int SendAreaEventCommand(int command, int a, int b);
