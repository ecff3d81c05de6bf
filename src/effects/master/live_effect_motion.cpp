// The shared motion of the live effects: the per-kind updates, the motion schedule and the
// motions a MoveCode switches on, once per step after the effect's own Main.
#include "effects/master/file_effects.h"
#include "effects/master/live_effects.h"
#include "units/unit.h"
#include "win32.h"

namespace {

// The 32-bit products of the orbit with the tables scaled by 65536 (radii stay below 32768).
int32_t Mul32(int32_t a, int32_t b) {
    // The product is taken unsigned so that an overflow wraps; a signed overflow would be
    // undefined behaviour.
    return int32_t(uint32_t(a) * uint32_t(b));
}

// Turns the (x, z) radius about the vertical axis and leaves y alone. A radius of z = 100 with a
// sine entry of 65536 and a cosine of 0 gives x = 6553600 >> 16 = 100 and z = 0.
void OrbitOffsetAt(cASSAEFFECT* e, int angle) {
    const int a = angle & ANGLE_MASK;
    const int32_t s = SinTable[a], c = CosTable[a];
    e->OrbitOffset.x =
        int32_t(uint32_t(Mul32(e->OrbitRadius.x, c)) + uint32_t(Mul32(e->OrbitRadius.z, s))) >> 16;
    e->OrbitOffset.z =
        int32_t(uint32_t(Mul32(e->OrbitRadius.z, c)) - uint32_t(Mul32(e->OrbitRadius.x, s))) >> 16;
}

bool HasField(int32_t code, uint32_t field) {
    return (uint32_t(code) & field) != 0;
}

// An effect bound to its owner has nothing to follow once the owner is gone: it ends.
bool OwnerOrEnd(cASSAEFFECT* e) {
    if (e->Owner) return true;
    // UpdateLiveEffects compares Frame with Life right after the motion, so the slot is deleted in
    // this same step.
    e->Frame = e->Life;
    return false;
}

// Three zero angles count as no heading drawn yet. Once x or y is non-zero the heading stays, so a
// drift runs straight instead of changing course each step.
void RandomAngles(cASSAEFFECT* e) {
    if (e->Angle.x == 0 && e->Angle.y == 0 && e->Angle.z == 0) {
        e->Angle.x = win_rand() % 4096;
        e->Angle.y = win_rand() % 4096;
    }
}

// Velocity is the arm from the centre here, not a speed: it is turned by the advancing Angle.y,
// then tilted by Angle.x, and Pos is rebuilt from the centre each step.
void TurnAroundCentre(cASSAEFFECT* e) {
    e->Angle.y = (e->Angle.y + e->OrbitSpeed) & ANGLE_MASK;
    smRotatePoint(e->Velocity.x, e->Velocity.y, e->Velocity.z, 0, e->Angle.y, 0);
    const smVEC3 turned = TransformResult;
    smRotatePoint(turned.x, turned.y, turned.z, e->Angle.x, 0, 0);
    smVEC3 centre = e->StartPos;
    // The owner flag comes from MoveCode2 because this motion runs only when MoveCode equals
    // MOVE_TURN_AROUND_CENTRE exactly.
    if (HasField(e->MoveCode2, MOVE_WITH_OWNER)) {
        if (!OwnerOrEnd(e)) return;
        centre = {e->Owner->pX, e->Owner->pY + e->HeightOffset, e->Owner->pZ};
    }
    e->Pos = {centre.x + TransformResult.x, centre.y + TransformResult.y, centre.z + TransformResult.z};
}

// The orbit offset at an unchanging OrbitAngle serves as the level step. Gravity comes off before
// the move: a Velocity.y of 100 with a Gravity of 10 rises 90, then 80.
void Projectile(cASSAEFFECT* e) {
    OrbitOffsetAt(e, e->OrbitAngle);
    e->Pos.x += e->OrbitOffset.x;
    e->Pos.z += e->OrbitOffset.z;
    e->Velocity.y -= e->Gravity;
    e->Pos.y += e->Velocity.y;
}

void Spin(cASSAEFFECT* e, bool withOwner) {
    if (e->SpinSpeed.x) {
        e->SpinAngle.x += e->SpinSpeed.x;
        e->Angle.x = (e->SpinAngle.x + 1024) & ANGLE_MASK;
    }
    if (e->SpinSpeed.y) {
        // SPIN_HOLD keeps Angle.y tied to SpinAngle.y without advancing it; a speed of 0 would
        // leave Angle.y untouched.
        if (e->SpinSpeed.y != SPIN_HOLD) e->SpinAngle.y += e->SpinSpeed.y;
        e->Angle.y = (e->SpinAngle.y + 1024) & ANGLE_MASK;
    }
    if (e->SpinSpeed.z) {
        e->SpinAngle.z += e->SpinSpeed.z;
        e->Angle.z = (e->SpinAngle.z + 1024) & ANGLE_MASK;
    }
    // Replaces the whole position, so an orbit or velocity move made earlier in the same step is
    // dropped.
    if (withOwner && e->Owner) e->Pos = {e->Owner->pX, e->Owner->pY + e->HeightOffset, e->Owner->pZ};
}

// Shrink (-1) or grow (+1); without a life there is no step to take.
void Resize(cASSAEFFECT* e, int sign) {
    if (e->Life == 0 && (e->SizeStepW == 0 || e->SizeStepH == 0)) return;
    // The step is set once from the starting size: a width of 200 with a Life of 50 gives 4, so 50
    // steps shrink it to 0 or grow it to 400.
    if (e->SizeStepW == 0) e->SizeStepW = e->SizeW / e->Life;
    if (e->SizeStepH == 0) e->SizeStepH = e->SizeH / e->Life;
    e->SizeW += sign * e->SizeStepW;
    e->SizeH += sign * e->SizeStepH;
}

// StartPos is the target. The distance is latched on the first call, so the stride stays even, and
// each axis stops by itself inside the 500 window: from 0 to 5000 in 10 steps it moves 500 at a
// time and rests at 4500.
void Home(cASSAEFFECT* e) {
    if (e->HomingSteps == 0) return;
    if (!e->HomingLatched) {
        e->MoveDelta = {e->StartPos.x - e->Pos.x, e->StartPos.y - e->Pos.y, e->StartPos.z - e->Pos.z};
        e->HomingLatched = 1;
    }
    auto axis = [e](int32_t& pos, int start, int delta) {
        if (pos < start - 500 || pos >= start + 500) pos += delta / e->HomingSteps;
    };
    axis(e->Pos.x, e->StartPos.x, e->MoveDelta.x);
    axis(e->Pos.z, e->StartPos.z, e->MoveDelta.z);
    axis(e->Pos.y, e->StartPos.y, e->MoveDelta.y);
}

void StickToOwner(cASSAEFFECT* e) {
    if (!OwnerOrEnd(e)) return;
    const smUNIT* o = e->Owner;
    if (!e->FollowLatched) {
        e->MoveDelta = {o->pX - e->Pos.x, o->pY - e->Pos.y + e->HeightOffset, o->pZ - e->Pos.z};
        e->FollowLatched = 1;
    }
    e->Pos = {o->pX + e->MoveDelta.x, o->pY + e->MoveDelta.y + e->HeightOffset, o->pZ + e->MoveDelta.z};
    e->Angle.y = (-2048 - o->angleY) & ANGLE_MASK;
}

} // namespace

