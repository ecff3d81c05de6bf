// The monsters' projectiles and the spark bursts two shot kinds make where they land.
#include "effects/starters/monster_shots.h"

#include "base/random_range.h"
#include "effects/master/effect_resources.h"
#include "effects/master/effect_starters.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/objects/effect_services.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/shelltom.h"
#include "effects/skill/tier3_shots.h"
#include "effects/skill/trails.h"
#include "effects/starters/monster_pieces.h"
#include "units/unit.h"

#include <cmath>

namespace {

// Launches monster projectiles by working out a start and an end or a velocity, then handing them
// to a shot class or effect object. Model shots first have their destination held to a distance
// range, carried models are built and then given to a particle shot, and ball volleys get one
// velocity per heading offset. Turned offsets pass through the shared TransformResult, so each
// must be read before the next rotation or angle call. Targets are read once at launch and passed
// as plain coordinates.
constexpr int MODEL_SHOT_BLEND = 4;
constexpr int SNAIL_SHOT_BACK = -1280;
constexpr int SNAIL_SHOT_UP = 5000;
constexpr int THORN_CRAWLER_SHOT_UP = 9000;
constexpr int TARGET_UP = 6144;
constexpr int CARRIED_SHOT_TARGET_UP = 7680;
constexpr int ARROW_UP = 7680;
constexpr int BALL_UP = 3000;
constexpr int SKY_SPARK_FROM_UP = 100000;
constexpr int SKY_SPARK_TO_UP = 5000;

// The kept-range shots: a model's bone carries the script from a point near the monster.
struct RangedShot {
    // The file given to GetEffectResource; when it gives no model, the shot is not started.
    const char* model;
    const char* bone;
    const char* script;
    bool hideModel;
};
constexpr RangedShot SnailShot{"m_snail.ase", "GeoSphere01", "Snail", true};
constexpr RangedShot ThornCrawlerShot{"m_thorncrowler.ase", "Box01", "ThornCrawler", false};

// Pulls a destination out of the kept range back to the range's edge, on the monster's own
// height. The distance is measured from the raised start point.
void KeepShotRange(const smUNIT* monster, const smVEC3& from, smVEC3* to) {
    // The sum is done in float because squares of such distances do not fit a 32-bit int: 50000
    // squared is 2,500,000,000. The 256 divided out here is multiplied back below.
    const float dx = float(to->x - from.x) / 256.0f;
    const float dy = float(to->y - from.y) / 256.0f;
    const float dz = float(to->z - from.z) / 256.0f;
    const int distance = int(std::sqrt(dx * dx + dy * dy + dz * dz) * 256.0f);
    int range = 0;
    if (distance > MONSTER_SHOT_RANGE_MAX)
        range = MONSTER_SHOT_RANGE_MAX;
    else if (distance < MONSTER_SHOT_RANGE_MIN)
        range = MONSTER_SHOT_RANGE_MIN;
    // A range of 0 means the distance was already acceptable.
    if (range) *to = PointAheadOfUnit(monster, range);
}

// The model is looked up before the range is applied, so the caller's destination stays unchanged
// when 0 is returned. Past that point the result is 1, even if no flight object could be made.
int StartRangedShot(smUNIT* monster, smVEC3* to, const RangedShot& shot, const smVEC3& from) {
    smMODEL* model = static_cast<smMODEL*>(GetEffectResource(shot.model, MODEL_SHOT_BLEND));
    if (!model) return 0;
    KeepShotRange(monster, from, to);
    auto* flight = StartClassEffect<cAssaTraceMeshDestParticle>(model, shot.bone, &from, to, shot.script);
    if (flight && shot.hideModel) flight->ModelVisible = 0;
    return 1;
}

void ThrowBall(const smVEC3& from, const float* velocity, const char* script) {
    // Each ball is given zero drift, so the velocity is the only motion passed in.
    const float drift[3] = {};
    StartClassEffect<AssaSkill3BombShotExplision>(&from, velocity, drift, script);
}

// The model a carrying shot takes along, turned along its flight.
cASSAEFFECT* StartCarriedModel(const char* file, const smVEC3& from, const smVEC3& to) {
    cASSAEFFECT* e = MakeFileEffect(0, file, nullptr, &from, 0);
    if (!e) return nullptr;
    e->Frame = 0;
    e->AniCount = 60;
    e->AniDelay = 4;
    e->MoveCode = int32_t(MOVE_SPIN);
    // The angles arrive in TransformResult and must be read before anything else rotates a point.
    smAnglesTo(from.x, from.y, from.z, to.x, to.y, to.z);
    e->Angle = {TransformResult.x, (11 - TransformResult.y) & ANGLE_MASK, 0};
    e->NoFadeIn = 1;
    e->SpinSpeed.z = 100;
    return e;
}

void StartCarryingShot(const char* file, const smVEC3& from, const smVEC3& to) {
    cASSAEFFECT* model = StartCarriedModel(file, from, to);
    // The slot is looked up only after the model is made, so the search already sees a slot the
    // model may have taken.
    const int slot = FindFreeEffectSlot();
    auto* shot = new cASSAPARTSHOT();
    shot->StartWithModel(&from, &to, model, SHOT_TWIST_JAVELIN);
    StoreClassEffect(slot, shot);
}

// Only the heading is applied, so y is a plain height above the monster and z a level distance
// ahead of it, whatever its tilt. The end point is TARGET_UP above the target's position at
// launch.
void StartShotObject(smUNIT* monster, smUNIT* target, int y, int z, int code) {
    if (!monster || !target) return;
    const smVEC3 from = UnitPointTurned(monster, 0, y, z, 0, monster->angleY, 0);
    StartShotEffectObject(from.x, from.y, from.z, target->pX, target->pY + TARGET_UP, target->pZ, code);
}

int StartPartShot(const smVEC3& from, const smVEC3& to, int kind) {
    return StartClassEffect<cASSAPARTSHOT>(&from, &to, kind) ? 1 : 0;
}

// Both scripts start together with the shot, so the one at the far end does not wait for an
// arrival. They also start when no shot was made, and the result is always 1.
int StartShotWithEnds(const smVEC3& from, const smVEC3& to, int kind, const char* atFrom, const char* atTo) {
    StartPartShot(from, to, kind);
    StartScriptAt(atFrom, from);
    StartScriptAt(atTo, to);
    return 1;
}

// One burst's look: lateMax is the upper bound for each spark's random starting Frame, and the
// colour is used for the light, not for the sparks.
struct SparkBurst {
    int sparks;
    const char* texture;
    int lateMax;
    int red, green, blue, alpha;
    const char* script;
};
constexpr SparkBurst DivineLightningBurst{5, "spark04_01.bmp", 20, 255, 255, 255, 255, "DivineLightning"};
constexpr SparkBurst ClanMonsterBurst{4, "spark01_01.bmp", 15, 200, 255, 255, 200, "ClanMonster4"};

int StartSparkBurst(const smVEC3& at, const SparkBurst& b) {
    for (int i = 0; i < b.sparks; ++i) {
        const int slot = FindFreeEffectSlot();
        auto* spark = new cASSAPARTSPARK();
        spark->StartWithTexture(&at, b.texture);
        // The spark is touched again only if it was stored. The random Frame puts the sparks at
        // different points of their run, so they do not all change in step.
        if (StoreClassEffect(slot, spark)) spark->Frame = RandomRange(0, b.lateMax);
    }
    StartLightAt(at, b.red, b.green, b.blue, b.alpha, 100, 2);
    StartScriptAt(b.script, at);
    return 1;
}

} // namespace

