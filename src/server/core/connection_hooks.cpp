// What the socket layer and the shared unit code hand to the game server.
#include "net/connection_hooks.h"
#include "server/core/player_table.h"
#include "world/server_hooks.h"

int bServerMode = 0;

int AttachServerConnection(smCONNECTION* connection) {
    return OnPlayerConnected(connection);
}

int OnServerConnectionClosed(smCONNECTION* connection) {
    return OnPlayerDisconnected(connection);
}