// The schedule runs before MoveCode is read, so a switched motion acts in the same step. The flag
// motions then run in a fixed order, later ones building on or replacing the Pos left by earlier
// ones.
int MoveLiveEffect(cASSAEFFECT* e) {
    if (!e) return 0;
    UpdateEffectBySkill(e);
    UpdateEffectByCode(e);
    for (int i = 0; i < EFFECT_SCHEDULE_MAX; ++i)
        if (e->MoveSchedFrame[i] != 0 && e->MoveSchedFrame[i] == e->Frame) e->MoveCode = e->MoveSchedCode[i];

    if (e->FaceMode == FACE_MODE_LINE) {
        e->LineDir.x += e->LineDirStep.x;
        e->LineDir.y += e->LineDirStep.y;
        e->LineDir.z += e->LineDirStep.z;
    } else if (e->FaceMode == FACE_MODE_RIBBON) {
        // Added before the motion below, so the ribbon gets the position the previous step ended
        // on.
        e->TraceList.AddPoint(&e->Pos);
    }

    const int32_t code = e->MoveCode;
    if (code == MOVE_TURN_AROUND_CENTRE) {
        TurnAroundCentre(e);
        return 1;
    }
    if (code == MOVE_PROJECTILE) {
        Projectile(e);
        return 1;
    }
    const bool withOwner = HasField(code, MOVE_WITH_OWNER);
    if (HasField(code, MOVE_ORBIT)) {
        e->OrbitAngle += e->OrbitSpeed;
        OrbitOffsetAt(e, e->OrbitAngle);
        const bool onOwner = withOwner && e->Owner;
        // x and z are set afresh from the centre, so with MOVE_VELOCITY only the y part adds up
        // over the steps.
        e->Pos.x = (onOwner ? e->Owner->pX : e->StartPos.x) + e->OrbitOffset.x;
        e->Pos.z = (onOwner ? e->Owner->pZ : e->StartPos.z) + e->OrbitOffset.z;
    }
    if (HasField(code, MOVE_VELOCITY)) {
        e->Pos.x += e->Velocity.x;
        e->Pos.y += e->Velocity.y;
        e->Pos.z += e->Velocity.z;
    }
    if (HasField(code, MOVE_SPIN)) Spin(e, withOwner);
    if (HasField(code, MOVE_DRIFT)) {
        RandomAngles(e);
        DriftEffect(e);
    }
    if (HasField(code, MOVE_SHRINK)) Resize(e, -1);
    if (HasField(code, MOVE_GROW)) Resize(e, 1);
    if (HasField(code, MOVE_HOME)) Home(e);
    if (code == MOVE_STICK_TO_OWNER) StickToOwner(e);
    return 1;
}

