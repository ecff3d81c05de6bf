// Requests of the client to its servers built here: each gives 1 when the message was handed to
// the send path and 0 when it was refused or its link is absent.
#pragma once

#include <cstdint>

struct smCONNECTION;

constexpr uint32_t MSG_LINK_CHECK = 0x48478010;

// Introduces a replacement link to its server: 24 bytes, plain, the value at 12.
int SendLinkCheck(int value, smCONNECTION* connection);
// Asks the server on the connection for a unit's information: 24 bytes, plain, the unit id at
// 8; nothing when the connection has no socket.
int SendCharInfoRequest(smCONNECTION* connection, int unitId);
