// Requests and small state of the network layer that the character progress, its record and the
// save code use.
#pragma once

#include "net/box_requests.h"    // SendGameCommand
#include "net/request_senders.h" // level status, removed items, character information, net mode

#include <cstdint>

struct sITEMINFO;

// An item that was used up, to the Data link.
int SendItemUsed(const sITEMINFO* info);

// The active clan code (the castle owner's): kept on the castle field unless forced.
extern int32_t ActiveClanCode;
int SetActiveClanCode(int code, int force);
