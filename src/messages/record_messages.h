// The server messages of character progress, the character record and saving: game start,
// record parts and restore, save acknowledgement, experience and money grants, life loss and
// death, recoveries, premium times and the exit page.
#pragma once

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

// The check values of the experience messages, shared with the server.
uint64_t MakeExpGainCheck(const void* message);    // over the words at 8..23
uint64_t MakeExpCheckedCheck(const void* message); // over the words at 16..23
uint32_t MakeBoosterGrantCheck(int32_t value, int32_t experience, int32_t kind);
// A gold grant's delivery (sITEM_DELIVERY) carries after its item the server clock, the item's
// checksum and this check value over both and the count of gold the server has granted the player.
int32_t MakeGoldGrantCheck(int32_t checksum, uint32_t clock, int32_t goldGranted);
