// The weapon glows, trails, weapon auras and weapon-point bursts.
#include "effects/master/weapon_starters.h"

#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "effects/skill/tier5_effects.h"
#include "effects/skill/trails.h"
#include "effects/skill/weapon_glows.h"
#include "effects/objects/particle_scripts.h"
#include "engine/fog_lights.h"
#include "units/unit.h"

#include <cstdint>

namespace {

// The weapon kinds carried two at a time (daggers and braces) glow on both.
constexpr uint32_t ITEM_KIND_MASK = 0xFFFF0000u;
// Compared with the item code after its low 16 bits are masked off, so a kind covers each item
// under it: 0x010A0203 becomes 0x010A0000 and matches.
constexpr uint32_t TWO_WEAPON_KINDS[] = {0x010A0000u, 0x010B0000u};
constexpr int AGING_GLOW_MIN_VALUE = 100;
constexpr int BOX_TRAIL_STEPS = 45;
constexpr int BOX_TRAIL_HOLD = 15;
constexpr int BOX_TRAIL_ALPHA = -180;
constexpr int WEAPON_AURA_SECONDS = 3;
constexpr int FINAL_SPEAR_SECONDS = 2;
constexpr int SMASH_RAISE = 3000;
constexpr int SMASH_SCRIPT_UP = 2000;
constexpr int GRAND_SMASH_OBJECT = 0x1040002;

// Needs both an item in the hand and a nonzero first extra value; an empty hand does not glow
// whatever its extras hold.
bool HandGlows(const smUNIT_HAND& hand) {
    return hand.itemCode && hand.extra[0];
}

bool EitherHandGlows(const smUNIT* unit) {
    return HandGlows(unit->rightHand) || HandGlows(unit->leftHand);
}

bool WeaponPoint(smUNIT* unit, smVEC3* out) {
    return unit->GetWeaponPosition(&out->x, &out->y, &out->z) != 0;
}

// The swing trail, and the raised weapon point with the script there; false without a point.
bool StartSmash(smUNIT* unit, const char* script, smVEC3* raised) {
    // Started before the weapon point is looked up, so the trail runs even when the function
    // returns false. It lasts 12 steps on the first hit and 15 on the others.
    StartClassEffect<AssaSkillWeaponMotionBlur>(unit, unit->motionHitCount == 1 ? 12 : 15);
    if (!WeaponPoint(unit, raised)) return false;
    // The caller gets the raised point back, so whatever it places at that height is lifted by
    // 3000 too.
    raised->y += SMASH_RAISE;
    StartScriptAt(script, *raised);
    return true;
}

} // namespace

// Returns 0 while the glow is already running, so repeated calls do not stack a second one.
int StartClassUpWeaponGlow(smUNIT* unit) {
    if (!unit || IsEffectActive(unit, GLOW_KIND_CLASS_UP) || !EitherHandGlows(unit)) return 0;
    StartClassEffect<AssaClassUpWeapon>(unit);
    return 1;
}

int StartWeaponAgingGlow(smUNIT* unit, int level, int value) {
    if (!unit) return 0;
    // The player's glows are stopped before the value is tested, so a call with a value below 100
    // takes the glow off. Another unit keeps a glow that is running, whatever level is passed.
    if (unit == PlayerUnit) {
        StopWeaponAgingGlow(unit, GLOW_KIND_AGING);
        StopWeaponAgingGlow(unit, GLOW_KIND_AGING_SECOND);
    }
    if (value < AGING_GLOW_MIN_VALUE || IsEffectActive(unit, GLOW_KIND_AGING) || !EitherHandGlows(unit))
        return 0;
    StartClassEffect<AssaClassUpWeaponNew>(unit, level, GLOW_KIND_AGING);
    // Only the right hand decides on the second glow, although a glow in either hand is enough for
    // the first.
    const uint32_t kind = uint32_t(unit->rightHand.itemCode) & ITEM_KIND_MASK;
    for (uint32_t twoWeapon : TWO_WEAPON_KINDS)
        if (kind == twoWeapon) StartClassEffect<AssaClassUpWeaponNew>(unit, level, GLOW_KIND_AGING_SECOND);
    return 1;
}

