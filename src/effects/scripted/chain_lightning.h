// The chain of lightning beams a celestial shot draws through the characters it hits.
#pragma once

#include "effects/scripted/scripted_effects.h"

// The name the shot's hit code calls the chain by.
inline int StartCelestialChainLightning(smUNIT* const* units, int count) {
    return StartCelestialChainLightningEffect(units, count);
}
