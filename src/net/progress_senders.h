// Requests and small state of the network layer that the character progress, its record and the
// save code use.
#pragma once

#include "net/box_requests.h"    // SendGameCommand
#include "net/item_requests.h"   // SendItemUsed
#include "net/request_senders.h" // level status, removed items, character information, net mode
#include "net/skill_requests.h"  // the active clan code

#include <cstdint>

struct sITEMINFO;
