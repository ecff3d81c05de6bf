#include "effects/master/sky_particles.h"

#include "effects/master/skill_effects.h"
#include "engine/sky.h"

// PLACEHOLDER: waits for the effect master's sky particles; nothing falls.
void StartSkyParticle(const smVEC3&, const smVEC3&, int, int) {}

// PLACEHOLDER: waits for the monster effect starters; each impact is only noted (with its kind).
void StartSkyParticleImpact(const smVEC3&, int kind) {
    NoteSkillEffect("SkyParticleImpact", nullptr, kind);
}
// PLACEHOLDER: waits for the monster effect starters; each impact is only noted (with its type).
void StartSkyMeteoImpact(const smVEC3&, int type) {
    NoteSkillEffect("SkyMeteoImpact", nullptr, type);
}

namespace {

// The sky's lightning strikes fall through here.
[[maybe_unused]] const bool SkyStrikeSet = [] {
    SkyParticleStarters.strike = StartSkyParticle;
    return true;
}();

} // namespace
