// The bursts of monster attacks: models of a weapon or spell above or ahead of the monster, scripts
// placed along its facing, shot objects, thrown bomb pieces and the scripts of a death.
#include "base/random_range.h"
#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/master/file_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/skill/tier3_shots.h"
#include "effects/starters/monster_pieces.h"
#include "effects/starters/monster_starters.h"
#include "units/unit.h"

#include <initializer_list>

namespace {

// Serves two purposes: how far ahead of the monster the near scripts and bombs start, and the
// length of the vector that LevelThrow scales into a velocity. Changing it moves the start points
// and alters the throw speeds together.
constexpr int NEAR_AHEAD = 7680;
constexpr int FURY_UPPER_SCRIPT_UP = 2500;
constexpr int OVERHEAD_MODEL_UP = 8000;
constexpr int OVERHEAD_SCRIPT_AHEAD = 6400;
constexpr int LIE_FLAT = 1024;
constexpr int MOUNTAIN_AHEAD = 25600;
constexpr int MOUNTAIN_UP = 2000;
constexpr int MOUNTAIN_SIDE_AHEAD = 33280;
constexpr int MOUNTAIN_SIDE_TURN = 170;
constexpr int MOUNTAIN_SIDE_UP = 1000;
// LevelThrow scales by one over this, so the paired bombs get 7680 / 15 = 512 as velocity, while
// BOMB_SPEED_FACTOR gives the single bomb 7680 x 0.125 = 960.
constexpr int BOMB_STEPS_SLOW = 15;
constexpr float BOMB_SPEED_FACTOR = 0.125f;
// A blade's script flies this far along its owner's facing, 1/20 of it a step.
constexpr int PIERCING_FLIGHT = 16384;
// Spread over the same 20 steps as PIERCING_FLIGHT, so a longer flight means a faster script:
// 34768 / 20 is 1738 a step, against 819 for 16384.
constexpr int ICE_VALENTO_PIERCING_FLIGHT = 34768;
constexpr int PIERCING_FLIGHT_STEPS = 20;

// One colour of the fury hit. The lower script and the model start at the unit's position, the
// upper script 2500 above it.
struct FuryLook {
    const char* lower;
    const char* upper;
    const char* model;
};
constexpr FuryLook FuryRed{"FuryHit1", "FuryHit2", "m_fury-jin.ASE"};
constexpr FuryLook FuryBlue{"FuryHit1_b", "FuryHit2_b", "m_fury-jin_b.ASE"};
constexpr FuryLook FuryGreen{"FuryHit1_g", "FuryHit2_g", "m_fury-jin_g.ASE"};

// Sets the frame counter of the new model to minus the delay, so a delay of 8 leaves eight counts
// to pass before frame 0. The result is null when StartModelAt gives null.
cASSAEFFECT* StartDelayedModel(const char* model, const smVEC3& at, int frames, int frameSteps, int heading,
                               int delay) {
    cASSAEFFECT* e = StartModelAt(model, at, frames, frameSteps, heading);
    if (e) e->Frame = -delay;
    return e;
}

// The result 1 tells only that there was a unit; what the three starters return is not looked at.
int StartFury(smUNIT* unit, const FuryLook& look) {
    if (!unit) return 0;
    const smVEC3 at = UnitPosition(unit);
    StartScriptAt(look.lower, at);
    StartScriptAt(look.upper, Raised(at, FURY_UPPER_SCRIPT_UP));
    StartDelayedModel(look.model, at, 30, 4, unit->angleY, 2);
    return 1;
}

// A model lying flat over the monster and its script ahead of it.
void StartOverheadModel(smUNIT* unit, const char* model, int blendType) {
    // The unit is read without a null test here and in StartOverheadScript, so a caller has to
    // test it first, as the three overhead attacks do.
    cASSAEFFECT* e =
        StartModelAt(model, Raised(UnitPosition(unit), OVERHEAD_MODEL_UP), 30, 3, unit->angleY, blendType);
    // StartModelAt takes a heading but no pitch, so the tilt is set on the effect once it exists.
    if (e) e->Angle.x = LIE_FLAT;
}

void StartOverheadScript(smUNIT* unit, const char* script) {
    StartScriptAt(script, Raised(PointAheadOfUnit(unit, OVERHEAD_SCRIPT_AHEAD, 0, false), OVERHEAD_MODEL_UP));
}

int StartAheadScript(smUNIT* unit, const char* script, int ahead, int up, bool tilted) {
    if (!unit) return 0;
    StartScriptAt(script, Raised(PointAheadOfUnit(unit, ahead, 0, tilted), up));
    return 1;
}

// The same hit once each side of the facing line, mirrored about it.
int StartSideHits(smUNIT* unit, const char* script) {
    if (!unit) return 0;
    // Both points lie 33280 ahead, 7680 farther than the middle hit at MOUNTAIN_AHEAD, and only
    // half as high above the ground point (1000 against 2000).
    for (const int turn : {-MOUNTAIN_SIDE_TURN, MOUNTAIN_SIDE_TURN})
        StartScriptAt(script,
                      Raised(PointAheadOfUnit(unit, MOUNTAIN_SIDE_AHEAD, turn, false), MOUNTAIN_SIDE_UP));
    return 1;
}

int StartScriptAbove(smUNIT* unit, const char* script, int up) {
    if (!unit) return 0;
    StartScriptAt(script, Raised(UnitPosition(unit), up));
    return 1;
}

// The shot gets the coordinates of the target, not the target itself, so it is aimed at where the
// target stands at this call, 6144 above its position.
int StartShotObjectFromBack(smUNIT* unit, smUNIT* target, int code) {
    if (!unit || !target) return 0;
    // The offset, 15360 up and 5120 along z, is turned by the heading alone; the pitch passed is
    // 0, so a tilted monster still fires from the same height.
    const smVEC3 from = UnitPointTurned(unit, 0, 15360, 5120, 0, unit->angleY, 0);
    StartShotEffectObject(from.x, from.y, from.z, target->pX, target->pY + 6144, target->pZ, code);
    return 1;
}

int StartShotObjectAhead(smUNIT* unit, const smVEC3& point, int code) {
    if (!unit) return 0;
    const smVEC3 from = Raised(PointAheadOfUnit(unit, 12800, 0, false), 12000);
    StartShotEffectObject(from.x, from.y, from.z, point.x, point.y, point.z, code);
    return 1;
}

void ThrowBombPiece(const smVEC3& from, const float* velocity, const float* accel, const char* script) {
    StartClassEffect<AssaSkill3BombShotExplision>(&from, velocity, accel, script);
}

// A level throw along the heading: 7680 turned by it, scaled.
void LevelThrow(int heading, float factor, float* velocity) {
    // smRotatePoint leaves its answer in the shared TransformResult, so the result must be read
    // before anything else rotates a point.
    smRotatePoint(0, 0, NEAR_AHEAD, 0, heading & ANGLE_MASK, 0);
    velocity[0] = float(TransformResult.x) * factor;
    // The vertical part is fixed at zero; with the zero acceleration its callers pass, the throw
    // neither climbs nor drops.
    velocity[1] = 0.0f;
    velocity[2] = float(TransformResult.z) * factor;
}

// Turns an effect that already exists into the carrier of a flying script: the script starts at
// the effect's position, then the move code, kind and velocity are overwritten. A null effect
// gives 0.
int AttachFlyingScript(cASSAEFFECT* effect, const char* script, int flight) {
    if (!effect) return 0;
    // The material field of the face is used here to keep what StartScriptAt returns, so it must
    // not be read as a material on an effect of this kind.
    effect->Face.material = StartScriptAt(script, effect->Pos);
    const int ownerHeading = effect->Owner ? effect->Owner->angleY : 0;
    // The half turn taken off the heading is undone by the minus signs in the velocity below, so
    // the two must change together. An effect without an owner flies as if the heading were 0.
    smRotatePoint(0, 0, flight, effect->Angle.x & ANGLE_MASK, (ownerHeading - 2048) & ANGLE_MASK, 0);
    effect->MoveCode = int32_t(MOVE_VELOCITY);
    effect->Kind = EFFECT_THRUST_SCRIPT;
    // The height is left out, so a pitched blade flies level and merely covers less ground. The
    // division is between integers: with heading and pitch 0, z becomes 16384 / 20 = 819, and 20
    // steps cover 16380.
    effect->Velocity = {-TransformResult.x / PIERCING_FLIGHT_STEPS, 0,
                        -TransformResult.z / PIERCING_FLIGHT_STEPS};
    return 1;
}

} // namespace

