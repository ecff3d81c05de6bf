// The effects the server's unit events start: a glow riding on the unit, coloured by the event's
// value (1..5) or white.
#include "effects/master/file_effects.h"
#include "effects/objects/effect_services.h"

namespace {

constexpr int UNIT_EVENT_GLOW_STEPS = 70;

} // namespace

int StartUnitEventEffectA(smUNIT* unit, int value) {
    return StartCharGlow(unit, value, UNIT_EVENT_GLOW_STEPS);
}

int StartUnitEventEffectB(smUNIT* unit) {
    return StartCharGlow(unit, 0, UNIT_EVENT_GLOW_STEPS);
}
