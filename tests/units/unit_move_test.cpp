// Units walking, climbing, falling and landing on the sample game's two stages (the home town and
// the forest north of it), with the field table's records in the stage pair; the proposal rules
// between the two stages on small built stages; reach and line of sight.
#include "unit_fixture.h"

#include "clan/clan_windows.h"
#include "engine/ase_stage.h"
#include "engine/stage.h"
#include "engine/stage_fixture.h"
#include "effects/objects/effect_object_manager.h"
#include "units/combat.h"
#include "units/own_step.h"
#include "units/unit_client_steps.h"
#include "world/field_record.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace unit_test;

// Positions are fixed point with 256 steps to the map unit, so 8 map units are 2048. Places are
// multiplied by this before they reach SetPosition, Move or TryAttackPoint, while WalkTo and
// FaceTo take whole map units.
constexpr int kMap = 256;
// The sample town square's centre (map units) and the places around it.
constexpr int kTownX = -1047, kTownZ = -16973;
// A full turn is 4096, so a quarter is 1024. North runs toward greater z and east toward greater
// x.
constexpr int kNorth = 0, kEast = 1024, kSouth = 2048, kWest = 3072;
constexpr int kLookoutTop = 272;  // the rock east of the town, 2736..2864 by -18264..-18136
constexpr int kPlatformTop = 100; // the platform west of it, 2336..2464 by the same
// The ground round both rocks, in map units. The drops are therefore 272 - 24 = 248 from the
// lookout and 100 - 24 = 76 from the platform.
constexpr int kPlain = 24;

// A failed load passes through as null and is caught by the assertions in SetUp. The caller takes
// ownership of the stage.
smSTAGE* LoadSampleStage(const char* file) {
    smSTAGE* stage = LoadAseStage(file, nullptr);
    if (stage) stage->ready = 1;
    return stage;
}

class UnitMoveTest : public UnitFixture {
  protected:
    // The two sample stages, loaded once for the process.
    static smSTAGE* Town() {
        // The static pointer keeps the stage for the whole process, so the tests share one object
        // and must not change it. After a failed load it is still null, and the next call tries
        // again.
        static std::unique_ptr<smSTAGE> stage;
        if (!stage) {
            // The stage's path is relative, so the load has to run while the working directory is
            // the sample game's.
            ScopedCwd in(SampleGameDir());
            stage.reset(LoadSampleStage("field\\zorodive\\village-2.ase"));
        }
        return stage.get();
    }
    static smSTAGE* Forest() {
        static std::unique_ptr<smSTAGE> stage;
        if (!stage) {
            ScopedCwd in(SampleGameDir());
            stage.reset(LoadSampleStage("field\\forest\\fore-1.ase"));
        }
        return stage.get();
    }

    std::unique_ptr<smUNIT> unit;

    void SetUp() override {
        UnitFixture::SetUp();
        // Keep comes before the first write to these tables: InitFieldTable fills the field table
        // just below, and the tests go on to change field records and other units.
        Keep(FieldTable);
        Keep(FieldCount);
        Keep(OtherUnits);
        ASSERT_EQ(InitFieldTable(), 1);
        ASSERT_NE(Town(), nullptr);
        ASSERT_NE(Forest(), nullptr);
        // Slot 0 is the town and slot 1 the forest. The tests compare stageSlot with these
        // numbers, and the field type a unit reports comes from the record in the same slot.
        PlayStagePair = {};
        PlayStagePair.stage[0] = Town();
        PlayStagePair.field[0] = &FieldTable[3];
        PlayStagePair.stage[1] = Forest();
        PlayStagePair.field[1] = &FieldTable[2];
        // The clock starts far from zero, so a line-of-sight stamp of 0 is 100000 old and counts
        // as stale.
        GameClock = 100000;
        // A monster is the default because a player in town is refused the attack motion. Tests
        // that need a player change the kind themselves.
        unit = MakeUnit(kHero, 1, UNIT_KIND_MONSTER);
        ASSERT_TRUE(unit);
        unit->smCharInfo.level = 1;
        // WalkTo changes the motion of a locally controlled unit only; a network unit would keep
        // standing.
        unit->controller = UNIT_CONTROL_LOCAL;
    }

    // Stands the unit on the stage pair at a point in map units, facing the heading.
    void StandAt(int x, int z, int heading, int motion = MOTION_STATE_WALK) {
        // A height of 0 asks SetPosition to find the ground itself, and it stores that height less
        // 2 map units. The next line corrects this by probing from 10 map units (2560) above the
        // stored height and putting the unit exactly on the floor.
        unit->SetPosition(x * kMap, 0, z * kMap, 0, heading, 0);
        unit->pY = unit->floorHeight = StageFloor(x * kMap, unit->pY + 2560, z * kMap);
        unit->stageSlot = -1;
        unit->Move(0); // finds the slot
        // The motion is set after the slot is found, because a motion such as eating is chosen by
        // the kind of area the unit stands in.
        unit->SetMotion(motion);
    }
    void StandInTown(int dx, int dz, int heading, int motion = MOTION_STATE_WALK) {
        StandAt(kTownX + dx, kTownZ + dz, heading, motion);
    }
    // The highest floor of the loaded stages at a point, found without the unit's own movement
    // code so that the tests have something to compare it with. With no stage loaded the result is
    // STAGE_NO_HEIGHT.
    static int StageFloor(int x, int y, int z) {
        int best = STAGE_NO_HEIGHT;
        for (smSTAGE* s : PlayStagePair.stage)
            if (s) best = std::max(best, s->FindFloor(x, y, z, 8192));
        return best;
    }
    // Walks the given number of steps of one map unit each.
    void Walk(int steps) {
        for (int i = 0; i < steps; ++i)
            unit->Move(kMap);
    }
    // A unit without a motion reports 0 instead of following a null pointer.
    int State() const { return unit->motion ? unit->motion->stateCode : 0; }
    // The sample hero's eating motion for towns (place 1) or fields (place 2).
    const smMOTIONDEF* EatMotion(int place) const {
        // The mask is compared for equality, so a motion marked for both kinds of place at once
        // would not be found. The first match wins, and null means the model has none.
        for (int i = 0; i < unit->primaryDef->motionCount; ++i) {
            const smMOTIONDEF& m = unit->primaryDef->motions[i];
            if (m.stateCode == MOTION_STATE_EAT && m.placeMask == place) return &m;
        }
        return nullptr;
    }
};