int StartBoneTrail(smUNIT* unit, const char* bone1, const char* bone2, int steps) {
    StartClassEffect<cAssaMotionBlur>(unit, bone1, bone2, steps);
    return 1;
}

// Each pair is started on its own, so a trail that could not be made does not hold back the other.
// The result is 1 in either case.
int StartBoxHandTrails(smUNIT* unit) {
    static const char* const Bones[2][2] = {{"Bip01 Box05", "Bip01 L Hand"}, {"Bip01 Box08", "Bip01 R Hand"}};
    for (const auto& pair : Bones) {
        cAssaMotionBlur* trail = StartClassEffect<cAssaMotionBlur>(unit, pair[0], pair[1], BOX_TRAIL_STEPS);
        if (!trail) continue;
        trail->HoldSteps = BOX_TRAIL_HOLD;
        trail->AlphaOffset = BOX_TRAIL_ALPHA;
    }
    return 1;
}

int StartWeaponLightTrail(smUNIT* unit, int seconds) {
    const int slot = FindFreeEffectSlot();
    // Built by hand rather than through StartClassEffect because it starts with a texture of its
    // own. The slot is looked up first and the effect stored only once it has been started.
    auto* trail = new AssaSkillWeaponMotionBlur();
    trail->StartWithTexture(unit, seconds * STEPS_PER_SECOND, "light3_02.bmp");
    StoreClassEffect(slot, trail);
    return 1;
}

int StartCrescentMoonWeapon(smUNIT* unit) {
    StartClassEffect<AssaSkill5CrescentMoonWeapon>(unit, WEAPON_AURA_SECONDS);
    return 1;
}

int StartEvadeShotWeapon(smUNIT* unit) {
    StartClassEffect<AssaSkill5EvadeShotWeapon>(unit, WEAPON_AURA_SECONDS);
    return 1;
}

// Runs for 2 seconds, against 3 for the other two weapon auras, and is given two script names.
int StartFinalSpearWeapon(smUNIT* unit) {
    StartClassEffect<AssaSkill5FinalSpearWeapon>(unit, FINAL_SPEAR_SECONDS, "Skill5_PikeMan_FinalSpear1",
                                                 "Skill5_PikeMan_FinalSpear2");
    return 1;
}

int StartSkill3Hit1(smUNIT* unit) {
    smVEC3 at{};
    if (!unit || !WeaponPoint(unit, &at)) return 0;
    // The light sits at the unit's own height under the weapon, while the script plays at the
    // weapon point itself.
    StartFadingLight(at.x, unit->pY, at.z, 255, 100, 50, 0, 190, 3);
    StartScriptAt("Skill3Hit1", at);
    return 1;
}

// Without a weapon point the result is still 1, because the swing trail has already started; only
// a null unit gives 0.
int StartBoneSmashHit(smUNIT* unit) {
    if (!unit) return 0;
    smVEC3 at{};
    if (!StartSmash(unit, "Skill3Hit6", &at)) return 1;
    // The first hit ends with the weaker light (140 against 200). Later hits add a second script
    // 2000 above the unit's own height, measured from pY and not from the raised point.
    if (unit->motionHitCount == 1) {
        StartFadingLight(at.x, unit->pY, at.z, 255, 100, 50, 0, 140, 3);
        return 1;
    }
    StartFadingLight(at.x, unit->pY, at.z, 255, 100, 50, 0, 200, 3);
    StartParticleScript("Skill3FighterBoneSmash1", at.x, unit->pY + SMASH_SCRIPT_UP, at.z, 0.0f);
    return 1;
}

// As in StartBoneSmashHit, a missing weapon point still returns 1 with the trail running. Here
// both the object and the light use the raised point, 3000 above the weapon, instead of the unit's
// height.
int StartGrandSmashHit(smUNIT* unit) {
    if (!unit) return 0;
    smVEC3 at{};
    if (!StartSmash(unit, "Skill3Hit2", &at)) return 1;
    StartSkillEffectObject(at.x, at.y, at.z, 0, 0, 0, GRAND_SMASH_OBJECT, 0);
    StartLightAt(at, 0, 100, 50, 0, 250, 5);
    return 1;
}
