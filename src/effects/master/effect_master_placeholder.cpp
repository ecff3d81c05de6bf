#include "effects/master/effect_master.h"

// PLACEHOLDER: waits for the effect master; nothing is drawn.
int EffectMaster::Draw(int, int, int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the weapon-glow starters; no glow is shown.
int StartShelltomWeaponEffect(smUNIT*, int, int) {
    return 0;
}
