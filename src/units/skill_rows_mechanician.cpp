// The Mechanician's skill rows.
#include "effects/master/aura_starters.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/weapon_starters.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/engine_math.h"
#include "gamedata/motion_states.h"
#include "messages/attack_messages.h"
#include "messages/skill_requests.h"
#include "sound/game_sound.h"
#include "units/skill_rows.h"
#include "units/unit.h"

#include <iterator>

using namespace skill_rows;

namespace {

// Plays and strikes the skills of one class that works with shields, bombs and heavy weapon blows.
// Many skills are mostly data: the table names a sound, an effect object or a starter, and a
// handler is added where a weapon point, a target or an attack is involved. Weapon blows first
// look up the weapon's position and skip their impact effect when there is none. Area strikes
// select targets into the shared AttackTargets list just before they use it.
constexpr int BOMB_RAISE = 7680, SPARK_RAISE = 6144, MINING_RAISE = 1000, ROLLING_TORNADO_DROP = 17920,
              ROLLING_DOWN_RAISE = 2000;
// The bit and the shield object go in pairs: 0x02 with object 20000 and 0x04 with object 20001.
constexpr int SHIELD_BIT_20000 = 0x02, SHIELD_BIT_20001 = 0x04;

// The small-area skills reach level x 5 + 80.
int BombRadius(const SkillRowUse& use) {
    // Level 1 reaches 85 and level 10 reaches 130. Nothing caps the result here, and BombHit turns
    // away levels below 1 before asking.
    return use.level * 5 + 80;
}

void ExtremeShieldHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    int x, y, z;
    // The order matters: the bone is looked up only when the hand holds a model with a bone, and
    // x, y and z have no values until that lookup succeeds.
    if (u->leftHand.model && u->leftHand.bone && u->GetBonePosition(u->leftHand.bone, &x, &y, &z))
        SkillObjectAt(use, x, y, z, 0x1010001, SEO_PLAIN);
}

// Mechanic Bomb and Spark: the bomb flies to the target and the own character strikes around it;
// only the bomb's strike names the target as its first.
void BombHit(SkillRowUse& use, int fromRaise, int toRaise, int type, int sound, bool named) {
    smUNIT* u = use.unit;
    smUNIT* t = use.target;
    if (!t || use.level < 1) return;
    // The two raises shape the flight: the bomb starts 7680 up and comes down to the target's own
    // height, while the spark stays 6144 up at both ends.
    StartTargetEffectObject(u->pX, u->pY + fromRaise, u->pZ, t->pX, t->pY + toRaise, t->pZ, type, use.level);
    // A sound of 0 means none. SparkHit passes 0 and plays its own afterwards, so the spark is
    // heard even when this function returned early for want of a target.
    if (sound) Sound(use, sound);
    if (use.own) {
        SelectAreaTargets(t->pX, t->pY, t->pZ, BombRadius(use), 0);
        AreaAttack(use, t->pX, t->pY, t->pZ, named ? t : nullptr);
    }
}

void MechanicBombHit(SkillRowUse& use) {
    BombHit(use, BOMB_RAISE, 0, 0x1010002, 4128, true);
}

void SparkHit(SkillRowUse& use) {
    BombHit(use, SPARK_RAISE, SPARK_RAISE, 0x1020004, 0, false);
    Sound(use, 8241);
}

// The shield skills mark the unit and bind their shield to it, unturned: the shield follows the
// unit it is bound to.
void ShieldCast(SkillRowUse& use, int bit, int shieldType) {
    smUNIT* u = use.unit;
    // The bit is added with an OR, so a unit can carry both shield marks at once.
    u->statusBits |= bit;
    StartCharEffectObject(u->pX, u->pY, u->pZ, 0, 0, 0, u, shieldType, use.level);
}

void PhysicalAbsorptionCast(SkillRowUse& use) {
    ShieldCast(use, SHIELD_BIT_20000, 20000);
}

void PoisonAttributeCast(SkillRowUse& use) {
    use.unit->SetMotion(MOTION_STATE_ATTACK);
}

// Serves both Maximize and Automation, which therefore set the same bit and start the same shield
// object; only their row data differ.
void MaximizeCast(SkillRowUse& use) {
    ShieldCast(use, SHIELD_BIT_20001, 20001);
}

