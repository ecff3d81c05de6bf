// The buff and state starters, and the flare bursts some of them show first.
#include "effects/master/aura_starters.h"

#include "base/random_range.h"
#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/master/skill_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_scripts.h"
#include "effects/scripted/scripted_effects.h"
#include "effects/skill/char_auras.h"
#include "effects/skill/class_skill_effects.h"
#include "effects/skill/tier3_auras.h"
#include "effects/skill/tier3_shots.h"
#include "effects/skill/tier5_effects.h"
#include "units/unit.h"

#include <cmath>

namespace {

// The enchant being replaced ends within this many steps.
constexpr int ENCHANT_OVERLAP = 3;
// Added to pY, so the cast script plays above the unit's position and not at it.
constexpr int ENCHANT_SCRIPT_UP = 2000;
// Passed only when the enchant is cast; the quiet starters pass 0.
constexpr float ENCHANT_SCRIPT_DELAY = 1.0f;
// Already in steps, 2 seconds at 70 steps each, so it must not go through StartAura, which would
// multiply it again.
constexpr int MEMBER_MARK_STEPS = 140;
constexpr int HAND_EFFECT_SECONDS = 3;
constexpr int METAL_ARMOR_OBJECT = 61000;
constexpr int GOLDEN_FALCON_OBJECT = 0x4040002;
constexpr int SERQBUS_HIT = 70005;
// The follower star shows 20 frames of 6 steps.
constexpr int FOLLOWER_STEPS = 120;

// The follower star over a blessed unit. Made with life 0 it would end before it is first drawn:
// it shows its frames instead.
void StartFollowerFace(smUNIT* unit) {
    StartRidingFace(unit, "Star.tga", FOLLOWER_STEPS);
}

// Turns whole seconds into the steps cASSAChar takes: 10 seconds become 700. It ends no running
// aura, so a caller that wants a replacement shortens the old one first. The 1 comes back whatever
// StartClassEffect gives.
int StartAura(smUNIT* unit, int auraKind, int seconds, float delay) {
    StartClassEffect<cASSAChar>(unit, auraKind, seconds * STEPS_PER_SECOND, delay);
    return 1;
}

// Shared by the six weapon enchants. They all shorten the same kind, so fire, ice and light
// replace one another, and the old one overlaps the new by a few steps at most. The shortening
// comes before the start because it goes by unit and kind and could otherwise catch the new aura
// too.
int StartEnchant(smUNIT* unit, int seconds, int auraKind, bool cast) {
    if (!unit) return 0;
    ShortenCharEffect(unit, AURA_KIND_ENCHANT, ENCHANT_OVERLAP);
    StartAura(unit, auraKind, seconds, cast ? ENCHANT_SCRIPT_DELAY : 0.0f);
    if (cast)
        StartParticleScript("EnchantWeaponJang", unit->pX, unit->pY + ENCHANT_SCRIPT_UP, unit->pZ, 0.0f);
    return 1;
}

// The sets gather where the unit is drawn, which a link pull lifts off its feet.
void StartFlarePair(const FlareBurstSet (&sets)[2], smUNIT* unit) {
    // Read once, so both sets share the same centre.
    const smVEC3 at = UnitDrawnPosition(unit);
    StartFlareBurst(sets[0], at);
    StartFlareBurst(sets[1], at);
}

} // namespace

// --- Flare bursts ---

