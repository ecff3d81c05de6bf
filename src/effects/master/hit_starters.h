// The starters of what happens at one place: hits at a hit point, bursts round a caster, scripts
// over a character or ahead of it. A starter that raises its point moves the caller's point up in
// place. The point forms other subsystems called first are in effect_master.h and
// shot_hit_starters.h; StartScriptOnChar is in skill_effects.h.
#pragma once

#include "engine/engine_math.h"

struct smUNIT;

int StartFireHit1(const smVEC3* point);
int StartFireBigHit(const smVEC3* point);
int StartFireHit2(const smVEC3* point);
int StartFireHit2OnUnit(smUNIT* unit);
int StartIceHit1(const smVEC3* point);
int StartLightHit1(const smVEC3* point);
// Raise the point by 3000, then a randomly turned script and a light there.
int StartSkill3Hit3(smVEC3* point);
int StartSkill3Hit7(smVEC3* point);
int StartCrescentMoonHit(smVEC3* point);
// A light at the point, then the point raised and the script turned by the angle.
int StartSkill3Hit4(smVEC3* point, int angle);
int StartGrandCrossHit(smVEC3* point, int angle);
int StartColumnOfWaterHit(const smVEC3* point);
int StartEffectObject7000(const smVEC3* point);
// Two blades thrown sideways from the unit, each with a splash, and a light.
int StartCrescentMoonBlades(smUNIT* unit);
int StartFlameBrandishEffect(smUNIT* unit);
int StartDiastrophismEffect(smUNIT* unit);
int StartEvadeShotScript(smUNIT* unit);
int StartEvadeShotEffect(smUNIT* unit);
int StartTwistJavelinDelayed(smUNIT* unit, smUNIT* second, float delay);