int StartMorgonAttack(smUNIT* unit) {
    return StartAheadScript(unit, "IronMonsterMorgon", NEAR_AHEAD, 0, true);
}
int StartMorgoniaSkill(smUNIT* unit) {
    return StartAheadScript(unit, "MorgoniaSkill1", NEAR_AHEAD, 0, true);
}
int StartMorgoniaHit(const smVEC3& point) {
    StartScriptAt("MorgoniaHit1", point);
    return 1;
}
int StartHulkHit1(const smVEC3& point) {
    StartScriptAt("HulkHit1", point);
    return 1;
}

int StartFuryHit(smUNIT* unit) {
    return StartFury(unit, FuryRed);
}
int StartFuryHitB(smUNIT* unit) {
    return StartFury(unit, FuryBlue);
}
int StartFuryHitG(smUNIT* unit) {
    return StartFury(unit, FuryGreen);
}

// Needs no unit, only a point, and of the angles it reads just y, the heading of the three models.
int StartFuryHeadHitAt(const smVEC3& point, const smROT3& angles) {
    StartScriptAt(FuryRed.lower, point);
    StartScriptAt(FuryRed.upper, Raised(point, FURY_UPPER_SCRIPT_UP));
    StartDelayedModel("m_furyhead.ASE", point, 30, 3, angles.y, 2);
    // A second copy of the same head, six counts behind the first and with a frame step of 4
    // instead of 3, so the two do not run in step.
    StartDelayedModel("m_furyhead.ASE", point, 30, 4, angles.y, 8);
    StartDelayedModel(FuryRed.model, point, 30, 4, angles.y, 2);
    return 1;
}

