// The socket layer's window-message entries not yet in the connection table.
#pragma once

#include "win32.h"

int AcceptConnection(UINT_PTR socket, int event);
int ConnectPeer(DWORD address);
