// The growth of the quest weapons the items make stronger by stages.
#pragma once

struct sITEMINFO;

// One random stat step of a growing weapon.
int ApplyRandomStatStep(sITEMINFO* item);
// One growth stage of a quest weapon (its stage counter at most 3); with grow set only the
// required level of its stage is taken. 1 when the weapon was changed.
int GrowQuestWeapon(sITEMINFO* item, int grow);