// Pos is shifted but StartPos is not, so MOVE_ORBIT without an owner still circles the old centre.
int SetEffectOrbit(cASSAEFFECT* e, int radius, int angle) {
    if (!e) return 0;
    e->OrbitAngle = angle;
    e->OrbitRadius.z = radius;
    const int a = angle & ANGLE_MASK;
    const int32_t s = SinTable[a], c = CosTable[a];
    e->Pos.x += int32_t(uint32_t(Mul32(radius, s)) + uint32_t(c)) >> 16;
    e->Pos.z += int32_t(uint32_t(Mul32(radius, c)) - uint32_t(s)) >> 16;
    return 1;
}

// Shifts Pos once by ScatterVec turned to a random heading. The angles stay in the effect, and a
// later MOVE_DRIFT reuses them.
int ScatterEffect(cASSAEFFECT* e) {
    if (!e) return 0;
    RandomAngles(e);
    smRotatePoint(e->ScatterVec.x, e->ScatterVec.y, e->ScatterVec.z, e->Angle.x, e->Angle.y, 0);
    e->Pos.x += TransformResult.x;
    e->Pos.y += TransformResult.y;
    e->Pos.z += TransformResult.z;
    return 1;
}

int DriftEffect(cASSAEFFECT* e) {
    if (!e) return 0;
    // The angles index the tables directly below, so they must be masked first.
    e->Angle.x &= ANGLE_MASK;
    e->Angle.y &= ANGLE_MASK;
    e->Angle.z &= ANGLE_MASK;
    // The shift brings the entries to a scale of 8192, which the >> 13 takes out again: 32768 >> 2
    // = 8192, and 100 * 8192 >> 13 = 100. The smaller scale leaves more room before a product
    // overflows.
    auto sin = [](int a) { return SinTable32K[a] >> 2; };
    auto cos = [](int a) { return CosTable32K[a] >> 2; };
    const smVEC3& v = e->Velocity;
    const int ax = e->Angle.x, ay = e->Angle.y, az = e->Angle.z;
    // Velocity is turned about z, then x, then y; it is only read, so its own axes stay fixed from
    // step to step.
    const int x1 = ((v.x * cos(az)) >> 13) - ((v.y * sin(az)) >> 13);
    const int y1 = ((v.y * cos(az)) >> 13) + ((v.x * sin(az)) >> 13);
    const int y2 = ((y1 * cos(ax)) >> 13) - ((v.z * sin(ax)) >> 13);
    const int z2 = ((v.z * cos(ax)) >> 13) + ((y1 * sin(ax)) >> 13);
    const int x3 = ((x1 * cos(ay)) >> 13) + ((z2 * sin(ay)) >> 13);
    const int z3 = ((z2 * cos(ay)) >> 13) - ((x1 * sin(ay)) >> 13);
    e->Pos.x += x3;
    e->Pos.y += y2;
    e->Pos.z += z3;
    return 1;
}
