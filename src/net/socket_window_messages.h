// The socket layer's window-message entries.
#pragma once

#include "win32.h"

struct smCONNECTION;
struct smRECV_RECORD;

int AcceptConnection(UINT_PTR socket, int event);
int DispatchSocketEvent(UINT_PTR socket, int event);
int PollConnections();
int ReceiveMessage(smRECV_RECORD* record);
int ConnectPeer(DWORD address);
// Closes a connection (its Close operation) for WM_USER + 13.
int CloseConnectionMessage(smCONNECTION* connection);
