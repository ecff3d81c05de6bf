#include "effects/master/effect_master.h"

// PLACEHOLDER: waits for the effect master's step of the live effects; nothing moves.
int EffectMaster::Main() {
    return 1;
}
