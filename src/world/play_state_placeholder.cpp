#include "world/play_state.h"

// PLACEHOLDER: the counter belongs to the play loop, which defines it when it is built; until then
// this weak definition holds it (and gives way to the play loop's own without a clash).
__attribute__((weak)) int AttackLockSteps = 0;
