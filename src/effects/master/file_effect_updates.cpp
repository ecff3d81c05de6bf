// The per-kind updates of the file effects, the first work of every step's motion: effects that
// follow a weapon bone, close in on a point, pulse, grow, fall or spawn further effects.
#include "base/random_range.h"
#include "effects/master/file_effects.h"
#include "effects/master/live_effects.h"
#include "effects/objects/particle_scripts.h"
#include "engine/model.h"
#include "units/unit.h"

namespace {

constexpr int WINDY_RIBBON_FRAME = 10;
constexpr int WINDY_GLOW_LINE_FRAME = 37;
constexpr int THRUST_TAIL_STEPS = 11;

// The divisor of a closing effect falls with its age, so that it soon snaps onto its goal.
// Mend: the closing steps are skipped for an effect given no divisor (HomingSteps 0), which would
// otherwise divide by zero.
void DropHomingSteps(cASSAEFFECT* e) {
    if (e->HomingSteps > 1) {
        e->HomingSteps -= e->Frame / 4;
        if (e->HomingSteps < 1) e->HomingSteps = 1;
    }
}

// A hidden carrier's sparks and flare crosses at StartPos, every third step.
void CarrierSparks(cASSAEFFECT* e) {
    if (!e->Hidden || e->Frame % 3 != 0) return;
    const smVEC3 at = e->StartPos;
    StartRisingSpark(&at, "star05B_02.bmp", 500, 128, RandomRange(20, 80));
    StartFlareCross(&at);
}

// StartPos on the owner's weapon bone, found at the first step.
void FollowWeaponBone(cASSAEFFECT* e) {
    if (!e->Owner) return;
    if (e->Frame == 1)
        e->Bone = e->Owner->skeletonModel ? e->Owner->skeletonModel->FindMesh("Bip weapon01") : nullptr;
    GetCharBonePos(e->Owner, e->Bone, &e->StartPos);
}

void SoulBreaker(cASSAEFFECT* e, bool away) {
    FollowWeaponBone(e);
    if (e->KindOpt4 == 1 && e->HomingSteps >= 1) {
        DropHomingSteps(e);
        e->MoveDelta = {e->StartPos.x - e->Pos.x, e->StartPos.y - e->Pos.y, e->StartPos.z - e->Pos.z};
        const int d = away ? -50 : e->HomingSteps;
        e->Pos.x += e->MoveDelta.x / d;
        e->Pos.y += e->MoveDelta.y / d;
        e->Pos.z += e->MoveDelta.z / d;
    }
    CarrierSparks(e);
}

void Windy(cASSAEFFECT* e) {
    if (!e->Owner) return;
    if (!GetCharWeaponPoint(e->Owner, &e->StartPos, 0.0f))
        e->StartPos = {e->Owner->pX, e->Owner->pY, e->Owner->pZ};
    if (e->KindOpt4 == 1 && e->HomingSteps >= 1) {
        DropHomingSteps(e);
        e->Pos.x += (e->StartPos.x - e->Pos.x) / e->HomingSteps;
        e->Pos.y += (e->StartPos.y - e->Pos.y) / e->HomingSteps;
        e->Pos.z += (e->StartPos.z - e->Pos.z) / e->HomingSteps;
    }
    if (e->Hidden && e->Frame == WINDY_RIBBON_FRAME) StartWindyRibbons(e->Owner);
    if (e->Hidden && e->Frame == WINDY_GLOW_LINE_FRAME) StartWeaponGlowLine(e->Owner);
}

void SoulSucker(cASSAEFFECT* e) {
    if (e->HomingSteps < 1) return;
    DropHomingSteps(e);
    e->MoveDelta = {e->StartPos.x - e->Pos.x, e->StartPos.y - e->Pos.y, e->StartPos.z - e->Pos.z};
    e->Pos.x += e->MoveDelta.x / e->HomingSteps;
    e->Pos.y += e->MoveDelta.y / e->HomingSteps;
    e->Pos.z += e->MoveDelta.z / e->HomingSteps;
}

void Fall(cASSAEFFECT* e) {
    e->Gravity -= 2;
    e->Pos.y += e->Gravity;
}

void HolyReflection(cASSAEFFECT* e) {
    if (e->Hidden) StartWeaponSpark(e);
    if (e->KindOpt1 == 1) {
        Fall(e);
        e->OrbitRadius.z += e->Frame / 4;
        e->Angle.y = (e->Angle.y + 10) & ANGLE_MASK;
        e->Angle.x = (e->Angle.x + 10) & ANGLE_MASK;
        e->Angle.z = (e->Angle.z + 10) & ANGLE_MASK;
    } else if (e->KindOpt2 == 1) {
        e->SizeW += e->Frame < 10 ? 400 : -400;
    } else if (e->KindOpt2 != 2) {
        Fall(e);
    }
}

void Splash(cASSAEFFECT* e) {
    if (e->KindOpt1 == 1) {
        e->Roll += 3;
        e->SizeW += e->Frame <= 9 ? 400 : -400;
    }
    if (e->KindOpt2 == 1) {
        e->SizeW += 150;
        e->SizeH += 150;
    }
    if (e->KindOpt3 == 1) Fall(e);
    if (e->KindOpt4 == 1) {
        e->SizeW += 50;
        e->SizeH += 50;
    }
}

// A thrust carrier: its particle script (kept in the face material) rides with it and stops
// emitting in its last steps; until then it leaves a star-and-twist trail.
void ThrustScript(cASSAEFFECT* e) {
    const int script = e->Face.material;
    SetParticleScriptPos(script, float(e->Pos.x), float(e->Pos.y), float(e->Pos.z));
    if (e->Frame >= e->Life - THRUST_TAIL_STEPS) {
        StopParticleEmit(script);
    } else {
        const smVEC3 at = e->Pos;
        StartStarTwistSplash(&at, e->Frame);
    }
}

void WeaponGlowLine(cASSAEFFECT* e) {
    e->Phase += 0.025f;
    if (e->Owner && !GetCharWeaponPoint(e->Owner, &e->Pos, e->Phase))
        e->Pos = {e->Owner->pX, e->Owner->pY, e->Owner->pZ};
    if (e->Life >= e->Frame + 30 && RandomRange(0, e->Life) == e->Frame) {
        const smVEC3 at = e->Pos;
        StartRisingSpark(&at, "star01Y_02.bmp", 500, 0, RandomRange(50, 80));
    }
    e->SizeW -= 5;
    e->SizeH -= 5;
}

void GroundRingGlow(cASSAEFFECT* e) {
    if (e->Frame == 1 || e->Frame % 100 == 0) StartGroundRingAura(e->Owner);
    if (!e->PulseRising) {
        --e->Face.a;
        if (e->Face.a < 100) e->PulseRising = 1;
    } else {
        ++e->Face.a;
        if (e->Face.a > 250) e->PulseRising = 0;
    }
}

} // namespace