const FlareBurstSet ConcentrationFlares[2] = {
    {20, "flare.tga", 80, 0, 8000, -18, 18, 19000, 20000, 0, 2, -400, -8000, 400, 0, 255, 150, 50, 255, 0},
    {40, "flare.tga", 200, 0, 8000, -100, 100, 5000, 7000, 15, 2, 150, -12000, 500, 0, 255, 150, 50, 255, 0},
};
// In each pair the first set's streaks wait 0 to 9 steps (19 / 2) and the second's 15 to 34 (39 /
// 2 + 15), so the scattering begins only after the whole first set has started. This pair is
// centred 7000 up, the other two 8000.
const FlareBurstSet DrasticSpiritFlares[2] = {
    {20, "flare.tga", 80, 0, 7000, -18, 18, 19000, 20000, 0, 2, -400, -8000, 400, 0, 130, 100, 220, 200, 0},
    {40, "flare.tga", 200, 0, 7000, -100, 100, 5000, 7000, 15, 2, 150, -12000, 500, 0, 140, 100, 220, 255, 0},
};
// The same shapes and timing as the Concentration pair; only the colours differ.
const FlareBurstSet HolyValorFlares[2] = {
    {20, "flare.tga", 80, 0, 8000, -18, 18, 19000, 20000, 0, 2, -400, -8000, 400, 0, 100, 180, 230, 255, 0},
    {40, "flare.tga", 200, 0, 8000, -100, 100, 5000, 7000, 15, 2, 150, -12000, 500, 0, 100, 180, 230, 255, 0},
};
// Here `up` is 0 because the burst is given the hand's own point. Lives run from 130 to 159 steps,
// one more for each streak.
const FlareBurstSet DivineInhalationFlares = {30, "flare.bmp", 130,    1,   0, -100, 100, 5000, 7000, 0,
                                              2,  150,         -12000, 500, 0, 100,  255, 255,  255,  0};

// Each streak draws one unit direction and uses it for place, velocity and line. With dx, dy, dz
// of 3, 4, 0 the direction is 0.6, 0.8, 0: a radius of 20000 places it at +12000, +16000, and a
// speed of -400 gives -240, -320, back towards the centre.
int StartFlareBurst(const FlareBurstSet& set, const smVEC3& point) {
    const smVEC3 centre{point.x, point.y + set.up, point.z};
    int made = 0;
    for (int i = 0; i < set.count; ++i) {
        const int dx = RandomRange(set.dirMin, set.dirMax);
        const int dy = RandomRange(set.dirMin, set.dirMax);
        const int dz = RandomRange(set.dirMin, set.dirMax);
        float length = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy) + float(dz) * float(dz));
        // Three zero draws would divide by zero. With length 1 the direction stays zero, so the
        // streak sits at the centre without moving.
        if (length == 0.0f) length = 1.0f;
        const float ux = float(dx) / length, uy = float(dy) / length, uz = float(dz) / length;
        const float r = float(RandomRange(set.radiusMin, set.radiusMax));
        const smVEC3 at{centre.x + int(ux * r), centre.y + int(uy * r), centre.z + int(uz * r)};
        // Life grows with the index i and not with the number made, so a skipped streak doesn't
        // shift the timing of the later ones.
        cASSAEFFECT* e = MakeFileEffect(set.life + i * set.lifePerStreak, set.texture, nullptr, &at, 0);
        if (!e) continue;
        e->FaceMode = set.billboard ? FACE_MODE_CAMERA : FACE_MODE_LINE;
        e->MoveCode = int32_t(MOVE_VELOCITY);
        e->Face.r = set.red;
        e->Face.g = set.green;
        e->Face.b = set.blue;
        e->Face.a = set.alpha;
        e->SizeW = set.width + (set.widthRandom ? RandomRange(0, set.widthRandom) : 0);
        // A negative frame is the wait before the streak shows. The integer division starts
        // streaks in groups of delayDiv, which must not be 0: with 2 and an added 15, streaks 0
        // and 1 both get -15.
        e->Frame = -(i / set.delayDiv + set.delayAdd);
        e->Velocity = {int(ux * float(set.speed)), int(uy * float(set.speed)), int(uz * float(set.speed))};
        if (!set.billboard)
            e->LineDir = {int(ux * float(set.line)), int(uy * float(set.line)), int(uz * float(set.line))};
        ++made;
    }
    return made;
}

// --- Buffs and states ---

int StartAmplifiedEffect(smUNIT* unit, int seconds) {
    // Hands over steps, where the class starters below take seconds. It looks for no running
    // effect, so every call starts another.
    StartClassEffect<AssaSkill5Amplified>(unit, seconds * STEPS_PER_SECOND);
    return 1;
}

// A running blessing is only given new time, with RENEW_MARGIN on top; the star and the aura are
// made just when none was found to renew.
int StartBlessingKrishnaEffect(smUNIT* unit, int seconds) {
    if (!unit) return 0;
    if (RenewCharEffect(unit, int(KIND_BLESSING_KRISHNA), seconds * STEPS_PER_SECOND + RENEW_MARGIN))
        return 1;
    StartFollowerFace(unit);
    StartClassEffect<AssaSkillBlessingKrisna>(unit, seconds);
    return 1;
}

