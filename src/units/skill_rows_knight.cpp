// The Knight's skill rows.
#include "effects/master/aura_starters.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/file_effects.h"
#include "effects/master/hit_starters.h"
#include "effects/master/older_effect_starters.h"
#include "effects/master/skill_effects.h"
#include "effects/master/weapon_starters.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/engine_math.h"
#include "messages/attack_messages.h"
#include "messages/skill_requests.h"
#include "skills/skill_services.h"
#include "skills/skill_values.h"
#include "sound/game_sound.h"
#include "units/skill_rows.h"
#include "units/unit.h"
#include "world/play_state.h"

#include <iterator>

using namespace skill_rows;

namespace {

// Drives the Knight's blows, shields and blessings from one table of settings and handlers. Many
// skills are rows with a sound and a wrapped starter, and handlers exist where a hit must be
// counted, a target chosen or an attack sent. Attack and display may fall on different hits of one
// motion, so the HitCount() tests have to agree with the motion they belong to. The unit carries
// state between hits: Double Crash stores its outcome in attackResult, and Divine Piercing writes
// frame marks into motionWork.
constexpr uint32_t GRAND_CROSS = 0x05040004;
constexpr int KNIGHT_HIT_RAISE = 5000;
// Offsets added to motionStartTick when Divine Piercing has more than six hits. The loop there
// counts to 3 by itself, so it has to change along with this array.
constexpr int PIERCING_FRAMES[3] = {11360, 14720, 17600};
constexpr int PIERCING_FIVE_FRAME = 12320;

void SwordBlastHit(SkillRowUse& use) {
    if (!use.target) return;
    StartSwordBlastEffect(use.unit, use.target);
    Sound(use, 5393);
}

void HolyBodyCast(SkillRowUse& use) {
    smUNIT* u = use.unit;
    // The OR sets this one bit and leaves the others in statusBits as they were.
    u->statusBits |= 0x02;
    StartHolyBodyEffect(u);
    StartCharEffectObject(u->pX, u->pY, u->pZ, 0, u->angleY, 0, u, 20000, use.level);
}

// The sight shown at a hit goes by the attackResult left before it. If the first attack does no
// damage, -1 is stored and, unless something else rewrites it, the second hit shows no spark.
void DoubleCrashHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    int x, y, z;
    if (u->attackResult >= 0 && WeaponPoint(u, &x, &y, &z)) {
        // Negative results are already excluded, so this separates 0, the smaller spark and light,
        // from anything above it.
        const bool strong = u->attackResult != 0;
        StartEffectObject(x, y, z, strong ? 200 : 100, 1);
        Light(x, y, z, strong ? 100 : 80, 0, 0, strong ? 400 : 300);
    }
    PlayWeaponSound(u);
    // Leaving here at the second hit keeps the outcome that the first one stored.
    if (!use.own || !use.target || use.HitCount() >= 2) return;
    const int damage = SendSingleAttack(use.target, 0, 0, 0, 0, use.eventWord, 1);
    if (!damage) {
        u->attackResult = -1;
        return;
    }
    u->attackResult = 0;
    SetHitExpValue(use.target, damage);
    AttackAgingPending = 0;
}

void HolyValorHit(SkillRowUse& use) {
    // 42 is the second number of Holy Valor's row, and 200 stands where Alas passes its party
    // radius.
    if (use.own) SendAreaPartyList(42, use.level, 200, 0, 0, 0, 0);
}

void HolyIncantationHit(SkillRowUse& use) {
    if (!use.target) return;
    StartHolyIncantationShot(use.target);
    Sound(use, 13360);
    // There is no HitCount() test, so the shot, the sound and the attack come with each hit.
    SingleAttack(use, 0, 0, 0);
}

void GrandCrossHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    int x, y, z;
    // No target, a negative result or no weapon point all lead to the miss sound. The first hit
    // and the later ones have their own effect and sound.
    if (use.target && u->attackResult >= 0 && WeaponPoint(u, &x, &y, &z)) {
        smVEC3 at{x, y, z};
        if (use.HitCount() == 1) {
            StartSkill3Hit4(&at, u->angleY);
            Sound(use, 8193);
        } else {
            StartGrandCrossHit(&at, u->angleY);
            Sound(use, 13376);
        }
    } else {
        MissSound(use);
    }
    // A failed display does not stop the attack: the first hit still strikes if there is a target.
    if (use.HitCount() != 1 || !use.target) return;
    const RaisedPower raised(u, use.Value(0));
    SingleAttack(use);
}

void DivinePiercingHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    if (!use.target || use.level < 1) return;
    if (u->attackResult >= 0) StartFrontHitEffect(u);
    const int hits = use.Value(1);
    // Seven or more hits set three marks, five or six set only motionWork[0], and fewer leave the
    // array alone. They are measured from motionStartTick, so writing them again at each hit gives
    // the same values while that start stands.
    if (hits > 6) {
        for (int i = 0; i < 3; ++i)
            u->motionWork[i] = u->motionStartTick + PIERCING_FRAMES[i];
    } else if (hits == 5 || hits == 6) {
        u->motionWork[0] = u->motionStartTick + PIERCING_FIVE_FRAME;
    }
    // With five hits, the fifth sounds 17424 if the result is not negative; the others use the
    // weapon sound.
    if (use.HitCount() == hits && u->attackResult >= 0)
        Sound(use, 17424);
    else
        PlayWeaponSound(u);
    // The last hit sends no attack: with five hits, only 1 to 4 do.
    if (use.HitCount() < hits) SingleAttack(use);
}

void SoulBreakerHit(SkillRowUse& use) {
    int x, y, z;
    if (use.HitCount() == 1 && use.target && WeaponPoint(use.unit, &x, &y, &z)) {
        StartSoulBreakerHit(use.unit);
        StartSoulBreakerEffect(use.unit);
        Sound(use, 12576);
    }
    // Outside the condition on purpose of scope: each hit attacks at the raised power, while the
    // effects belong to the first.
    const RaisedPower raised(use.unit, use.Value(0));
    SingleAttack(use);
}

void SoulBreakerCast(SkillRowUse& use) {
    StartSoulBreakerStrike(use.unit, use.target);
}

void CrescentMoonHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    int x, y, z;
    // The weapon point is used as a condition only; the hit effect and the area are both placed at
    // the target.
    if (use.HitCount() != 1 || !t || !WeaponPoint(use.unit, &x, &y, &z)) return;
    smVEC3 at{t->pX, t->pY + KNIGHT_HIT_RAISE, t->pZ};
    StartCrescentMoonHit(&at);
    StartCrescentMoonBlades(use.unit);
    if (use.own) {
        // Value(1) is the radius around the target, and the selection must come before AreaAttack.
        SelectAreaTargets(t->pX, t->pY, t->pZ, use.Value(1), 0);
        AreaAttack(use, t->pX, t->pY, t->pZ, nullptr);
    }
    Sound(use, 8209);
}

// Saint Blade strikes as hard as the own Grand Cross would.
void SaintBladeHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    if (use.HitCount() == 1 && use.own && t) {
        const int crossLevel = SkillWindow::GetSkillLevel(GRAND_CROSS);
        const SkillValueEntry* cross = FindSkillValues(GRAND_CROSS);
        // A missing entry or an unlearnt Grand Cross gives 0 percent, so the attack still goes out
        // but with no raise. Testing the level first also keeps SkillColumnAt from being called
        // with level 0.
        const int percent = cross && crossLevel ? SkillColumnAt(cross->lines[0].a, crossLevel) : 0;
        const RaisedPower raised(use.unit, percent);
        SingleAttack(use);
    }
    int x, y, z;
    // The blow was sent at the first hit; its sight follows at the second and is not limited to
    // the own character.
    if (use.HitCount() != 2 || !t || !WeaponPoint(use.unit, &x, &y, &z)) return;
    const smVEC3 at{t->pX, t->pY + KNIGHT_HIT_RAISE, t->pZ};
    StartSaintBladeHit1(&at);
    StartSaintBladeHit2(&at);
    Sound(use, 8209);
}

