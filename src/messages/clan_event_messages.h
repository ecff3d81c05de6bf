// What the clan, event, quest and window messages keep for others to read.
#pragma once

#include "items/item_windows.h"
#include "protocol/event_messages.h" // HELD_NOTICE_SIZE
#include "win32_types.h"

#include <cstdint>

// A notice the server hands the player's step: kept until the step takes it.
struct sHELD_NOTICE {
    int32_t kept;
    uint8_t bytes[HELD_NOTICE_SIZE];
};
extern sHELD_NOTICE HeldNotice;
// The manufacture list as its parts arrive.
extern uint8_t ManufactureListBuffer[MANUFACTURE_LIST_SIZE];
// The class-change master's talk is offered again only after this GameClock (0 at once).
extern DWORD ClassMasterQuietUntil;

// The server's answer to a quest command: the step, the experience (or result), the check value
// (or item serial) and the quest code (or item key).
int ApplyQuestAnswer(int step, int32_t experience, int32_t check, int32_t quest);
