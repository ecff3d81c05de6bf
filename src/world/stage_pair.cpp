/*
 * Resets the shared stage pair by assigning a zeroed value over it.
 */
#include "world/stage_pair.h"

sPLAY_STAGE_PAIR PlayStagePair = {};

int ClearStagePair() {
    PlayStagePair = {};
    return 1;
}