void GreatSmashHit(SkillRowUse& use) {
    int x, y, z;
    // An empty hand or an unknown weapon point ends the skill silently, with no miss sound.
    if (!use.unit->weaponCode || !WeaponPoint(use.unit, &x, &y, &z)) return;
    SkillObjectAt(use, x, y, z, 0x1020001, SEO_HEADING);
    Sound(use, 8192);
}

void GrandSmashHit(SkillRowUse& use) {
    // An attackResult below 0 marks a miss, and bare hands sound like one too. This decides only
    // what is seen and heard: the attack below depends on the hit count and the target.
    if (use.unit->weaponCode && use.unit->attackResult >= 0) {
        StartGrandSmashHit(use.unit);
        Sound(use, 8193);
    } else {
        MissSound(use);
    }
    if (use.HitCount() != 1 || !use.target) return;
    const RaisedPower raised(use.unit, use.Value(1), true);
    SingleAttack(use);
}

void SparkShieldHit(SkillRowUse& use) {
    // The shield effect needs something in the left hand; without a model there, neither effect
    // nor sound comes.
    if (!use.unit->leftHand.model) return;
    StartSparkShieldCast(use.unit, use.Duration());
    Sound(use, 8242);
}

void ImpulsionHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    smUNIT* t = use.target;
    if (!t || use.level < 1) return;
    int x, y, z;
    if (WeaponPoint(u, &x, &y, &z)) {
        const smVEC3 point{x, y, z};
        StartImpulsionHit(&point);
    }
    // For another unit the list is filled here so that the lights have targets to reach. For the
    // own character nothing is selected here: the first hit attacks, and the lights below use the
    // list as it then stands.
    if (!use.own)
        SelectAreaTargetsMax(t->pX, t->pY, t->pZ, use.Value(1), 1, use.Value(2));
    else if (use.HitCount() == 1)
        SingleAttack(use, 0, 0, 0);
    // Caps the count at the list's maximum, so the light effect is not told of more units than
    // that.
    const int listed =
        AttackTargets.unitCount < ATTACK_TARGET_MAX ? AttackTargets.unitCount : ATTACK_TARGET_MAX;
    StartImpulsionLightEffect(AttackTargets.units, listed);
    if (listed > 0) Sound(use, 16400);
    Sound(use, 12865);
}

void MagneticSphereHit(SkillRowUse& use) {
    if (use.level < 1) return;
    StartSparkShieldEffect(use.unit, static_cast<float>(use.Duration()), static_cast<float>(use.Value(2)));
}

void LandMiningHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    smUNIT* t = use.target;
    // Nothing is shown for other units: the sound and the effect object come after the own test
    // too.
    if (!use.own || !t || use.level < 1) return;
    Sound(use, 4129);
    StartEffectObject(u->pX, u->pY + MINING_RAISE, u->pZ, 60751, 1);
    SelectAreaTargetsMax(t->pX, t->pY, t->pZ, use.Value(3), 1, use.Value(2));
    AreaAttack(use, u->pX, u->pY, u->pZ, nullptr);
}

void RollingSmashHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    smUNIT* t = use.target;
    int x, y, z;
    if (t && WeaponPoint(u, &x, &y, &z)) {
        // Hits up to 3 sound 17424 and later ones 14096. Hit 3 adds the tornado, started 17920
        // below the caster's position, and hit 4 the downward strike at the target.
        Sound(use, use.HitCount() > 3 ? 14096 : 17424);
        StartRollingSmashHitEffect(x, y, z);
        if (use.HitCount() == 3) StartTornadoEffect(u->pX, u->pY - ROLLING_TORNADO_DROP, u->pZ);
        if (use.HitCount() == 4) StartRollingSmashDownEffect(t->pX, t->pY + ROLLING_DOWN_RAISE, t->pZ);
    }
    // The attack does not depend on the weapon point above, so a blow whose effect could not be
    // placed still strikes. A count of 0 gets the effect without the attack.
    if (use.HitCount() < 1) return;
    const RaisedPower raised(u, use.Value(1));
    SingleAttack(use, 0, 1);
}

void PowerEnhancementHit(SkillRowUse& use) {
    // The 93 is this skill's number in the table, and Value(1) goes where the Martial artist's
    // Hard Training sends its duration.
    if (use.own) SendAreaPartyList(93, use.level, use.Value(1), 0, 0, 0, 0);
}