// Replaces instead of renewing: the running one is ended first, so the flares show again on every
// cast.
int StartConcentrationEffect(smUNIT* unit, int seconds) {
    if (!unit) return 0;
    ShortenCharEffect(unit, KIND_CONCENTRATION, 0);
    StartFlarePair(ConcentrationFlares, unit);
    StartClassEffect<AssaSkill3Concentration>(unit, seconds);
    return 1;
}

// The 0 picks fire and the 1 below picks ice. Both end the same kind, so casting one also ends the
// other.
int StartDancingSwordFire(smUNIT* unit, int a, int b) {
    ShortenCharEffect(unit, KIND_DANCING_SWORD, 0);
    StartClassEffect<AssaSkill3DancingSword>(unit, 0, a, b);
    return 1;
}

int StartDancingSwordIce(smUNIT* unit, int a, int b) {
    ShortenCharEffect(unit, KIND_DANCING_SWORD, 0);
    StartClassEffect<AssaSkill3DancingSword>(unit, 1, a, b);
    return 1;
}

int StartDivineInhalationAura(smUNIT* unit, int seconds) {
    StartClassEffect<AssaSkill3DivineInhalation>(unit, seconds);
    return 1;
}

// The running effect is ended here because StartDivineInhalationAura doesn't do it. The hand point
// is taken once, so light, flares and script share it.
int StartDivineInhalationBurst(smUNIT* unit, int seconds) {
    if (!unit) return 0;
    ShortenCharEffect(unit, KIND_DIVINE_SHIELD, 0);
    const smVEC3 hand = GetLeftHandPoint(unit);
    StartLightAt(hand, 50, 100, 255, 0, 250, 2);
    StartFlareBurst(DivineInhalationFlares, hand);
    StartScriptAt("Skill3KnightDivineInhalation1", hand);
    return StartDivineInhalationAura(unit, seconds);
}

// Ends Holy Valor as well as its own kind. Together with the refusal in StartHolyValorEffect,
// Drastic Spirit wins whichever is cast first.
int StartDrasticSpiritEffect(smUNIT* unit, int seconds) {
    if (!unit) return 0;
    ShortenCharEffect(unit, AURA_KIND_DRASTIC_SPIRIT, 0);
    ShortenCharEffect(unit, AURA_KIND_HOLY_VALOR, 0);
    StartFlarePair(DrasticSpiritFlares, unit);
    return StartAura(unit, AURA_DRASTIC_SPIRIT, seconds, 0.0f);
}

int StartEnchantWeaponFire(smUNIT* unit, int seconds) {
    return StartEnchant(unit, seconds, AURA_ENCHANT_FIRE, true);
}
int StartEnchantWeaponIce(smUNIT* unit, int seconds) {
    return StartEnchant(unit, seconds, AURA_ENCHANT_ICE, true);
}
int StartEnchantWeaponLight(smUNIT* unit, int seconds) {
    return StartEnchant(unit, seconds, AURA_ENCHANT_LIGHT, true);
}
int StartEnchantWeaponFireQuiet(smUNIT* unit, int seconds) {
    return StartEnchant(unit, seconds, AURA_ENCHANT_FIRE, false);
}
int StartEnchantWeaponIceQuiet(smUNIT* unit, int seconds) {
    return StartEnchant(unit, seconds, AURA_ENCHANT_ICE, false);
}
int StartEnchantWeaponLightQuiet(smUNIT* unit, int seconds) {
    return StartEnchant(unit, seconds, AURA_ENCHANT_LIGHT, false);
}

// Doesn't shorten AURA_KIND_ENCHANT, so an enchant already on the unit keeps its time.
int StartEnchantMemberMark(smUNIT* unit) {
    StartClassEffect<cASSAChar>(unit, AURA_ENCHANT_MEMBER, MEMBER_MARK_STEPS, 0.0f);
    return 1;
}

int StartEnergyShieldEffect(smUNIT* unit, int seconds) {
    ShortenCharEffect(unit, KIND_ENERGY_SHIELD, 0);
    StartClassEffect<AssaSkill3EnergyShield>(unit, seconds);
    return 1;
}

int StartEnergyShieldDefence(smUNIT* unit) {
    StartClassEffect<AssaSkill3EnergyShieldDefence>(unit);
    return 1;
}

