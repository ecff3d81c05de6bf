// The game server's own controllers of its units: wanderers, the returning characters with their
// random-motion tables, and the monster controller that walks, chases, fights and summons.
#pragma once

struct smUNIT;

constexpr int UNIT_CONTROL_SERVER_MONSTER = 5;
constexpr int UNIT_CONTROL_WANDERER = 10;
constexpr int UNIT_CONTROL_WANDERER_IDLE = 11;
constexpr int UNIT_CONTROL_RETURNING = 12;

// One step of a server-run unit between the step's preamble and its tail: 1 when the unit's
// controller is one of the server's kinds, else 0 (nothing done).
int StepServerUnit(smUNIT* unit);

// The life a multi-bar boss shows: the bars left x 100 plus its life in percent (at least 1 while
// alive), out of (bars + 1) x 100 given in maximum.
int GetMultiBarLife(const smUNIT* unit, int* maximum);
