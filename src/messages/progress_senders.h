// Requests and small state of the network layer that the character progress, its record and the
// save code use.
#pragma once

#include "messages/box_requests.h"    // SendGameCommand
#include "messages/item_requests.h"   // SendItemUsed
#include "messages/request_senders.h" // level status, removed items, character information, net mode
#include "messages/skill_requests.h"  // the active clan code

#include <cstdint>

struct sITEMINFO;
