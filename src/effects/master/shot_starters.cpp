// The shot and projectile starters.
#include "effects/master/shot_starters.h"

#include "base/random_range.h"
#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/shelltom.h"
#include "effects/skill/tier3_shots.h"
#include "effects/skill/tier5_effects.h"
#include "effects/skill/weapon_glows.h"
#include "engine/fog_lights.h"
#include "units/unit.h"

namespace {

// Turns a request for a shot, given as points, coordinates or units, into live effects. The
// coordinate and unit forms convert their input and hand it to the point forms, which start an
// effect class directly or through StartPartShot, and some add scripts, lights or spark lines at
// the ends. A result of 0 means the input was refused or a bone was not found. A result of 1 means
// only that the start was asked for, because what the effect makers return is not passed on.
constexpr int FALL_FROM = 100000;
constexpr int FALL_TO = 5000;
constexpr int BEAM_BONE_FRAME = 198400;
constexpr int BEAM_FROM = 50000;
constexpr int BEAM_TO = 5000;
constexpr int BEAM_SPREAD = 20000;
constexpr int GALAXY_RING = 1280;
constexpr int GALAXY_FALL = 20000;
constexpr int PIERCING_ICE_UP = 5000;
constexpr int PIERCING_ICE_AHEAD = 640;

const char* const ColumnOfWaterModels[4] = {"ColumnOfWaterLV_123.ASE", "ColumnOfWaterLV_456.ASE",
                                            "ColumnOfWaterLV_789.ASE", "ColumnOfWaterLV_10.ASE"};

// Shared way into cASSAPARTSHOT, where the kind picks the look. The pointers go on unchecked and
// the result is 1 in every case, so a starter that must refuse null has to test before calling.
int StartPartShot(const smVEC3* from, const smVEC3* to, int kind) {
    StartClassEffect<cASSAPARTSHOT>(from, to, kind);
    return 1;
}

smVEC3 PointOf(int x, int y, int z) {
    return {x, y, z};
}

// An animated line of sparks from one point to the other.
void StartSparkLine(const smVEC3& from, const smVEC3& to) {
    cASSAEFFECT* e = MakeFileEffect(100, "spark01_01.bmp", nullptr, &from, 0);
    if (!e) return;
    LoadEffectFrameTextures(e);
    e->AniDelay = 3;
    e->Face.r = e->Face.g = e->Face.b = e->Face.a = 255;
    e->SizeW = 5000;
    e->FaceMode = FACE_MODE_LINE;
    // LineDir holds the offset to the far end, not the end point itself: from x 100 to x 400 gives
    // 300. Passing the end point would aim the line wrongly everywhere but at the world origin.
    e->LineDir = {to.x - from.x, to.y - from.y, to.z - from.z};
}

} // namespace

int StartFireShot(const smVEC3* from, const smVEC3* to) {
    return StartPartShot(from, to, SHOT_FIRE);
}
int StartIceShot(const smVEC3* from, const smVEC3* to) {
    return StartPartShot(from, to, SHOT_ICE);
}
int StartFireShot(int x1, int y1, int z1, int x2, int y2, int z2) {
    // Both points are locals, so the shot has to take what it needs from them before the call
    // returns; the same holds for the other starters that build their points here.
    const smVEC3 from = PointOf(x1, y1, z1), to = PointOf(x2, y2, z2);
    return StartFireShot(&from, &to);
}
int StartIceShot(int x1, int y1, int z1, int x2, int y2, int z2) {
    const smVEC3 from = PointOf(x1, y1, z1), to = PointOf(x2, y2, z2);
    return StartIceShot(&from, &to);
}
int StartFireShot(smUNIT* from, smUNIT* to) {
    if (!from || !to) return 0;
    return StartFireShot(from->pX, from->pY, from->pZ, to->pX, to->pY, to->pZ);
}
int StartIceShot(smUNIT* from, smUNIT* to) {
    if (!from || !to) return 0;
    return StartIceShot(from->pX, from->pY, from->pZ, to->pX, to->pY, to->pZ);
}

int StartDeadLayShot(const smVEC3* from, const smVEC3* to) {
    if (!from || !to) return 0;
    StartPartShot(from, to, SHOT_RAY);
    StartScriptAt("DeadLayStart1", *from);
    StartScriptAt("DeadLayHit1", *to);
    return 1;
}

