// The server links (Main, Data, User, Extend and the area links) over the connection table.
#pragma once

struct smCONNECTION;

// The Extend link; null while there is none (it may be the same connection as the Main link).
extern smCONNECTION* lpConnExtend;

// A connection is closing: the links that used it are cleared and the player is told.
int OnConnectionClosed(smCONNECTION* connection);
