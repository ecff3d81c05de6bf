// The item-processing record the craft window and the event exchanges prepare (its layout:
// protocol/craft_messages.h).
#pragma once

#include "items/item_record.h"
#include "protocol/craft_messages.h" // the record's layout and its two codes

// The crafting request being prepared (the craft window, the exchanges), sent by RequestCraft.
extern sITEM_PROCESS_RECORD CraftRequest;
