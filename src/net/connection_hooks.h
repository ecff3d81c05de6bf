// What the socket layer and the server links hand to the game server's own code when the
// process runs as the game server. The server sets the hooks (server/core/player_table.cpp); a
// program without it leaves them empty, and the calls give 0.
#pragma once

struct smCONNECTION;

struct sCONNECTION_SERVER_HOOKS {
    int (*closed)(smCONNECTION* connection);
    int (*attached)(smCONNECTION* connection);
};
extern sCONNECTION_SERVER_HOOKS ConnectionServerHooks;

// A client connection of the server closes.
int OnServerConnectionClosed(smCONNECTION* connection);
// A client connection of the server was accepted or connected: bind it to a player slot.
int AttachServerConnection(smCONNECTION* connection);
