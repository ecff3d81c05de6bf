/*
 * Gives skill effects their common steps: binding to an owner, deciding when to end, homing a ball
 * on a unit, finding points on a posed skeleton, aiming a flight, and drawing models and faces. An
 * effect on a character calls SetOwner at its start, then in Main FollowPlayerRecord before
 * OwnerEndTest, and ScriptEnded while the tail runs. Unit slots can change hands, so a pointer is
 * checked against a stored server id. Faces are queued into the shared MainPipeline between
 * BeginSkillEffectFaces and EndSkillEffectFaces.
 */
#include "effects/skill/skill_effect.h"

#include "effects/objects/particle_scripts.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "units/unit.h"
#include "world/field_record.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t FACE_SIDE_PLANES = 60;
constexpr int HOMING_BALL_LIFE = 2000;

} // namespace

void cAssaSkillEffect::SetOwner(smUNIT* owner) {
    Owner = owner;
    OwnerIsPlayer = owner && owner == PlayerUnit ? 1 : 0;
    OwnerId = owner ? owner->serverId : 0;
}

// Pointer and id move together. With no player Owner becomes null, which OwnerEndTest treats as a
// gone owner, so this call must come before that test.
void cAssaSkillEffect::FollowPlayerRecord() {
    if (!OwnerIsPlayer || Owner == PlayerUnit) return;
    Owner = PlayerUnit;
    OwnerId = PlayerUnit ? PlayerUnit->serverId : 0;
}

bool cAssaSkillEffect::OwnerEndTest(bool extraHolds, bool stopEmitOnly) {
    // Without this return the code below would put Frame back to Life - 140 on each call, and the
    // effect would not run out.
    if (Ending) return false;
    const smUNIT* o = Owner;
    // Mend: the loaded-model flag alone would keep an effect on a table slot that a later unit
    // took over, so it would follow a stranger; the slot must still hold the unit it started on.
    const bool sameOwner = o && (OwnerIsPlayer || (o->inUse && o->serverId == OwnerId));
    if (Frame <= Life - SKILL_EFFECT_TAIL && sameOwner && !IsUnitDead(o) && !IsUnitInTown(o) && extraHolds)
        return true;
    // Jumps to the start of the tail whatever the cause: with Life 1000, an owner that dies at
    // frame 200 sends Frame to 860. Script keeps its index so that ScriptEnded can watch it fade.
    Frame = Life - SKILL_EFFECT_TAIL;
    if (Script != -1) {
        if (stopEmitOnly)
            StopParticleEmit(Script);
        else
            StopParticleScript(Script);
    }
    Ending = 1;
    return false;
}

bool cAssaSkillEffect::ScriptEnded() {
    if (Ending && Script != -1 && !IsParticleScriptAlive(Script)) Script = -1;
    return Ending && Script == -1;
}

void cAssaSkillEffect::FollowOwnerWithScript(int script, int height) const {
    if (script == -1 || !Owner) return;
    MoveParticleScript(script, float(Owner->pX), float(Owner->pY + height), float(Owner->pZ));
    ShowParticleScript(script, Owner->drawnCount ? 1 : 0);
}

void cAssaHomingBall::StartBall(const smVEC3* from, smUNIT* target, const float* velocity, int delay,
                                const char* script, const char* script2) {
    if (!from) return;
    FlightPos[0] = float(from->x);
    FlightPos[1] = float(from->y);
    FlightPos[2] = float(from->z);
    TargetUnit = target;
    TargetId = KeptUnitId(target);
    if (velocity) std::copy(velocity, velocity + 3, FlightVelocity);
    if (script) Script = StartParticleScript(script, from->x, from->y, from->z, 0.0f);
    if (script2) Script2 = StartParticleScript(script2, from->x, from->y, from->z, 0.0f);
    Life = HOMING_BALL_LIFE;
    // A negative Frame is the wait: with a delay of 30 it starts at -30, so BallStep's limit of
    // 100 counts from the launch and not from the start.
    Frame = -delay;
}

