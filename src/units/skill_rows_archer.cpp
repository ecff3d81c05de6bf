// The Archer's skill rows.
#include "effects/master/aura_starters.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/hit_starters.h"
#include "effects/master/shot_starters.h"
#include "effects/master/weapon_starters.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "effects/starters/monster_starters.h"
#include "engine/engine_math.h"
#include "gamedata/model_info.h"
#include "messages/attack_messages.h"
#include "sound/game_sound.h"
#include "units/combat.h"
#include "units/skill_rows.h"
#include "units/unit.h"

#include <cstdint>
#include <iterator>

using namespace skill_rows;

namespace {

// Gives the Archer's skill events their casts and hit frames, reached through the row table at the
// end. The bird casts send the previous bird away and start a new one, and most shot hits draw
// from the weapon point to the target, doing nothing when either is lacking. Steps also run for
// units other than the own character, so they draw effects for them while attacks stay behind
// use.own. Area strikes fill the shared target list first and send it straight after. Some shots
// draw only when attackResult is not negative, so that result must be set before their hit frame.
constexpr int ARCHER_SHOT_RAISE = 6144, THUNDER_RAISE = 7168, EVADE_HIT_RAISE = 2000, PHOENIX_AHEAD = 6144;
constexpr int PHOENIX_CHARGE_SOUND = 16928;

// A new bird sends the old one away: its code is cleared and the birds step once before the new
// one starts.
void SendBirdAway(smUNIT* unit) {
    unit->hiddenWeapon = 1;
    // The weapon is hidden before this test, so that happens even when there is no earlier bird to
    // send away.
    if (!unit->areaSkillCode) return;
    unit->areaSkillCode = 0;
    EffectObjects.Main();
}

void ScoutHawkCast(SkillRowUse& use) {
    smUNIT* u = use.unit;
    SendBirdAway(u);
    StartCharEffectObject(u->pX, u->pY, u->pZ, 0, u->angleY, 0, u, 0x4010001, use.level);
    Sound(use, 4880);
    Sound(use, 4881);
}

void FalconCast(SkillRowUse& use) {
    smUNIT* u = use.unit;
    SendBirdAway(u);
    // This object takes the level counted from 0: level 1 passes 0 and level 10 passes 9, unlike
    // the Scout Hawk's, which takes the level itself.
    StartCharEffectObject(u->pX, u->pY, u->pZ, 0, 0, 0, u, 0x4020002, use.level - 1);
    Sound(use, 8976);
}

void GoldenFalconCast(SkillRowUse& use) {
    SendBirdAway(use.unit);
    StartGoldenFalconEffect(use.unit, use.Duration());
    Sound(use, 13088);
}

// An arrow object from the weapon point to the target raised by h.
bool ArrowTo(SkillRowUse& use, int raise, int type, int value) {
    smVEC3 from, to;
    // The result tells the caller whether an arrow flew, so that sounds and attacks tied to it can
    // be left out.
    if (!ShotPoints(use, raise, &from, &to)) return false;
    StartTargetEffectObject(from.x, from.y, from.z, to.x, to.y, to.z, type, value);
    return true;
}

void WindArrowHit(SkillRowUse& use) {
    if (ArrowTo(use, ARCHER_SHOT_RAISE, 0x4010003, 0)) Sound(use, 4896);
}

void PerfectAimHit(SkillRowUse& use) {
    if (ArrowTo(use, ARCHER_SHOT_RAISE, 0x4010004, 0)) Sound(use, 4912);
}

// The own character's area attack around its target with the skill's radius; the message names
// no first target, the target counts only when the pick lists it.
void StrikeAroundTarget(SkillRowUse& use, int radius) {
    smUNIT* t = use.target;
    if (!use.own || !t) return;
    // Must come right before AreaAttack, which sends whatever the target list holds.
    SelectAreaTargets(t->pX, t->pY, t->pZ, radius, 0);
    AreaAttack(use, t->pX, t->pY, t->pZ, nullptr);
}

void ArrowOfRageHit(SkillRowUse& use) {
    // The arrow aims at the target's own height, with no raise. Without an arrow neither the
    // strike nor the sound follows.
    if (!ArrowTo(use, 0, 0x4020003, use.level)) return;
    StrikeAroundTarget(use, use.Value(1));
    Sound(use, 4896);
}

void AvalancheHit(SkillRowUse& use) {
    smVEC3 from, to;
    if (!ShotPoints(use, ARCHER_SHOT_RAISE, &from, &to)) return;
    // A miss plays the plain weapon sound in place of the arrow and its sound. The points are
    // tested first, so without a target even a miss is silent.
    if (use.unit->attackResult < 0) {
        PlayWeaponSound(use.unit);
        return;
    }
    StartTargetEffectObject(from.x, from.y, from.z, to.x, to.y, to.z, 0x4020004, 0);
    Sound(use, 8994);
}

void ElementalShotHit(SkillRowUse& use) {
    smVEC3 from, to;
    if (use.unit->attackResult < 0 || !ShotPoints(use, ARCHER_SHOT_RAISE, &from, &to)) return;
    // The variant picks the look of the shot; a variant other than 0 or 1 plays the sound alone.
    if (use.variant == 0) StartElementalShot(&from, &to);
    if (use.variant == 1) StartLightningJavelinShort(&from, &to);
    Sound(use, 13072);
}

void BombShotHit(SkillRowUse& use) {
    smVEC3 from, to;
    if (use.unit->attackResult < 0 || !ShotPoints(use, ARCHER_SHOT_RAISE, &from, &to)) return;
    StartBombShot(&from, &to);
    Sound(use, 13120);
}

void PerforationHit(SkillRowUse& use) {
    smVEC3 from, to;
    if (use.unit->attackResult < 0 || !ShotPoints(use, ARCHER_SHOT_RAISE, &from, &to)) return;
    StartPerforationShot(&from, &to);
    Sound(use, 13104);
    // The box fills the target list just to draw a delayed effect on each unit in it; no attack is
    // sent from here.
    SelectTargetsInBox(use.unit, -40, 0, 40, 280, 0);
    // The second bound keeps the index inside the list's array even if unitCount is larger, and
    // empty entries are skipped.
    for (int i = 0; i < AttackTargets.unitCount && i < ATTACK_TARGET_MAX; ++i)
        if (AttackTargets.units[i]) StartTwistJavelinDelayed(AttackTargets.units[i], use.unit, 0.5f);
}

void PhoenixShotHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    smUNIT* t = use.target;
    if (!t || use.level < 1) return;
    // Hits before the second event frame belong to the charge. If that frame is at tick 480, a hit
    // at 320 only clears SkillChargeReleased, so a release left from an earlier shot is not taken
    // for this one, and a hit at 480 fires.
    if (use.MotionTick() < use.EventFrame(1)) {
        if (use.own) SkillChargeReleased = 0;
        return;
    }
    const smVEC3 from = Ahead(u, PHOENIX_AHEAD, ARCHER_SHOT_RAISE);
    StartPhoenixShotEffect(0, from.x, from.y, from.z, t->pX, t->pY + ARCHER_SHOT_RAISE, t->pZ);
    if (use.own) {
        StopEffectSound(PHOENIX_CHARGE_SOUND);
        // A released charge strikes the target alone, without the accuracy roll. Otherwise the
        // shot strikes everything picked in the box, and the message carries the unit's own
        // position.
        if (SkillChargeReleased) {
            SingleAttack(use, 0, 0, 0);
        } else {
            SelectTargetsInBox(u, -50, 0, 50, 340, 0);
            AreaAttack(use, u->pX, u->pY, u->pZ, nullptr);
        }
        // Comes after the attacks because it clears the player's target, and inside the own test
        // because it changes the player's input.
        EndCharge(use);
    }
    Sound(use, 17200);
}

