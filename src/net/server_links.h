// The server links (Main, Data, User, Extend and the area links) over the connection table.
#pragma once

struct smCONNECTION;

// A connection is closing: the links that used it are cleared and the player is told.
int OnConnectionClosed(smCONNECTION* connection);