// Takes plain arrays of three integers, x, y and z. A missing point gives 0 and starts nothing,
// while missing angles count as 0, 0, 0.
int StartFuryHitEffect(int* point, int* angles) {
    if (!point) return 0;
    const smROT3 turn{angles ? angles[0] : 0, angles ? angles[1] : 0, angles ? angles[2] : 0};
    return StartFuryHeadHitAt({point[0], point[1], point[2]}, turn);
}

int StartEvilMapleAttack(smUNIT* unit) {
    if (!unit) return 0;
    StartOverheadModel(unit, "m_EvilMaple.ASE", 0);
    StartOverheadScript(unit, "EvilMaple");
    return 1;
}

int StartEvilPlantAttack(smUNIT* unit) {
    if (!unit) return 0;
    StartOverheadModel(unit, "m_EvilPlant.ASE", 0);
    // The second model lies at the same place and angle as the first and differs in its blend
    // type, 5 instead of 0.
    StartOverheadModel(unit, "m_EvilPlant2.ASE", 5);
    StartOverheadScript(unit, "EvilPlant");
    return 1;
}

int StartNatureSplashAttack(smUNIT* unit) {
    if (!unit) return 0;
    StartOverheadModel(unit, "NatureSplash.ASE", 0);
    // Shares its script with StartEvilMapleAttack, so an edit to that script shows in both
    // attacks.
    StartOverheadScript(unit, "EvilMaple");
    return 1;
}

int StartCaveMummyAttack(smUNIT* unit) {
    if (!unit) return 0;
    const smVEC3 at = UnitPosition(unit);
    StartModelAt("m_CaveMummy.ASE", Raised(at, 10000), 30, 1, unit->angleY);
    StartModelAt("m_CaveMummy1.ASE", Raised(at, 12000), 30, 2, unit->angleY);
    StartScriptAt("CaveMummy", Raised(PointAheadOfUnit(unit, 12800), 4880));
    return 1;
}

int StartStoneGolemAttack(smUNIT* unit) {
    if (!unit) return 0;
    // The stamp lands behind the monster and its hit far ahead of the stamp.
    const smVEC3 model = PointAheadOfUnit(unit, -12800);
    cASSAEFFECT* e = StartModelAt("m_StoneGolem.ASE", model, 30, 2, unit->angleY, 1);
    if (e) e->NoFadeIn = 1;
    // The offset is added to the stamp's position, not the monster's: on level ground the hit
    // falls 30720 - 12800 = 17920 ahead of the monster. Its rotated height is dropped in favour of
    // a fixed 1500.
    smRotatePoint(0, 0, 30720, unit->angleX & ANGLE_MASK, unit->angleY & ANGLE_MASK, 0);
    StartScriptAt("StoneGolemHit1",
                  {model.x + TransformResult.x, model.y + 1500, model.z + TransformResult.z});
    return 1;
}

int StartBlueMountainHit(smUNIT* unit) {
    return StartAheadScript(unit, "BlueMountainHit1", MOUNTAIN_AHEAD, MOUNTAIN_UP, false);
}
int StartBlueMountainSideHits(smUNIT* unit) {
    return StartSideHits(unit, "BlueMountainHit1");
}
int StartMountainHit(smUNIT* unit) {
    return StartAheadScript(unit, "IronMonsterMountainHit1", MOUNTAIN_AHEAD, MOUNTAIN_UP, false);
}
int StartMountainSideHits(smUNIT* unit) {
    return StartSideHits(unit, "IronMonsterMountainHit1");
}

int StartOmuHit(smUNIT* unit) {
    if (!unit) return 0;
    StartScriptFacing("IronMonsterOmuHit1", Raised(PointAheadOfUnit(unit, NEAR_AHEAD, 0, false), 7000),
                      unit->angleY);
    return 1;
}

