// The Atalanta's skill rows.
#include "effects/master/class_skill_starters.h"
#include "effects/master/effect_master.h"
#include "effects/master/file_effects.h"
#include "effects/master/older_effect_starters.h"
#include "effects/master/shot_starters.h"
#include "effects/master/skill_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/engine_math.h"
#include "messages/attack_messages.h"
#include "messages/skill_requests.h"
#include "sound/game_sound.h"
#include "units/skill_rows.h"
#include "units/unit.h"
#include "win32.h"

#include <cstdint>
#include <iterator>

using namespace skill_rows;

namespace {

// Shows the Atalanta's skills, with the hit handlers doing the larger share of the work. A typical
// one takes a start point at the weapon or in front of the unit and a raised point on the target,
// starts a shot between them and then plays a sound. The unit's attackResult steers this: a
// negative value holds back many of the shots, while 0 lets them go. Only some handlers strike by
// themselves; the rest are pure display. AtalantaRows ties the handlers to the skill codes and
// AtalantaSkillRows publishes it.
constexpr int JAVELIN_RAISE = 7168, RAGE_RAISE = 10240, RAGE_AHEAD = 6144, GALAXY_COUNT = 10;
// The first three bounds match the box Storm javelin passes below, which differs in its last one,
// 280 instead of 200.
constexpr int SOUL_SUCKER_BOX[4] = {-30, 0, 30, 200};

// An attackResult of 0 is enough for the sound; a negative one keeps the hit silent.
void FarinaHit(SkillRowUse& use) {
    if (use.target && use.unit->attackResult >= 0) Sound(use, 5664);
}

void BiggerSpearHit(SkillRowUse& use) {
    int x, y, z;
    // WeaponPoint serves purely as a test here: the effect is given the two units and x, y and z
    // go unused.
    if (!use.target || !WeaponPoint(use.unit, &x, &y, &z)) return;
    StartBiggerSpearEffect(use.unit, use.target);
    Sound(use, 5696);
}

// The javelins fly from the weapon point to the target raised by 7168 once the attack went out.
bool JavelinPoints(SkillRowUse& use, smVEC3* from, smVEC3* to) {
    // attackResult is tested first, so after a negative result ShotPoints is not called and the
    // points stay unset. Callers must not read them when this returns false.
    return use.unit->attackResult >= 0 && ShotPoints(use, JAVELIN_RAISE, from, to);
}

void TwistJavelinHit(SkillRowUse& use) {
    smVEC3 from, to;
    if (!JavelinPoints(use, &from, &to)) return;
    StartTwistJavelinShot(&from, &to);
    Sound(use, 9760);
}

void SoulSuckerHit(SkillRowUse& use) {
    // The strike happens inside the condition. One or more units hit select 9762, none selects
    // 5648, and 44 is the second number of Soul Sucker's row.
    Sound(use, HitUnitsInSkillBox(use.unit, SOUL_SUCKER_BOX, 44) >= 1 ? 9762 : 5648);
}

void FireJavelinHit(SkillRowUse& use) {
    smVEC3 from, to;
    if (!JavelinPoints(use, &from, &to)) return;
    StartFireJavelinShot(&from, &to);
    Sound(use, 9776);
}

// The javelins are shown at the cast, and the hit handler adds only a sound. This sound plays even
// when JavelinPoints fails, as it does without a shot to show.
void SplitJavelinCast(SkillRowUse& use) {
    smVEC3 from, to;
    if (JavelinPoints(use, &from, &to)) StartSplitJavelin(&from, &to, use.variant);
    Sound(use, 13584);
}

void SplitJavelinHit(SkillRowUse& use) {
    smVEC3 from, to;
    // The points are worked out just for the test, so that the sound follows the same condition as
    // the javelins.
    if (JavelinPoints(use, &from, &to)) Sound(use, 13585);
}

// On a player the blessing flies to it; without a target it stays on the caster; a monster
// target gets nothing.
void TriumphOfValhallaHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    if (!t) {
        StartTriumphOfValhallaEffect(use.unit, use.Duration());
        return;
    }
    if (t->smCharInfo.kind != UNIT_KIND_PLAYER) return;
    StartTriumphOfValhallaShot(use.unit, t, use.Duration());
    // Only a blessing given to another unit gets this far, because the case without a target has
    // returned above. 59 is the second number of the skill's row.
    if (use.own) SendSkillCast(59, use.level, static_cast<int>(t->serverId), use.unit->smCharInfo.level);
}