void EvadeShotCast(SkillRowUse& use) {
    StartEvadeShotWeapon(use.unit);
    StartEvadeShotEffect(use.unit);
    StartEvadeShotScript(use.unit);
}

void EvadeShotHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    // The first hit only shows an effect on the target; the arrow and the attack belong to the
    // second, and the attack is sent only if the arrow could start.
    if (use.HitCount() == 1 && t) {
        smVEC3 at{t->pX, t->pY + EVADE_HIT_RAISE, t->pZ};
        StartSkill3Hit3(&at);
        Sound(use, 17697);
    }
    if (use.HitCount() == 2 && ArrowTo(use, ARCHER_SHOT_RAISE, 0x4020004, use.level)) {
        SingleAttack(use);
        Sound(use, 4912);
    }
}

void ThunderRoopHit(SkillRowUse& use) {
    smVEC3 from, to;
    if (use.HitCount() != 1 || !ShotPoints(use, THUNDER_RAISE, &from, &to)) return;
    Sound(use, 4912);
    StartThunderRoopShot(&from, &to);
    if (use.own) {
        // The object needs its name and this block: it must live until SingleAttack has sent the
        // message, and the old power is back at the closing brace. A value of 30 turns an
        // attackMin of 100 into 130 for that one attack.
        const RaisedPower raised(use.unit, use.Value(1));
        SingleAttack(use);
    }
    Sound(use, 10001);
}

