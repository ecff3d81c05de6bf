// The server messages of character progress, the character record and saving: game start,
// record parts and restore, save acknowledgement, experience and money grants, life loss and
// death, recoveries, premium times and the exit page.
#pragma once

#include "net/message_checks.h"
#include "win32_types.h"

#include <cstdint>

struct smCONNECTION;

// Handles a message of this family (its size field already checked against the bytes held):
// 1 when the code is one of the family (acted on or dropped as malformed), 0 otherwise.
int RecvProgressMessage(smCONNECTION* link, const void* message, int size);

// The game time the Main link's game start gave: the raw word and the tick count at arrival.
extern DWORD GameStartTimeWord;
extern DWORD GameStartTick;
// Save bookkeeping beside the save timers: the last acknowledgement (game clock) and the number
// of acknowledgements in a row that reported a failed save.
extern DWORD LastSaveAckTime;
extern int SaveFailCount;
// The last non-zero clan membership state seen when a record was restored.
extern int LastClanState;
