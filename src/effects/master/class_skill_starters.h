// The starters of the classes' own skill effects: casts, hits and auras the skill events and hit
// frames of each class start. The ones other subsystems called first are declared in
// effect_master.h, skill_effects.h and shot_hit_starters.h.
#pragma once

#include "engine/engine_math.h"

struct smUNIT;

// Fighter, Mechanician, Pikeman and Archer.
int StartSwiftAxeEffect(smUNIT* unit, int seconds);
int StartEnchantLightAura(smUNIT* unit, float seconds);
int StartHitEffect60750(smUNIT* unit);
int StartSparkShieldCast(smUNIT* unit, int seconds);
int StartSparkShieldDischarge(const smVEC3* from, const smVEC3* to);
// The emitter of its script.
int StartImpulsionHit(const smVEC3* point);
int StartVanishEffect(smUNIT* unit);
// The emitter of its script.
int StartVenomSpearCast(smUNIT* unit);
int StartRayWeaponTrail(smUNIT* unit, int seconds);
int StartThunderRoopShot(const smVEC3* from, const smVEC3* to);
int StartThunderRoopHit(const smVEC3* point);
