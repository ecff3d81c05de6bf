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

// Knight and Atalanta.
int StartSaintBladeHit1(const smVEC3* point);
int StartSaintBladeHit2(const smVEC3* point);
// The Divine Inhalation burst without ending a running one first.
int StartDivineInhalationEffect(smUNIT* unit, float seconds);
int StartGodlyShieldEffect(smUNIT* unit);
int StartWindyAura(smUNIT* unit, int seconds);
int StartTwistJavelinShot(const smVEC3* from, const smVEC3* to);
int StartTwistJavelin2(smUNIT* unit, smUNIT* other, float delay);
int StartStormJavelin(const smVEC3* from, const smVEC3* to);
// count javelins aimed round the target point, which is moved by each javelin's offset in turn.
int StartSplitJavelin(const smVEC3* from, smVEC3* to, int count);
// The slot of the shot, -1 when none was free.
int StartTriumphOfValhallaShot(smUNIT* from, smUNIT* to, int seconds);
int StartFrostJavelinAura(smUNIT* unit, float seconds);
int StartTalariaEffect(smUNIT* unit, float seconds);

// Priestess, Magician, Shaman and Martial Artist.
int StartResurrectionShot(smUNIT* unit);
int StartResurrectionPart(smUNIT* unit);
int StartVigorBall(smUNIT* unit, smUNIT* target);
// A kind-120 spark falling on the first unit of the list, which it then strikes in turn (at most 20).
int StartFallingSparkShot(smUNIT* const* targets, int count);
int StartDivineLightningHit(const smVEC3* point);
int StartSpiritElementalEffect(smUNIT* unit, int seconds);
int StartPrimaIgnisShot(smUNIT* unit);
// The slot of the shot; the code itself for a code it does not know (nothing is made).
int StartShamanDarkShot(smUNIT* unit, smUNIT* target, int code);
int StartJudgementShot(const smVEC3* from, const smVEC3* to, int kind);
int StartTigerCannonShot(const smVEC3* from, const smVEC3* to);
