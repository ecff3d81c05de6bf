#include "server/rules/monster_drops.h"

// PLACEHOLDER: waits for the weapon quest; no killer is on it, so nothing drops for it.
uint32_t RollWeaponQuestDrop(rsPLAYINFO*, smUNIT*) {
    return 0;
}
