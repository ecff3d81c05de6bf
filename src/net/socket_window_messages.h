// The socket layer's window-message entries not yet in the connection table (ConnectPeer is
// with the server links).
#pragma once

#include "win32.h"

int AcceptConnection(UINT_PTR socket, int event);
