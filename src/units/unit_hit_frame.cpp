// The two moments of an attack or skill motion that produce effects: the cast of a skill and each
// hit frame, routed to the class or monster handlers, and the plain hit that follows: sounds,
// weapon hit effects, the launch of a ranged weapon's projectile and the weapon's maturing.
#include "units/combat.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "effects/master/effect_master.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "items/item_services.h"
#include "messages/attack_messages.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "win32.h"
#include "world/play_state.h"

#include <algorithm>
#include <cstdlib>

int SkillChargeHeld = 0;
int SkillChargeReleased = 0;

namespace {

constexpr int SHOT_RAISE = 6144; // a shot aims this far above the target's feet
constexpr int CHARGE_EVENT = 75;
constexpr int AGING_LEVEL_GAP = 10;
constexpr int CLASS_FIGHTER = 1, CLASS_ARCHER = 3, CLASS_PIKEMAN = 4, CLASS_ATALANTA = 5, CLASS_MAGICIAN = 7,
              CLASS_PRIESTESS = 8, CLASS_SHAMAN = 10;
constexpr uint32_t KIND_WAND = 0x01040000, KIND_BOW = 0x01060000, KIND_JAVELIN = 0x01080000,
                   KIND_PHANTOM = 0x01090000;
constexpr int FROST_JAVELIN_STATE = 0x20;
constexpr int ELEMENT_FIRE = 3, ELEMENT_ICE = 4, ELEMENT_LIGHTNING = 5;

using SkillHitHandler = int (*)(smUNIT*);
constexpr SkillHitHandler ClassHitHandlers[11] = {FighterSkillHit,  MechanicianSkillHit,  ArcherSkillHit,
                                                  PikemanSkillHit,  AtalantaSkillHit,     KnightSkillHit,
                                                  MagicianSkillHit, PriestessSkillHit,    AssassinSkillHit,
                                                  ShamanSkillHit,   MartialArtistSkillHit};

// Skills that strengthen a plain attack: the plain hit follows their handler.
struct PlainFollow {
    int classCode;
    int events[5];
};
constexpr PlainFollow PlainFollowers[] = {
    {CLASS_FIGHTER, {26, 27}}, {CLASS_PIKEMAN, {27, 28, 44}}, {CLASS_ATALANTA, {27, 43, 45, 58, 61}}};

int MotionStateOfUnit(const smUNIT* unit) {
    return unit->motion ? unit->motion->stateCode : 0;
}

bool UsesMonsterRules(const smUNIT* unit) {
    return unit->smCharInfo.kind == UNIT_KIND_MONSTER && unit->savedKind != UNIT_KIND_PLAYER;
}

bool IsCharacter(const smUNIT* unit) {
    return unit->smCharInfo.kind == UNIT_KIND_PLAYER || unit->savedKind == UNIT_KIND_PLAYER;
}

bool PlainFollows(int classCode, int eventCode) {
    for (const PlainFollow& row : PlainFollowers)
        if (row.classCode == classCode)
            return std::find(std::begin(row.events), std::end(row.events), eventCode) != std::end(row.events);
    return false;
}

int PickOfTwo(int first) {
    return first + (win_rand() & 1);
}

void MatureWeapon(const smUNIT* unit) {
    const smUNIT* target = unit->actionTarget;
    if (!target || std::abs(target->smCharInfo.level - unit->smCharInfo.level) > AGING_LEVEL_GAP) return;
    AddEquippedAgingCount(unit->attackResult == 1 ? 101 : 100, 0);
}

// The hit sparks at the weapon point: a large one for a strong hit.
void WeaponSpark(int x, int y, int z, bool strong, bool withLight, int weakLight) {
    StartEffectObject(x, y, z, strong ? 200 : 100, 1);
    if (!withLight) return;
    const int red = strong ? 100 : weakLight;
    StartFadingLight(x, y, z, red, 0, 0, 0, 400, 10);
}

// A shot from the weapon point to the target, by weapon kind and enchantment.
void Shoot(smUNIT* unit, uint32_t kind, int x, int y, int z) {
    smUNIT* target = unit->actionTarget;
    const int tx = target->pX, ty = target->pY + SHOT_RAISE, tz = target->pZ;
    if (kind == KIND_JAVELIN && unit->smCharInfo.classCode == CLASS_ATALANTA &&
        (unit->abilityBits & FROST_JAVELIN_STATE)) {
        StartFrostJavelinEffect(x, y, z, tx, ty, tz);
        PlayEffectSound(PickOfTwo(10273), unit->pX, unit->pY, unit->pZ, 0);
        return;
    }
    if (kind == KIND_BOW || kind == KIND_JAVELIN) {
        unit->projectileX = x;
        unit->projectileY = y;
        unit->projectileZ = z;
        smAnglesTo(x, y, z, tx, ty, tz);
        unit->projectileAngles[0] = TransformResult.x & ANGLE_MASK;
        unit->projectileAngles[1] = TransformResult.y & ANGLE_MASK;
        unit->projectileAngles[2] = unit->angleZ;
        unit->projectileAge = 0;
        unit->projectileState = 1;
        const int code = EventCodeOf(unit->motionEvent);
        unit->projectileKind = code ? code : 1;
        return;
    }
    if (kind != KIND_WAND && kind != KIND_PHANTOM) return;
    switch (unit->statusKind) {
    case ELEMENT_FIRE:
        StartFireShot(x, y, z, tx, ty, tz);
        PlayEffectSound(PickOfTwo(6176), unit->pX, unit->pY, unit->pZ, 0);
        break;
    case ELEMENT_ICE:
        StartIceShot(x, y, z, tx, ty, tz);
        PlayEffectSound(PickOfTwo(10304), unit->pX, unit->pY, unit->pZ, 0);
        break;
    case ELEMENT_LIGHTNING:
        StartLightningStrike(x, y, z, tx, ty, tz);
        PlayEffectSound(PickOfTwo(10279), unit->pX, unit->pY, unit->pZ, 0);
        break;
    default:
        StartShotEffectObject(x, y, z, tx, ty, tz, 35100);
        break;
    }
}

// The hit effects of a hand weapon at the weapon point, by enchantment.
void StrikeEffects(smUNIT* unit, int x, int y, int z) {
    switch (unit->statusKind) {
    case ELEMENT_FIRE:
        StartFireHit1(x, y, z);
        StartFadingLight(x, y, z, 100, 0, 0, 0, 200, 10);
        PlayEffectSound(PickOfTwo(10275), x, y, z, 0);
        return;
    case ELEMENT_ICE:
        StartIceHit1(x, y, z);
        StartFadingLight(x, y, z, 0, 0, 100, 0, 200, 10);
        PlayEffectSound(PickOfTwo(10273), x, y, z, 0);
        return;
    case ELEMENT_LIGHTNING:
        StartLightHit1(x, y, z);
        StartFadingLight(x, y, z, 0, 0, 100, 0, 200, 10);
        PlayEffectSound(PickOfTwo(10277), x, y, z, 0);
        return;
    default:
        break;
    }
    if (unit->weaponCode)
        WeaponSpark(x, y, z, unit->attackResult == 1 || unit->skillStrike, true, 40);
    else
        StartEffectObject(x, y, z, 100, 1);
    // The own character keeps its force orb's end as the orb end time; another unit gets it from
    // its stream's weapon-effect record.
    const uint32_t orbEnd = unit == PlayerUnit ? unit->orbEndTime : unit->weaponEffectEnd;
    if (static_cast<int32_t>(orbEnd - GameClock) > 0) StartShellTomWeaponHit(x, y, z);
}

// The chain skill (events 154..157): sparks at its first hit; at the second the own character
// goes on to the nearest monster when the player asked for it.
int ChainHit(smUNIT* unit) {
    int x, y, z;
    if (unit->motionHitCount == 1) {
        PlayWeaponSound(unit);
        if (unit->GetWeaponPosition(&x, &y, &z)) WeaponSpark(x, y, z, unit->attackResult == 1, true, 40);
    }
    if (unit != PlayerUnit || unit->motionHitCount != 2 || KeyboardControl.spaceRequest != 1) return 1;
    KeyboardControl.spaceRequest = 0;
    smUNIT* next = FindNearestMonster();
    unit->actionTarget = next;
    if (!next) return 1;
    const int word = unit->motionEvent + 1;
    unit->SetMotion(MOTION_STATE_SKILL);
    unit->motionEvent = word;
    unit->motionHitCount = 0;
    unit->attackResult = SendSingleAttack(next, 0, 0, 0, 0, word, 1) ? 0 : -1;
    return 1;
}

} // namespace

