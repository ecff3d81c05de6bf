// The step of the server's own kinds of unit (its monsters, wanderers and returning characters),
// which the server sets (server_controllers.cpp). Unset, as in the client, no unit is of those
// kinds.
#pragma once

struct smUNIT;

// One step of a server-run unit between the step's preamble and its tail: 1 when the unit's
// controller is one of the server's kinds, else 0 (nothing done).
extern int (*UnitServerStep)(smUNIT* unit);
