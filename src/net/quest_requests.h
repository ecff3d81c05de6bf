// The requests the quest and item flows send.
#pragma once

#include "protocol/item_processing_messages.h" // MSG_CRAFT_REQUEST
#include "protocol/quest_steps.h"              // MSG_QUEST_ABANDON

#include <cstdint>

struct sITEM_PROCESS_RECORD;

// A user command: the code with four values.
int SendUserCommand(uint32_t code, int a, int b, int c, int d);
// A quest step on its link: the last hunt's step on the Area link, the others on the User link.
int SendQuestStep(const sQUEST_STEP& step);
// Giving up a quest, on the User link.
int SendQuestAbandon(const sQUEST_ABANDON& message);
// The prepared crafting request, its size and code filled in, on the Data link; 0 without it.
int SendCraftRequest(sITEM_PROCESS_RECORD* request);
