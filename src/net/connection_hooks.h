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

// The client's side of a closing connection: its server links clear the links the connection
// served and tell the player (net/server_links.cpp sets it). Unset in the server.
extern int (*ClientConnectionClosedHook)(smCONNECTION* connection);
// Called by smCONNECTION::Close on whichever thread closes: in the server mode the server's hook,
// else the client's. 1 when neither is set.
int NotifyConnectionClosed(smCONNECTION* connection);
// A connection accepted or made to a peer: in the server mode bound to a player slot, else to a
// free unit of the other-units table (closed when none is free). 1 when bound.
int AttachPeerConnection(smCONNECTION* connection);
