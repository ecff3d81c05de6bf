// The administrator listener: a second listening socket on 127.0.0.1 whose port is the setting
// "adminPort" (none when unset). Its peer first presents the administrator secret, the secret
// setting "adminSecret" (no built-in value: without it the listener does not start), compared in
// constant time; a wrong secret gets no reply and is closed. Only then are command records served,
// one peer at a time.
#pragma once

#include "win32.h"

#include <cstdint>

constexpr uint32_t MSG_ADMIN_SECRET = 0x48400011;
constexpr int ADMIN_SECRET_TEXT_SIZE = 256;
constexpr int ADMIN_SECRET_RECORD_SIZE = 8 + ADMIN_SECRET_TEXT_SIZE;
// A peer whose secret, or whose next command record, has not come whole this long after its accept,
// or after the record before, is closed.
constexpr DWORD ADMIN_PEER_IDLE_MS = 60000;
constexpr char ADMIN_SECRET_SETTING[] = "adminSecret";

// Starts the listener when the port is set and the secret is there: 1 when it listens, 0 when it
// is off (logged when set up wrongly).
int StartAdminListener();
// Ends the listener and its peer, and waits for its thread.
void StopAdminListener();
// The port it listens on, 0 when off.
int AdminListenerPort();
// Peers accepted, peers closed for a wrong secret, and command records served.
extern int nAdminPeersAccepted;
extern int nAdminSecretRefusals;
extern int nAdminCommandsServed;
