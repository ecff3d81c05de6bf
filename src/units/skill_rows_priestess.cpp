// The Priestess's skill rows.
#include "base/input_state.h"
#include "effects/master/aura_starters.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/effect_master.h"
#include "effects/master/file_effects.h"
#include "effects/master/older_effect_starters.h"
#include "effects/master/shot_starters.h"
#include "effects/master/skill_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/engine_math.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "messages/attack_messages.h"
#include "messages/skill_requests.h"
#include "messages/unit_finders.h"
#include "skills/skill_codes.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/skill_rows.h"
#include "units/unit.h"
#include "win32.h"

#include <cstdint>
#include <iterator>

using namespace skill_rows;

namespace {

// Pairs skills with the functions that run when a cast starts and when its motion reaches a hit
// event, and hands the table out as PriestessSkillRows. A function gets one SkillRowUse with the
// caster, the target and the level. Visuals mostly run for whichever unit cast, while choosing
// targets and sending casts sit behind use.own. An area attack takes no target list, so a target
// selection has to run just before it.
constexpr int HOLY_CIRCLE = 1, HOLY_BOLT_RAISE = 5120, SPIRIT_RAISE = 6144, GLACIAL_AHEAD = 16384;
// Resistance scales HOLY_MIND_STEPS down. REGENERATION_HEIGHT is in position units of 1/256, so
// 4096 is 16 world units.
constexpr int HOLY_MIND_STEPS = 15, REGENERATION_HEIGHT = 4096, DIVINE_LIGHTNING_RADIUS = 180;

// The cast every prayer without its own sounds shares.
void PrayerCast(SkillRowUse& use) {
    Sound(use, 5888);
    MagicCircle(use, HOLY_CIRCLE);
}

// For rows that name their own cast sound in the table; PrayerCast would add sound 5888 to it.
void HolyCircleCast(SkillRowUse& use) {
    MagicCircle(use, HOLY_CIRCLE);
}

void HolySquareCast(SkillRowUse& use) {
    MagicSquare(use, HOLY_CIRCLE);
}

// Without a target, only the own character's cast falls back to showing the healing on the caster.
// Another unit's cast without a target shows just the circle and plays its sound.
void HealingCast(SkillRowUse& use) {
    smUNIT* t = use.target;
    if (t) {
        StartHealingEffect(t);
        PlayEffectSound(5904, t->pX, t->pY, t->pZ, 0);
    } else if (use.own) {
        StartHealingEffect(use.unit);
    }
    PrayerCast(use);
}

// Shows the bolt and plays its sound, but sends no attack itself.
void HolyBoltHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    if (!t) return;
    const smVEC3 from = CastingFront(use.unit);
    // The bolt ends above the target's position point: 5120 / 256 is 20 world units up.
    StartShotEffectObject(from.x, from.y, from.z, t->pX, t->pY + HOLY_BOLT_RAISE, t->pZ, 35301);
    Sound(use, 5920);
}

void MultiSparkHit(SkillRowUse& use) {
    if (!use.target) return;
    StartMultiSparkEffect(use.unit, use.target, use.variant);
    Sound(use, 5936);
}

// Holy Mind weakens as the target resists: nothing at a resistance of 100 or more.
int HolyMindSteps(const smUNIT* target) {
    int resistance = target->smCharInfo.resist[0];
    // Clamped on both sides, so a negative resistance cannot give more than 15 steps nor one above
    // 100 a negative count.
    resistance = resistance < 0 ? 0 : resistance > 100 ? 100 : resistance;
    // Whole-number division rounds down: a resistance of 50 gives 750 / 100 = 7 steps, 93 gives
    // 105 / 100 = 1, and 94 already gives 0.
    return (100 - resistance) * HOLY_MIND_STEPS / 100;
}

void HolyMindCast(SkillRowUse& use) {
    if (use.target) {
        const int steps = HolyMindSteps(use.target);
        // A target that resists down to 0 steps gets no state, yet the sound and the circle still
        // follow.
        if (steps >= 1) StartSerqbusStateThree(use.target, steps);
    }
    Sound(use, 5952);
    PrayerCast(use);
}

// The own character picks the targets and attacks first; the beams are then started for any
// caster.
void DivineLightningHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    if (use.own) {
        SelectTargetsAroundPlayer(u, use.Value(2), DIVINE_LIGHTNING_RADIUS);
        WeaponAreaAttack(use, u->pX, u->pY, u->pZ, nullptr);
    }
    // Silent when no beam was started; otherwise one of the sounds 10000 to 10002.
    if (StartBeamOnTargets(u, use.level) >= 1) Sound(use, 10000 + win_rand() % 3);
}

// Another unit's hit does nothing here, as the visible effect comes from the row's cast starter.
// The 43 is the row's skill number.
void HolyReflectionHit(SkillRowUse& use) {
    if (use.own) SendSkillCast(43, use.level, 0, 0);
}

