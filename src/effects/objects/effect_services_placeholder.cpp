#include "effects/objects/effect_services.h"

#include "engine/sky.h"

// PLACEHOLDER: waits for the effect data (image sets, animations, particle scripts); only the
// sky is loaded.
int LoadEffectData() {
    InitSky();
    return 1;
}
// PLACEHOLDER: waits for the effect systems' per-step update; only the sky steps.
int MainEffectSystems() {
    UpdateSkyAndAreaLight();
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

// PLACEHOLDER: waits for the effect objects; no dust is shown.
int StartDustEffect(int, int, int, int, int, int) {
    return 1;
}
