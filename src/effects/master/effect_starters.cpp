// The starter family's shared shapes, and the script a character wears over its head.
#include "effects/master/effect_starters.h"

#include "base/random_range.h"
#include "effects/master/skill_effects.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/part_shots.h"
#include "engine/fog_lights.h"
#include "engine/model.h"
#include "units/unit.h"

namespace {

constexpr uint32_t SOUL_SHOCK = 0x10020003;
constexpr int SOUL_SHOCK_AHEAD = 6144;
constexpr int RIDING_FACE_DELAY = 60;
constexpr int RIDING_FACE_FRAMES = 20;
constexpr int RIDING_FACE_FRAME_STEPS = 6;
constexpr int RIDING_FACE_UP = 1000;
constexpr int HIT_BURST_SPARKS = 5;
constexpr const char* LEFT_HAND_BONE = "Bip01 L Hand";
// Where a hand effect goes on a unit whose model lacks the hand.
constexpr int HAND_FALLBACK_UP = 10000;

} // namespace

// LastEffectSlot is overwritten even when creation fails, so a caller that reads it afterwards
// sees a negative value and not the slot of an earlier effect. The pointer is read back from
// LiveEffectTable, which holds the effect.
cASSAEFFECT* MakeFileEffect(int life, const char* fileName, smUNIT* owner, const smVEC3* point, int height,
                            int blendType) {
    LastEffectSlot = CreateFileEffect(life, fileName, owner, point, height, blendType);
    return LastEffectSlot >= 0 ? LiveEffectTable[LastEffectSlot] : nullptr;
}

// smRotatePoint leaves its result in the shared TransformResult, so it must be read before
// anything else rotates a point. The height part of a tilted rotation is dropped: tilting shortens
// the horizontal reach but never raises the point.
smVEC3 PointAheadOfUnit(const smUNIT* unit, int distance, int turn, bool tilted) {
    smRotatePoint(0, 0, distance, tilted ? unit->angleX : 0, (unit->angleY + turn) & ANGLE_MASK, 0);
    return {unit->pX + TransformResult.x, unit->pY, unit->pZ + TransformResult.z};
}

bool GetUnitMeshPoint(smUNIT* unit, const char* meshName, smVEC3* out) {
    return unit && GetUnitMeshPointAt(unit, meshName, unit->frame, unit->angleX, unit->angleZ, out);
}

bool GetUnitMeshPointAt(smUNIT* unit, const char* meshName, int frame, int angleX, int angleZ, smVEC3* out) {
    if (!unit || !unit->bodyModel || !meshName || !out) return false;
    smMESH* mesh = unit->bodyModel->FindMesh(meshName);
    // The bone chain has to be posed for this frame before worldMatrix is read, or the matrix
    // would describe an earlier pose. The output is written after the last check, which keeps it
    // unchanged on failure.
    if (!mesh || !AnimateBoneChain(mesh, frame, angleX, unit->angleY, angleZ)) return false;
    const smMAT256& w = mesh->worldMatrix;
    // The matrix keeps height in its third component.
    *out = {unit->pX + w.m[3][0], unit->pY + w.m[3][2], unit->pZ + w.m[3][1]};
    return true;
}

smVEC3 GetLeftHandPoint(smUNIT* unit) {
    smVEC3 at{};
    if (GetUnitMeshPointAt(unit, LEFT_HAND_BONE, unit->frame, 0, 0, &at)) return at;
    return {unit->pX, unit->pY + HAND_FALLBACK_UP, unit->pZ};
}

smVEC3 UnitPosition(const smUNIT* unit) {
    return {unit->pX, unit->pY, unit->pZ};
}

smVEC3 UnitDrawnPosition(const smUNIT* unit) {
    // Mend: a unit not drawn since its record was set up has no drawn place, and the cleared one
    // would put the effect at the world's origin, far from the unit; its position stands in.
    if (!unit->drawnPlaced) return UnitPosition(unit);
    return {unit->drawnX, unit->drawnY, unit->drawnZ};
}

cASSAEFFECT* StartRidingFace(smUNIT* unit, const char* fileName, int life) {
    const smVEC3 at = UnitPosition(unit);
    // The face is created from a point without an owner, and the owner is attached afterwards
    // together with the offset it rides at. Its 20 frames of 6 steps take 120 steps once the wait
    // of 60 is over.
    cASSAEFFECT* e = MakeFileEffect(life, fileName, nullptr, &at, 0);
    if (!e) return nullptr;
    e->Frame = -RIDING_FACE_DELAY;
    e->AniCount = RIDING_FACE_FRAMES;
    e->AniDelay = RIDING_FACE_FRAME_STEPS;
    e->MoveCode = MOVE_STICK_TO_OWNER;
    e->Owner = unit;
    e->FollowLatched = 1;
    e->MoveDelta = {0, RIDING_FACE_UP, 0};
    return e;
}

int StartSparkHitBurst(const smVEC3* point, const char* script) {
    if (!point) return 0;
    for (int i = 0; i < HIT_BURST_SPARKS; ++i) {
        const int slot = FindFreeEffectSlot();
        auto* spark = new cASSAPARTSPARK();
        spark->Start(point);
        // Without a free slot StoreClassEffect has already destroyed the spark, so its Frame may
        // be touched only through this check. The light and the script below do not depend on the
        // sparks, and the result is 1 even if none was stored.
        if (StoreClassEffect(slot, spark)) spark->Frame = RandomRange(0, 20);
    }
    StartLightAt(*point, 255, 255, 255, 255, 100, 2);
    StartScriptAt(script, *point);
    return 1;
}

void StartLightAt(const smVEC3& point, int red, int green, int blue, int alpha, int strength, int fadeStep) {
    StartFadingLight(point.x, point.y, point.z, red, green, blue, alpha, strength, fadeStep);
}

int StartScriptAt(const char* script, const smVEC3& point, float delay) {
    return StartParticleScript(script, point.x, point.y, point.z, delay);
}

void TurnScriptAtRandom(int emitter) {
    if (emitter == -1) return;
    AttachParticleScript(emitter, RandomRange(0, 511), RandomRange(0, 4095), RandomRange(0, 511));
}

int StartScriptOnChar(const char* script, smUNIT* unit, uint32_t code) {
    if (!script || !unit) return 0;
    smVEC3 at{unit->pX, unit->pY, unit->pZ};
    // This one code moves the script 6144 along the unit's heading, untilted; other codes keep it
    // over the unit's own position. The place is computed once, so the script is not moved along
    // here if the unit walks on.
    if (code == SOUL_SHOCK) at = PointAheadOfUnit(unit, SOUL_SHOCK_AHEAD, 0, false);
    StartParticleScript(script, at.x, at.y + SCRIPT_OVER_HEAD, at.z, 0.0f);
    return 1;
}
