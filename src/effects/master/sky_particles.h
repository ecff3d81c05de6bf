// Falling sky particles of the effect master: lightning strikes and meteors.
#pragma once

#include "engine/engine_math.h"

// Starts one particle falling from one world point to another (kinds 0 and the deity press).
void StartSkyParticle(const smVEC3& from, const smVEC3& to, int startValue, int kind);

// The burst where a falling particle strikes the ground (kind 0, or the deity press).
void StartSkyParticleImpact(const smVEC3& point, int kind);
// The burst where a fire or ice meteor strikes, by its type.
void StartSkyMeteoImpact(const smVEC3& point, int type);
