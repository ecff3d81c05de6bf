#include "net/server_links.h"

// PLACEHOLDER: waits for the server links (clearing the links that used the connection and the
// disconnect notice); until then a closing connection concerns no link.
int OnConnectionClosed(smCONNECTION*) {
    return 1;
}

// PLACEHOLDER: waits for the server links; no Extend link is made.
smCONNECTION* lpConnExtend = nullptr;

// PLACEHOLDER: the disconnect notice waits for the server links, which set and show it.
int DisconnectReason = 0;
DWORD DisconnectTime = 0;
