#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_services.h"

// PLACEHOLDER: waits for the unit event effects; nothing is shown.
int StartUnitEventEffectA(smUNIT*, int) {
    return 0;
}
// PLACEHOLDER: waits for the unit event effects; nothing is shown.
int StartUnitEventEffectB(smUNIT*) {
    return 0;
}

void SplitBase20Number(int value, int digits[4]) {
    if (value < 0) value = 0;
    for (int i = 3; i >= 0; --i) {
        digits[i] = value % 20;
        value /= 20;
    }
}
