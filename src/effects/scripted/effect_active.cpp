/*
 * Tells whether an effect code is active on a unit, asking live effects first.
 */
#include "effects/master/live_effects.h"
#include "effects/scripted/effect_types.h"
#include "effects/scripted/scripted_effects.h"

int IsEffectActive(smUNIT* unit, int code) {
    if (IsLiveEffectOnUnit(unit, code)) return 1;
    return GetEffectTypeManager()->IsActive(unit, code);
}