void UpdateEffectBySkill(cASSAEFFECT* e) {
    switch (e->Kind) {
    case SKILL_PIERCING:
        FollowWeaponBone(e);
        CarrierSparks(e);
        break;
    case SKILL_SOUL_BREAKER:
        SoulBreaker(e, false);
        break;
    case SKILL_SOUL_BREAKER_HIT:
        SoulBreaker(e, true);
        break;
    case SKILL_WINDY:
        Windy(e);
        break;
    case SKILL_SOUL_SUCKER:
        SoulSucker(e);
        break;
    case SKILL_HOLY_REFLECTION:
        HolyReflection(e);
        break;
    case SKILL_GRAND_HEALING:
        e->Angle.y = (1024 - e->OrbitAngle) & ANGLE_MASK;
        break;
    default:
        break;
    }
}

void UpdateEffectByCode(cASSAEFFECT* e) {
    switch (e->Kind) {
    case EFFECT_SPLASH:
        Splash(e);
        break;
    case EFFECT_THRUST_SCRIPT:
    case EFFECT_RUSH_ELBOW_SCRIPT:
        ThrustScript(e);
        break;
    case EFFECT_WEAPON_GLOW_LINE:
        WeaponGlowLine(e);
        break;
    case EFFECT_CHAR_GLOW:
        if (e->Frame + 150 >= e->Life && e->Face.a > 0) --e->Face.a;
        break;
    case EFFECT_GROUND_RING_GLOW:
        GroundRingGlow(e);
        break;
    case EFFECT_GROUND_RING:
        e->SizeW += 100;
        e->SizeH += 100;
        if (e->Frame % 2 == 0) --e->Face.a;
        break;
    default:
        break;
    }
}