int StartExtinctionEffect(smUNIT* unit) {
    StartClassEffect<AssaSkill3Extinction>(unit);
    return 1;
}

int StartGoldenFalconEffect(smUNIT* unit, int value) {
    if (!unit) return 0;
    StartCharEffectObject(unit->pX, unit->pY, unit->pZ, 0, 0, 0, unit, GOLDEN_FALCON_OBJECT, value);
    return 1;
}

// Renews like the Krishna blessing but without the margin: 10 seconds give exactly 700 steps.
int StartHolyBenedicEffect(smUNIT* unit, int seconds) {
    if (!unit) return 0;
    if (RenewCharEffect(unit, int(KIND_HOLY_BENEDIC), seconds * STEPS_PER_SECOND)) return 1;
    StartFollowerFace(unit);
    StartClassEffect<AssaSkill5HolyBenedicPart>(unit, seconds);
    return 1;
}

int StartHolyBenedicLeftHand(smUNIT* unit) {
    StartClassEffect<AssaSkill5HolyBenedicLHand>(unit, HAND_EFFECT_SECONDS);
    return 1;
}

int StartHolyBenedicShot(smUNIT* unit) {
    StartClassEffect<AssaSkill5HolyBenedicShot>(unit);
    return 1;
}

int StartHolyIncantationEffect(smUNIT* unit, int seconds) {
    ShortenCharEffect(unit, KIND_HOLY_INCANTATION, 0);
    StartClassEffect<AssaSkill3HolyIncantationPart>(unit, seconds);
    return 1;
}

int StartHolyIncantationHand(smUNIT* unit) {
    StartClassEffect<AssaSkill3HolyIncantationPartHand>(unit, HAND_EFFECT_SECONDS);
    return 1;
}

int StartHolyIncantationShot(smUNIT* unit) {
    StartClassEffect<AssaSkill3HolyIncantationShot>(unit);
    return 1;
}

// The refusal is tested before anything is ended or shown, so a refused cast leaves the unit's
// effects as they were.
int StartHolyValorEffect(smUNIT* unit, int seconds) {
    if (!unit || IsEffectActive(unit, AURA_KIND_DRASTIC_SPIRIT)) return 0;
    ShortenCharEffect(unit, AURA_KIND_HOLY_VALOR, 0);
    StartFlarePair(HolyValorFlares, unit);
    return StartAura(unit, AURA_HOLY_VALOR, seconds, 0.0f);
}

// The same guards as the caster's starter, but without flares and with its own aura code. Both end
// AURA_KIND_HOLY_VALOR, so either one replaces the other.
int StartHolyValorMember(smUNIT* unit, int seconds) {
    if (!unit || IsEffectActive(unit, AURA_KIND_DRASTIC_SPIRIT)) return 0;
    ShortenCharEffect(unit, AURA_KIND_HOLY_VALOR, 0);
    return StartAura(unit, AURA_HOLY_VALOR_NOW, seconds, 0.0f);
}

int StartHyperSonicEffect(smUNIT* unit, int seconds) {
    ShortenCharEffect(unit, KIND_HYPER_SONIC, 0);
    StartClassEffect<AssaSkill5HyperSonic>(unit, seconds);
    return 1;
}

// The object is placed where the unit stands at the cast; the class effect is what lasts for the
// given seconds.
int StartMetalArmorEffect(smUNIT* unit, int seconds) {
    if (!unit) return 0;
    ShortenCharEffect(unit, KIND_METAL_ARMOR, 0);
    StartSkillEffectObject(unit->pX, unit->pY, unit->pZ, 0, 0, 0, METAL_ARMOR_OBJECT, 0);
    StartClassEffect<AssaSkill3MetalArmor>(unit, seconds);
    return 1;
}

// The hit effect comes before the renewal test, so it shows on every call, even when the running
// state only gets new time.
int StartSerqbusStateThree(smUNIT* unit, int seconds) {
    if (!unit) return 0;
    StartMonsterHitEffect(unit->pX, unit->pY, unit->pZ, SERQBUS_HIT);
    if (RenewCharEffect(unit, KIND_SERQBUS_STATE_3, seconds * STEPS_PER_SECOND)) return 1;
    return StartAura(unit, AURA_SERQBUS_3, seconds, 0.0f);
}
