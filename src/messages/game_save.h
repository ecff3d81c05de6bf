// Saving the character and the warehouse on the Data link: the save request with its conditions
// and pending state, the automatic save with its retry, and the warehouse message with its
// consistency test, packing check and division into parts.
#pragma once

#include "items/item_record.h"
#include "protocol/warehouse_messages.h" // the warehouse message, its header and parts

#include <cstddef>
#include <cstdint>

// Sends the whole character record on the Data link: 1 when sent, 0 when refused (no Data link,
// a save pending, no class, the trade or warehouse window open, the quit save made).
int SaveGame();
// 1 when no save waits for its acknowledgement.
int IsGameSaveAcknowledged();
// The play loop's timed save, every 256 steps: the automatic save when due and acknowledged,
// and a new save for one unanswered for more than 8000 ms (not after the quit save, whose answer
// the quit sequence waits for). 1 when a save was sent.
int CheckAutoSave();
constexpr uint32_t AUTO_SAVE_INTERVAL = 300000; // after each acknowledgement
constexpr uint32_t SAVE_RETRY_AFTER = 8000;

// The warehouse: 500 items (five pages of 100), its gold and the weights the window keeps. The
// warehouse window's pages are this block (WarehouseWindow::block).
constexpr int WAREHOUSE_ITEMS = 500;
struct sWAREHOUSE {
    sITEM items[WAREHOUSE_ITEMS];
    int32_t gold; // the stored gold plus WAREHOUSE_MONEY_OFFSET
    int16_t weightUsed;
    int16_t weightCapacity;
    int32_t limitWord;
    int32_t unused;
};
static_assert(sizeof(sWAREHOUSE) == 394016);
static_assert(offsetof(sWAREHOUSE, gold) == 394000);
static_assert(offsetof(sWAREHOUSE, weightUsed) == 394004);
constexpr int WAREHOUSE_MESSAGE_MAX = 394304;
constexpr int WAREHOUSE_PACK_LIMIT = 394000;
constexpr int WAREHOUSE_BLOCK_VERSION = 5;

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
// The weighted byte sum of a warehouse block: sum of (i + 1) x signed byte i, wrapping.
uint32_t GetWarehouseSum(const sWAREHOUSE* block);
// The check words of the warehouse message over its sum and a gold amount.
uint32_t MakeWarehouseCheck(uint32_t sum, int32_t gold);
