#include "items/stat_bonus.h"

// PLACEHOLDER: waits for the inventory's stat recalculation; the equipment adds nothing.
sEQUIP_STAT_BONUS EquipStatBonus = {};

int CountBonusFlags() {
    const int32_t f = EquipStatBonus.flags;
    return ((f & 0x2) ? 1 : 0) + ((f & 0x200) ? 1 : 0) + ((f & 0x400) ? 1 : 0);
}
