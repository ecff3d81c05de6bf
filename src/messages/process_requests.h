// The requests of the item-processing windows: each window fills its own request record and a
// sender writes the record's size and code into its first eight bytes and sends it whole on the
// Data link. The record keeps the header afterwards.
#pragma once

#include "items/item_process_record.h"
#include "protocol/item_processing_messages.h"

#include <cstdint>

struct sITEM_PROCESS_RECORD;

// The 980-byte processing records (aging, the quest dialog; the craft window's mixing). Each
// gives the send's result, 0 without the Data link or a record.
int SendItemProcessRequest(sITEM_PROCESS_RECORD* request);
int SendCraftOpenRequest(sITEM_PROCESS_RECORD* request);
// The manufacture (876 bytes), item-reset (820) and smelting (884) windows' records, which must
// be at least that long.
int SendManufactureRequest(void* request);
int SendItemResetRequest(void* request);
int SendSmeltingRequest(void* request);
