// The Pikeman's skill rows.
#include "base/process_globals.h"
#include "effects/master/aura_starters.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/hit_starters.h"
#include "effects/master/weapon_starters.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/engine_math.h"
#include "messages/attack_messages.h"
#include "messages/skill_requests.h"
#include "sound/game_sound.h"
#include "units/combat.h"
#include "units/skill_rows.h"
#include "units/unit.h"
#include "win32.h"

#include <cmath>
#include <cstdint>
#include <iterator>

using namespace skill_rows;

namespace {

// Plays and strikes the skills of one class that fights with a long weapon, including two stealth
// skills and two attacks counted over several hits. Most weapon blows ask for the weapon point
// first and place their sparks there, and a negative attackResult turns the sparks into a miss
// sound. The counted skills share OwnSkillRowState.chargeHitCount: the cast handler sets it to 0
// and the hit handlers raise it until their limit. Positions are fine-grained, with 256 steps to
// one unit of the tornado's distance test.
constexpr int GROUND_PIKE_AHEAD = 8192, TORNADO_NEAR_SQUARED = 2499, TORNADO_REACH = 12800;
constexpr int SIDE_SPIN_RAISE = 5632;
constexpr int CHARGE_SOUND = 16928, CHARGING_EXTRA_FRAME = 22400, CHARGING_ATTACKS = 3;
// Offsets from the start of the motion, 160 ticks apart, that ShadowMasterHit writes into the
// three motionWork slots.
constexpr int SHADOW_EXTRA_FRAMES[3] = {13280, 13440, 13600};
// Turns a duration into the steps invisibleSteps is set in: 10 seconds become 700.
constexpr int STEPS_PER_SECOND = 70;

void GroundPikeHit(SkillRowUse& use) {
    if (use.level < 1) return;
    smUNIT* u = use.unit;
    // The mask wraps the angle into the range of the sine and cosine tables, so a negative or
    // overgrown angle still gives a valid index.
    const int heading = u->angleY & ANGLE_MASK;
    // The tables hold fractions scaled by 65536, which the shift by 16 takes out again. An entry
    // of 32768, one half, puts the pike 4096 ahead on this axis, half of 8192.
    const int x =
        u->pX + static_cast<int>((static_cast<int64_t>(GROUND_PIKE_AHEAD) * SinTable[heading]) >> 16);
    const int z =
        u->pZ + static_cast<int>((static_cast<int64_t>(GROUND_PIKE_AHEAD) * CosTable[heading]) >> 16);
    SkillObjectAt(use, x, u->pY, z, 0x3020001, SEO_HEADING_LEVEL);
    Light(u->pX, u->pY, u->pZ, 0, 0, 100, 700);
    Sound(use, 8464);
}

// A near target gets the tornado aimed past it, at the tornado's reach in its direction.
void TornadoHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    smUNIT* t = use.target;
    if (!t) return;
    // Drops the 256 steps of a position to whole units, the scale the near limit is written in.
    const int dx = (t->pX - u->pX) >> 8, dz = (t->pZ - u->pZ) >> 8;
    // Compares squares to spare the root for far targets, in 64 bits because the square of a long
    // distance would not fit an int. The limit 2499 makes 50 units the first far distance: offsets
    // of 30 and 40 give 2500 and fly straight at the target, while 30 and 39 give 2421 and count
    // as near.
    const int64_t squared = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dz) * dz;
    if (squared > TORNADO_NEAR_SQUARED) {
        StartTargetEffectObject(u->pX, u->pY, u->pZ, t->pX, t->pY, t->pZ, 0x3020002, use.level);
    } else {
        const double length = std::sqrt(static_cast<double>(squared));
        // With offsets 3 and 4 the length is 5, so the aim lies 7680 and 10240 from the caster,
        // which is 12800 in all. When both stand on the same spot the length is 0, and the aim
        // falls back to straight along z instead of dividing by zero.
        const double ux = length > 0 ? dx / length : 0, uz = length > 0 ? dz / length : 1;
        StartTargetEffectObject(u->pX, u->pY, u->pZ, u->pX + static_cast<int>(ux * TORNADO_REACH), t->pY,
                                u->pZ + static_cast<int>(uz * TORNADO_REACH), 0x3020002, use.level);
    }
    Sound(use, 8480);
}

