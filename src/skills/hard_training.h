// The raise the running Hard Training skill gives to three of the stats.
#pragma once

// Each gives the value raised by the skill's percentage for that stat at its level, or the value
// unchanged while the skill does not run.
int HardTrainingStrength(int value);
int HardTrainingSpirit(int value);
int HardTrainingAgility(int value);
