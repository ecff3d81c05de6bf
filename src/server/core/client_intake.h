// What the game server does with a message a client sent.
#pragma once

#include "win32.h"

struct smRECV_RECORD;

// One whole message handed over by the socket layer (WM_USER+11). 0.
LRESULT HandleClientMessage(smRECV_RECORD* record);
// Messages dropped so far.
extern int nDroppedClientMessages;
