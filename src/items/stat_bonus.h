// The character values the inventory derives from the worn equipment.
#pragma once

#include <cstdint>

// The five stat bonus values (strength, spirit, talent, agility, health) the equipment adds, and
// the bonus-flag word; the attack messages count its bits 0x2, 0x200 and 0x400.
struct sEQUIP_STAT_BONUS {
    int32_t stats[5];
    int32_t flags;
};
extern sEQUIP_STAT_BONUS EquipStatBonus;
// The number of set bits among 0x2, 0x200 and 0x400 of the bonus-flag word.
int CountBonusFlags();
