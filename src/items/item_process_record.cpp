/*
 * Defines the one crafting request record its users share, zeroed at start.
 */
#include "items/item_process_record.h"

sITEM_PROCESS_RECORD CraftRequest = {};
