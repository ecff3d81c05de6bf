// The Magician's skill rows.
#include "base/process_globals.h"
#include "effects/master/aura_starters.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/effect_master.h"
#include "effects/master/hit_starters.h"
#include "effects/master/older_effect_starters.h"
#include "effects/master/shot_starters.h"
#include "effects/master/skill_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "effects/starters/monster_shots.h"
#include "engine/engine_math.h"
#include "messages/attack_messages.h"
#include "messages/skill_requests.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/player_skill_state.h"
#include "units/skill_rows.h"
#include "units/unit.h"
#include "win32.h"

#include <cstdint>
#include <iterator>

using namespace skill_rows;

namespace {

// Plays the effects and sounds of one class's skills and starts their attacks, in two steps: a
// cast handler when the skill begins and a hit handler when the blow lands. The table at the end
// ties a skill to its handlers and to plain data such as a sound or an effect starter. Handlers
// read the unit, target, level and variant from the SkillRowUse they are given. Shots are fired
// without testing use.own, while area attacks, status changes and server messages wait for it.
// Target selection must come directly before the area attack, which is passed no list of its own.
constexpr int MAGIC_CIRCLE = 2, BOLT_RAISE = 5120, RAY_RAISE = 8192;
constexpr int ELEMENT_FIRE = 3, ELEMENT_ICE = 4, ELEMENT_LIGHTNING = 5;

// The cast every spell without its own sounds shares.
void SpellCast(SkillRowUse& use) {
    Sound(use, 6144);
    MagicCircle(use, MAGIC_CIRCLE);
}

// Fires an effect object of the given type from the casting point to a spot 5120 above the
// target's position. It reads use.target without a test, so a caller has to check it first, as the
// four callers here do.
void ShotAtTarget(const SkillRowUse& use, int type) {
    const smVEC3 from = CastingFront(use.unit);
    const smUNIT* t = use.target;
    StartShotEffectObject(from.x, from.y, from.z, t->pX, t->pY + BOLT_RAISE, t->pZ, type);
}

void FireBoltHit(SkillRowUse& use) {
    if (!use.target) return;
    ShotAtTarget(use, 35101);
    // Bit 0x10 of the clock picks the sound, so the choice flips every 16 ticks: a clock of 16
    // gives 6177, a clock of 32 gives 6176.
    Sound(use, GameClock & 0x10 ? 6177 : 6176);
}

void FireBallHit(SkillRowUse& use) {
    if (!use.target) return;
    ShotAtTarget(use, 29002);
    Sound(use, GameClock & 0x10 ? 6209 : 6208);
}

void WatoradoHit(SkillRowUse& use) {
    if (!use.target) return;
    const smVEC3 from{use.unit->pX, use.unit->pY, use.unit->pZ};
    const smVEC3 to{use.target->pX, use.target->pY, use.target->pZ};
    StartColumnOfWaterShot(&from, &to, use.level);
    Sound(use, 10256 + (win_rand() & 1));
}

// The own character enchants its own weapon at the cast when it aims at nobody.
void EnchantWeaponCast(SkillRowUse& use) {
    smUNIT* u = use.unit;
    SpellCast(use);
    if (!use.own || use.target) return;
    const int seconds = use.Duration();
    // Variant 0 is ice, 1 lightning and 2 fire, which is not the order of the element numbers.
    // Another variant returns before the end time, the level and the sound are set, so the values
    // of an earlier enchantment stay as they were.
    switch (use.variant) {
    case 0:
        StartEnchantWeaponIce(u, seconds);
        u->statusKind = ELEMENT_ICE;
        break;
    case 1:
        StartEnchantWeaponLight(u, seconds);
        u->statusKind = ELEMENT_LIGHTNING;
        break;
    case 2:
        StartEnchantWeaponFire(u, seconds);
        u->statusKind = ELEMENT_FIRE;
        break;
    default:
        return;
    }
    // The clock counts milliseconds here: 60 seconds started at clock 5000 end at 65000. The
    // unsigned product makes a sum past the 32-bit range wrap instead of overflowing a signed int.
    u->statusEndTime = static_cast<uint32_t>(seconds) * 1000 + GameClock;
    PlayerSkillState.enchantLevel = use.level;
    Sound(use, 10272);
}

// With a target, the mark shows whoever the caster is, but only the own character sends the
// message. Without one, the message names the caster's own serverId and the skill window gets the
// running time. The 43 is this skill's number in the table, so the two must change together.
void EnchantWeaponHit(SkillRowUse& use) {
    if (use.target) {
        StartEnchantMemberMark(use.target);
        if (use.own) SendSkillCast(43, use.level, static_cast<int>(use.target->serverId), use.variant);
        return;
    }
    if (!use.own) return;
    SendSkillCast(43, use.level, static_cast<int>(use.unit->serverId), use.variant);
    SkillWindow::AddEnchantWeapon(use.Duration(), use.level);
}

void DeathRayHit(SkillRowUse& use) {
    if (!use.target) return;
    const smVEC3 from = CastingFront(use.unit);
    const smVEC3 to{use.target->pX, use.target->pY + RAY_RAISE, use.target->pZ};
    StartDeadLayShot(&from, &to);
    Sound(use, 10288);
}

void DiastrophismHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    StartDiastrophismEffect(u);
    Sound(use, 14112);
    // The effect and sound above come with every hit, but the area is struck only at a count of 0
    // or 1, so later hit frames are for show.
    if (use.HitCount() >= 2 || !use.own) return;
    SelectAreaTargets(u->pX, u->pY, u->pZ, use.Value(1), 0);
    WeaponAreaAttack(use, u->pX, u->pY, u->pZ, nullptr);
}

