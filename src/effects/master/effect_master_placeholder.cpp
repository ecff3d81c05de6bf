#include "effects/master/effect_master.h"

// PLACEHOLDER: waits for the effect master; nothing is drawn.
int EffectMaster::Draw(int, int, int, int, int, int) {
    return 0;
}
