// The starters of the scripted effects: each builds a model from its script (or sets up a type in
// code), places it on a character or at a point and hands it to the effect-type manager. A
// starter whose model cannot be built starts nothing. Points are world units; seconds are the
// effect's duration.
#pragma once

struct smUNIT;
struct smVEC3;

// ---- At the character or a point ----
int StartDevilBirdSkillEffect(smUNIT* character);
int StartIncuSummonSkillEffect(smUNIT* character);
int StartCelestialGlacialSpikeEffect(smUNIT* character);
int StartHyperSonicEffect(smUNIT* character);
int StartLancelotChargingStrikeEffect(smUNIT* character);
int StartMetalionCompulsionEffect(smUNIT* character);
int StartMetalionMetalGolemEffect(smUNIT* character);
int StartSwordOfJusticeEffect(smUNIT* character);
int StartHallOfValhallaEffect(smUNIT* character);
int StartDestroyerHitEffect(int x, int y, int z);
int StartValentoJusticeModel(smUNIT* character);
int StartValentoPowerUpModel(smUNIT* character);

// ---- Carried by the character ----
int StartFrostJavelinHitEffect(smUNIT* character, float seconds);
// These extend a running effect of theirs instead of starting a second.
int StartLancelotAssassinEyeEffect(smUNIT* character, float seconds);
int StartForceOfNatureEffect(smUNIT* character, float seconds);
int StartForceOfNature2Effect(smUNIT* character, float seconds);
// The godly shield on the character first, then the blessing carried above it.
int StartGodsBlessEffect(smUNIT* character, float seconds);
// Each stops the other's last particle script first.
int StartBerserkerEffect(smUNIT* character, float seconds);
int StartBloodyBerserkerEffect(smUNIT* character, float seconds);
// The costume wing of the item code (0x09010004..0x09010006) on the character, replacing any
// other wing; code 0 removes every wing and adds none.
int SetCostumeWingEffect(smUNIT* unit, int code);

// ---- Set up in code ----
// seconds + 1 extends a running field of the character instead.
int StartRegenerationFieldEffect(smUNIT* character, float seconds);
int StartMusPelEffect(smUNIT* character, float seconds, float attackInterval, int kind);
int StartSparkShieldEffect(smUNIT* character, float seconds, float attackInterval);
int StartFireShotEffect(int fromX, int fromY, int fromZ, int toX, int toY, int toZ);
int StartPhoenixShotEffect(int ignored, int fromX, int fromY, int fromZ, int toX, int toY, int toZ);
// The frost javelin's shot from the first point to the second.
int StartFrostJavelinEffect(int x1, int y1, int z1, int x2, int y2, int z2);
int StartXRageEffect(int fromX, int fromY, int fromZ, int toX, int toY, int toZ);
int StartXRageShotEffect(int fromX, int fromY, int fromZ, int toX, int toY, int toZ);
// A beam between each neighbouring pair of the characters; nothing for fewer than two.
int StartCelestialChainLightningEffect(smUNIT* const* characters, int count);
int StartImpulsionLightEffect(smUNIT* const* characters, int count);
// The spark shield's shot from one world point to another: its script at the start, with the
// flash also its script and a light at the end, and two sparks drawn along the way.
int StartMagneticShotEffect(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int flash);

// ---- Particle scripts only ----
int StartTalariaStartEffect(smUNIT* character);
int StartSummonArcudaEffect(smUNIT* character);
int StartGalaxyCoupEffect(smUNIT* character);
int StartBlessingKrishnaEffect(smUNIT* character);
int StartFighterDownHitEffect(smUNIT* character);
// At a world point (x, y the height, z): the rolling smash's strike on the ground and its hit.
int StartRollingSmashDownEffect(int x, int y, int z);
int StartRollingSmashHitEffect(int x, int y, int z);

// ---- Older effects ----
// Extend the running effect on the unit, or start it, for seconds.
int StartPowerEnhanceEffect(smUNIT* unit, int seconds);
// The same, then the start burst's script at the character.
int StartPowerEnhanceStartEffect(smUNIT* unit, int seconds);
// The third-tier hit ahead of the character along the player's own heading.
int StartFrontHitEffect(smUNIT* character);
// The Pigon's fire on its fingers and tail.
int StartMonsterPigonFireEffect(smUNIT* monster);
// A skill shot between two characters or two points, and the weapon blur on a character, among the
// live effects.
int StartSkillShotEffect(smUNIT* from, smUNIT* to);
int StartSnippyFearShot(const smVEC3* from, const smVEC3* to);
int StartWeaponBlurEffect(smUNIT* character, float seconds);
int StartWeaponBlurEffect2(smUNIT* character, float seconds);
// Two dash models thrown beside the character, each with a splash burst, and a light at the last.
int StartPowerDashEffect(smUNIT* character);
// A rising, turning tornado model at the world point.
int StartTornadoEffect(int x, int y, int z);
// Kind 0: four sky strikes around the point, 30 steps apart; 0x50100002: one strike of that kind.
int StartLightningStrikeEffect(int x, int y, int z, int kind);

// 1 when an effect of the code owned by the unit runs among the live effects or the scripted
// effect types, else 0.
int IsEffectActive(smUNIT* unit, int code);