void ExpansionHit(SkillRowUse& use) {
    int x, y, z;
    if (!use.unit->weaponCode || !WeaponPoint(use.unit, &x, &y, &z)) return;
    SkillObjectAt(use, x, y, z, 0x1020001, SEO_HEADING);
    Light(x, y, z);
}

// Venom Spear and Final Spear: the own character strikes the monsters around it with its own
// damage range; the spears fly at those the skill reaches.
void SpearsAround(SkillRowUse& use, int maximum, int radius, int (*onTargets)(smUNIT*, int)) {
    smUNIT* u = use.unit;
    // Only the own character selects and attacks, but the spears below fly for other units too.
    // The sound needs a result of at least 1 from onTargets, so it stays silent when no spear
    // found a target.
    if (use.own) {
        SelectTargetsAroundPlayer(u, maximum, radius);
        AreaAttack(use, u->pX, u->pY, u->pZ, nullptr, u->smCharInfo.attackMin, u->smCharInfo.attackMax);
    }
    if (onTargets(u, use.level) >= 1) Sound(use, 12817);
}

void VenomSpearHit(SkillRowUse& use) {
    // Value(1) is the most targets and Value(3) the radius. The sound below plays even when no
    // target was in reach.
    SpearsAround(use, use.Value(1), use.Value(3), StartVenomSpearOnTargets);
    Sound(use, 12816);
}

// Vanish and Vague: the own character hides for the skill's duration and tells the server.
void Hide(SkillRowUse& use, int kind) {
    if (!use.own) return;
    const int seconds = use.Duration();
    // The same duration is kept twice, in steps on the unit and as an end time in milliseconds: 10
    // seconds give 700 steps and an end 10000 past the clock.
    use.unit->invisibleSteps[0] = seconds * STEPS_PER_SECOND;
    use.unit->invisibleKind = kind;
    SendSkillCast(use.eventCode, use.level, 0, 0);
    OwnSkillRowState.stealthEndTime = static_cast<uint32_t>(seconds) * 1000 + GameClock;
}

void VanishHit(SkillRowUse& use) {
    Hide(use, 0);
}

void VagueHit(SkillRowUse& use) {
    // The level doubles as the kind of hiding, where Vanish passes 0.
    Hide(use, use.level);
}

void ChainLancerHit(SkillRowUse& use) {
    int x, y, z;
    if (!use.target || !WeaponPoint(use.unit, &x, &y, &z)) return;
    if (use.unit->attackResult < 0) {
        MissSound(use);
    } else {
        smVEC3 at{x, y, z};
        StartSkill3Hit3(&at);
        const int hit = use.HitCount();
        // Hits 1 to 3 sound 12864, 12865 and 12866; another count has no sound.
        if (hit >= 1 && hit <= 3) Sound(use, 12863 + hit);
    }
    // The attack ignores the miss above: it is made at counts below 3, whatever attackResult says.
    if (use.HitCount() < 3) SingleAttack(use);
}

void AssassinEyeHit(SkillRowUse& use) {
    if (use.level >= 1 && use.target)
        StartLancelotAssassinEyeEffect(use.target, static_cast<float>(use.Duration()));
}

// Must run at the cast of Charging Strike and Shadow Master. A count left at 3 by an earlier use
// would otherwise keep the next Charging Strike from attacking.
void StartChargeCount(SkillRowUse& use) {
    if (use.own) OwnSkillRowState.chargeHitCount = 0;
}

// The strike sparks at the weapon point, or the miss sound.
void StrikeAtWeapon(SkillRowUse& use, int x, int y, int z, int sound) {
    if (use.unit->attackResult < 0) {
        MissSound(use);
        return;
    }
    SkillObjectAt(use, x, y, z, 0x2010001, SEO_PLAIN);
    Light(x, y, z);
    // A sound of 0 gives the sparks without a noise, which Charging Strike uses at its first hit.
    if (sound) Sound(use, sound);
}

void ChargingStrikeHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    if (use.target && use.level >= 1) {
        // Before the first event frame the skill is still charging: no effect, no attack, and the
        // own character's released charge is held at 0.
        if (use.MotionTick() < use.EventFrame(1)) {
            if (use.own) SkillChargeReleased = 0;
        } else {
            StartLancelotChargingStrikeEffect(u);
            int x, y, z;
            if (use.MotionTick() >= use.EventFrame(2) && WeaponPoint(u, &x, &y, &z)) {
                const int hit = use.HitCount();
                StrikeAtWeapon(use, x, y, z, hit == 2 ? 12865 : hit == 3 ? 12576 : hit >= 4 ? 16929 : 0);
            }
            // At most three attacks for one cast. The first also stops the charging sound. The
            // charge value is handed to the attack before EndCharge is called.
            if (use.own && OwnSkillRowState.chargeHitCount < CHARGING_ATTACKS) {
                if (OwnSkillRowState.chargeHitCount == 0) StopEffectSound(CHARGE_SOUND);
                SingleAttack(use, SkillChargeReleased);
                ++OwnSkillRowState.chargeHitCount;
                EndCharge(use);
            }
        }
    }
    // Written on every call, even without a target. It is counted from the motion's start, so
    // writing it again during the same motion gives the same value.
    u->motionWork[0] = u->motionStartTick + CHARGING_EXTRA_FRAME;
}

void ShadowMasterHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    // A motion started at tick 1000 gets 14280, 14440 and 14600. Since the start does not move
    // during a motion, repeated calls leave the values alone.
    for (int i = 0; i < 3; ++i)
        u->motionWork[i] = u->motionStartTick + SHADOW_EXTRA_FRAMES[i];
    const int combination = use.Value(1);
    if (!use.target || use.level < 1 || !ShadowMasterStrikes(combination, use.HitCount())) return;
    int x, y, z;
    if (u->attackResult < 0)
        MissSound(use);
    else if (WeaponPoint(u, &x, &y, &z))
        StrikeAtWeapon(use, x, y, z, 16961 + win_rand() % 3);
    // Clears a miss once it has been sounded, so it does not carry over to the next strike of the
    // same motion.
    u->attackResult = 1;
    // The count stops one short of the combination: a value of 5 allows attacks at counts 0 to 3,
    // four in all.
    if (use.own && OwnSkillRowState.chargeHitCount + 1 < combination) {
        SingleAttack(use);
        ++OwnSkillRowState.chargeHitCount;
    }
}

void DancingReaperHit(SkillRowUse& use) {
    int x, y, z;
    if (!use.target || !WeaponPoint(use.unit, &x, &y, &z)) return;
    if (use.unit->attackResult < 0) {
        MissSound(use);
        return;
    }
    smVEC3 at{x, y, z};
    StartSkill3Hit7(&at);
    // Later hits repeat only the weapon effect; the object at the target and its sound belong to
    // the first.
    if (use.HitCount() != 1) return;
    StartEffectObject(use.target->pX, use.target->pY, use.target->pZ, 200, 1);
    Sound(use, 9505);
}

void FinalSpearCast(SkillRowUse& use) {
    if (use.target) StartFinalSpearWeapon(use.unit);
}

// The skill has no per-level target count: the area message's own limit bounds the list.
void FinalSpearHit(SkillRowUse& use) {
    int x, y, z;
    if (!use.target || use.HitCount() < 1 || !WeaponPoint(use.unit, &x, &y, &z)) return;
    // Value(0) is the radius here, where Venom Spear takes its radius from Value(3).
    SpearsAround(use, ATTACK_TARGET_MAX, use.Value(0), StartFinalSpearOnTargets);
}

void AmplifiedHit(SkillRowUse& use) {
    if (use.HitCount() < 1) return;
    smUNIT* u = use.unit;
    // The same bit and shield object as the Mechanician's Physical Absorption, but turned to the
    // unit's heading.
    u->statusBits |= 0x02;
    StartCharEffectObject(u->pX, u->pY, u->pZ, 0, u->angleY, 0, u, 20000, use.level);
    Sound(use, 13872);
}

void SideSpinHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    int x, y, z;
    if (!t || !WeaponPoint(use.unit, &x, &y, &z)) return;
    if (use.unit->attackResult < 0) {
        // The first hit lands at the weapon point, later ones at the target itself, with the light
        // 5632 above its position.
        MissSound(use);
    } else if (use.HitCount() == 1) {
        StartDestroyerHitEffect(x, y, z);
        Light(x, y, z);
        Sound(use, 12576);
    } else {
        SkillObjectAt(use, t->pX, t->pY, t->pZ, 0x2010001, SEO_PLAIN);
        Light(t->pX, t->pY + SIDE_SPIN_RAISE, t->pZ);
        Sound(use, 8497);
    }
    // Counts up to 2 attack, missed blows included; later hits are only shown.
    if (use.HitCount() <= 2) SingleAttack(use);
}

// Critical Hit has nothing past its name, so it starts no effect and no handler from here.
// Charging Strike and Shadow Master must keep StartChargeCount as their cast handler, because
// their hit handlers rely on the counter it resets.
const SkillEffectRow PikemanRows[] = {
    {4,
     26,
     0x03010001,
     "Pike Wind",
     {},
     nullptr,
     {.sound = 4608, .objectType = 0x3010001, .objectAim = SEO_LEVEL, .flags = ROW_NEEDS_LEVEL}},
    {4, 27, 0x03010003, "Critical Hit"},
    {4,
     28,
     0x03010004,
     "Jumping Crash",
     {.sound = 4400, .flags = ROW_SKILL_STRIKE},
     nullptr,
     {.sound = 4401}},
    {4, 42, 0x03020001, "Ground Pike", {}, nullptr, {}, GroundPikeHit},
    {4, 43, 0x03020002, "Tornado", {}, nullptr, {}, TornadoHit},
    {4, 44, 0x03020004, "Expansion", {.sound = 8496}, nullptr, {.sound = 8497}, ExpansionHit},
    {4,
     58,
     0x03040001,
     "Venom Spear",
     {.sound = 4400, .starter = OnUnit<StartVenomSpearCast>},
     nullptr,
     {},
     VenomSpearHit},
    {4,
     59,
     0x03040002,
     "Vanish",
     {.sound = 12832, .starter = OnUnit<StartVanishEffect>},
     nullptr,
     {.sound = 12833},
     VanishHit},
    {4, 60, 0x03040004, "Chain Lancer", {}, nullptr, {}, ChainLancerHit},
    {4, 74, 0x03080001, "Assassin Eye", {.sound = 16912}, nullptr, {}, AssassinEyeHit},
    {4, 75, 0x03080002, "Charging Strike", {}, StartChargeCount, {}, ChargingStrikeHit},
    {4, 76, 0x03080003, "Vague", {.sound = 16944}, nullptr, {}, VagueHit},
    {4, 77, 0x03080004, "Shadow Master", {}, StartChargeCount, {}, ShadowMasterHit},
    {4,
     90,
     0x03100001,
     "Dancing Reaper",
     {.starter = ForFixedSeconds<StartWeaponLightTrail, 2>},
     nullptr,
     {},
     DancingReaperHit},
    {4, 91, 0x03100002, "Final Spear", {}, FinalSpearCast, {}, FinalSpearHit},
    {4,
     92,
     0x03100003,
     "Amplified",
     {.starter = ForFixedSeconds<StartAmplifiedEffect, 3>},
     nullptr,
     {},
     AmplifiedHit},
    {4,
     93,
     0x03100004,
     "Side Spin Attack",
     {.starter = ForFixedSeconds<StartRayWeaponTrail, 2>},
     nullptr,
     {},
     SideSpinHit},
};

} // namespace

// The table refers to rows in an unnamed namespace, so other files reach them through it and not
// by the array's name.
const SkillRowTable PikemanSkillRows{PikemanRows, std::size(PikemanRows)};
