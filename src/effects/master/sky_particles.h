// Falling sky particles of the effect master: lightning strikes and meteors.
#pragma once

#include "engine/engine_math.h"

// Starts one particle falling from one world point to another (kinds 0 and the deity press).
void StartSkyParticle(const smVEC3& from, const smVEC3& to, int startValue, int kind);