TEST_F(UnitMoveTest, AUnitWalkingTheTownStandsOnTheGroundItReaches) {
    struct Case {
        const char* name;
        int dx, dz, heading, steps;
        int minRise; // map units the unit must have climbed by the end
    } cases[] = {
        {"across the flat square", -150, 0, kEast, 120, 0},
        {"south out of the square into the hills", 0, -100, kSouth, 200, 30},
        {"west out of the square into the hills", -100, 0, kWest, 200, 30},
        {"up the dais's one step", -120, -180, kNorth, 50, 6},
    };
    // The unit is stood up anew for each row, so the rise is measured from that row's own starting
    // floor.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInTown(c.dx, c.dz, c.heading);
        const int startY = unit->pY;
        for (int i = 0; i < c.steps; ++i) {
            unit->Move(kMap);
            // Standing, never hovering or sunk: the unit's height is the floor under it.
            ASSERT_EQ(unit->pY, StageFloor(unit->pX, unit->pY + 256, unit->pZ)) << "step " << i;
            // Assertions end the test at the first bad step, since every later position builds on
            // it. The slot must stay 0 because none of these walks leaves the town.
            ASSERT_EQ(unit->floorHeight, unit->pY);
            ASSERT_EQ(unit->stageSlot, 0);
        }
        // The rise is compared in raw units: a row asking for 30 map units needs at least 7680.
        EXPECT_GE(unit->pY - startY, c.minRise * kMap);
        EXPECT_EQ(State(), MOTION_STATE_WALK);
    }
}

