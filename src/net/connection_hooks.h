// What the socket layer and the server links hand to the game server's own code when the
// process runs as the game server. The server defines them.
#pragma once

struct smCONNECTION;

// A client connection of the server closes.
int OnServerConnectionClosed(smCONNECTION* connection);
// A client connection of the server was accepted or connected: bind it to a player slot.
int AttachServerConnection(smCONNECTION* connection);
