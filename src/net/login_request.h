// The login request: the first message on the Data link, with the account, the password and a
// description of the machine. The same 500-byte record, with other codes, carries two requests of
// the character-selection screen.
#pragma once

#include "protocol/login_messages.h"

#include <cstdint>

// Reads this machine's identity (every text terminated; fields without a source stay empty).
void GatherLoginIdentity(smLOGIN_IDENTITY* identity);
// The record: cleared first (no stray bytes reach the server), each text cut to 31 bytes at a
// whole character and terminated.
void BuildLoginRequest(smLOGIN_REQUEST* record, uint32_t code, const char* account, const char* second,
                       const smLOGIN_IDENTITY& identity);
// Builds the request and sends it on the Data link (SendLoginRecord). The send result: 0 without
// a Data link.
int SendLoginRequest(uint32_t code, const char* account, const char* second);
// Sends a built record on the Data link and wipes it: the password lives no longer than the
// request needs it. The send result.
int SendLoginRecord(smLOGIN_REQUEST* record);