// Holy Benedic lands on another player it aims at, else on the caster.
void HolyBenedicHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    // Aiming at a monster, at oneself or at nothing all make the caster the receiver, so the
    // pointer used below is the target or the unit.
    smUNIT* receiver = t && t != use.unit && t->smCharInfo.kind == UNIT_KIND_PLAYER ? t : use.unit;
    StartHolyBenedicShot(receiver);
    StartHolyBenedicEffect(receiver, use.Duration());
    Sound(use, 17216);
}

// The settings before the cast handler belong to the opening and those after it to the hit.
// Brandish uses both: 9504 first, then 9505 with its hit effect.
const SkillEffectRow KnightRows[] = {
    {6, 26, 0x05010001, "Sword Blast", {.sound = 5392}, nullptr, {}, SwordBlastHit},
    {6, 27, 0x05010002, "Holy Body", {.sound = 5408}, HolyBodyCast},
    {6, 28, 0x05010004, "Double Crash", {}, nullptr, {}, DoubleCrashHit},
    {6,
     42,
     0x05020001,
     "Holy Valor",
     {.sound = 9488, .starter = ForSeconds<StartHolyValorEffect>},
     nullptr,
     {},
     HolyValorHit},
    {6,
     43,
     0x05020002,
     "Brandish",
     {.sound = 9504},
     nullptr,
     {.sound = 9505, .starter = OnUnit<StartBrandishHit>}},
    {6,
     44,
     0x05020003,
     "Piercing",
     {.sound = 9520, .starter = OnUnit<StartPiercingEffect>},
     nullptr,
     {.starter = OnUnit<StartPiercingThrust>}},
    {6, 45, 0x05020004, "Drastic Spirit", {.sound = 9536, .starter = ForSeconds<StartDrasticSpiritEffect>}},
    {6,
     58,
     0x05040002,
     "Divine Shield",
     {.sound = 13344},
     nullptr,
     {.starter = ForSeconds<StartDivineInhalationBurst>}},
    {6,
     59,
     0x05040003,
     "Holy Incantation",
     {.starter = OnUnit<StartHolyIncantationHand>},
     nullptr,
     {},
     HolyIncantationHit},
    {6, 60, GRAND_CROSS, "Grand Cross", {}, nullptr, {}, GrandCrossHit},
    {6,
     74,
     0x05080001,
     "Sword of Justice",
     {.sound = 17472},
     nullptr,
     {.starter = OnUnit<StartSwordOfJusticeEffect>, .flags = ROW_NEEDS_LEVEL}},
    {6,
     75,
     0x05080002,
     "Godly Shield",
     {.sound = 17440},
     nullptr,
     {.starter = ForSecondsF<StartDivineInhalationEffect>, .flags = ROW_NEEDS_LEVEL}},
    {6, 76, 0x05080003, "God Bless", {.sound = 17456, .starter = ForSecondsF<StartGodsBlessEffect>}},
    {6, 77, 0x05080004, "Devine piercing", {}, nullptr, {}, DivinePiercingHit},
    {6, 90, 0x05100001, "Soul Breaker", {.sound = 4112}, SoulBreakerCast, {}, SoulBreakerHit},
    {6,
     91,
     0x05100002,
     "Crescent Moon",
     {.starter = OnUnit<StartCrescentMoonWeapon>},
     nullptr,
     {},
     CrescentMoonHit},
    {6,
     92,
     0x05100003,
     "Saint Blade",
     {.sound = 12833, .starter = OnUnit<StartCrossRibbonEffect>},
     nullptr,
     {},
     SaintBladeHit},
    {6,
     93,
     0x05100004,
     "Holy Benedic",
     {.sound = 8723, .starter = OnUnit<StartHolyBenedicLeftHand>},
     nullptr,
     {},
     HolyBenedicHit},
};

} // namespace

// The rows are private to this file; other code reaches them through this pointer and count.
const SkillRowTable KnightSkillRows{KnightRows, std::size(KnightRows)};
