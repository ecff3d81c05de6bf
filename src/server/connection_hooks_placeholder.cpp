#include "net/connection_hooks.h"

// PLACEHOLDER: waits for the game server's player table; a closing connection frees nothing.
int OnServerConnectionClosed(smCONNECTION*) {
    return 1;
}

// PLACEHOLDER: waits for the game server's player table; the connection is bound to no player.
int AttachServerConnection(smCONNECTION*) {
    return 0;
}
