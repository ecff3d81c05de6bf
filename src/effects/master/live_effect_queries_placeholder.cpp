#include "effects/master/live_effect_queries.h"

// PLACEHOLDER: waits for the live effects: no effect runs but those marked.
sCHAR_EFFECT_MARK CharEffectMarks[CHAR_EFFECT_MARKS] = {};

int HasCharEffectCode(smUNIT* unit, int kind) {
    if (!unit) return 0;
    for (const sCHAR_EFFECT_MARK& mark : CharEffectMarks)
        if (mark.unit == unit && mark.kind == kind) return 1;
    return 0;
}