void DancingSwordHit(SkillRowUse& use) {
    if (use.variant == 0) StartDancingSwordFire(use.unit, use.Duration(), use.level);
    if (use.variant == 1) StartDancingSwordIce(use.unit, use.Duration(), use.level);
    Sound(use, 14144);
}

void FlameWaveHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    StartSadnessShotFan(u);
    Sound(use, 18209 + (win_rand() & 1));
    // The count must be exactly 1 here, where Diastrophism also strikes at 0.
    if (use.HitCount() != 1 || !use.own) return;
    SelectTargetsInBox(u, -60, 0, 60, 340, 0);
    WeaponAreaAttack(use, u->pX, u->pY, u->pZ, nullptr);
}

// Meteor and Silraphim strike around the target.
void WeaponStrikeAroundTarget(SkillRowUse& use, int radius) {
    smUNIT* t = use.target;
    // Testing the target here lets SilraphimHit call this without a test of its own.
    if (!use.own || !t) return;
    SelectAreaTargets(t->pX, t->pY, t->pZ, radius, 0);
    WeaponAreaAttack(use, t->pX, t->pY, t->pZ, nullptr);
}

void MeteorHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    if (!t || use.level < 1) return;
    StartLightningStrikeEffect(t->pX, t->pY, t->pZ, 0);
    // Hits 1 and 2 strike the area; from the third on, only the lightning and the sound remain.
    if (use.HitCount() < 3) WeaponStrikeAroundTarget(use, use.Value(1));
    Sound(use, 18241);
}

void SilraphimCast(SkillRowUse& use) {
    MagicSquare(use, MAGIC_CIRCLE);
    StartSilraphimEffect(use.unit);
}

void SilraphimHit(SkillRowUse& use) {
    if (use.target) ShotAtTarget(use, 35202);
    WeaponStrikeAroundTarget(use, use.Value(1));
    Sound(use, 8242);
}

void VisTenusCast(SkillRowUse& use) {
    StartVisTenusEffect(use.unit);
    if (use.target) StartVisTenusEffect(use.target);
}

// The target keeps its size: a halved size scale would need a shrink time counted down and the
// remembered size put back, and nothing gives it back, so the unit would stay small for good.
void VisTenusHit(SkillRowUse& use) {
    // Only the shot needs a target to aim at; the attack and the sound follow either way.
    if (use.target) ShotAtTarget(use, 35203);
    SingleAttack(use);
    Sound(use, 8480);
}

