#include "effects/scripted/scripted_effects.h"

// PLACEHOLDER: waits for the scripted effects; nothing is shown.
int StartFrostJavelinEffect(int, int, int, int, int, int) {
    return 0;
}
