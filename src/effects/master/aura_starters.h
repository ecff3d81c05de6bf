// The starters of timed buffs and states on a character: an effect class that follows the unit for
// the skill's time, often after a burst of flares, guarded so that a new cast renews, replaces or
// is refused by the running one. s is always whole seconds (70 steps each). The party and enchant
// starters the other subsystems call are declared in skill_effects.h and effect_master.h.
#pragma once

#include "engine/engine_math.h"

#include <cstdint>

struct smUNIT;

// One set of glowing streaks around a point: streak i is placed at a random direction and
// distance and flies in (a negative speed) or out; its line points in or out by the line's sign.
struct FlareBurstSet {
    int32_t count;
    const char* texture;
    int32_t life; // steps, plus i x lifePerStreak
    int32_t lifePerStreak;
    int32_t up; // the centre's height over the given point
    int32_t dirMin, dirMax;
    int32_t radiusMin, radiusMax;
    int32_t delayAdd, delayDiv; // streak i waits i / delayDiv + delayAdd steps
    int32_t speed;              // negative: inward
    int32_t line;               // negative: inward
    int32_t width, widthRandom; // width + a random 0..widthRandom
    int32_t red, green, blue, alpha;
    int32_t billboard; // 1: faces turned to the camera, without a line
};
// Builds the set around the point (the set's `up` added); a streak that finds no slot is skipped.
// The number of streaks made.
int StartFlareBurst(const FlareBurstSet& set, const smVEC3& point);

// The two sets the buff casts show before their aura: the first gathers from far, the second
// scatters from near.
extern const FlareBurstSet ConcentrationFlares[2];
extern const FlareBurstSet DrasticSpiritFlares[2];
extern const FlareBurstSet HolyValorFlares[2];
extern const FlareBurstSet DivineInhalationFlares;

// Kinds the guards look for.
constexpr uint32_t KIND_METAL_ARMOR = 0x1040001;
constexpr uint32_t KIND_HYPER_SONIC = 0x1100002;
constexpr uint32_t KIND_CONCENTRATION = 0x2040001;
constexpr uint32_t KIND_DIVINE_SHIELD = 0x5040002;
constexpr uint32_t KIND_HOLY_INCANTATION = 0x5040003;
constexpr uint32_t KIND_HOLY_BENEDIC = 0x5100004;
constexpr uint32_t KIND_BLESSING_KRISHNA = 0x7100004;
constexpr uint32_t KIND_ENERGY_SHIELD = 0x8040001;
constexpr uint32_t KIND_DANCING_SWORD = 0x8040004;
constexpr int KIND_SERQBUS_STATE_3 = 1300;

// The aura lives s x 4900 + 140 steps (its class multiplies again), unless its owner goes first.
int StartAmplifiedEffect(smUNIT* unit, int seconds);
// Overloads of the scripted effects' starters of the same names (those take the unit alone).
int StartBlessingKrishnaEffect(smUNIT* unit, int seconds);
int StartHyperSonicEffect(smUNIT* unit, int seconds);
int StartConcentrationEffect(smUNIT* unit, int seconds);
int StartDancingSwordFire(smUNIT* unit, int a, int b);
int StartDancingSwordIce(smUNIT* unit, int a, int b);
int StartDivineInhalationAura(smUNIT* unit, int seconds);
int StartDivineInhalationBurst(smUNIT* unit, int seconds);
int StartDrasticSpiritEffect(smUNIT* unit, int seconds);
// The enchants as a unit's received weapon state shows them: no cast script, no delay.
int StartEnchantWeaponFireQuiet(smUNIT* unit, int seconds);
int StartEnchantWeaponIceQuiet(smUNIT* unit, int seconds);
int StartEnchantWeaponLightQuiet(smUNIT* unit, int seconds);
int StartEnchantMemberMark(smUNIT* unit);
int StartEnergyShieldEffect(smUNIT* unit, int seconds);
// The flash of the Magician's shield when it takes a hit with mana.
int StartEnergyShieldDefence(smUNIT* unit);
int StartGoldenFalconEffect(smUNIT* unit, int value);
int StartHolyBenedicLeftHand(smUNIT* unit);
int StartHolyIncantationEffect(smUNIT* unit, int seconds);
int StartHolyIncantationHand(smUNIT* unit);
int StartHolyIncantationShot(smUNIT* unit);
// 0 (nothing made, not even the flares) while a drastic spirit runs on the unit.
int StartHolyValorEffect(smUNIT* unit, int seconds);
int StartMetalArmorEffect(smUNIT* unit, int seconds);
int StartSerqbusStateThree(smUNIT* unit, int seconds);