// FlightVelocity is in map units per step and FlightPos in position units, 256 to one. On arrival
// Script stops emitting and is forgotten, while Script2 is left for BallBurst.
bool cAssaHomingBall::BallStep(bool& targetHere) {
    // Mend: the target is a slot of the unit table; once it holds another unit (or none) the
    // ball would home on a stranger, so a target gone from the table ends the flight here.
    targetHere = IsKeptUnit(TargetUnit, TargetId);
    float d[3] = {};
    float dist = 0.0f;
    if (targetHere) {
        const smUNIT* t = TargetUnit;
        d[0] = (float(t->pX) - FlightPos[0]) / 256.0f;
        d[1] = (float(t->pY + t->height / 2) - FlightPos[1]) / 256.0f;
        d[2] = (float(t->pZ) - FlightPos[2]) / 256.0f;
        dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    // Leaving here under 15 map units also keeps dist above zero for the division below.
    if (!targetHere || dist < 15.0f || Frame > 100) {
        StopParticleEmit(Script);
        Frame = Life;
        Script = -1;
        return true;
    }
    // Adds one map unit per step toward the target on top of the old direction, so the ball
    // curves. Above 10 the speed is cut: flying straight, 9.5 grows to 10.5 and drops to 9.45.
    // Within 100 map units the stronger brake pulls it toward about 5.7.
    for (int i = 0; i < 3; ++i)
        FlightVelocity[i] += d[i] / dist;
    if (dist < 100.0f)
        for (float& v : FlightVelocity)
            v *= 0.85f;
    if (std::sqrt(FlightVelocity[0] * FlightVelocity[0] + FlightVelocity[1] * FlightVelocity[1] +
                  FlightVelocity[2] * FlightVelocity[2]) > 10.0f)
        for (float& v : FlightVelocity)
            v *= 0.9f;
    for (int i = 0; i < 3; ++i)
        FlightPos[i] += FlightVelocity[i] * 256.0f;
    if (Script != -1) SetParticleScriptPos(Script, FlightPos[0], FlightPos[1], FlightPos[2]);
    if (Script2 != -1) MoveParticleScript(Script2, FlightPos[0], FlightPos[1], FlightPos[2]);
    return false;
}

void cAssaHomingBall::BallBurst(const char* hitScript) {
    if (Script2 == -1) return;
    StopParticleScript(Script2);
    StopParticleEmit(Script2);
    Script2 = -1;
    StartParticleScript(hitScript, int(FlightPos[0]), int(FlightPos[1]), int(FlightPos[2]), 0.0f);
}

uint32_t KeptUnitId(const smUNIT* unit) {
    return unit ? unit->serverId : 0;
}

// The player's record passes whatever id was stored. Another slot needs both inUse and the id, so
// a freed slot fails even if its old id is still in it.
bool IsKeptUnit(const smUNIT* unit, uint32_t id) {
    return unit && (unit == PlayerUnit || (unit->inUse && unit->serverId == id));
}

bool IsUnitDead(const smUNIT* unit) {
    return !unit || !unit->motion || unit->motion->stateCode == MOTION_STATE_DIE;
}

bool IsUnitInTown(const smUNIT* unit) {
    const sFIELD* field = GetUnitField(unit);
    return field && field->FieldType == FIELD_TYPE_TOWN;
}

bool GetSkillBonePoint(smUNIT* unit, smMESH* bone, smVEC3* out, bool ownerAngles) {
    if (!unit || !bone || !out) return false;
    // The bone must be posed before BoneSpacePoint reads it. That call gives an offset from the
    // unit, hence the added position; on failure out is left as it was.
    if (!AnimateBoneChain(bone, unit->frame, ownerAngles ? unit->angleX : 0, unit->angleY,
                          ownerAngles ? unit->angleZ : 0))
        return false;
    int p[3];
    BoneSpacePoint(bone, 0, 0, 0, p);
    *out = {unit->pX + p[0], unit->pY + p[1], unit->pZ + p[2]};
    return true;
}

bool GetHandSpacePoint(smUNIT* unit, bool leftHand, int x, int y, int z, smVEC3* out) {
    if (!unit || !out) return false;
    smMESH* bone = leftHand ? unit->leftHand.bone : unit->rightHand.bone;
    if (!bone || !AnimateBoneChain(bone, unit->frame, unit->angleX, unit->angleY, unit->angleZ)) return false;
    int p[3];
    BoneSpacePoint(bone, x, y, z, p);
    *out = {unit->pX + p[0], unit->pY + p[1], unit->pZ + p[2]};
    return true;
}

SkillFlight AimSkillFlight(const smVEC3& from, const smVEC3& to, int speed) {
    smAnglesTo(from.x, from.y, from.z, to.x, to.y, to.z);
    SkillFlight f{};
    // The angles are copied out of TransformResult before smRotatePoint overwrites it with the
    // step, a vector of length speed along z turned by them.
    f.angle = {TransformResult.x & ANGLE_MASK, TransformResult.y & ANGLE_MASK, 0};
    smRotatePoint(0, 0, speed, f.angle.x, f.angle.y, 0);
    f.step = TransformResult;
    return f;
}

bool SkillFlightArrived(const smVEC3& at, const smVEC3& destination, int mapUnits) {
    // Converting before subtracting avoids integer overflow between far points. The test is
    // strict: 2560 position units are 10 map units, which counts as arrived for mapUnits 11 but
    // not for 10.
    const double dx = double(destination.x) - at.x, dy = double(destination.y) - at.y,
                 dz = double(destination.z) - at.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) / 256.0 < double(mapUnits);
}