TEST_F(UnitMoveTest, WallsAndLedgesAboveTheStepLimitStopTheUnit) {
    struct Case {
        const char* name;
        int x, z, heading;                         // map units
        // The test for having been stopped, given the final position in map units. Each row looks
        // only at the axis it walks along.
        bool (*stoppedBefore)(double x, double z); // map units
    } cases[] = {
        {"the town wall", kTownX + 80, kTownZ + 30, kNorth, [](double, double z) { return z < kTownZ + 60; }},
        {"the plinth, 14 units high", kTownX + 120, kTownZ - 180, kNorth,
         [](double, double z) { return z < kTownZ - 150; }},
        {"the lookout's west side", 2650, -18200, kEast, [](double x, double) { return x < 2736; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandAt(c.x, c.z, c.heading);
        const int groundY = unit->pY;
        // 200 steps are far more than the way to the obstacle, which is at most 30 map units for
        // the wall and the plinth and 86 for the lookout, so the unit spends the rest of the walk
        // pushing against it.
        Walk(200);
        EXPECT_TRUE(c.stoppedBefore(unit->pX / double(kMap), unit->pZ / double(kMap)))
            << unit->pX / kMap << ", " << unit->pZ / kMap;
        // Being stopped is not enough: an unchanged height also rules out a unit lifted onto the
        // obstacle's edge.
        EXPECT_EQ(unit->pY, groundY) << "the unit never got on top";
    }
}

TEST_F(UnitMoveTest, AUnitWalkingOffALedgeFallsEightUnitsAStepAndLands) {
    struct Case {
        const char* name;
        int x, z, heading; // map units
        // The expected fall from ledge to ground. The first two rows start at z -18141, 5 map
        // units short of the edge at -18136.
        int drop;          // map units
        int landing;       // 0: no fall motion
    } cases[] = {
        {"off the lookout's north side", 2800, -18141, kNorth, kLookoutTop - kPlain,
         MOTION_STATE_BIG_LANDING},
        {"off the platform's north side", 2400, -18141, kNorth, kPlatformTop - kPlain,
         MOTION_STATE_SMALL_LANDING},
        {"off the dais", kTownX - 120, kTownZ - 112, kNorth, 6, 0},
    };
    // The dust the landing raises, as the client shows it.
    struct Dust {
        int x, y, z, width, height, code;
    };
    // Static because the lambda below captures nothing and can reach only a variable with static
    // storage. The records outlive a case, so each case clears them first.
    static std::vector<Dust> dust;
    Keep(UnitClientSteps);
    UnitClientSteps.landingDust = [](int x, int y, int z, int width, int height, int code) {
        dust.push_back({x, y, z, width, height, code});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dust.clear();
        StandAt(c.x, c.z, c.heading);
        const int top = unit->pY;
        int steps = 0;
        // Walks until the height first changes. The limit of 40 steps keeps a unit that is held at
        // the edge from looping for ever; the assertion after the loop then reports it.
        while (unit->pY == top && steps < 40) {
            unit->Move(kMap);
            ++steps;
        }
        ASSERT_LT(unit->pY, top) << "the unit stepped off";
        // Once the unit is over the edge, floorHeight is already the ground below while pY is
        // still in the air, so their difference from the top gives the whole drop at once.
        const int ground = unit->floorHeight;
        const int drop = top - ground;
        if (c.drop) {
            EXPECT_EQ(drop, c.drop * kMap);
        }
        // The dais is only 6 map units high, so the unit goes down without the fall motion and is
        // on the ground within two more steps.
        if (!c.landing) {
            EXPECT_NE(State(), MOTION_STATE_FALL) << "a drop of 32 units or less is no fall";
            Walk(2);
            EXPECT_EQ(unit->pY, ground);
            EXPECT_TRUE(dust.empty()) << "only a fall ends in dust";
            continue;
        }
        ASSERT_EQ(State(), MOTION_STATE_FALL);
        EXPECT_EQ(unit->fallHeight, drop);
        // The step that leaves the ledge already falls 8 map units (2048), which is why the count
        // below has one step less than the whole fall.
        EXPECT_EQ(unit->pY, top - 2048);
        // The place where the fall began. Move is still asked for a map unit forward on each
        // falling step, and none of it may show in x or z.
        const int x = unit->pX, z = unit->pZ;
        int falling = 0;
        while (State() == MOTION_STATE_FALL && falling < 200) {
            const int before = unit->pY;
            unit->Move(kMap);
            // Only steps that end still falling are checked for the full 2048, as the landing step
            // may be shorter. From the platform, 76 units are nine steps of 8 and a last one of 4.
            if (State() == MOTION_STATE_FALL) {
                EXPECT_EQ(unit->pY, before - 2048);
            }
            ++falling;
        }
        EXPECT_EQ(State(), c.landing);
        EXPECT_EQ(unit->pY, ground);
        EXPECT_EQ(unit->pX, x) << "a falling unit drops straight down";
        EXPECT_EQ(unit->pZ, z);
        // The drop divided by 2048, rounded up, less the step already taken. For the lookout 63488
        // raw is 31 steps, leaving 30; for the platform 19456 raw is 10 steps, leaving 9.
        EXPECT_EQ(falling, (drop - 1) / 2048) << "8 units a step, the last step onto the floor";
        // Facing north, the heading's left and right lie along x: 4 units each way, 8 units up.
        ASSERT_EQ(dust.size(), 2u) << "one cloud each side, raised on landing only";
        for (size_t i = 0; i < 2; ++i) {
            const int side = i == 0 ? -1024 : 1024;
            EXPECT_EQ(dust[i].x, x + side);
            EXPECT_EQ(dust[i].y, ground + 2048);
            EXPECT_EQ(dust[i].z, z);
            EXPECT_EQ(dust[i].width, 20);
            EXPECT_EQ(dust[i].height, 20);
            EXPECT_EQ(dust[i].code, 1100);
        }
    }
}

// The level must be at least the field's minimum: with a minimum of 110, level 109 is held back
// and level 110 crosses. A minimum of 0 admits everyone.
TEST_F(UnitMoveTest, TheFieldMinimumLevelKeepsLowUnitsOffTheForest) {
    struct Case {
        int minLevel, level;
        bool crosses;
    } cases[] = {
        {0, 1, true},
        {110, 1, false},
        {110, 109, false},
        {110, 110, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "walk level " << c.minLevel << ", unit level " << c.level);
        // Slot 1 of the stage pair points at this same record, so the new minimum holds from the
        // next move on.
        FieldTable[2].MinLevel = c.minLevel;
        unit->smCharInfo.level = c.level;
        StandAt(2275, -14700, kNorth);
        ASSERT_EQ(unit->stageSlot, 0);
        // From z -14700, 600 steps reach at most -14100. That is enough to pass -14200 when
        // nothing holds the unit back, and the border lies well inside the walk.
        Walk(600);
        if (c.crosses) {
            EXPECT_EQ(unit->stageSlot, 1);
            EXPECT_GT(unit->pZ, -14200 * kMap);
            EXPECT_EQ(unit->stageFieldType, FIELD_TYPE_FOREST);
        } else {
            EXPECT_EQ(unit->stageSlot, 0);
            EXPECT_LE(unit->pZ, -14477 * kMap) << "the unit stays on the town's ground";
        }
    }
}

// Both motions share one state code, so the test compares the motion pointers; the state alone
// would not show the change.
TEST_F(UnitMoveTest, CrossingIntoTheForestChoosesTheMotionForTheNewKindOfArea) {
    // The sample hero has one eating motion for towns and another for fields.
    const smMOTIONDEF* townEat = EatMotion(1);
    const smMOTIONDEF* fieldEat = EatMotion(2);
    ASSERT_TRUE(townEat && fieldEat);
    StandAt(2275, -14700, kNorth, MOTION_STATE_EAT);
    ASSERT_EQ(unit->stageFieldType, FIELD_TYPE_TOWN);
    ASSERT_EQ(unit->motion, townEat);
    int steps = 0;
    // The town's motion has to stay for as long as the slot is 0. The loop ends with the move that
    // changes the slot, so the checks after it demand the new motion in that same move.
    while (unit->stageSlot == 0 && steps++ < 600) {
        unit->Move(kMap);
        if (unit->stageSlot == 0) {
            ASSERT_EQ(unit->motion, townEat);
        }
    }
    ASSERT_EQ(unit->stageSlot, 1);
    EXPECT_EQ(unit->stageFieldType, FIELD_TYPE_FOREST);
    EXPECT_EQ(unit->motion, fieldEat);
}

TEST_F(UnitMoveTest, WalkToAndFaceToTurnTowardThePoint) {
    StandInTown(0, 0, kNorth, MOTION_STATE_STAND);
    struct Case {
        int dx, dz, heading;
    } cases[] = {{0, 50, kNorth}, {50, 0, kEast}, {0, -50, kSouth}, {-50, 0, kWest}};
    for (const Case& c : cases) {
        // The WalkTo calls of the previous row leave the unit moving, so it is put back to
        // standing first. Otherwise FaceTo could not be seen to turn the unit without starting a
        // walk.
        unit->movingFlag = 0;
        unit->SetMotion(MOTION_STATE_STAND);
        EXPECT_EQ(unit->FaceTo(kTownX + c.dx, kTownZ + c.dz), c.heading);
        EXPECT_EQ(unit->angleY, c.heading);
        EXPECT_EQ(unit->movingFlag, 0);
        EXPECT_EQ(State(), MOTION_STATE_STAND);
        // The point goes in as map units and is stored as a raw position. FaceTo records it as
        // well, although the unit stays where it is.
        EXPECT_EQ(unit->walkTargetX, (kTownX + c.dx) * kMap);
        EXPECT_EQ(unit->walkTargetZ, (kTownZ + c.dz) * kMap);

        // The same call gives a walk or a run depending on runFlag alone.
        for (int run : {0, 1}) {
            unit->runFlag = run;
            EXPECT_EQ(unit->WalkTo(kTownX + c.dx, kTownZ + c.dz), c.heading);
            EXPECT_EQ(unit->movingFlag, 1);
            EXPECT_EQ(State(), run ? MOTION_STATE_RUN : MOTION_STATE_WALK);
        }
    }
    // Units the server drives keep their motion.
    unit->controller = UNIT_CONTROL_NETWORK;
    unit->SetMotion(MOTION_STATE_STAND);
    unit->WalkTo(kTownX, kTownZ + 50);
    EXPECT_EQ(State(), MOTION_STATE_STAND);
    // The local walks above left movingFlag at 1, so this shows that SetMoveFlag clears it for a
    // network unit too.
    unit->SetMoveFlag(0);
    EXPECT_EQ(unit->movingFlag, 0);
}

// The result and the attack are separate answers: 1 says the point can be attacked, while the
// attack motion also needs start and a unit allowed to attack where it stands. A player in town
// gets 1 and keeps standing.
TEST_F(UnitMoveTest, TryAttackPointTestsHeightReachAndBusyMotions) {
    struct Case {
        const char* name;
        // The offsets are in map units but reach is a raw distance. The limit itself is outside:
        // with a reach of 40, a point 30 away passes and one 40 away does not.
        int kind, state, dx, dy, dz, reach, start;
        int result;
        bool attacks;
        // Defaulted so that only the rows about a unit without a stage need to name it.
        bool offStage = false;
    } cases[] = {
        {"a monster in reach starts its attack", UNIT_KIND_MONSTER, MOTION_STATE_STAND, 30, 0, 0, 40 * kMap,
         1, 1, true},
        {"asked without start", UNIT_KIND_MONSTER, MOTION_STATE_STAND, 30, 0, 0, 40 * kMap, 0, 1, false},
        {"just out of reach", UNIT_KIND_MONSTER, MOTION_STATE_STAND, 40, 0, 0, 40 * kMap, 1, 0, false},
        {"64 units above", UNIT_KIND_MONSTER, MOTION_STATE_STAND, 10, 64, 0, 40 * kMap, 1, 1, true},
        {"65 units above", UNIT_KIND_MONSTER, MOTION_STATE_STAND, 10, 65, 0, 40 * kMap, 1, 0, false},
        {"already attacking", UNIT_KIND_MONSTER, MOTION_STATE_ATTACK, 10, 0, 0, 40 * kMap, 1, 0, false},
        {"using a skill", UNIT_KIND_MONSTER, MOTION_STATE_SKILL, 10, 0, 0, 40 * kMap, 1, 0, false},
        {"a player in town never attacks", UNIT_KIND_PLAYER, MOTION_STATE_STAND, 10, 0, 10, 40 * kMap, 1, 1,
         false},
        {"dying", UNIT_KIND_MONSTER, MOTION_STATE_DIE, 10, 0, 0, 40 * kMap, 1, 0, false},
        {"a player on no stage never attacks", UNIT_KIND_PLAYER, MOTION_STATE_STAND, 10, 0, 10, 40 * kMap, 1,
         1, false, true},
        {"a monster on no stage attacks", UNIT_KIND_MONSTER, MOTION_STATE_STAND, 30, 0, 0, 40 * kMap, 1, 1,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit->smCharInfo.kind = c.kind;
        StandInTown(0, 0, kNorth, c.state);
        ASSERT_EQ(State(), c.state);
        // Done after StandInTown, which would otherwise find the slot again.
        if (c.offStage) unit->stageSlot = -1;
        const int x = unit->pX + c.dx * kMap, y = unit->pY + c.dy * kMap, z = unit->pZ + c.dz * kMap;
        // Cleared so that a target left by the previous row cannot pass for one stored by this
        // call.
        unit->targetX = unit->targetY = unit->targetZ = 0;
        EXPECT_EQ(unit->TryAttackPoint(x, y, z, c.reach, c.start), c.result);
        // A row that begins in the attack motion still has that state afterwards, so it must not
        // count as an attack started here.
        EXPECT_EQ(State() == MOTION_STATE_ATTACK && c.state != MOTION_STATE_ATTACK, c.attacks);
        if (c.attacks) {
            // Every row that attacks has its point straight along +x, so the unit has to have
            // turned east from the north it was facing.
            EXPECT_EQ(unit->angleY, kEast);
            EXPECT_EQ(unit->targetX, x);
            EXPECT_EQ(unit->targetY, y);
            EXPECT_EQ(unit->targetZ, z);
        }
    }
}

// The height limit is 52 map units here and 80 with a two-handed weapon, against 64 in the town.
// Each limit is tried at its last passing value and one unit beyond.
TEST_F(UnitMoveTest, TheCastleFieldReachesLessHighUnlessTwoHanded) {
    PlayStagePair.field[0] = &FieldTable[33];
    unit->smCharInfo.kind = UNIT_KIND_MONSTER;
    struct Case {
        int twoHanded, dy, result;
    } cases[] = {{0, 52, 1}, {0, 53, 0}, {1, 80, 1}, {1, 81, 0}};
    for (const Case& c : cases) {
        StandInTown(0, 0, kNorth, MOTION_STATE_STAND);
        unit->twoHanded = c.twoHanded;
        // The point is straight above the unit, so the reach of 40 map units is met and only the
        // height decides. With start at 0 no attack motion begins to disturb the next row.
        EXPECT_EQ(unit->TryAttackPoint(unit->pX, unit->pY + c.dy * kMap, unit->pZ, 40 * kMap, 0), c.result)
            << c.twoHanded << " " << c.dy;
    }
}

// An attack fails only when its two ends lie on opposite sides of the gate's z, the siege state is
// 1 and the gate is not down. States 0 and 3 both let it through.
TEST_F(UnitMoveTest, TheStandingCastleGateBlocksAttacksAcrossItsLine) {
    Keep(SiegeWindow::castle);
    PlayStagePair.field[0] = &FieldTable[33];
    unit->smCharInfo.kind = UNIT_KIND_MONSTER;
    const int gate = CASTLE_GATE_Z * kMap;
    struct Case {
        const char* what;
        // Both z values are raw positions. The rows that cross span 10 map units, well within the
        // reach of 40, so a refusal can come only from the gate.
        int state, gateDown, fromZ, toZ, result;
    } const cases[] = {
        {"across the standing gate", 1, 0, gate - 5 * kMap, gate + 5 * kMap, 0},
        {"across it the other way", 1, 0, gate + 5 * kMap, gate - 5 * kMap, 0},
        {"on one side of it", 1, 0, gate - 9 * kMap, gate - 1 * kMap, 1},
        {"the gate is down", 1, 1, gate - 5 * kMap, gate + 5 * kMap, 1},
        {"no siege runs", 0, 0, gate - 5 * kMap, gate + 5 * kMap, 1},
        {"the siege is over", 3, 0, gate - 5 * kMap, gate + 5 * kMap, 1},
    };
    for (const Case& c : cases) {
        StandInTown(0, 0, kNorth, MOTION_STATE_STAND);
        SiegeWindow::castle = {};
        SiegeWindow::castle.state = c.state;
        SiegeWindow::castle.gateDown = c.gateDown;
        // Only z is moved, and the height stays the one found in the town. The attack point takes
        // the same x and y, which leaves the gate's line as the one thing that differs between
        // rows.
        unit->pZ = c.fromZ;
        EXPECT_EQ(unit->TryAttackPoint(unit->pX, unit->pY, c.toZ, 40 * kMap, 0), c.result) << c.what;
    }
}

// The own character walking by its step (1/70 s each) toward a bound for 30 steps: where it stops.
class OwnBoundTest : public UnitMoveTest {
  protected:
    // A copy of the town's record under number 33. The stage pair may point at it because it
    // belongs to the fixture and lives as long as the test.
    sFIELD castle;
    void SetUp() override {
        UnitMoveTest::SetUp();
        Keep(OwnStep);
        Keep(SiegeWindow::castle);
        Keep(SiegeWindow::place);
        OwnStep = {};
        SiegeWindow::castle = {};
        SiegeWindow::place = {};
        // Makes this unit the own character, so that Main runs the own step with its bounds.
        PlayerUnit = unit.get();
        castle = FieldTable[3]; // the town's ground under the castle's number
        castle.FieldNumber = 33;
    }
    // A live character of the kind 20 units east of the own character, who starts walking east
    // toward it.
    const smUNIT& WalkEastTowardACharacter(int kind) {
        smUNIT& other = OtherUnits[0];
        // The slot is reset whole, so nothing from an earlier row is left in it. It then needs the
        // flags, some life and a current update time to count as a live character.
        other = smUNIT{};
        other.inUse = other.ready = 1;
        other.smCharInfo.kind = kind;
        other.smCharInfo.life = 10;
        other.lastUpdateTime = GameClock;
        // The walker is placed first, because the other character's position is measured from
        // where the walker really stands.
        StandInTown(-150, 0, kEast);
        other.pX = unit->pX + 20 * kMap;
        other.pY = unit->pY;
        other.pZ = unit->pZ;
        unit->movingFlag = 1;
        return other;
    }
    // Walks with Main and not with Move, so that the castle's bounds take part. A step covers
    // about one map unit, which makes 30 steps some 30 units.
    void WalkFrom(int dx, int dz, int heading, int steps = 30) {
        StandInTown(dx, dz, heading);
        unit->movingFlag = 1;
        for (int i = 0; i < steps; ++i)
            unit->Main();
    }
};

TEST_F(OwnBoundTest, TheStandingCastleDoorHoldsEveryoneBackDuringASiege) {
    struct Case {
        const char* name;
        int siege, door, field;
        bool stops;
    };
    const Case cases[] = {
        {"siege, door standing", 1, 1, 33, true},
        {"no siege", 0, 1, 33, false},
        {"the door is down", 1, 0, 33, false},
        {"another field", 1, 1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records describe the same ground and differ in the field number, so the last row
        // shows that the door belongs to field 33 alone.
        PlayStagePair.field[0] = c.field == 33 ? &castle : &FieldTable[3];
        const int x0 = (kTownX - 150) * kMap, z0 = kTownZ * kMap;
        SiegeWindow::castle.state = c.siege;
        SiegeWindow::castle.gateDown = c.door ? 0 : 1;
        // The walk runs at z0, which is 0x800 before the door's line and so inside the band.
        SiegeWindow::place.doorZ = z0 + 0x800; // the band reaches 0x3000 before the line, 0x1000 after
        // The door begins 5 map units ahead of the walker. A walker held back ends at or before
        // that edge, while a free one must get more than 10 units past it, that is 15 of its 30 or
        // so.
        SiegeWindow::place.doorX[0] = x0 + 5 * kMap;
        SiegeWindow::place.doorX[1] = x0 + 100 * kMap;
        WalkFrom(-150, 0, kEast);
        if (c.stops)
            EXPECT_LE(unit->pX, SiegeWindow::place.doorX[0]);
        else
            EXPECT_GT(unit->pX, SiegeWindow::place.doorX[0] + 10 * kMap);
    }
}

// Passage depends on the player's clan number being equal to the owners', or on a siege running.
// Equality alone explains the last two rows: 0 matches 0, while 4321 does not.
TEST_F(OwnBoundTest, BelowTheCastleLineOnlyTheOwnersWalkOutsideASiege) {
    struct Case {
        const char* name;
        int siege, owner, clan;
        bool stops;
    };
    const Case cases[] = {
        {"a stranger", 0, 1234, 0, true},
        {"another clan", 0, 1234, 4321, true},
        {"the owners' clan", 0, 1234, 1234, false},
        {"during a siege", 1, 1234, 0, false},
        // No clan owns the castle: the owners' number is 0, which is a clanless player's too.
        {"a stranger while no clan owns it", 0, 0, 0, false},
        {"a clan while no clan owns it", 0, 0, 4321, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayStagePair.field[0] = &castle;
        SiegeWindow::castle.state = c.siege;
        SiegeWindow::castle.ownerClan = c.owner;
        unit->smCharInfo.clanCode = c.clan;
        // The line lies 5 map units south of the start, so the walk meets it early and has about
        // 25 units left to cross it.
        const int line = (kTownZ - 5) * kMap;
        SiegeWindow::place.lineZ = line;
        WalkFrom(-150, 0, kSouth);
        if (c.stops) {
            // Both sides are checked: the walker may not pass the line, yet it must come within 2
            // map units of it, so a walk that never started would fail.
            EXPECT_GE(unit->pZ, line);
            EXPECT_LT(unit->pZ, line + 2 * kMap) << "it walked up to the line";
        } else {
            EXPECT_LT(unit->pZ, line - 10 * kMap);
        }
    }
}

TEST_F(OwnBoundTest, BumpingIntoAPlayerShowsItInThePortraitWhenFollowing) {
    Keep(PortraitState);
    Keep(PortraitChar);
    struct Case {
        int follows, kind;
        bool shown;
    };
    for (const Case& c : {Case{1, UNIT_KIND_PLAYER, true}, Case{0, UNIT_KIND_PLAYER, false},
                          Case{1, UNIT_KIND_MONSTER, false}}) {
        // Cleared for each row, so that the source found at the end was set by this walk.
        PortraitState = {};
        OwnStep.portraitFollowsTouched = c.follows;
        const smUNIT& other = WalkEastTowardACharacter(c.kind);
        // 30 steps are more than enough to close the gap of 20 map units and touch the other
        // character.
        for (int i = 0; i < 30; ++i)
            unit->Main();
        EXPECT_EQ(PortraitState.source == &other, c.shown) << "follows " << c.follows << " kind " << c.kind;
    }
}

// A walk into a player stops at him; steered away, the first move is a turned one round him, and
// once clear the walk goes straight along the heading again.
TEST_F(OwnBoundTest, AWalkSteeredAwayFromAPlayerItBumpedGoesStraightOnceClear) {
    // The two centres are 20 map units apart, but the bodies meet sooner, so ten steps of about
    // one unit already bring the bump.
    WalkEastTowardACharacter(UNIT_KIND_PLAYER);
    for (int i = 0; i < 10; ++i)
        unit->Main();
    ASSERT_EQ(unit->freeOfUnits, 1) << "the walk never met the player in its way";
    unit->angleY = kNorth;
    // These ten steps are left unmeasured, as the walker may still be turning round the player
    // during them.
    for (int i = 0; i < 10; ++i)
        unit->Main();
    const int x0 = unit->pX, z0 = unit->pZ;
    for (int i = 0; i < 30; ++i)
        unit->Main();
    const int dz = unit->pZ - z0, dx = std::abs(unit->pX - x0);
    // At least 29 map units north in 30 steps, with at most a twentieth of that sideways: for 29
    // units about 1.45. A walk still bending round the player would miss one or the other.
    EXPECT_GE(dz, 29 * kMap) << "the walk north kept no full pace";
    EXPECT_LE(dx, dz / 20) << "the walk north went " << dx / kMap << " units aside over " << dz / kMap;
    // The mark left by the bump must be gone once the walker is clear.
    EXPECT_EQ(unit->freeOfUnits, 0);
}

// A walk that bumped a player is steered round him; when he then comes to stand on the walker's
// own spot (both entered at one start point), the walker still walks away from him, whether or not
// a standing step marked him touching before the walk.
TEST_F(OwnBoundTest, AWalkerSteeredRoundAPlayerWhoStandsOnHisSpotStillWalksAway) {
    struct Case {
        const char* what;
        bool standsFirst;
        int heading;
    };
    const Case cases[] = {
        {"walks straight off west", false, kWest},
        {"stands a step, then walks west", true, kWest},
        {"walks straight off north", false, kNorth},
        {"stands a step, then walks north", true, kNorth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same unit serves all the rows, so the marks from the previous bump are cleared by
        // hand.
        unit->touchingUnit = unit->freeOfUnits = 0;
        // The helper hands out a const reference, but the slot in OtherUnits is not const, so
        // writing through the cast is well defined.
        smUNIT& other = const_cast<smUNIT&>(WalkEastTowardACharacter(UNIT_KIND_PLAYER));
        for (int i = 0; i < 10; ++i)
            unit->Main();
        ASSERT_EQ(unit->freeOfUnits, 1) << "the walk never met the player in its way";
        // With both centres on one point the distance is 0 and gives no direction to move away in,
        // which is the situation the walker has to get out of.
        other.pX = unit->pX;
        other.pZ = unit->pZ;
        // A standing step sets touchingUnit before the walk begins, so the walk is tried from both
        // starting marks.
        if (c.standsFirst) {
            unit->movingFlag = 0;
            unit->SetMotion(MOTION_STATE_STAND);
            unit->Main();
            ASSERT_EQ(unit->touchingUnit, 1) << "the standing step saw no one on his spot";
        }
        unit->angleY = c.heading;
        unit->movingFlag = 1;
        for (int i = 0; i < 60; ++i)
            unit->Main();
        const int64_t dx = (unit->pX - other.pX) / kMap, dz = (unit->pZ - other.pZ) / kMap;
        // 60 steps are about 60 map units of walking, and only 30 have to be gained. This allows
        // for steps lost beside the player but not for a walker that stays stuck.
        EXPECT_GE(dx * dx + dz * dz, 30 * 30) << "stuck " << dx << ", " << dz << " from him, touching "
                                              << unit->touchingUnit << ", free " << unit->freeOfUnits;
    }
}

// The line runs north from the square at x offset 80, where the town wall stands less than 60 map
// units north of the centre. Targets at offset 110 are behind it and the one at 55 is just in
// front.
TEST_F(UnitMoveTest, TheTownWallBlocksTheLineOfSight) {
    smUNIT& target = OtherUnits[0];
    target.Init();
    target.smCharInfo.monsterCode = 0;
    struct Case {
        const char* name;
        int fromDx, fromDz, toDx, toDz;
        bool action, tower;
        int result;
    } cases[] = {
        {"across the open square", -100, 0, 60, 0, true, false, 1},
        {"behind the wall", 80, 20, 80, 110, true, false, 0},
        {"behind the wall, no action target", 80, 20, 80, 110, false, false, 0},
        {"a tower behind the wall", 80, 20, 80, 110, true, true, 1},
        // The line reaches a target standing at the wall's foot before the wall closes it; only
        // a unit with an action target stops looking there.
        {"at the wall's foot", 80, -20, 80, 55, true, false, 1},
        {"at the wall's foot, no action target", 80, -20, 80, 55, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInTown(c.fromDx, c.fromDz, kNorth, MOTION_STATE_STAND);
        target.SetPosition((kTownX + c.toDx) * kMap, 0, (kTownZ + c.toDz) * kMap, 0, 0, 0);
        // The code 0x5030 marks the target as a tower, which is seen even through the wall. It is
        // set again on each row, because the same target serves them all.
        target.smCharInfo.monsterCode = c.tower ? 0x5030 : 0;
        unit->actionTarget = c.action ? &target : nullptr;
        EXPECT_EQ(unit->HasLineToTarget(&target), c.result);
    }

    // A recent stamp answers without looking.
    StandInTown(80, 20, kNorth, MOTION_STATE_STAND);
    target.SetPosition((kTownX + 80) * kMap, 0, (kTownZ + 110) * kMap, 0, 0, 0);
    target.smCharInfo.monsterCode = 0;
    // The wall blocks this line, so a 1 can come only from the stamp. At an age of 1999 the stamp
    // still answers; at 2000 the unit looks again and gets 0.
    unit->lineOfSightTime = GameClock - 1999;
    EXPECT_EQ(unit->HasLineToTargetTimed(&target), 1);
    unit->lineOfSightTime = GameClock - 2000;
    EXPECT_EQ(unit->HasLineToTargetTimed(&target), 0);
}

// An archer's arrow needs the line of sight; a raised shot also flies at a target near enough on
// each axis, wall or none.
TEST_F(UnitMoveTest, AnArcherMonsterShootsOnlyAlongALineOfSight) {
    smUNIT& target = OtherUnits[0];
    target.Init();
    const struct {
        const char* name;
        int code, fromDx, fromDz, toDx, toDz;
        // launched is the expected projectileState and, by the way the rows are chosen, the
        // expected line of sight too. shots counts the effect objects a raised shot creates.
        int launched, shots;
    } cases[] = {
        {"across the open square", 4544, -100, 0, 60, 0, 1, 0},
        {"behind the wall", 4544, 80, 20, 80, 110, 0, 0},
        {"behind the wall within reach: no arrow all the same", 4544, 80, 20, 80, 95, 0, 0},
        {"a dark guard behind the wall", 6288, 80, 20, 80, 110, 0, 0},
        {"a dark guard across the square", 6288, -100, 0, 60, 0, 1, 0},
        {"a raised shot behind the wall within reach", 4480, 80, 20, 80, 95, 0, 1},
        {"a raised shot behind the wall out of reach", 4480, 80, 20, 80, 110, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInTown(c.fromDx, c.fromDz, kNorth, MOTION_STATE_STAND);
        // The target gets the shooter's height explicitly, so the ground beneath it has no say in
        // the outcome.
        target.SetPosition((kTownX + c.toDx) * kMap, unit->pY, (kTownZ + c.toDz) * kMap, 0, 0, 0);
        unit->smCharInfo.monsterCode = c.code;
        unit->actionTarget = &target;
        ASSERT_EQ(unit->HasLineToTarget(&target), c.launched) << "every row behind the wall has no sight";
        // Makes the stamp stale again, so that the hit has to look for itself and cannot lean on
        // the check just made.
        unit->lineOfSightTime = 0;
        unit->projectileState = 0;
        unit->weaponCode = 0;
        EffectObjects.DeleteAll(); // what earlier tests left running
        ShowMonsterPlainHit(unit.get());
        EXPECT_EQ(unit->projectileState, c.launched);
        EXPECT_EQ(unit->weaponCode, c.launched ? 0x1060000 : 0);
        int shots = 0;
        // A group counts as one shot when its first member is filled.
        for (const EffectObjectGroup& g : EffectObjects.groups)
            shots += g.members[0] != nullptr;
        EffectObjects.DeleteAll();
        EXPECT_EQ(shots, c.shots);
    }
}

// Main plays one record a step. The slot is looked up with the 64th, so 63 steps leave it at -1
// and one more finds the town.
TEST_F(UnitMoveTest, APlayedBackUnitFindsItsStageEvery64RecordsWithoutLeavingTheRecordedHeight) {
    StandInTown(0, 0, kNorth, MOTION_STATE_STAND);
    const int floor = unit->pY;
    unit->controller = UNIT_CONTROL_NETWORK;
    unit->smCharInfo.kind = UNIT_KIND_PLAYER;
    // StandInTown has already found the slot, so it is taken away again before playback starts.
    unit->stageSlot = -1;
    unit->ringIndex = unit->ringWriteIndex = 0;
    for (int i = 0; i < 64; ++i) {
        smUNIT_RING_RECORD& r = unit->ring[i];
        r = {};
        r.x = unit->pX;
        r.y = floor + 100 * kMap; // a jump the sender saw
        r.z = unit->pZ;
        r.frameWord = 0xFFFF0050u;
        r.armourRow = r.leftRow = r.rightRow = r.eventCode = -1;
    }
    // Moved only after the records are filled: with the read index at 0, this is what makes all 64
    // of them waiting to be played.
    unit->ringWriteIndex = 64;
    for (int i = 0; i < 63; ++i)
        unit->Main();
    EXPECT_EQ(unit->stageSlot, -1) << "not yet";
    unit->Main();
    EXPECT_EQ(unit->stageSlot, 0);
    // The lookup must only find the stage. A unit put on the floor or sent into a fall would lose
    // the 100 map units recorded by the sender.
    EXPECT_EQ(unit->pY, floor + 100 * kMap);
    EXPECT_NE(State(), MOTION_STATE_FALL);
}

TEST(UnitDistanceTest, SquaredDistanceAndCubeTest) {
    EXPECT_EQ(GetSquaredDistance(0, 0, 3 * 256, 4 * 256), 25);
    // -300 shifted by 8 is -2, whose square is 4; a division would have given -1 and 1.
    EXPECT_EQ(GetSquaredDistance(-300, 0, 0, 0), 4) << "shifts round toward minus infinity";
    // Squares beyond the int range stay at its largest value instead of wrapping to near.
    struct Far {
        int x1, z1, x2, z2, squared;
    } far[] = {
        {0, 0, 46340 * 256, 0, 46340 * 46340},
        {0, 0, 46341 * 256, 0, INT32_MAX},
        {-50000 * 256, 0, 0, 0, INT32_MAX},
        {0, 40000 * 256, 0, -40000 * 256, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const Far& f : far)
        EXPECT_EQ(GetSquaredDistance(f.x1, f.z1, f.x2, f.z2), f.squared) << f.x1 << "," << f.z1;
    // Each axis is tested by itself, so a corner at 99, -99, 99 is inside although it is about 171
    // away in a straight line. The limit itself is outside in both directions.
    EXPECT_EQ(GetDistanceWithinCube(0, 0, 0, 99, -99, 99, 100), 1);
    EXPECT_EQ(GetDistanceWithinCube(0, 0, 0, 100, 0, 0, 100), 0);
    EXPECT_EQ(GetDistanceWithinCube(0, 0, 0, 0, 0, -100, 100), 0);
}

// The choice between the two stages' proposals, on two flat stages that overlap.
class StageProposalTest : public UnitFixture {
  protected:
    // The stage pair holds plain pointers to these stages. A test that replaces one must point the
    // pair at the new stage before the unit uses it again.
    std::unique_ptr<smSTAGE> first = stage_test::NewStage(64, 64), second = stage_test::NewStage(64, 64);
    // Zeroed records have no minimum level, so only the ground decides between the two stages.
    sFIELD fields[2]{};
    smUNIT unit;

    void SetUp() override {
        UnitFixture::SetUp();
        PlayStagePair = {};
        for (int i = 0; i < 2; ++i) {
            PlayStagePair.stage[i] = i ? second.get() : first.get();
            PlayStagePair.field[i] = &fields[i];
            fields[i].FieldType = i ? FIELD_TYPE_FOREST : FIELD_TYPE_TOWN;
        }
        unit.Init();
        unit.smCharInfo.level = 1;
        unit.collisionRadius = 8 * kMap;
        unit.height = 40 * kMap;
    }
    // Adds a level floor between two x positions, given in map units, and four cells to either
    // side of z 0. It comes before Finish, which each test calls once the stage's surfaces are in.
    static void Build(smSTAGE& s, int x0, int x1, int height) {
        stage_test::Flat(s, x0 * kMap, -4 * stage_test::kCell, x1 * kMap, 4 * stage_test::kCell,
                         height * kMap);
    }
};

// While moving, the second stage must be at least 8 map units higher to take over: 7 keeps the
// first and 8 changes. The unit starts on the first stage each time.
TEST_F(StageProposalTest, TheSecondStageTakesOverByTheRulesOfHeight) {
    struct Case {
        const char* name;
        int secondHeight; // map units; the first stage is flat at 0
        int slot;
    } cases[] = {
        {"the same height keeps the first", 0, 0},
        {"a little higher keeps the first", 7, 0},
        {"eight units higher takes the second", 8, 1},
        {"lower keeps the first", -9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first = stage_test::NewStage(64, 64);
        second = stage_test::NewStage(64, 64);
        Build(*first, -200, 200, 0);
        Build(*second, -200, 200, c.secondHeight);
        stage_test::Finish(*first);
        stage_test::Finish(*second);
        PlayStagePair.stage[0] = first.get();
        PlayStagePair.stage[1] = second.get();
        // SetPosition takes 512 off the height it is given, so this puts the unit exactly on the
        // first stage's floor at 0.
        unit.SetPosition(0, 512, 0, 0, kEast, 0);
        unit.stageSlot = 0;
        unit.stageFieldType = FIELD_TYPE_TOWN;
        unit.Move(4 * kMap);
        EXPECT_EQ(unit.stageSlot, c.slot);
        EXPECT_NEAR(unit.pX, 4 * kMap, 1);
        // The field type has to follow the slot, since it comes from the chosen stage's record.
        EXPECT_EQ(unit.stageFieldType, c.slot ? FIELD_TYPE_FOREST : FIELD_TYPE_TOWN);
    }
}

// A placed unit stands 2 units below the height given or found: its own stage's top, else the
// higher of the pair's.
TEST_F(StageProposalTest, SetPositionStoresTheHeightLessTwoUnits) {
    Build(*first, -200, 200, 10);
    Build(*second, -200, 200, 30);
    stage_test::Finish(*first);
    stage_test::Finish(*second);
    struct Case {
        const char* name;
        int y;
        // A unit with its own stage ignores the pair when its height is looked up. The first stage
        // stands in for it and is the lower one, so the two answers differ: 2048 against 7168.
        bool ownStage;
        int x; // map units; beyond 200 no stage lies under the point
        int expected;
    } const cases[] = {
        {"an explicit height", 5000, false, 0, 5000 - 512},
        {"an explicit height over the own stage", 5000, true, 0, 5000 - 512},
        {"the higher of the pair", 0, false, 0, 30 * kMap - 512},
        {"the own stage only", 0, true, 0, 10 * kMap - 512},
        {"no ground under the point: the empty cell's height", 0, false, 300, STAGE_EMPTY_CELL - 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit.ownStage = c.ownStage ? first.get() : nullptr;
        unit.SetPosition(c.x * kMap, c.y, 0, 12, kEast, 34);
        EXPECT_EQ(unit.pX, c.x * kMap);
        EXPECT_EQ(unit.pY, c.expected);
        EXPECT_EQ(unit.floorHeight, c.expected);
        EXPECT_EQ(unit.angleX, 12);
        EXPECT_EQ(unit.angleY, kEast);
        EXPECT_EQ(unit.angleZ, 34);
    }
    unit.ownStage = nullptr;
    // No stage loaded: the height stays 0.
    PlayStagePair.stage[0] = PlayStagePair.stage[1] = nullptr;
    // A height of 0 asks for a lookup, and with neither stage there the 0 remains and loses the
    // usual 512.
    unit.SetPosition(0, 0, 0, 0, kEast, 0);
    EXPECT_EQ(unit.pY, -512);
}

TEST_F(StageProposalTest, OffTheFirstStageTheSecondCarriesTheUnitAndNeitherLeavesItStuck) {
    // The floors overlap from 0 to 10 map units at the same height. The first stage keeps the unit
    // there, and the second takes it where the first one ends.
    Build(*first, -200, 10, 0);
    Build(*second, 0, 200, 0);
    stage_test::Finish(*first);
    stage_test::Finish(*second);
    unit.SetPosition(0, 512, 0, 0, kEast, 0);
    unit.stageSlot = 0;
    for (int i = 0; i < 40; ++i)
        unit.Move(kMap);
    // The tolerance is 40 raw units, one for each step's rounding.
    EXPECT_NEAR(unit.pX, 40 * kMap, 40);
    EXPECT_EQ(unit.stageSlot, 1);
    // Without any stage under the next step the unit keeps its place.
    PlayStagePair.stage[1] = nullptr;
    // The unit is now about 40 map units along, 30 past the end of the first stage. With the
    // second stage gone, no floor lies ahead of it.
    unit.stageSlot = 0;
    const int x = unit.pX;
    unit.Move(kMap);
    EXPECT_EQ(unit.pX, x);
    EXPECT_EQ(unit.stageSlot, 0) << "no slot found: the old one stays";
}

// Standing still, the floor comes from the first stage, or from the second where it is higher;
// a stage with no floor at the point still gives its slot, and the unit sinks toward the depth.
TEST_F(StageProposalTest, StandingStillTakesTheFloorOfTheHigherStage) {
    struct Case {
        const char* name;
        int firstFrom, secondFrom; // map units where each flat stage begins (to 200)
        int secondHeight;
        // In the last row the unit starts at 512 and sinks by one step of 2048, which leaves it at
        // -1536.
        int slot, y;
    } cases[] = {
        {"both under the unit, the second higher", -200, -200, 4, 1, 4 * kMap},
        {"both under the unit, the first higher", -200, -200, -4, 0, 0},
        {"only the second under the unit", 100, -200, 0, 1, 0},
        {"neither under the unit", 100, 100, 0, 0, 512 - 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first = stage_test::NewStage(64, 64);
        second = stage_test::NewStage(64, 64);
        Build(*first, c.firstFrom, 200, 0);
        Build(*second, c.secondFrom, 200, c.secondHeight);
        stage_test::Finish(*first);
        stage_test::Finish(*second);
        PlayStagePair.stage[0] = first.get();
        PlayStagePair.stage[1] = second.get();
        unit.SetPosition(0, 1024, 0, 0, kEast, 0);
        // No slot to begin with, so the one found comes from the move of length 0 alone.
        unit.stageSlot = -1;
        unit.Move(0);
        EXPECT_EQ(unit.stageSlot, c.slot);
        EXPECT_EQ(unit.pY, c.y);
    }
}

TEST_F(StageProposalTest, AWaterSurfaceAboveTheFloorIsKept) {
    // The second material is a non-solid upper surface: water 20 units above the floor.
    stage_test::GiveMaterials(*first, {STAGE_MTRL_SOLID, STAGE_MTRL_UPPER});
    // The last argument picks the material: 0 is the solid ground at height 0 and 1 the water
    // surface over the same area.
    stage_test::Flat(*first, -200 * kMap, -200 * kMap, 200 * kMap, 200 * kMap, 0, 0);
    stage_test::Flat(*first, -200 * kMap, -200 * kMap, 200 * kMap, 200 * kMap, 20 * kMap, 1);
    stage_test::Finish(*first);
    // Without the second stage the reported water can come only from the first.
    PlayStagePair.stage[1] = nullptr;
    unit.SetPosition(0, 512, 0, 0, kEast, 0);
    unit.Move(kMap);
    EXPECT_EQ(unit.waterHeight, 20 * kMap);
    unit.Move(0);
    EXPECT_EQ(unit.waterHeight, UNIT_NO_WATER) << "only a horizontal move reports water";
}

// A second stage is used only when a first one is loaded and has no floor at the point. With no
// first stage the slot is -1, even though the second has ground there.
TEST_F(StageProposalTest, TheStageSlotIsTheFirstStageUnlessOnlyTheSecondHasAFloor) {
    struct Case {
        const char* name;
        int firstTo;  // the first stage's floor reaches this x (map units)
        bool second;  // the second stage is loaded
        bool noFirst; // no first stage at all
        int slot;
    } cases[] = {
        {"a floor on the first", 200, true, false, 0},
        {"no floor on the first, a second loaded", -100, true, false, 1},
        {"no floor on the first, no second", -100, false, false, 0},
        {"no first stage", 200, true, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first = stage_test::NewStage(64, 64);
        Build(*first, -200, c.firstTo, 0);
        stage_test::Finish(*first);
        Build(*second, -200, 200, 0);
        stage_test::Finish(*second);
        PlayStagePair.stage[0] = c.noFirst ? nullptr : first.get();
        PlayStagePair.stage[1] = c.second ? second.get() : nullptr;
        unit.SetPosition(0, 1024, 0, 0, kEast, 0);
        const int y = unit.pY;
        // 7 is no valid slot, so each expected value, the 0 included, must have been written by
        // the call.
        unit.stageSlot = 7;
        unit.FindStageSlot();
        EXPECT_EQ(unit.stageSlot, c.slot);
        EXPECT_EQ(unit.pY, y) << "finding the slot moves nothing";
    }
}

} // namespace
