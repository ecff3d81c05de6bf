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

// MSG_WINDOW_OPEN_REPORT to the Data link: an item window was opened (kind 100, the window bits).
int SendWindowOpenReport(int kind, int value);

// MSG_CLAN_TIMESTAMP on the area link (the own character's clan gesture ended).
int SendClanTimeStamp();
// A 24-byte command of the caller's code on the area link: b at 8, a at 12, c at 16, d at 20.
int SendAreaCommand(uint32_t code, int a, int b, int c, int d);