void PrimaIgnisHit(SkillRowUse& use) {
    StartPrimaIgnisShot(use.unit);
    WeaponSingleAttack(use);
    Sound(use, 18209 + (win_rand() & 1));
}

void ThirdAnimaHit(SkillRowUse& use) {
    if (use.own && !use.target) StartThirdAnimaEffect(use.unit, use.Duration());
    Sound(use, 6160);
}

// For rows that name their own cast sound. Agony and Zenith already carry 6144 as data, so
// SpellCast would ask for that sound a second time.
void MagicCircleCast(SkillRowUse& use) {
    MagicCircle(use, MAGIC_CIRCLE);
}

// Third Anima's cast shows the square only: its own cast effect at the caster (a light, a bone
// face, a ring and star faces) is known by name alone, with no sizes, lifetimes or motion to build
// it from; its orbs take a duration and come at the hit frame.
void MagicSquareCast(SkillRowUse& use) {
    MagicSquare(use, MAGIC_CIRCLE);
}

// A row holds the class number, skill number, skill code, name, cast data, cast handler, hit data
// and hit handler. Fields left off the end take their defaults, so Fire Element and Destruction
// have no hit handler. The skill number and the code have no fixed offset between them: 27 and 42
// both go with a code ending in 2, so a new row needs both written out.
const SkillEffectRow MagicianRows[] = {
    {7,
     26,
     0x08010001,
     "Agony",
     {.sound = 6144, .sound2 = 6160, .starter = OnUnit<StartAgonyEffect>},
     MagicCircleCast},
    {7, 27, 0x08010002, "Fire Bolt", {}, SpellCast, {}, FireBoltHit},
    {7,
     28,
     0x08010003,
     "Zenith",
     {.sound = 6144, .sound2 = 6192, .starter = ForSeconds<StartZenithEffect>},
     MagicCircleCast},
    {7, 29, 0x08010004, "Fire Ball", {}, SpellCast, {}, FireBallHit},
    {7, 42, 0x08020002, "Watorado", {}, SpellCast, {}, WatoradoHit},
    {7, 43, 0x08020003, "Enchant Weapon", {}, EnchantWeaponCast, {}, EnchantWeaponHit},
    {7, 44, 0x08020004, "Death Ray", {}, SpellCast, {}, DeathRayHit},
    {7,
     58,
     0x08040001,
     "Energy shield",
     {},
     SpellCast,
     {.sound = 14096, .starter = ForSeconds<StartEnergyShieldEffect>}},
    {7, 59, 0x08040002, "Diastrophism", {}, SpellCast, {}, DiastrophismHit},
    {7,
     60,
     0x08040003,
     "Spirit elemental",
     {},
     SpellCast,
     {.sound = 14128, .starter = ForSeconds<StartSpiritElementalEffect>}},
    {7, 61, 0x08040004, "Dancing sword", {}, SpellCast, {}, DancingSwordHit},
    {7, 74, 0x08080001, "Fire Element", {.sound = 18192}, MagicCircleCast},
    {7,
     75,
     0x08080002,
     "Frame Wave",
     {.sound = 18211},
     MagicCircleCast,
     {.flags = ROW_NEEDS_LEVEL},
     FlameWaveHit},
    {7, 76, 0x08080003, "Destruction", {.sound = 18224}, MagicCircleCast},
    {7, 77, 0x08080004, "Meteor", {}, SpellCast, {}, MeteorHit},
    {7, 90, 0x08100001, "Silraphim", {.sound = 16448}, SilraphimCast, {}, SilraphimHit},
    {7, 91, 0x08100002, "Vis Tenus", {.sound = 16944}, VisTenusCast, {}, VisTenusHit},
    {7, 92, 0x08100003, "Prima Ignis", {.sound = 18211}, MagicSquareCast, {}, PrimaIgnisHit},
    {7, 93, 0x08100004, "Third Anima", {.sound = 6144}, MagicSquareCast, {}, ThirdAnimaHit},
};

} // namespace

// The length comes from the array itself, so a row added above is counted without a second edit.
const SkillRowTable MagicianSkillRows{MagicianRows, std::size(MagicianRows)};
