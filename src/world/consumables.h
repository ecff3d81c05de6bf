// Starting the use of a consumable, the ground-item display filter of the loot options, and the
// time-stamped lines of the game log.
#pragma once

#include <cstdint>

struct DropItem;
struct sITEMINFO;

// The code of the consumable whose use was started last; the unit step applies it at the use
// motion's event frame. Cleared at game start.
extern uint32_t UsedItemCode;

// 1 when handled (also when refused without effect), 0 when the player cannot act.
int UseConsumableItem(const sITEMINFO* item);
// The class filter alone: 1 shown, 0 hidden.
int IsItemSpecShown(const DropItem* item);
// Appends "month-day (h:m:s) - text" to "game.log"; 0 when the file cannot be opened.
int WriteGameLog(const char* text);
