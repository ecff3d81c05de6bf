#include "effects/master/sky_particles.h"

#include "engine/sky.h"

// PLACEHOLDER: waits for the effect master's sky particles; nothing falls.
void StartSkyParticle(const smVEC3&, const smVEC3&, int, int) {}

namespace {

// The sky's lightning strikes fall through here.
[[maybe_unused]] const bool SkyStrikeSet = [] {
    SkyParticleStarters.strike = StartSkyParticle;
    return true;
}();

} // namespace
