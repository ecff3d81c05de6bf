// The effects the effect master composes from plain file effects: each starter makes faces and
// models with CreateFileEffect and gives them motion, size, colour and a kind code, and the
// per-kind updates give the effects of a kind their behaviour every step. Points are world
// positions (1/256 map units); every starter returns 1 unless said otherwise.
#pragma once

#include "engine/engine_math.h"
#include "skills/skill_codes.h"

#include <cstdint>

class cASSAEFFECT;
struct smUNIT;

// Kind codes of this family that the per-kind updates read.
constexpr int EFFECT_SPLASH = 0x50000003;
constexpr int EFFECT_THRUST_SCRIPT = 0x50000004;
constexpr int EFFECT_WEAPON_GLOW_LINE = 0x50000005;
constexpr int EFFECT_CHAR_GLOW = 0x50000006;
constexpr int EFFECT_RUSH_ELBOW_SCRIPT = 0x50000009;
constexpr int EFFECT_GROUND_RING_GLOW = 0x60000100;
constexpr int EFFECT_GROUND_RING = 0x60000200;

// The per-kind updates, first of every step's motion.
void UpdateEffectBySkill(cASSAEFFECT* effect);
void UpdateEffectByCode(cASSAEFFECT* effect);

// Building blocks.
int StartFlareCross(const smVEC3* point);
// A glow riding on the character; type 1..5 picks its colour (others white).
int StartCharGlow(smUNIT* unit, int type, int life);
// A spark at the effect's position that then rides on its owner's weapon hand; 0 without an effect.
int StartWeaponSpark(cASSAEFFECT* effect);
// Turn a thrust model just made into a flying carrier of its particle script.
int StartPiercingScript(cASSAEFFECT* effect);
int StartPiercingScriptSlow(cASSAEFFECT* effect);
int StartRushElbowScript(cASSAEFFECT* effect);
int StartSpinningRise(const smVEC3* point, const char* file, int count, int rise);
int StartRisingLines(const smVEC3* point, const char* file, int size, int waves, int radius, int perWave,
                     int rise);
int StartRisingSparks(const smVEC3* point, const char* file, int size, int waves, int radius, int perWave,
                      int rise);
int StartRisingSpark(const smVEC3* point, const char* file, int size, int radius, int rise);
int StartOrbitRibbons(const smVEC3* point, const char* file, int waves, int radius, int perWave, int rise);
// The older the caller (its Frame), the shorter and fainter the splash.
int StartStarTwistSplash(const smVEC3* point, int age);
// Variant 0 draws everything, 1 its rings and light, any other only its light.
int StartSplashBurst(const smVEC3* point, int delay, int variant);
int StartBlueSplashBurst(const smVEC3* point, int delay);
int StartSmallSplashBurst(const smVEC3* point, int delay);
int StartWeaponGlowLine(smUNIT* unit);
// Makes its two faces on every 70th call only.
int StartGroundRingAura(smUNIT* unit);
// The calls of StartGroundRingAura counted so far (it makes its faces when this passes 69).
extern int GroundRingAuraCalls;

// Skill and hit starters.
// Three rings of stars over the character for seconds; type 0..3 picks the star (0 and nothing
// made for any other type).
int StartOrbitStars(smUNIT* unit, int seconds, int type);
int StartBrandishHit(smUNIT* unit);
int StartGrandHealingCast(smUNIT* unit);
int StartGrandHealingEffect(smUNIT* unit);
int StartHolyReflectionEffect(smUNIT* unit, int seconds);
int StartHolyReflectionHit(smUNIT* unit);
int StartPiercingEffect(smUNIT* unit);
int StartPiercingThrust(smUNIT* unit);
int StartPiercingThrustSlow(smUNIT* unit);
int StartRushElbowHit(smUNIT* unit);
int StartMartialRingEffect(smUNIT* unit);
int StartCrossRibbonEffect(smUNIT* unit);
int StartSoulBreakerStrike(smUNIT* unit, smUNIT* target);
int StartSoulBreakerHit(smUNIT* unit);
int StartWindyStarBurst(smUNIT* unit);
int StartWindyRibbons(smUNIT* unit);
int StartCyanCharLight(smUNIT* unit);