void LightningJavelinHit(SkillRowUse& use) {
    smVEC3 from, to;
    // Calls ShotPoints directly and not JavelinPoints, so a negative attackResult does not stop
    // this javelin.
    if (!ShotPoints(use, JAVELIN_RAISE, &from, &to)) return;
    StartLightningJavelin(&from, &to);
    // The low bit of the random number picks 13616 or 13617.
    Sound(use, 13616 + (win_rand() & 1));
}

void StormJavelinHit(SkillRowUse& use) {
    smVEC3 from, to;
    if (!JavelinPoints(use, &from, &to)) return;
    StartStormJavelin(&from, &to);
    // This refills the shared AttackTargets list, which the loop below reads, so it has to run
    // first.
    SelectTargetsInBox(use.unit, -30, 0, 30, 280, 0);
    // The count and the array size both bound the loop, and empty slots are skipped.
    for (int i = 0; i < AttackTargets.unitCount && i < ATTACK_TARGET_MAX; ++i)
        if (AttackTargets.units[i]) StartTwistJavelin2(AttackTargets.units[i], use.unit, 0.5f);
    Sound(use, 13632 + (win_rand() & 1));
}

void HellOfValhallaHit(SkillRowUse& use) {
    StartHallOfValhallaEffect(use.unit);
    StartHellOfValhallaEffect(use.unit, use.Duration());
}

void XRageHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    if (!t || use.level < 1) return;
    // X Rage does not look at attackResult and sends no attack; it needs only a target and a level
    // of at least 1.
    const smVEC3 from = Ahead(use.unit, RAGE_AHEAD, 0);
    StartXRageEffect(from.x, from.y, from.z, t->pX, t->pY + RAGE_RAISE, t->pZ);
    // The remainder is 0, 1 or 2, giving 17697, 17698 or 17699.
    Sound(use, 17697 + win_rand() % 3);
}

void VengeanceHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    if (!t || use.level < 1) return;
    // The shot is settled before SingleAttack runs, so it goes by the attackResult that stood when
    // the hit came in. The attack and the sounds below do not depend on it.
    if (use.unit->attackResult >= 0) {
        const smVEC3 from = CastingFront(use.unit);
        StartXRageShotEffect(from.x, from.y, from.z, t->pX, t->pY + RAGE_RAISE, t->pZ);
    }
    if (use.HitCount() == 1) {
        SingleAttack(use);
        Sound(use, 17729);
    } else {
        Sound(use, 17730);
    }
}

// Without a target the wings' effect goes to the caster. The duration is cast because this starter
// takes its seconds as a float.
void TalariaHit(SkillRowUse& use) {
    StartTalariaEffect(use.target ? use.target : use.unit, static_cast<float>(use.Duration()));
    Sound(use, 9744);
}

void GalaxyCoupCast(SkillRowUse& use) {
    smUNIT* u = use.unit;
    Sound(use, 4400);
    MagicSquare(use, 3);
    StartGalaxyCoupEffect(u);
    // The first call above needs only the unit. This one, with a point and GALAXY_COUNT, aims at
    // the target and is skipped without one.
    if (use.target) {
        smVEC3 at{use.target->pX, use.target->pY + JAVELIN_RAISE, use.target->pZ};
        StartGalaxyCoupEffect(u, &at, GALAXY_COUNT);
    }
    Sound(use, 9010);
}

void GalaxyCoupHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    int x, y, z;
    // The weapon point is again only a condition, as the area is centred on the target. When the
    // condition fails, the sound after the block still plays.
    if (use.own && t && use.unit->attackResult >= 0 && use.HitCount() >= 1 &&
        WeaponPoint(use.unit, &x, &y, &z)) {
        // The object needs a name: it then lives to the end of this block and spans AreaAttack,
        // where an unnamed temporary would be gone before the selection.
        const RaisedPower raised(use.unit, use.Value(0));
        SelectAreaTargets(t->pX, t->pY, t->pZ, use.Value(1), 1);
        AreaAttack(use, t->pX, t->pY, t->pZ, nullptr);
    }
    Sound(use, 4880);
}

void SummonArcudaHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    // The last argument counts from 0, so level 1 passes 0 and level 10 passes 9.
    StartSkillEffectObject(u->pX, u->pY, u->pZ, 0, 0, 0, 0x6100003, use.level - 1);
    StartSummonArcudaEffect(u);
}

void SnippyFearHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    if (!t || use.level < 1) return;
    const smVEC3 from = CastingFront(use.unit), to{t->pX, t->pY + RAGE_RAISE, t->pZ};
    StartSnippyFearShot(&from, &to);
    // The shot and the sound come with each hit, but the third and later ones send no attack.
    if (use.HitCount() == 1 || use.HitCount() == 2) SingleAttack(use);
    Sound(use, 9505);
}

// Joins two effects into one function of unit and seconds, the form the .starter of the Windy row
// is given. The row sees only the aura's return value; that of the ribbons is dropped.
int WindyStart(smUNIT* unit, int seconds) {
    StartWindyRibbons(unit);
    return StartWindyAura(unit, seconds);
}

// Designated fields must follow the order in which the struct declares them, so .sound stands
// before .starter and .starter before .flags. Rows without handlers, such as Shield Strike and
// Windy, work from these settings alone.
const SkillEffectRow AtalantaRows[] = {
    {5, 26, 0x06010001, "Shield Strike", {}, nullptr, {.sound = 5648}},
    {5, 27, 0x06010002, "Farina", {}, nullptr, {}, FarinaHit},
    {5, 28, 0x06010004, "Bigger Spear", {}, nullptr, {}, BiggerSpearHit},
    {5, 42, 0x06020001, "Windy", {.sound = 9744, .starter = WindyStart}},
    {5, 43, 0x06020002, "Twist Javelin", {}, nullptr, {}, TwistJavelinHit},
    {5, 44, 0x06020003, "Soul Sucker", {}, nullptr, {}, SoulSuckerHit},
    {5, 45, 0x06020004, "Fire Javelin", {}, nullptr, {}, FireJavelinHit},
    {5, 58, 0x06040001, "Split javelin", {}, SplitJavelinCast, {}, SplitJavelinHit},
    {5, 59, 0x06040002, "Triumph of Valhalla", {.sound = 13600}, nullptr, {}, TriumphOfValhallaHit},
    {5, 60, 0x06040003, "Lightning javelin", {}, nullptr, {}, LightningJavelinHit},
    {5, 61, 0x06040004, "Storm javelin", {}, nullptr, {}, StormJavelinHit},
    {5,
     74,
     0x06080001,
     "Hell of Vahalla",
     {.sound = 17680},
     nullptr,
     {.flags = ROW_NEEDS_LEVEL},
     HellOfValhallaHit},
    {5, 75, 0x06080002, "X Rage", {}, nullptr, {}, XRageHit},
    {5,
     76,
     0x06080003,
     "Frost Javelin",
     {.sound = 17712},
     nullptr,
     {.starter = ForSecondsF<StartFrostJavelinAura>, .flags = ROW_NEEDS_LEVEL}},
    {5, 77, 0x06080004, "Venchence", {}, nullptr, {}, VengeanceHit},
    {5,
     90,
     0x06100001,
     "Talaria",
     {.sound = 10016, .starter = OnUnit<StartTalariaStartEffect>},
     nullptr,
     {},
     TalariaHit},
    {5, 91, 0x06100002, "Galaxy Coup", {}, GalaxyCoupCast, {}, GalaxyCoupHit},
    {5, 92, 0x06100003, "Summon Arcuda", {}, nullptr, {}, SummonArcudaHit},
    {5, 93, 0x06100004, "Snippy Fear", {}, nullptr, {}, SnippyFearHit},
};

} // namespace

// The pointer stays valid for the whole run because the rows have static storage.
const SkillRowTable AtalantaSkillRows{AtalantaRows, std::size(AtalantaRows)};