int StartTarantulikaHit(smUNIT* unit) {
    if (!unit) return 0;
    // The offset lies along x rather than z, so the heading is turned back by 1024, a quarter
    // turn, to bring the point onto the facing line.
    const smVEC3 at = UnitPointTurned(unit, 11520, 0, 0, 0, unit->angleY - 1024, 0);
    StartScriptFacing("TarantulikaHit", Raised(at, 7000), unit->angleY);
    return 1;
}

int StartDeadZoneDeath(smUNIT* unit) {
    return StartScriptAbove(unit, "IronMonsterDeadZoneDead", 15000);
}
int StartHyperDeath(smUNIT* unit) {
    return StartScriptAbove(unit, "IronMonsterHyperDead", 10000);
}

int StartMonsterShotObject70000(smUNIT* unit, smUNIT* target) {
    return StartShotObjectFromBack(unit, target, 70000);
}
int StartMonsterShotObject70001(smUNIT* unit, smUNIT* target) {
    return StartShotObjectFromBack(unit, target, 70001);
}
int StartMonsterShotObject35630(smUNIT* unit, const smVEC3& point) {
    return StartShotObjectAhead(unit, point, 35630);
}
// Gives the same shot as StartMonsterShotObject35630, with the same object code.
int StartMonsterShotObject35630B(smUNIT* unit, const smVEC3& point) {
    return StartShotObjectAhead(unit, point, 35630);
}

// Three pieces fly out from the impact point, each with its own random throw, and one hit script
// and one light mark the point itself.
int StartIronBombHit(int x, int y, int z) {
    const smVEC3 at{x, y, z};
    for (int i = 0; i < 3; ++i) {
        float velocity[3];
        velocity[0] = float(RandomRange(-1200, 1199));
        velocity[1] = float(RandomRange(900, 1399));
        velocity[2] = float(RandomRange(-1200, 1199));
        // The acceleration is always downward, against an upward start of 900 to 1399: a piece
        // thrown up at 1000 with a pull of -250 has used up its rise after four counts of the
        // pull.
        const float accel[3] = {0.0f, float(RandomRange(-670, -171)), 0.0f};
        ThrowBombPiece(at, velocity, accel, "IronMonsterBombHit2");
    }
    StartScriptAt("IronMonsterBombHit1", at);
    StartLightAt(at, 255, 150, 50, 255, 250, 2);
    return 1;
}

int StartIronBombPair(smUNIT* unit) {
    if (!unit) return 0;
    const float none[3] = {};
    for (const int turn : {-512, 512}) {
        // The two start points are turned 512 to either side of the facing, but both pieces get
        // the velocity of the monster's own heading, so they fly side by side and do not spread.
        const smVEC3 from = Raised(PointAheadOfUnit(unit, NEAR_AHEAD, turn, false), 10000);
        float velocity[3];
        LevelThrow(unit->angleY, 1.0f / float(BOMB_STEPS_SLOW), velocity);
        ThrowBombPiece(from, velocity, none, "IronMonsterBombHit2");
        StartScriptFacing("MonsterIron1", from, unit->angleY);
    }
    return 1;
}

int StartIronBomb(smUNIT* unit) {
    if (!unit) return 0;
    const float none[3] = {};
    // Starts straight ahead and lower than the pair, at 3000 instead of 10000, and flies faster,
    // at 960 instead of 512.
    const smVEC3 from = Raised(PointAheadOfUnit(unit, NEAR_AHEAD, 0, false), 3000);
    float velocity[3];
    LevelThrow(unit->angleY, BOMB_SPEED_FACTOR, velocity);
    ThrowBombPiece(from, velocity, none, "IronMonsterBombHit2");
    StartScriptFacing("MonsterIron1", from, unit->angleY);
    return 1;
}

int StartSadnessShot(smUNIT* unit) {
    if (!unit) return 0;
    const float none[3] = {};
    float velocity[3];
    LevelThrow(unit->angleY, BOMB_SPEED_FACTOR, velocity);
    // Starts directly above the monster rather than ahead of it, and has no separate script at the
    // start point.
    ThrowBombPiece(Raised(UnitPosition(unit), 10000), velocity, none, "IronMonsterSadnessShot");
    return 1;
}

int AttachPiercingScript(cASSAEFFECT* effect) {
    return AttachFlyingScript(effect, "Piercing1", PIERCING_FLIGHT);
}
int AttachIceValentoPiercingScript(cASSAEFFECT* effect) {
    return AttachFlyingScript(effect, "IceValentoPiercing", ICE_VALENTO_PIERCING_FLIGHT);
}