// Only living party members within reach share the healing.
void GrandHealingHit(SkillRowUse& use) {
    if (!use.own) return;
    const int radius = use.Value(1);
    // Squared in 64 bits, like the distances below, so that large values cannot overflow.
    const int64_t reach = static_cast<int64_t>(radius) * radius;
    for (smUNIT& other : OtherUnits) {
        if (!other.inUse || &other == use.unit || other.smCharInfo.kind != UNIT_KIND_PLAYER ||
            !other.partyFlag)
            continue;
        // A unit without a current motion counts as living.
        if (other.motion && other.motion->stateCode == MOTION_STATE_DIE) continue;
        // The shift by 8 turns 1/256 positions into whole units, the scale of the radius. With a
        // radius of 200, a member 120 away on x and 160 on z gives 14400 + 25600 = 40000 and is
        // just within reach.
        const int64_t dx = (other.pX - use.unit->pX) >> 8, dy = (other.pY - use.unit->pY) >> 8,
                      dz = (other.pZ - use.unit->pZ) >> 8;
        if (dx * dx + dy * dy + dz * dz <= reach) StartGrandHealingEffect(&other);
    }
}

void VigorBallHit(SkillRowUse& use) {
    if (!use.target) return;
    // Hits from the third on still throw a ball and sound, but no longer attack.
    if (use.HitCount() < 3) WeaponSingleAttack(use);
    StartVigorBall(use.unit, use.target);
    Sound(use, 13840 + (win_rand() & 1));
}

// The own character looks for its target at the hit itself; for another caster the target already
// in use is kept.
void ResurrectionHit(SkillRowUse& use) {
    if (use.own) {
        smUNIT* dead = FindNearestDeadPartyMember();
        // Stored even when null, so that an earlier target is dropped and the shot below does not
        // start on it.
        use.unit->actionTarget = dead;
        use.target = dead;
        if (dead) SendSkillCast(59, use.level, static_cast<int>(dead->serverId), 0);
    }
    if (use.target) StartResurrectionShot(use.target);
}

// Without a target the effect goes to the caster.
void VirtualLifeHit(SkillRowUse& use) {
    StartVirtualLifeEffect(use.target ? use.target : use.unit, use.Duration());
    Sound(use, 13888);
}

void GlacialSpikeHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    // Later hit events of the same motion are ignored, so the spikes, light and attack come once.
    if (use.HitCount() != 1) return;
    StartCelestialGlacialSpikeEffect(u);
    const smVEC3 at = Ahead(u, GLACIAL_AHEAD, 0);
    Light(at.x, at.y, at.z, 0, 0, 100, 700);
    if (use.own) {
        SelectTargetsInBox(u, -50, 0, 50, 340, 0);
        WeaponAreaAttack(use, u->pX, u->pY, u->pZ, nullptr);
    }
    Sound(use, 17937 + (win_rand() & 1));
}

// Works from two sides: for another unit's field it tests whether the own character stands inside,
// and for the own field it keeps the cast going or ends it.
void RegenerationFieldHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    StartRegenerationFieldEffect(u, 2.0f);
    if (!use.own) {
        const smUNIT* own = PlayerUnit;
        if (!own) return;
        // The distance is measured flat on the ground in whole units; the height is tested apart,
        // in 1/256 units, and a difference of exactly 4096 is already outside.
        const int64_t dx = (own->pX - u->pX) >> 8, dz = (own->pZ - u->pZ) >> 8;
        const int64_t radius = use.Area();
        const int height = own->pY - u->pY;
        if (dx * dx + dz * dz <= radius * radius && height > -REGENERATION_HEIGHT &&
            height < REGENERATION_HEIGHT)
            SkillWindow::AddRegenerationField(5, use.level, 1);
        return;
    }
    // While the button is held and the skill still runs, the frame is set back to the first event
    // frame, so the motion stays in its casting part. Otherwise the running entry is removed and
    // the motion plays on.
    if (RightButtonHeld && SkillWindow::IsSkillRunning(SKILL_REGENERATION_FIELD))
        u->frame = u->motionStartTick + use.EventFrame(0);
    else
        SkillWindow::RemoveRunningSkill(SKILL_REGENERATION_FIELD);
}

void ChainLightningHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    if (!t) return;
    SelectChainTargets(use.unit, t, use.Value(1), use.Value(2));
    // The count is capped, so the shot is never told to read more than ATTACK_TARGET_MAX entries.
    const int listed =
        AttackTargets.unitCount < ATTACK_TARGET_MAX ? AttackTargets.unitCount : ATTACK_TARGET_MAX;
    // An empty chain ends here, with no attack, spark or sound.
    if (listed <= 0) return;
    WeaponAreaAttack(use, use.unit->pX, use.unit->pY, use.unit->pZ, nullptr);
    StartFallingSparkShot(AttackTargets.units, listed);
    Sound(use, 17969 + (win_rand() & 1));
}