int HyperSonicAura(smUNIT* unit, int seconds) {
    return StartHyperSonicEffect(unit, seconds);
}

// Takes the seconds a row's starter is given but ignores them, calling the effect without a
// duration. HyperSonicAura passes them on at the hit.
int HyperSonicStart(smUNIT* unit, int) {
    return StartHyperSonicEffect(unit);
}

// Rows without a cast handler but with hit data write nullptr to hold the place, since the fields
// go by position. Inside the braces, the named members must keep the order of their declaration,
// or the row does not compile.
const SkillEffectRow MechanicianRows[] = {
    {2, 26, 0x01010001, "Extreme Shield", {.sound = 4112}, nullptr, {}, ExtremeShieldHit},
    {2, 27, 0x01010002, "Mechanic Bomb", {.flags = ROW_HIDE_WEAPON}, nullptr, {}, MechanicBombHit},
    {2,
     28,
     0x01010003,
     "Physical Absorption",
     {.sound = 4144, .objectType = 0x1010003, .objectAim = SEO_HEADING},
     PhysicalAbsorptionCast},
    {2,
     29,
     0x01010004,
     "Poison Attribute",
     {.objectType = 6500, .objectAim = SEO_HEADING},
     PoisonAttributeCast},
    {2, 42, 0x01020001, "Great Smash", {}, nullptr, {}, GreatSmashHit},
    {2,
     43,
     0x01020002,
     "Maximize",
     {.sound = 8224, .objectType = 0x1020002, .objectAim = SEO_ANGLES},
     MaximizeCast},
    {2,
     44,
     0x01020003,
     "Automation",
     {.sound = 8208, .objectType = 0x1020003, .objectAim = SEO_ANGLES},
     MaximizeCast},
    {2, 45, 0x01020004, "Spark", {.sound = 8240, .flags = ROW_HIDE_WEAPON}, nullptr, {}, SparkHit},
    {2, 58, 0x01040001, "Metal Armor", {.sound = 12304, .starter = ForSeconds<StartMetalArmorEffect>}},
    {2, 59, 0x01040002, "Grand Smash", {}, nullptr, {}, GrandSmashHit},
    {2, 61, 0x01040004, "Spark Shield", {.sound = 8240}, nullptr, {}, SparkShieldHit},
    {2,
     74,
     0x01080001,
     "Impulsion",
     {.starter = ForFixed<StartEnchantLightAura, 2>},
     nullptr,
     {},
     ImpulsionHit},
    {2,
     75,
     0x01080002,
     "Completion",
     {.sound = 16417},
     nullptr,
     {.starter = OnUnit<StartMetalionCompulsionEffect>, .flags = ROW_NEEDS_LEVEL}},
    {2,
     76,
     0x01080003,
     "Magnetic Sphere",
     {.sound = 8240},
     nullptr,
     {.sound = 8242, .flags = ROW_NEEDS_LEVEL},
     MagneticSphereHit},
    {2,
     77,
     0x01080004,
     "Metal Glolem",
     {.sound = 16448},
     nullptr,
     {.starter = OnUnit<StartMetalionMetalGolemEffect>, .flags = ROW_NEEDS_LEVEL}},
    {2,
     90,
     0x01100001,
     "Land Mining",
     {.sound = 9010, .starter = OnUnit<StartHitEffect60750>},
     nullptr,
     {},
     LandMiningHit},
    {2,
     91,
     0x01100002,
     "Hyper Sonic",
     {.sound = 6160, .starter = HyperSonicStart},
     nullptr,
     {.sound = 9505, .starter = HyperSonicAura, .flags = ROW_NEEDS_LEVEL}},
    {2, 92, 0x01100003, "Rolling Smash", {}, nullptr, {}, RollingSmashHit},
    {2,
     93,
     0x01100004,
     "Power Enhancement",
     {.sound = 18192, .starter = ForSeconds<StartPowerEnhanceStartEffect>},
     nullptr,
     {.sound = 14096},
     PowerEnhancementHit},
};

} // namespace

// Pairs the rows with a length taken from the array, so the two cannot drift apart.
const SkillRowTable MechanicianSkillRows{MechanicianRows, std::size(MechanicianRows)};
