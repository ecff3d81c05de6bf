#include "net/socket_window_messages.h"

// PLACEHOLDER: waits for the server mode of the socket layer; the client never listens.
int AcceptConnection(UINT_PTR, int) {
    return 0;
}