void StartShelltomShot(const smVEC3& from, const smVEC3& to, int type) {
    StartClassEffect<AssaShelltomShot>(&from, &to, type);
}

int StartSnailShot(smUNIT* monster, smVEC3* to) {
    if (!monster || !to) return 0;
    // The backward offset of 1280 is turned with the monster, but only its x and z are used below;
    // the height is always 5000 above the monster's position.
    smRotatePoint(0, 0, SNAIL_SHOT_BACK, monster->angleX & ANGLE_MASK, monster->angleY & ANGLE_MASK, 0);
    const smVEC3 from{monster->pX + TransformResult.x, monster->pY + SNAIL_SHOT_UP,
                      monster->pZ + TransformResult.z};
    return StartRangedShot(monster, to, SnailShot, from);
}

int StartThornCrawlerShot(smUNIT* monster, smVEC3* to) {
    if (!monster || !to) return 0;
    return StartRangedShot(monster, to, ThornCrawlerShot,
                           Raised(UnitPosition(monster), THORN_CRAWLER_SHOT_UP));
}

void StartSadnessShotSpread(smUNIT* monster) {
    if (!monster) return;
    // Seven balls thrown down from high above the point ahead.
    static constexpr int Offsets[] = {-682, -341, -227, 0, 341, 227, 682};
    // Only x and z of this point are kept; the start height is set separately, 23000 above the
    // monster.
    const smVEC3 from = UnitPointTurned(monster, 0, 0, 40960, monster->angleX, monster->angleY, 1);
    const smVEC3 start{from.x, monster->pY + 23000, from.z};
    for (const int offset : Offsets) {
        smRotatePoint(0, 0, 256, 0, (monster->angleY + offset) & ANGLE_MASK, 1);
        // The rotated length of 256 divided by 0.2 gives about 1280 of level speed against 1000
        // downward, so the balls fall at a slant. The offset changes only the direction.
        const float velocity[3] = {float(TransformResult.x) / 0.2f, -1000.0f,
                                   float(TransformResult.z) / 0.2f};
        ThrowBall(start, velocity, "IronMonsterSadnessShot");
    }
}

