// What falls from high above onto the ground: sky particles (lightning strikes, falling fire, the
// Press of Deity), fire and ice meteors, the spiral of falls round a monster and the Chaos Kara's
// meteor rain, with the impacts the falling classes start where they land.
#pragma once

#include "engine/engine_math.h"

struct smUNIT;

// Starts one particle falling from one world point to another (kinds 0 and the Press of Deity;
// any other kind makes nothing). The start value is a delay in steps for the values used here.
void StartSkyParticle(const smVEC3& from, const smVEC3& to, int startValue, int kind);
// The burst where a falling particle strikes the ground (kind 0, or the Press of Deity).
void StartSkyParticleImpact(const smVEC3& point, int kind);
// A meteor: types 0 and 1 fire, 2 and 3 ice.
void StartSkyMeteo(const smVEC3& from, const smVEC3& to, int startValue, int type);
// The burst where a fire or ice meteor strikes, by its type.
void StartSkyMeteoImpact(const smVEC3& point, int type);
// A meteor falling onto the unit; the flag picks the first type of the two.
void StartFireMeteorFall(smUNIT* unit, int flag);
void StartIceMeteorFall(smUNIT* unit, int flag);
void StartFireMeteorFallFlagged(smUNIT* unit);
// Eight falls once round the monster, one every 10 steps.
void StartMeteorSpiral(smUNIT* monster);
// Four Chaos Kara meteors round the point, 30 steps apart.
void StartChaosKaraMeteorRain(const smVEC3& point);
int StartChaosKaraMeteorRainOn(smUNIT* unit);
void StartChaosKaraMeteo(const smVEC3& from, const smVEC3& to, int startValue);
