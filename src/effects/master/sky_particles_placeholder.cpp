#include "effects/master/sky_particles.h"

// PLACEHOLDER: waits for the effect master's sky particles; nothing falls.
void StartSkyParticle(const smVEC3&, const smVEC3&, int, int) {}