void StartSadnessShotFan(smUNIT* monster) {
    if (!monster) return;
    // Five level balls spread along the facing.
    static constexpr int Offsets[] = {-341, -227, 0, 341, 227};
    // The balls share one start, 7680 ahead and 10000 up, and part only through their velocities.
    const smVEC3 start = Raised(PointAheadOfUnit(monster, 7680, 0, false), 10000);
    for (const int offset : Offsets) {
        smRotatePoint(0, 0, 7680, 0, (monster->angleY + offset) & ANGLE_MASK, 0);
        // 7680 / 6 = 1280, the same level speed as in StartSadnessShotSpread, but with no downward
        // part.
        const float velocity[3] = {float(TransformResult.x) / 6.0f, 0.0f, float(TransformResult.z) / 6.0f};
        ThrowBall(start, velocity, "IronMonsterSadnessShot");
    }
}

void StartIronBombShot(smUNIT* monster) {
    if (!monster) return;
    const smVEC3 start = Raised(PointAheadOfUnit(monster, 12800, 0, false), 10000);
    smRotatePoint(0, 0, 7680, 0, monster->angleY & ANGLE_MASK, 0);
    // 7680 / 15 = 512, so this single ball is launched at well under half the speed of the fan's.
    const float velocity[3] = {float(TransformResult.x) / 15.0f, 0.0f, float(TransformResult.z) / 15.0f};
    ThrowBall(start, velocity, "IronMonsterBombHit2");
    // The launch script stays at the start point, turned to the monster's heading; it is separate
    // from the script the ball carries.
    StartScriptFacing("MonsterIron1", start, monster->angleY);
}

int StartIceColdEyeShot(const smVEC3& from, const smVEC3& to) {
    return StartShotWithEnds(from, to, SHOT_RAY2, "IceColdEyeStart1", "IceColdEyeHit1");
}

int StartRedEyeShot(const smVEC3& from, const smVEC3& to) {
    return StartShotWithEnds(from, to, SHOT_RAY3, "RedEyeHit3", "RedEyeHit1");
}

// The start offset is purely vertical, so turning it by the heading changes nothing: the arrow
// leaves from 7680 straight above the monster's position and aims 7680 above the target's.
void StartArrowModelShot(smUNIT* monster, smUNIT* target) {
    if (!monster || !target) return;
    const smVEC3 from = UnitPointTurned(monster, 0, ARROW_UP, 0, 0, monster->angleY, 0);
    StartCarryingShot("arrow.ASE", from, Raised(UnitPosition(target), CARRIED_SHOT_TARGET_UP));
}

void StartBallModelShot(smUNIT* monster, smUNIT* target) {
    if (!monster || !target) return;
    StartCarryingShot("bball.ASE", Raised(UnitPosition(monster), BALL_UP),
                      Raised(UnitPosition(target), CARRIED_SHOT_TARGET_UP));
}

void StartShotObject29002(smUNIT* monster, smUNIT* target) {
    StartShotObject(monster, target, 7680, 5120, 29002);
}
// The start is 15360 up, twice the height used for 29002, and the same 5120 ahead.
void StartShotObject60601(smUNIT* monster, smUNIT* target) {
    StartShotObject(monster, target, 15360, 5120, 60601);
}
void StartShotObject60602(smUNIT* monster, smUNIT* target) {
    StartShotObject(monster, target, 15360, 5120, 60602);
}
void StartShotObject60710(smUNIT* monster, smUNIT* target) {
    StartShotObject(monster, target, 7680, 5120, 60710);
}
// Starts only 2560 ahead of the monster, half the distance of the other shot objects.
void StartShotObject60720(smUNIT* monster, smUNIT* target) {
    StartShotObject(monster, target, 7680, 2560, 60720);
}

int StartSkySparkShot(smUNIT* unit) {
    if (!unit) return 0;
    const smVEC3 at = UnitPosition(unit);
    // Both ends share x and z, so the spark drops 95000 straight down, ending 5000 above the unit.
    // Its result is not used: 1 is returned even if no shot was made.
    StartPartShot(Raised(at, SKY_SPARK_FROM_UP), Raised(at, SKY_SPARK_TO_UP), SHOT_SPARK);
    return 1;
}

int StartDivineLightningSpark(int x, int y, int z) {
    return StartSparkBurst({x, y, z}, DivineLightningBurst);
}

int StartClanMonsterSparkHit(int x, int y, int z) {
    return StartSparkBurst({x, y, z}, ClanMonsterBurst);
}

// Unlike StartSkySparkShot, this passes on the shot's own result, so 0 means either a null target
// or a shot that could not be made.
int StartMutantTreeShot(const smVEC3& from, smUNIT* target) {
    if (!target) return 0;
    return StartPartShot(from, Raised(UnitPosition(target), TARGET_UP), SHOT_FIRE);
}