// The weapon in hand shoots: bows and javelins, a wand of a Magician or Priestess, a phantom of
// a Shaman.
bool HoldsRangedWeapon(const smUNIT* unit) {
    const uint32_t kind = static_cast<uint32_t>(unit->weaponCode) & 0xFFFF0000u;
    const int cls = unit->smCharInfo.classCode;
    return kind == KIND_BOW || kind == KIND_JAVELIN ||
           (kind == KIND_WAND && (cls == CLASS_MAGICIAN || cls == CLASS_PRIESTESS)) ||
           (kind == KIND_PHANTOM && cls == CLASS_SHAMAN);
}

int smUNIT::StartSkillEffect(int eventWord, int, smUNIT* target, int, int, int) {
    if (UsesMonsterRules(this)) return StartMonsterSkillCast();
    skillStrike = 0;
    const int cls = smCharInfo.classCode, tier = EventTierOf(eventWord);
    if (cls < 1 || cls > 11 || tier < 1 || tier > 5) return 1;
    StartClassSkillCast(this, EventCodeOf(eventWord), EventLevelOf(eventWord), EventVariantOf(eventWord),
                        target);
    return 1;
}

void smUNIT::SkipChargeFrames() {
    if (SkillChargeHeld && !RightButtonHeld) SkillChargeHeld = 0;
    const int cls = smCharInfo.classCode;
    if ((cls != CLASS_ARCHER && cls != CLASS_PIKEMAN) || EventCodeOf(motionEvent) != CHARGE_EVENT || !motion)
        return;
    const int rel = frame - motionStartTick;
    const int first = motion->eventFrame[0], second = motion->eventFrame[1];
    if (rel >= first && rel < second && !SkillChargeHeld) {
        SkillChargeReleased = 1;
        frame = motionStartTick + second;
    }
}

