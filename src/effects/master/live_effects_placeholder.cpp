#include "effects/master/live_effects.h"

// PLACEHOLDER: waits for the effect master's live effects; there are none to clear.
int InitLiveEffects() {
    return 1;
}
// PLACEHOLDER: waits for the effect master's live effects; nothing moves.
int UpdateLiveEffects() {
    return 1;
}
