// Starting the use of a consumable and the ground-item display filter of the loot options (the
// game log's lines are in base/game_log.h).
#pragma once

#include "base/game_log.h"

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