int StartFireJavelinShot(const smVEC3* from, const smVEC3* to) {
    return StartPartShot(from, to, SHOT_FIRE_JAVELIN);
}

int StartFallingSpark(smUNIT* unit) {
    if (!unit) return 0;
    // Both heights count from the unit's own pY, so the spark falls 95000 straight down and ends
    // 5000 above that height, wherever the unit stands.
    const smVEC3 from{unit->pX, unit->pY + FALL_FROM, unit->pZ};
    const smVEC3 to{unit->pX, unit->pY + FALL_TO, unit->pZ};
    return StartPartShot(&from, &to, SHOT_CHAIN_SPARK);
}

int StartBoneBeamRain(smUNIT* unit) {
    smVEC3 bone{};
    // The bone is looked up at a fixed frame, not the one the unit is playing, so the beams start
    // from the same pose each time. A failed lookup starts nothing.
    if (!unit || !GetUnitMeshPointAt(unit, "bip01 s01", BEAM_BONE_FRAME, unit->angleX, unit->angleZ, &bone))
        return 0;
    // Only x and z come from the bone. The height is taken from the unit, which keeps the top
    // 45000 above the ends whatever the pose.
    const smVEC3 top{bone.x, unit->pY + BEAM_FROM, bone.z};
    const int bottom = unit->pY + BEAM_TO;
    // The four ends form a cross round the bone, 20000 out along z and x, so the beams spread from
    // one top point.
    const smVEC3 ends[4] = {{bone.x, bottom, bone.z - BEAM_SPREAD},
                            {bone.x, bottom, bone.z + BEAM_SPREAD},
                            {bone.x + BEAM_SPREAD, bottom, bone.z},
                            {bone.x - BEAM_SPREAD, bottom, bone.z}};
    for (const smVEC3& end : ends)
        StartPartShot(&top, &end, SHOT_LIGHT_ORB);
    return 1;
}

int StartColumnOfWaterShot(const smVEC3* from, const smVEC3* to, int level) {
    if (!from || !to || level < 1 || level > 10) return 0;
    // Three levels share a model and level 10 has the last to itself: level 3 gives index 0, level
    // 4 gives 1, level 10 gives 3. The range check above keeps the index inside the four names.
    cASSAEFFECT* column = MakeFileEffect(0, ColumnOfWaterModels[(level - 1) / 3], nullptr, from, 0);
    if (column) {
        column->AniCount = 20;
        column->AniDelay = 4;
        column->MoveCode = int32_t(MOVE_SPIN);
        column->SpinSpeed.y = -50;
    }
    // The slot is searched for after the column is made, so the search sees the slots as the
    // column left them. The shot starts even when no column could be made and is then handed null.
    const int slot = FindFreeEffectSlot();
    auto* shot = new cASSAPARTSHOT();
    shot->StartWithModel(from, to, column, SHOT_COLUMN_OF_WATER);
    StoreClassEffect(slot, shot);
    return 1;
}

int StartLightningStrike(const smVEC3* from, const smVEC3* to) {
    if (!from || !to) return 0;
    StartScriptAt("LightStart1", *from);
    StartScriptAt("LightHit1", *to);
    StartLightAt(*to, 255, 255, 255, 255, 150, 2);
    // Two separate line effects are laid over the same path. Either may fail to be made without
    // stopping the strike.
    StartSparkLine(*from, *to);
    StartSparkLine(*from, *to);
    return 1;
}
int StartLightningStrike(int x1, int y1, int z1, int x2, int y2, int z2) {
    const smVEC3 from = PointOf(x1, y1, z1), to = PointOf(x2, y2, z2);
    return StartLightningStrike(&from, &to);
}

int StartShelltomShotType1(const smVEC3* from, const smVEC3* to) {
    StartClassEffect<AssaShelltomShot>(from, to, 1);
    return 1;
}

int StartBombShot(const smVEC3* from, const smVEC3* to) {
    StartClassEffect<AssaSkill3BombShot>(from, to);
    return 1;
}

