// The Fighter's skill rows.
#include "effects/master/aura_starters.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/skill_effects.h"
#include "effects/master/weapon_starters.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "base/process_globals.h"
#include "messages/attack_messages.h"
#include "messages/skill_requests.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/skill_rows.h"
#include "units/unit.h"
#include "world/play_state.h"
#include "world/world_events.h"

#include <iterator>

using namespace skill_rows;

namespace {

// Carries out the Fighter's strikes and shows them at the weapon. The hit handlers commonly branch
// on the unit's attackResult: a negative value leads to a miss or plain weapon sound, any other to
// a spark, light and sound at the weapon point. The display is often repeated at each hit while
// the attack is limited to certain HitCount() values, so the two parts carry separate conditions.
// Several handlers build a RaisedPower before the attack call, and that order matters. Impact and
// Triple Impact share ImpactAttack.
constexpr uint32_t BRUTAL_SWING = 0x02020002;
constexpr int ZECHRAM_RAISE = 6144;

// Impact's and Triple Impact's attack: the hit is worth experience and matures the weapon here.
void ImpactAttack(SkillRowUse& use) {
    if (!use.own || !use.target) return;
    const int damage = SendSingleAttack(use.target, 0, 0, 0, 0, use.eventWord, 1);
    // With zero damage neither the experience value nor AttackAgingPending is touched.
    if (!damage) return;
    SetHitExpValue(use.target, damage);
    AttackAgingPending = 0;
}

// Only Impact raises the power, by an amount; Triple Impact's hits go out at the plain power.
void ImpactHit(SkillRowUse& use) {
    // Only the first hit of a motion may attack, and a negative attackResult stops even that one.
    if (!use.target || use.HitCount() >= 2 || use.unit->attackResult < 0) return;
    // The third argument marks Value(1) as an amount to add; the other raises in this file leave
    // it out. The object lives until the function returns, so it covers ImpactAttack.
    const RaisedPower raised(use.unit, use.Value(1), true);
    ImpactAttack(use);
}

void TripleImpactHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    int x, y, z;
    if (u->attackResult >= 0 && WeaponPoint(u, &x, &y, &z)) {
        SkillObjectAt(use, x, y, z, 0x2020001, SEO_PLAIN);
        Light(x, y, z);
        // Only a result of 0 or more gets here, so 0 becomes 1 and a negative result stays as it
        // is for the test below.
        u->attackResult = 1;
    }
    PlayWeaponSound(u);
    // When Value(1) is 3, hits 1 and 2 attack and hit 3 brings just the sight and the weapon
    // sound.
    if (use.HitCount() < use.Value(1) && u->attackResult >= 0) ImpactAttack(use);
}

// Display only, with no attack sent. If the result is not negative but there is no weapon point,
// the hit is silent.
void BrutalSwingHit(SkillRowUse& use) {
    int x, y, z;
    if (use.unit->attackResult < 0) {
        PlayWeaponSound(use.unit);
    } else if (WeaponPoint(use.unit, &x, &y, &z)) {
        SkillObjectAt(use, x, y, z, 0x2020002, SEO_PLAIN);
        Light(x, y, z);
        Sound(use, 8192);
    }
}

void RoarCast(SkillRowUse& use) {
    // The clock's low bit serves as a cheap coin toss: odd gives 8706, even gives 8705.
    Sound(use, GameClock & 1 ? 8706 : 8705);
}

void RageOfZechramHit(SkillRowUse& use) {
    int x, y, z;
    // The answer is stored because x, y and z may be read only when it is true, and two separate
    // places below use them.
    const bool point = WeaponPoint(use.unit, &x, &y, &z);
    if (use.HitCount() == 1 && point) {
        SkillObjectAt(use, x, y, z, 44001, SEO_PLAIN);
        // The second effect follows 600 clock units later at the same point, since the coordinates
        // are passed as plain numbers and do not follow the weapon.
        AddDelayedEvent(44002, GameClock + 600, x, y, z);
    }
    // A target is required, yet the area is drawn around the Fighter with radius 70. There is no
    // HitCount() test, so each hit strikes the area.
    if (!use.own || !use.target) return;
    smUNIT* u = use.unit;
    SelectAreaTargets(u->pX, u->pY, u->pZ, 70, 0);
    AreaAttack(use, u->pX, u->pY, u->pZ, nullptr);
    Sound(use, 8721);
    if (point) Light(x, y, z);
}

