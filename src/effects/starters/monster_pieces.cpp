// The pieces the monster starters share.
#include "effects/starters/monster_pieces.h"

#include "effects/master/effect_starters.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/trails.h"
#include "units/unit.h"

namespace {

// Builds effects for the other starters and works out the points and angles they need. The makers
// create the effect first and set its fields afterwards, handing null back when creation failed.
// Turned points come from smRotatePoint, which leaves its answer in the shared TransformResult, so
// calling UnitPointTurned overwrites an earlier result there.
constexpr float NORMAL_SIZE = 256.0f;

} // namespace

cAssaTraceCharMeshParticle* StartBoneScript(smUNIT* unit, const char* bone, const char* script, int follow,
                                            int limit, int kind, float boneScale) {
    auto* piece = StartClassEffect<cAssaTraceCharMeshParticle>(unit, bone, script, follow, limit);
    if (!piece) return nullptr;
    piece->BoneScale = boneScale;
    if (kind) piece->Kind = kind;
    return piece;
}

cAssaMotionBlur* StartBoneTrail(smUNIT* unit, const char* bone1, const char* bone2, int steps,
                                float boneScale) {
    auto* trail = StartClassEffect<cAssaMotionBlur>(unit, bone1, bone2, steps);
    if (trail) trail->BoneScale = boneScale;
    return trail;
}

float UnitSizeFactor(const smUNIT* unit) {
    const int size = unit->smCharInfo.sizeScale;
    // A size scale of 384 gives 384 / 256 = 1.5.
    return size ? float(size) / NORMAL_SIZE : 1.0f;
}

int ModelHeading(int heading) {
    // A heading of 1024 gives -3072 before the mask, which brings negative results back into the
    // angle range.
    return (-heading - 2048) & ANGLE_MASK;
}

cASSAEFFECT* StartModelAt(const char* model, const smVEC3& point, int frames, int frameSteps, int heading,
                          int blendType) {
    cASSAEFFECT* e = MakeFileEffect(0, model, nullptr, &point, 0, blendType);
    if (!e) return nullptr;
    e->AniCount = frames;
    e->AniDelay = frameSteps;
    e->Angle.y = ModelHeading(heading);
    return e;
}

smVEC3 UnitPointTurned(const smUNIT* unit, int x, int y, int z, int ax, int ay, int az) {
    // Masking here lets callers pass negative angles or sums.
    smRotatePoint(x, y, z, ax & ANGLE_MASK, ay & ANGLE_MASK, az & ANGLE_MASK);
    return {unit->pX + TransformResult.x, unit->pY + TransformResult.y, unit->pZ + TransformResult.z};
}

smVEC3 Raised(const smVEC3& point, int dy) {
    return {point.x, point.y + dy, point.z};
}

int StartScriptFacing(const char* script, const smVEC3& point, int heading) {
    const int emitter = StartScriptAt(script, point);
    // With -1 there is no emitter to turn; the -1 still goes back to the caller.
    if (emitter != -1) AttachParticleScript(emitter, 0, heading & ANGLE_MASK, 0);
    return emitter;
}
