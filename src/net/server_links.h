// The server links (Main, Data, User, Extend and the area links) over the connection table.
#pragma once

#include "win32_types.h"

struct smCONNECTION;

// The Extend link; null while there is none (it may be the same connection as the Main link).
extern smCONNECTION* lpConnExtend;

// A connection is closing: the links that used it are cleared and the player is told.
int OnConnectionClosed(smCONNECTION* connection);

// The disconnect notice the HUD shows while DisconnectTime is set (the client ends 5 s later).
extern int DisconnectReason;
extern DWORD DisconnectTime;
