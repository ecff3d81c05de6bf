#include "effects/objects/char_effects.h"

// PLACEHOLDER: waits for the scout hawk's class; no hawk is made.
HoEffectObject* MakeScoutHawk(int, int, int, int, int, int, smUNIT*, int) {
    return nullptr;
}
// PLACEHOLDER: waits for the falcons' class; no falcon is made.
HoEffectObject* MakeFalcon(int, int, int, int, int, int, smUNIT*, int, int) {
    return nullptr;
}
// PLACEHOLDER: waits for the model flyers' class; no flyer is made.
HoEffectObject* MakeModelFlyer(int, int, int, int, int, int, const char*, int, int) {
    return nullptr;
}
