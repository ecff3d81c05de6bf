#include "items/item_process_record.h"

sITEM_PROCESS_RECORD CraftRequest = {};
int32_t CraftRequestPending = 0;
