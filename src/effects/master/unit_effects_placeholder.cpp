#include "effects/master/effect_master.h"

// PLACEHOLDER: waits for the effect master's unit effects; nothing is shown.
int StartOrbitStars(smUNIT*, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the effect master's weapon glows; nothing is shown.
int StartClassUpWeaponGlow(smUNIT*) {
    return 0;
}
// PLACEHOLDER: waits for the effect master's weapon glows; nothing is shown.
int StartWeaponAgingGlow(smUNIT*, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the effect master's element effects; nothing is shown.
int StartEnchantWeaponFire(smUNIT*, int) {
    return 0;
}
// PLACEHOLDER: waits for the effect master's element effects; nothing is shown.
int StartEnchantWeaponIce(smUNIT*, int) {
    return 0;
}
// PLACEHOLDER: waits for the effect master's element effects; nothing is shown.
int StartEnchantWeaponLight(smUNIT*, int) {
    return 0;
}