// Nature Splash and Circle Trap: an arrow, then the own character strikes around the target.
void TrapArrowHit(SkillRowUse& use, int type, int sound, bool splash) {
    // Later hit frames of the motion are ignored, so the arrow and the area strike happen once.
    if (use.HitCount() != 1) return;
    smVEC3 from, to;
    if (!ShotPoints(use, ARCHER_SHOT_RAISE, &from, &to)) return;
    Sound(use, 4912);
    StartTargetEffectObject(from.x, from.y, from.z, to.x, to.y, to.z, type, use.level);
    if (splash) StartNatureSplashAttack(use.unit);
    StrikeAroundTarget(use, use.Value(1));
    Sound(use, sound);
}

void NatureSplashHit(SkillRowUse& use) {
    TrapArrowHit(use, 0x4020004, 18192, true);
}

void CircleTrapHit(SkillRowUse& use) {
    TrapArrowHit(use, 0x4100004, 9504, false);
}

// The fields after the name are cast data, cast step, hit data, hit step, so empty braces and
// nullptr hold the places of unused parts. The skill code must match the skill, since Duration and
// Value look their numbers up by it.
const SkillEffectRow ArcherRows[] = {
    {3, 26, 0x04010001, "Scout Hawk", {}, ScoutHawkCast},
    {3, 27, 0x04010003, "Wind Arrow", {}, nullptr, {}, WindArrowHit},
    {3, 28, 0x04010004, "Perfect Aim", {}, nullptr, {}, PerfectAimHit},
    {3, 42, 0x04020002, "Falcon", {}, FalconCast},
    {3, 43, 0x04020003, "Arrow of Rage", {}, nullptr, {}, ArrowOfRageHit},
    {3, 44, 0x04020004, "Avalanche", {}, nullptr, {}, AvalancheHit},
    {3, 58, 0x04040001, "Elemental Shot", {}, nullptr, {}, ElementalShotHit},
    {3, 59, 0x04040002, "Golden Falcon", {}, GoldenFalconCast},
    {3, 60, 0x04040003, "Bomb shot", {}, nullptr, {}, BombShotHit},
    {3, 61, 0x04040004, "Perforation", {}, nullptr, {}, PerforationHit},
    {3, 74, 0x04080001, "Recall Wolverine", {}, nullptr, {.sound = 17168}},
    {3, 75, 0x04080003, "Phoenix Shot", {}, nullptr, {}, PhoenixShotHit},
    {3,
     76,
     0x04080004,
     "Force of Natural",
     {.sound = 17216},
     nullptr,
     {.starter = ForSecondsF<StartForceOfNatureEffect>, .flags = ROW_NEEDS_LEVEL}},
    {3, 90, 0x04100001, "Evade Shot", {.sound = 4144}, EvadeShotCast, {}, EvadeShotHit},
    {3,
     91,
     0x04100002,
     "Thunder Roop",
     {.sound = 18192, .objectType = 0x4100002},
     nullptr,
     {},
     ThunderRoopHit},
    {3, 92, 0x04100003, "Nature Splash", {}, nullptr, {}, NatureSplashHit},
    {3, 93, 0x04100004, "Circle Trap", {.sound = 9536}, nullptr, {}, CircleTrapHit},
};

} // namespace

// The extern declaration in the header makes this const table visible to ClassTables, which holds
// it as class 3. The count follows the array, so a new row needs no other change here.
const SkillRowTable ArcherSkillRows{ArcherRows, std::size(ArcherRows)};
