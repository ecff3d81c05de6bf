// Saving the character and the warehouse on the Data link: the save request with its conditions
// and pending state, the automatic save with its retry, and the warehouse message with its
// consistency test, packing check and division into parts.
#pragma once

#include "items/warehouse_block.h"

#include <cstddef>
#include <cstdint>

// Sends the whole character record on the Data link: 1 when sent, 0 when refused (no Data link,
// a save pending, no class, the trade or warehouse window open, the quit save made).
int SaveGame();
// A save asked for while another waited for its answer: it is sent when that answer comes (see
// SaveGame). Cleared by every save sent.
extern int SaveOwedAfterAnswer;
// The save acknowledgement's part here: the owed save, if any, goes now.
void SendOwedSave();
// 1 when no save waits for its acknowledgement.
int IsGameSaveAcknowledged();
// The play loop's timed save, every 256 steps: the automatic save when due and acknowledged,
// and a new save for one unanswered for more than 8000 ms (not after the quit save, whose answer
// the quit sequence waits for). 1 when a save was sent.
int CheckAutoSave();
constexpr uint32_t AUTO_SAVE_INTERVAL = 300000; // after each acknowledgement
constexpr uint32_t SAVE_RETRY_AFTER = 8000;

// What the warehouse reception keeps for the save's consistency test: the own gold when the
// warehouse arrived and that gold plus the warehouse's; both cleared by every save attempt that
// reaches the test.
struct sWAREHOUSE_TOTALS {
    int64_t ownGold;
    int64_t total;
};
extern sWAREHOUSE_TOTALS WarehouseTotals;
// The warehouse gold as received; the save sets it to 0.
extern int32_t ReceivedWarehouseGold;
// The weighted byte sum and the packed length of the last warehouse message built.
extern uint32_t LastWarehouseSum;
extern int32_t LastWarehouseLength;

// Saves the warehouse when its window closes: 1 when sent, 0 when refused.
int SaveWarehouse(sWAREHOUSE* block);
// With a copy target (WAREHOUSE_MESSAGE_MAX bytes) the whole message is built into it and
// nothing is sent.
int SendWarehouseData(sWAREHOUSE* block, void* copyTarget);
