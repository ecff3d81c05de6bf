#include "effects/master/effect_master.h"

// PLACEHOLDER: waits for the weapon-glow starters; no glow is shown.
int StartShelltomWeaponEffect(smUNIT*, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the interface particles; nothing is drawn.
int DrawInterfaceParticles() {
    return 1;
}
// PLACEHOLDER: waits for the magic-circle effect; nothing starts.
int StartMagicCircle(int, int, int, int, int) {
    return 0;
}