int smUNIT::RunSkillHitFrame() {
    if (UsesMonsterRules(this)) return MonsterSkillHit(this);
    const int cls = smCharInfo.classCode;
    if (cls >= 1 && cls <= 11) ClassHitHandlers[cls - 1](this);
    const int code = EventCodeOf(motionEvent);
    if (PlainFollows(cls, code)) return 0;
    if (code == 152) {
        int x, y, z;
        if (actionTarget && GetWeaponPosition(&x, &y, &z)) {
            const bool strong = attackResult != 0;
            StartEffectObject(x, y, z, strong ? 200 : 100, 1);
            StartFadingLight(x, y, z, strong ? 100 : 80, 0, 0, 0, strong ? 400 : 300, 10);
            PlayWeaponSound(this);
        }
        return 1;
    }
    if (code >= 154 && code <= 157) return ChainHit(this);
    return 1;
}

int smUNIT::ProcessHitFrame(int) {
    if (this == PlayerUnit) SkipChargeFrames();
    const int state = MotionStateOfUnit(this);
    if (state != MOTION_STATE_ATTACK && state != MOTION_STATE_SKILL) return 0;
    const int* events = motion->eventFrame;
    const int rel = frame - motionStartTick;
    const int prev = rel - frameSpeed;
    // A record's event -1 means none: its low byte would read as event 255 and take the plain
    // hit, and the attack pending on it, away.
    const int code = motionEvent < 0 ? 0 : EventCodeOf(motionEvent);
    const bool monster = UsesMonsterRules(this);
    if (events[0] && (code > 0 || (monster && state == MOTION_STATE_SKILL))) {
        bool fired = prev < events[0] && events[0] <= rel;
        for (int i = 1; i < 4; ++i)
            fired = fired || (events[i] && prev < events[i] && events[i] <= rel);
        for (int extra : motionWork)
            fired = fired || (extra && frame - frameSpeed < extra && extra <= frame);
        // A step that jumped past the first hit still lands it, one step late.
        if (!fired && motionHitCount == 0 && rel >= events[0]) fired = true;
        if (fired) {
            ++motionHitCount;
            if (this == PlayerUnit) {
                AttackAgingPending = 0;
                MatureWeapon(this);
            }
            if (RunSkillHitFrame()) return 1;
        }
    }

    if (!events[0]) return 1;
    const bool passed =
        (prev < events[0] && events[0] <= rel) || (events[1] && prev < events[1] && events[1] <= rel);
    if (!passed) return 1;
    ++motionHitCount;
    if (monster) {
        PlayUnitMotionSound(this);
    } else if (IsCharacter(this)) {
        PlayWeaponSound(this);
        if (attackResult < 0) return 0;
    }
    if (this == PlayerUnit && AttackAgingPending) {
        AttackAgingPending = 0;
        MatureWeapon(this);
    }
    if (monster) ShowMonsterPlainHit(this);
    if (this != PlayerUnit) {
        strikeDone = 1;
        ApplyPendingAttack(0);
    }
    if (!IsCharacter(this)) return 1;
    int x, y, z;
    if (HoldsRangedWeapon(this)) {
        if ((this == PlayerUnit && projectileState == 1) || !actionTarget) return 1;
        if (!GetWeaponPosition(&x, &y, &z)) return 1;
        Shoot(this, static_cast<uint32_t>(weaponCode) & 0xFFFF0000u, x, y, z);
        return 1;
    }
    if (GetWeaponPosition(&x, &y, &z)) StrikeEffects(this, x, y, z);
    return 1;
}
