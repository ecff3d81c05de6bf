// Requests and small state of the network layer that the character progress, its record and the
// save code use.
#pragma once

#include "net/box_requests.h" // SendGameCommand

#include <cstdint>

struct sITEMINFO;

// The player's level to the Main link after a level-up.
int SendLevelStatus();
// Items dropped from a restored record as duplicates, by their count, to the Data link.
int SendRemovedItemCount(int count);
// The own character information again to the User and Extend links.
int ResendCharInfo(int ignored);
int SendNetMode(int value);
// An item that was used up, to the Data link.
int SendItemUsed(const sITEMINFO* info);

// The active clan code (the castle owner's): kept on the castle field unless forced.
extern int32_t ActiveClanCode;
int SetActiveClanCode(int code, int force);

// The character-request wait of the network upkeep: tick count it began, 0 none.
extern uint32_t CharRequestWaitStart;
