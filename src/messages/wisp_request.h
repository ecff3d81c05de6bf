// The Wisp request: the Assassin's Wisp tells the area server whom it binds and how strongly.
#pragma once

#include "protocol/combat_relays.h"

#include <cstdint>

// The request for the own character's Wisp on the target, little-endian as the server reads it.
sSKILL_ON_UNIT MakeWispMessage(int value, uint32_t targetId, uint32_t ownId);
// Sends it on the area link: 1 when an area link took it, 0 when there is none.
int SendWispRequest(int value, uint32_t targetId);
