// The starters of what travels: a projectile class between two points, beams, a falling spark,
// the pieces of an explosion. The shot classes start their own hit on arrival. Points are world
// positions (1/256 map units); the forms other subsystems called first are in effect_master.h and
// shot_hit_starters.h.
#pragma once

#include "engine/engine_math.h"

struct smUNIT;

int StartFireShot(const smVEC3* from, const smVEC3* to);
int StartIceShot(const smVEC3* from, const smVEC3* to);
int StartDeadLayShot(const smVEC3* from, const smVEC3* to);
int StartFireJavelinShot(const smVEC3* from, const smVEC3* to);
// A spark falling from 100000 above the unit to 5000 above it.
int StartFallingSpark(smUNIT* unit);
// Four beams falling round the unit's "bip01 s01"; 0 without its model or that bone.
int StartBoneBeamRain(smUNIT* unit);
// The water column of the level (1..10) carried from one point to the other; 0 for another level.
int StartColumnOfWaterShot(const smVEC3* from, const smVEC3* to, int level);
int StartLightningStrike(const smVEC3* from, const smVEC3* to);
int StartShelltomShotType1(const smVEC3* from, const smVEC3* to);
int StartBombShot(const smVEC3* from, const smVEC3* to);
int StartBombShotExplosion(const smVEC3* point);
int StartElementalShot(const smVEC3* from, const smVEC3* to);
int StartLightningJavelin(const smVEC3* from, const smVEC3* to);
int StartLightningJavelinShort(const smVEC3* from, const smVEC3* to);
int StartPerforationShot(const smVEC3* from, const smVEC3* to);
int StartCircleTrapShot(const smVEC3* from, const smVEC3* to, int value);
// A ring of count pieces falling round the point; the point is advanced by each piece's turned
// offset in turn (the caller's point moves). The unit is not read. Nothing for count below 1.
// An overload of the scripted effects' starter of the same name (which takes the unit alone).
int StartGalaxyCoupEffect(smUNIT* unit, smVEC3* point, int count);
// The ice ball from 5000 above the unit to the target; it flies straight on the first hit frame
// and drifts sideways on the later ones.
int StartPiercingIceShot(smUNIT* unit, smUNIT* target);
