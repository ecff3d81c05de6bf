// The growth of the quest weapons the items make stronger by stages.
#pragma once

struct sITEMINFO;

// One random stat step of a growing weapon.
int ApplyRandomStatStep(sITEMINFO* item);