// Shared by Summon Muspell and Summon Ramiel; the event code passed on tells the effect which of
// the two was cast.
void SummonMuspellHit(SkillRowUse& use) {
    StartMusPelEffect(use.unit, static_cast<float>(use.Duration()), static_cast<float>(use.Value(1)),
                      use.eventCode);
}

void SpiritImpactHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    smUNIT* t = use.target;
    if (!t) return;
    // Both ends are raised by 6144 / 256 = 24 world units above the position points.
    StartTargetEffectObject(u->pX, u->pY + SPIRIT_RAISE, u->pZ, t->pX, t->pY + SPIRIT_RAISE, t->pZ, 0x7100001,
                            use.level);
    if (use.own) {
        // The area is centred on the target, not on the caster.
        SelectAreaTargets(t->pX, t->pY, t->pZ, use.Value(1), 0);
        WeaponAreaAttack(use, t->pX, t->pY, t->pZ, nullptr);
    }
    Sound(use, 16912);
}

// Without a target only the closing sound plays; with one, both sounds, the shot and the attack.
void PiercingIceHit(SkillRowUse& use) {
    if (use.target) {
        Sound(use, 8722);
        StartPiercingIceShot(use.unit, use.target);
        WeaponSingleAttack(use);
    }
    Sound(use, 12817);
}

void BlessingKrishnaHit(SkillRowUse& use) {
    StartBlessingKrishnaEffect(use.unit);
    // A separate overload that takes the duration; both are started for any caster.
    StartBlessingKrishnaEffect(use.unit, use.Duration());
    if (use.own) SendSkillCast(93, use.level, 0, 0);
}

// The second column is the skill number SendSkillCast is given and the third the event code, so a
// change here must be matched in the functions above. The braces before a function hold the
// sounds, flags or starter of that stage. A stage may have no function: Healing has no hit, Spirit
// Impact no cast.
const SkillEffectRow PriestessRows[] = {
    {8, 26, 0x07010001, "Healing", {}, HealingCast},
    {8, 27, 0x07010002, "Holy Bolt", {}, PrayerCast, {}, HolyBoltHit},
    {8, 28, 0x07010003, "Multi Spark", {}, PrayerCast, {}, MultiSparkHit},
    {8, 29, 0x07010004, "Holy Mind", {}, HolyMindCast},
    {8, 42, 0x07020002, "Divine Lightning", {}, PrayerCast, {}, DivineLightningHit},
    {8,
     43,
     0x07020003,
     "Holy Reflection",
     {.sound = 5888, .sound2 = 10016, .starter = ForSeconds<StartHolyReflectionEffect>},
     HolyCircleCast,
     {},
     HolyReflectionHit},
    {8,
     44,
     0x07020004,
     "Grand Healing",
     {.sound = 5888, .sound2 = 10032, .starter = OnUnit<StartGrandHealingCast>},
     HolyCircleCast,
     {},
     GrandHealingHit},
    {8, 58, 0x07040001, "Vigor Ball", {}, PrayerCast, {}, VigorBallHit},
    {8, 59, 0x07040002, "Resurrection", {}, PrayerCast, {}, ResurrectionHit},
    {8, 60, 0x07040003, "Extinction", {}, PrayerCast},
    {8, 61, 0x07040004, "Virtual life", {}, PrayerCast, {}, VirtualLifeHit},
    {8, 74, 0x07080001, "Glacial Spike", {}, PrayerCast, {.flags = ROW_NEEDS_LEVEL}, GlacialSpikeHit},
    {8,
     75,
     0x07080002,
     "Regeneration Field",
     {.sound = 17954},
     HolyCircleCast,
     {.flags = ROW_NEEDS_LEVEL},
     RegenerationFieldHit},
    {8, 76, 0x07080003, "Chain Lightening", {}, PrayerCast, {.flags = ROW_NEEDS_LEVEL}, ChainLightningHit},
    {8,
     77,
     0x07080004,
     "Summon Muspell",
     {.sound = 17985},
     HolyCircleCast,
     {.sound = 17986, .flags = ROW_NEEDS_LEVEL},
     SummonMuspellHit},
    {8, 90, 0x07100001, "Spirit Impact", {}, nullptr, {}, SpiritImpactHit},
    {8, 91, 0x07100002, "Piercing Ice", {.sound = 13376}, HolySquareCast, {}, PiercingIceHit},
    {8,
     92,
     0x07100003,
     "Summon Ramiel",
     {},
     nullptr,
     {.sound = 10032, .flags = ROW_NEEDS_LEVEL},
     SummonMuspellHit},
    {8, 93, 0x07100004, "Blessing Krishna", {.sound = 10272}, HolySquareCast, {}, BlessingKrishnaHit},
};

} // namespace

// The count is taken from the array, so a new row needs no second edit.
const SkillRowTable PriestessSkillRows{PriestessRows, std::size(PriestessRows)};
