#include "interface/arena_anims.h"

// PLACEHOLDER: waits for the arena animations; nothing is shown.
int StartZezovuroAnim(int) {
    return 0;
}