void AvengingCrashHit(SkillRowUse& use) {
    int x, y, z;
    // The sights and sounds run for each hit; the attack after this block is held to the first.
    if (WeaponPoint(use.unit, &x, &y, &z)) {
        if (use.unit->attackResult < 0) {
            MissSound(use);
        } else {
            StartSkill3Hit1(use.unit);
            Sound(use, 12576);
        }
    }
    if (use.HitCount() != 1 || !use.target) return;
    const RaisedPower raised(use.unit, use.Value(1));
    // The own character's level of Brutal Swing goes along with the attack, which ties the two
    // skills together.
    SingleAttack(use, SkillWindow::GetSkillLevel(BRUTAL_SWING));
}

void BoneCrashHit(SkillRowUse& use) {
    if (use.unit->attackResult < 0) {
        MissSound(use);
    } else {
        StartBoneSmashHit(use.unit);
        Sound(use, 12608);
    }
    // The branch above has already run for this hit, so the sound is chosen by the attackResult
    // from before this attack.
    if (use.HitCount() == 1 && use.target) SingleAttack(use);
}

// Hits 1 and 2 sound 12576 and attack. From hit 3 on the sound is 8497 and no attack goes out.
void DestroyerHit(SkillRowUse& use) {
    if (!use.target) return;
    int x, y, z;
    if (use.unit->attackResult < 0) {
        MissSound(use);
    } else if (WeaponPoint(use.unit, &x, &y, &z)) {
        StartDestroyerHitEffect(x, y, z);
        Light(x, y, z);
        Sound(use, use.HitCount() > 2 ? 8497 : 12576);
    }
    if (use.HitCount() < 3) SingleAttack(use);
}

void CycloneStrikeHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    // For another player's Fighter the list is built here and the aimed target added. For the own
    // character it is used as it stands, so it must have been filled before this hit.
    if (!use.own) {
        SelectAreaTargetsMax(u->pX, u->pY, u->pZ, use.Value(3), 1, use.Value(2));
        if (use.target) AddAttackTarget(use.target);
    }
    for (int i = 0; i < AttackTargets.unitCount && i < ATTACK_TARGET_MAX; ++i) {
        const smUNIT* listed = AttackTargets.units[i];
        // Slots can be empty, hence the test. The spark sits 4096 above the listed unit's
        // position.
        if (listed) StartEffectObject(listed->pX, listed->pY + 4096, listed->pZ, 100, 1);
    }
}

void DownHitHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    PlayWeaponSound(u);
    int x, y, z;
    if (use.target && WeaponPoint(u, &x, &y, &z)) {
        StartWeaponBlurEffect(u, 1);
        // The third hit gets the spark, light and sound in place of the smaller effect. The attack
        // below is made at each hit, third or not.
        if (use.HitCount() == 3) {
            StartEffectObject(x, y, z, 100, 1);
            Light(x, y, z);
            Sound(use, 9505);
        } else {
            StartFighterDownHitEffect(u);
        }
    }
    // Declared outside the block above so that it is still alive when SingleAttack runs.
    const RaisedPower raised(u, use.Value(0));
    SingleAttack(use, 0, 1);
}

void PowerDashHit(SkillRowUse& use) {
    if (use.target && use.level >= 1 && use.HitCount() >= 1) {
        Sound(use, 13872);
        StartPowerDashEffect(use.target);
    }
    // Stands outside the condition, so it runs even when the effect was skipped.
    SingleAttack(use, 0, 1);
}

void MortalBlowHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    PlayWeaponSound(u);
    // Everyone hears the weapon sound; what follows is for the own character with a target and a
    // level of at least 1.
    if (!use.own || !use.target || use.level < 1) return;
    AreaAttack(use, u->pX, u->pY, u->pZ, use.target);
    int x, y, z;
    if (WeaponPoint(u, &x, &y, &z)) {
        SkillObjectAt(use, x, y, z, 0x2100003, SEO_PLAIN);
        Sound(use, 8192);
    }
}

void BloodyBerserkerHit(SkillRowUse& use) {
    // 93 is the second number of this skill's row. The level is tested here although the row also
    // carries ROW_NEEDS_LEVEL.
    if (use.own && use.level >= 1) SendSkillCast(93, use.level, 0, 0);
}

// Skills that need no code of their own, such as Raving or Swift Axe, are described by settings
// alone. ForSeconds, ForSecondsF, ForFixed and OnUnit wrap differently shaped effect functions so
// that they all fit .starter.
const SkillEffectRow FighterRows[] = {
    {1, 26, 0x02010003, "Raving", {.flags = ROW_SKILL_STRIKE}},
    {1, 27, 0x02010004, "Impact", {.flags = ROW_SKILL_STRIKE}, nullptr, {}, ImpactHit},
    {1, 42, 0x02020001, "Triple Impact", {}, nullptr, {}, TripleImpactHit},
    {1, 43, BRUTAL_SWING, "Brutal Swing", {}, nullptr, {}, BrutalSwingHit},
    {1, 44, 0x02020003, "Roar", {.objectType = 0x2020003, .objectAim = SEO_LEVEL}, RoarCast},
    {1,
     45,
     0x02020004,
     "Rage of Zechram",
     {.sound = 8723, .objectType = 44000, .objectRaise = ZECHRAM_RAISE},
     nullptr,
     {},
     RageOfZechramHit},
    {1, 58, 0x02040001, "Concentration", {.sound = 12560, .starter = ForSeconds<StartConcentrationEffect>}},
    {1, 59, 0x02040002, "Avenging Crash", {}, nullptr, {}, AvengingCrashHit},
    {1, 60, 0x02040003, "Swift Axe", {.sound = 12592, .starter = ForSeconds<StartSwiftAxeEffect>}},
    {1, 61, 0x02040004, "Bone Crash", {}, nullptr, {}, BoneCrashHit},
    {1,
     74,
     0x02080001,
     "Destroyer",
     {.starter = ForFixed<StartWeaponBlurEffect2, 3>},
     nullptr,
     {},
     DestroyerHit},
    // Berserker and Bloody Berserker leave the unit's drawn size as it is: the draw reads no size
    // boost, and nothing would ever end one.
    {1,
     75,
     0x02080002,
     "Berserker",
     {.sound = 16672},
     nullptr,
     {.starter = ForSecondsF<StartBerserkerEffect>, .flags = ROW_NEEDS_LEVEL}},
    {1,
     76,
     0x02080003,
     "Cyclone Strike",
     {.sound = 16688, .starter = ForFixed<StartWeaponBlurEffect, 3>},
     nullptr,
     {},
     CycloneStrikeHit},
    {1, 90, 0x02100001, "Down Hit", {}, nullptr, {}, DownHitHit},
    {1,
     91,
     0x02100002,
     "Power Dash",
     {.sound = 10305, .starter = OnUnit<StartExtinctionEffect>},
     nullptr,
     {},
     PowerDashHit},
    {1,
     92,
     0x02100003,
     "Mortal Blow",
     {.starter = ForFixed<StartWeaponBlurEffect, 3>},
     nullptr,
     {},
     MortalBlowHit},
    {1,
     93,
     0x02100004,
     "Bloody Berserker",
     {.sound = 16448, .starter = ForSecondsF<StartBloodyBerserkerEffect>},
     nullptr,
     {.sound = 17680, .objectType = 60741, .objectAim = SEO_LEVEL, .flags = ROW_NEEDS_LEVEL},
     BloodyBerserkerHit},
};

} // namespace

// Points into the array above and takes its length from it, so rows can be added or removed there
// alone.
const SkillRowTable FighterSkillRows{FighterRows, std::size(FighterRows)};
