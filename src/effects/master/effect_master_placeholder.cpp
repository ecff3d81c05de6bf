#include "effects/master/effect_master.h"

// PLACEHOLDER: waits for the weapon-glow starters; no glow is shown.
int StartShelltomWeaponEffect(smUNIT*, int, int) {
    return 0;
}