int StartBombShotExplosion(const smVEC3* point) {
    if (!point) return 0;
    for (int i = 0; i < 3; ++i) {
        // Drawn anew for each piece, so the three scatter differently: sideways to either side,
        // always upward at first, with a drift that is always downward.
        const float velocity[3] = {float(RandomRange(-1200, 1199)), float(RandomRange(800, 1299)),
                                   float(RandomRange(-1200, 1199))};
        const float drift[3] = {0.0f, float(RandomRange(-670, -171)), 0.0f};
        // The pieces of the bomb's own explosion take the class's hit start, which lives longer
        // than the monsters' thrown bombs.
        const int slot = FindFreeEffectSlot();
        auto* piece = new AssaSkill3BombShotExplision();
        piece->StartHit(point, velocity, drift);
        StoreClassEffect(slot, piece);
    }
    StartScriptAt("Skill3ArcherBombShotHit1", *point);
    StartLightAt(*point, 255, 150, 50, 255, 200, 2);
    return 1;
}
int StartBombShotExplosion(int x, int y, int z) {
    const smVEC3 at = PointOf(x, y, z);
    return StartBombShotExplosion(&at);
}

int StartElementalShot(const smVEC3* from, const smVEC3* to) {
    StartClassEffect<AssaSkill3ElementalShot>(from, to, 0);
    return 1;
}

int StartLightningJavelin(const smVEC3* from, const smVEC3* to) {
    StartClassEffect<AssaSkill3LightingJavelin>(from, to);
    return 1;
}

int StartLightningJavelinShort(const smVEC3* from, const smVEC3* to) {
    const int slot = FindFreeEffectSlot();
    // Built by hand because this form needs StartShort in place of the start that StartClassEffect
    // runs.
    auto* javelin = new AssaSkill3LightingJavelin();
    javelin->StartShort(from, to);
    StoreClassEffect(slot, javelin);
    return 1;
}

int StartPerforationShot(const smVEC3* from, const smVEC3* to) {
    StartClassEffect<AssaSkill3Perforation>(from, to);
    return 1;
}

int StartCircleTrapShot(const smVEC3* from, const smVEC3* to, int value) {
    StartClassEffect<AssaCircleTrapShot>(from, to, value);
    return 1;
}
int StartCircleTrapShot(int x1, int y1, int z1, int x2, int y2, int z2, int kind) {
    const smVEC3 from = PointOf(x1, y1, z1), to = PointOf(x2, y2, z2);
    return StartCircleTrapShot(&from, &to, kind);
}

int StartGalaxyCoupEffect(smUNIT*, smVEC3* point, int count) {
    // Also keeps the division below from meeting a zero count.
    if (!point || count < 1) return 0;
    // A full turn is 4096, so a count of 4 gives steps of 1024, a quarter turn each.
    const int step = 4096 / count;
    for (int k = 0; k < count; ++k) {
        smRotatePoint(0, GALAXY_RING, 0, 0, 0, (k * step) & ANGLE_MASK);
        // Each offset is added to the point the previous one reached, so the hits walk round the
        // sides of a polygon instead of sitting at equal distance from a centre. The caller's own
        // point is moved, so pass a copy if the original is still needed.
        point->x += TransformResult.x;
        point->y += TransformResult.y;
        point->z += TransformResult.z;
        const smVEC3 from{point->x, point->y + GALAXY_FALL, point->z};
        // The last argument grows by 10 with each hit: 0, 10, 20, 30 for a count of 4.
        StartClassEffect<AssaSkill5GalaxyCoup>(&from, point, 10 * k);
    }
    return 1;
}

// Only the unit is required; the target is handed to the effect as it came, null included.
int StartPiercingIceShot(smUNIT* unit, smUNIT* target) {
    if (!unit) return 0;
    float velocity[3] = {0.0f, 0.0f, 0.0f};
    // With a hit count of 1 the velocity stays zero. Any other count gives a push along the unit's
    // facing turned by 512, an eighth of a turn; the mask wraps the sum back into one turn.
    if (unit->motionHitCount != 1) {
        smRotatePoint(0, 0, PIERCING_ICE_AHEAD, 0, (unit->angleY + 512) & ANGLE_MASK, 0);
        velocity[0] = float(TransformResult.x) * 25.0f / 256.0f;
        velocity[2] = float(TransformResult.z) * 2.0f / 256.0f;
    }
    const smVEC3 from{unit->pX, unit->pY + PIERCING_ICE_UP, unit->pZ};
    StartClassEffect<AssaSkill5PiercingIce>(&from, target, velocity, 0);
    return 1;
}
