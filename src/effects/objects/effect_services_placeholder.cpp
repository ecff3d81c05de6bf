#include "effects/objects/effect_services.h"

// PLACEHOLDER: waits for the effect data (image sets, animations, particle scripts).
int LoadEffectData() {
    return 1;
}
// PLACEHOLDER: waits for the effect systems' per-step update.
int MainEffectSystems() {
    return 1;
}
// PLACEHOLDER: waits for the effect objects; nothing starts.
int StartEffectObject(int, int, int, int, int) {
    return 0;
}

// PLACEHOLDER: waits for the effect systems; nothing is drawn.
int DrawEffectSystems(int, int, int, int, int, int) {
    return 0;
}