void DrawSkillEffectModel(smMODEL* model, int keyFrame, const smVEC3& pos, const smROT3& angle,
                          smVEC3* cameraPos, smROT3* cameraAngle, int fade, bool allFour) {
    DrawSkillEffectModelFrame(model, keyFrame * 160, pos, angle, cameraPos, cameraAngle, fade, allFour);
}

void DrawSkillEffectModelFrame(smMODEL* model, int frameTicks, const smVEC3& pos, const smROT3& angle,
                               smVEC3* cameraPos, smROT3* cameraAngle, int fade, bool allFour) {
    if (!model || !cameraPos || !cameraAngle) return;
    const smRENDER_COLOUR saved = SaveRenderColour();
    if (fade) {
        smRENDER_COLOUR faded = saved;
        faded.a += fade;
        if (allFour) {
            faded.r += fade;
            faded.g += fade;
            faded.b += fade;
        }
        PutRenderColour(faded);
    }
    model->currentFrame = frameTicks;
    model->SetPosition(pos, angle);
    model->Render(*cameraPos, *cameraAngle);
    PutRenderColour(saved);
}

void BeginSkillEffectFaces(int material, smVEC3* cameraPos, smROT3* cameraAngle) {
    smPIPELINE& p = MainPipeline;
    p.SetMaterials(ImageMaterials);
    p.BeginFrame();
    // The flag is set on the shared material and stays on after the batch; an index of 0 or out of
    // range skips it.
    if (ImageMaterials && material > 0 && material < ImageMaterials->count)
        ImageMaterials->materials[material].twoSided = 1;
    if (cameraPos && cameraAngle)
        p.SetView(cameraPos->x, cameraPos->y, cameraPos->z, cameraAngle->x, cameraAngle->y, cameraAngle->z);
}

void EndSkillEffectFaces(bool queued) {
    if (!queued) return;
    smPIPELINE& p = MainPipeline;
    p.SetClipMask(FACE_SIDE_PLANES);
    p.ClipAndSort();
    p.ShadeVertices(0);
    p.Flush();
}

bool DrawBeamStrip(const smVEC3* a, const smVEC3* b, int width, int material) {
    if (!a || !b) return false;
    smVEC3 A = *a, B = *b;
    if (!WorldToViewPoint(&A) || !WorldToViewPoint(&B)) return false;
    const int dx = B.x - A.x, dy = B.y - A.y;
    const float length = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy));
    // Ends that meet on the screen give the strip no direction.
    if (length == 0.0f) return false;
    smPIPELINE& p = MainPipeline;
    // Mend: on a nearly full queue the strip would be queued in part (a corner, a face without its
    // texture coordinates) and still reported as queued; it is queued whole or not at all.
    if (p.vertexCount + 4 > p.vertexCapacity || p.faceCount + 2 > p.faceCapacity ||
        p.texLinkCount + 2 > PIPE_TEXLINK_MAX) {
        ++p.droppedFaces;
        return false;
    }
    // (hx, hy) is half the width along the strip, and (hy, -hx) the same turned a quarter, which
    // sets the sides. From A (0, 0) to B (100, 0) with width 20, hx is 10 and hy 0, so the corners
    // at B are (100, -10) and (100, 10).
    const int half = width / 2;
    const float hx = float(dx) / length * float(half), hy = float(dy) / length * float(half);
    float ax = float(A.x), ay = float(A.y);
    // End A is also drawn back by half the width, to x -10 in that example, while B stays put.
    // Offsets that truncate to 1 or less are skipped.
    if (std::abs(int(hx)) > 1) ax -= float(int(hx));
    if (std::abs(int(hy)) > 1) ay -= float(int(hy));
    const int16_t white[4] = {255, 255, 255, 255};
    smPIPE_VERTEX* v1 = p.QueueViewVertex(int(float(B.x) + hy), int(float(B.y) - hx), B.z, white, 0, 0, 0);
    smPIPE_VERTEX* v2 = p.QueueViewVertex(int(float(B.x) - hy), int(float(B.y) + hx), B.z, white, 0, 0, 0);
    smPIPE_VERTEX* v3 = p.QueueViewVertex(int(ax + hy), int(ay - hx), A.z, white, 0, 0, 0);
    smPIPE_VERTEX* v4 = p.QueueViewVertex(int(ax - hy), int(ay + hx), A.z, white, 0, 0, 0);
    p.AttachUV(p.QueueViewFace(v1, v2, v3, material, nullptr), 0, 0, 1, 1, 1, 0, 0);
    p.AttachUV(p.QueueViewFace(v2, v4, v3, material, nullptr), 0, 1, 1, 1, 0, 0, 0);
    return true;
}
