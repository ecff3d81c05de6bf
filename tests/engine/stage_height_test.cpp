// Height queries, floors and ceilings, segment tests and the move check on small stages.
#include "stage_fixture.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cmath>

namespace stage_test {
namespace {

// Indices into the material list that SetUp passes to GiveMaterials, so the two orders must match.
// Index 0 is also the default material of Flat, Quad and WallAcrossZ.
enum { kSolid = 0, kLoose = 1, kWater = 2, kIce = 3 };

// Gives each test an empty stage that already owns four materials. A test adds its faces and calls
// Finish before it queries, because a stage that is not ready gives only empty results. Tests that
// put a NewStage into s drop the material set as well, and must call GiveMaterials again if they
// depend on flags.
class StageHeightTest : public ::testing::Test {
  protected:
    // Runs once per suite rather than per test. StageMoveTest inherits it, so its headings have
    // the tables too.
    static void SetUpTestSuite() { InitSinCosTables(); }
    void SetUp() override {
        s = NewStage();
        GiveMaterials(*s, {STAGE_MTRL_SOLID, 0, STAGE_MTRL_UPPER, STAGE_MTRL_SOLID | STAGE_MTRL_TILT});
        StageStepLimit = STAGE_STEP_LIMIT;
    }
    // The limit is a global that outlives the stage, so a test that changes it must not pass its
    // value on to the next one.
    void TearDown() override { StageStepLimit = STAGE_STEP_LIMIT; }
    std::unique_ptr<smSTAGE> s;
};

// BuildGrid without Finish leaves a listed face under the point but ready at 0, so a query that
// ignored the flag would find height 500. The two top queries answer 0 here, not STAGE_EMPTY_CELL,
// and the point and destination passed in stay as they were.
TEST_F(StageHeightTest, AnUnreadyStageAnswersEveryQueryWithItsEmptyResult) {
    Flat(*s, 0, 0, kCell, kCell, 500);
    s->BuildGrid();
    smVEC3 p{100, 0, 100}, dest{1, 2, 3};
    smROT3 a{0, 0, 0};
    EXPECT_EQ(s->TopHeight(100, 100), 0);
    EXPECT_EQ(s->TopHeightAny(100, 100), 0);
    EXPECT_EQ(s->FindFloor(100, 0, 100, 0), STAGE_NO_HEIGHT);
    EXPECT_EQ(s->GetFloorGap(100, 0, 100, 0), STAGE_NO_HEIGHT);
    EXPECT_EQ(s->GetCeiling(100, 0, 100, 0), STAGE_NO_HEIGHT);
    EXPECT_EQ(s->GetFloorTilt(&p, &a, 0), 0);
    EXPECT_EQ(s->CheckMove(&p, &a, 256, 256, 256, 0, &dest), 0);
    EXPECT_EQ(s->StepAlong(&p, &a, 256), 0);
    EXPECT_EQ(s->CheckSegment(0, 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(p.z, 100);
    EXPECT_EQ(dest.x, 1);
}

TEST_F(StageHeightTest, TopHeightOfACellWithoutAListIsTheEmptyCellValue) {
    Flat(*s, 0, 0, 1000, 1000, 500);
    Finish(*s);
    EXPECT_EQ(s->TopHeight(3 * kCell, 3 * kCell), STAGE_EMPTY_CELL);
    EXPECT_EQ(s->TopHeight(500, 500), 500);
    EXPECT_EQ(s->TopHeight(1500, 500), STAGE_EMPTY_CELL) << "listed cell, no face under the point";
}

// The long edge of this triangle is the line x + z = 4096. (2048, 2048) lies on it and counts,
// while (2049, 2048) sums to 4097 and misses by one unit.
TEST_F(StageHeightTest, EveryBoundOfTheFaceHeightIsInclusive) {
    const int a = s->AddVertex(0, 1000, 0), b = s->AddVertex(4096, 1000, 0), c = s->AddVertex(0, 1000, 4096);
    s->AddFace(a, b, c, kSolid);
    Finish(*s);
    const struct {
        int x, z, height;
    } cases[] = {
        {0, 0, 1000},
        {4096, 0, 1000},
        {0, 4096, 1000},
        {2048, 2048, 1000},
        {2048, 0, 1000},
        {0, 2048, 1000},
        {2049, 2048, STAGE_NO_HEIGHT},
        {4097, 0, STAGE_NO_HEIGHT},
        {0, 4097, STAGE_NO_HEIGHT},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(s->FaceHeight(&s->faces[0], k.x, k.z), k.height) << k.x << "," << k.z;
        EXPECT_EQ(s->FindFloor(k.x, 1000, k.z, 0), k.height) << k.x << "," << k.z;
    }
}

TEST_F(StageHeightTest, SlopedFacesInterpolateAlongTheirEdges) {
    // y = x / 2 over the triangle.
    const int a = s->AddVertex(0, 0, 0), b = s->AddVertex(8192, 4096, 0), c = s->AddVertex(0, 0, 8192);
    s->AddFace(a, b, c, kSolid);
    Finish(*s);
    EXPECT_EQ(s->TopHeight(4096, 0), 2048);
    EXPECT_EQ(s->TopHeight(2048, 2048), 1024);
    EXPECT_EQ(s->TopHeight(8192, 0), 4096);
}

// All three corners share z 100, so from above the face is a line with y = x / 2: x 1000 gives 500
// and x 2000 gives 1000. One unit of z to either side misses it.
TEST_F(StageHeightTest, ATriangleOfOneZCoversOnlyThatZAlongItsLowToMiddleEdge) {
    const int a = s->AddVertex(0, 0, 100), b = s->AddVertex(1000, 500, 100),
              c = s->AddVertex(2000, 1000, 100);
    s->AddFace(a, b, c, kSolid);
    Finish(*s);
    EXPECT_EQ(s->FaceHeight(&s->faces[0], 1000, 100), 500);
    EXPECT_EQ(s->FaceHeight(&s->faces[0], 2000, 100), 1000);
    EXPECT_EQ(s->FaceHeight(&s->faces[0], 1000, 101), STAGE_NO_HEIGHT);
    EXPECT_EQ(s->FaceHeight(&s->faces[0], 1000, 99), STAGE_NO_HEIGHT);
}

TEST_F(StageHeightTest, TopHeightSkipsLooseFacesAndTopHeightAnyTakesThem) {
    Flat(*s, 0, 0, 1000, 1000, 0, kSolid);
    Flat(*s, 0, 0, 1000, 1000, 500, kLoose);
    Finish(*s);
    EXPECT_EQ(s->TopHeight(500, 500), 0);
    EXPECT_EQ(s->TopHeightAny(500, 500), 500);
    EXPECT_EQ(s->FindFloor(500, 0, 500, 0), 0);
}

// The lower floor at 0 is there to be the answer when the upper one is out of reach. Each pass
// needs a new stage, since faces are only ever added and the 2559 surface would otherwise remain.
TEST_F(StageHeightTest, FindFloorTakesSurfacesUpTo2559AboveButNot2560) {
    for (int upper : {2559, 2560}) {
        s = NewStage();
        Flat(*s, 0, 0, 1000, 1000, 0);
        Flat(*s, 0, 0, 1000, 1000, upper);
        Finish(*s);
        EXPECT_EQ(s->FindFloor(500, 0, 500, 0), upper == 2559 ? 2559 : 0) << upper;
    }
}

// From y 100 the gap is 100, down to the floor at 0; from 2500 it is 500, up to the floor at 3000.
// A gap within the last argument is reported as 0. The ceiling query from 0 passes over 1000,
// which is too close, and answers 3000.
TEST_F(StageHeightTest, FloorGapCeilingAndBetween) {
    for (int y : {0, 1000, 3000, 9000})
        Flat(*s, 0, 0, 1000, 1000, y);
    Finish(*s);
    EXPECT_EQ(s->GetFloorGap(500, 100, 500, 100), 0) << "the tolerance is inclusive";
    EXPECT_EQ(s->GetFloorGap(500, 100, 500, 99), 100);
    EXPECT_EQ(s->GetFloorGap(500, 2500, 500, 0), 500);
    EXPECT_EQ(s->GetFloorGap(5000, 100, 500, 0), STAGE_NO_HEIGHT);
    EXPECT_EQ(s->GetCeiling(500, 0, 500, 0), 3000);
    EXPECT_EQ(s->GetCeiling(500, 440, 500, 0), 9000) << "3000 is exactly 2560 above";
    EXPECT_EQ(s->GetCeiling(500, 9000, 500, 0), STAGE_NO_HEIGHT);
    // The face at 0 lies between -10 and 500, yet the expected result is 9000, the top surface,
    // not the height that was between the bounds.
    EXPECT_EQ(s->GetFloorIfBetween(500, -10, 500, 500), 9000);
    EXPECT_EQ(s->GetFloorIfBetween(500, 0, 500, 1000), 0) << "both bounds are exclusive";
    EXPECT_EQ(s->GetFloorIfBetween(8 * kCell, 0, 500, 1000), STAGE_NO_HEIGHT);
}

TEST_F(StageHeightTest, AFaceOverSeveralCellsIsFoundFromEach) {
    Flat(*s, 100, 100, 4 * kCell - 100, 2 * kCell - 100, 700);
    Finish(*s);
    for (int cx = 0; cx < 4; ++cx)
        for (int cz = 0; cz < 2; ++cz) {
            EXPECT_EQ(s->TopHeight(cx * kCell + 5000, cz * kCell + 5000), 700) << cx << "," << cz;
            EXPECT_EQ(s->FindFloor(cx * kCell + 5000, 0, cz * kCell + 5000, 0), 700) << cx << "," << cz;
        }
}

TEST_F(StageHeightTest, CoordinatesAGridApartShareACellButNotAFace) {
    Flat(*s, 0, 0, 1000, 1000, 300);
    Finish(*s);
    // 4194304 is 256 columns of 16384 units, one full turn of the grid. Column 256 wraps to 0, so
    // the same list is read, but the face test uses the unwrapped coordinates and finds nothing
    // there.
    const int far = 4194304;
    ASSERT_EQ(s->CellList((500 + far) >> 14, 0), s->CellList(0, 0));
    EXPECT_EQ(s->TopHeight(500 + far, 500), STAGE_EMPTY_CELL);
    EXPECT_EQ(s->FindFloor(500 + far, 300, 500, 0), STAGE_NO_HEIGHT);
}

// The face follows y = x / 2, so the floor under x 4096 is at 2048. With the plain solid material
// the call returns 0 and must leave both the point and the angles alone.
TEST_F(StageHeightTest, GetFloorTiltReadsOnlySolidTiltingFloors) {
    const int a = s->AddVertex(0, 0, 0), b = s->AddVertex(8192, 4096, 0), c = s->AddVertex(0, 0, 8192);
    s->AddFace(a, b, c, kSolid);
    Finish(*s);
    smVEC3 p{4096, 2000, 0};
    smROT3 angles{7, 8, 9};
    EXPECT_EQ(s->GetFloorTilt(&p, &angles, 0), 0);
    EXPECT_EQ(p.y, 2000);
    EXPECT_EQ(angles.x, 7);

    // Changing the material after Finish is enough, as the flags are read at query time. The point
    // is then set 256 above the floor, x and z angles come from the normal, and the y angle keeps
    // its 8.
    s->faces[0].material = kIce;
    EXPECT_EQ(s->GetFloorTilt(&p, &angles, 0), 1);
    EXPECT_EQ(p.y, 2048 + 256);
    const smSTAGE_FACE& f = s->faces[0];
    EXPECT_EQ(angles.x, smHeadingTo(0, -1024, f.nz, f.ny));
    EXPECT_EQ(angles.z, smHeadingTo(0, -1024, f.nx, f.ny));
    EXPECT_NE(angles.z, 0) << "the slope rises along x";
    EXPECT_EQ(angles.y, 8);
}

TEST_F(StageHeightTest, ACollectionKeepsAThousandFacesAndCountsTheRest) {
    const int a = s->AddVertex(0, 0, 0), b = s->AddVertex(100, 0, 0), c = s->AddVertex(0, 0, 100);
    for (int i = 0; i < 1100; ++i)
        s->AddFace(a, b, c, kSolid);
    Finish(*s);
    // The counter is global and keeps adding up, so only its growth is compared: 1100 faces less
    // the 1000 kept leaves 100.
    const int before = StageFaceOverflow;
    EXPECT_EQ(s->CollectFaces(0, 0, kCell, kCell, 100, -100), STAGE_COLLECT_MAX);
    EXPECT_EQ(StageFaceOverflow - before, 100);
    EXPECT_EQ(s->FindFloor(50, 0, 50, 0), 0);
}

// Both faces are listed in four cells, eight entries in all, but the result is 2. The last two
// arguments are the top and bottom of a height band; from -1 down to -100 it excludes the corners
// at 0.
TEST_F(StageHeightTest, ACollectionVisitsAFaceListedInSeveralCellsOnce) {
    Flat(*s, 100, 100, 2 * kCell - 100, 2 * kCell - 100, 0);
    Finish(*s);
    EXPECT_EQ(s->CollectFaces(0, 0, 2 * kCell, 2 * kCell, 100, -100), 2);
    EXPECT_EQ(s->CollectFaces(0, 0, 2 * kCell, 2 * kCell, -1, -100), 0) << "no vertex inside the band";
}

// The move check around P in the middle of cell (10, 10), heading +z.
class StageMoveTest : public StageHeightTest {
  protected:
    static constexpr int kX = 10 * kCell + 8192, kZ = 10 * kCell + 8192;
    static constexpr int kDistance = 2048, kWidth = 4096, kHeight = 8192;
    // Returns the number of the attempt that succeeded: 1 is straight ahead, 2 and 3 are the
    // turns, and 0 means blocked. dest is reset to -1 first so that a test can tell whether the
    // call wrote to it.
    int Move(int sliding = 0, int yaw = 0) {
        const smVEC3 p{kX, 0, kZ};
        const smROT3 a{0, yaw, 0};
        dest = smVEC3{-1, -1, -1};
        return s->CheckMove(&p, &a, kDistance, kWidth, kHeight, sliding, &dest);
    }
    void Floor() { Flat(*s, 8 * kCell, 8 * kCell, 13 * kCell, 13 * kCell, 0); }
    smVEC3 dest;
};

TEST_F(StageMoveTest, AFreeStraightMoveIsAttemptOneEvenWhenTurnsAreFree) {
    Floor();
    Finish(*s);
    EXPECT_EQ(Move(), 1);
    EXPECT_EQ(dest.x, kX);
    EXPECT_EQ(dest.y, 0);
    EXPECT_EQ(dest.z, kZ + kDistance);
}

// The straight move would end at kZ + 2048, still 952 short of the wall, and is refused all the
// same. Heading 3328 is 768 of 4096 steps left of +z, or 67.5 degrees, so a move of 1024 goes
// about 946 toward -x and 392 forward.
TEST_F(StageMoveTest, AWallAheadTurnsTheMoveAndHalvesItsDistance) {
    Floor();
    WallAcrossZ(*s, kX - 4096, kX + 4096, kZ + 3000, 0, 20000);
    Finish(*s);
    EXPECT_EQ(Move(), 2);
    EXPECT_LT(dest.x, kX) << "heading 3328 turns toward -x";
    EXPECT_GT(dest.z, kZ);
    EXPECT_EQ(dest.y, 0);
    const double moved = std::hypot(dest.x - kX, dest.z - kZ);
    // The small tolerance allows for integer rounding of the turned offsets.
    EXPECT_NEAR(moved, kDistance / 2, 4.0);
}

// Two floors meeting on a cell line ahead, each listed only in its own cells: the step over the
// line stands on the far one, heading +z and +x alike.
TEST_F(StageMoveTest, AStepOverACellLineFindsTheFloorBeyondIt) {
    Flat(*s, 8 * kCell, 8 * kCell, 11 * kCell, 11 * kCell, 0);
    Flat(*s, 8 * kCell, 11 * kCell, 11 * kCell, 13 * kCell, 0);
    Flat(*s, 11 * kCell, 8 * kCell, 13 * kCell, 11 * kCell, 0);
    Finish(*s);
    const struct {
        const char* what;
        int x, z, yaw, toX, toZ;
    } cases[] = {
        {"north over z", 10 * kCell + 8192, 11 * kCell - 1000, 0, 10 * kCell + 8192, 11 * kCell + 1048},
        {"east over x", 11 * kCell - 1000, 10 * kCell + 8192, 1024, 11 * kCell + 1048, 10 * kCell + 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const smVEC3 p{c.x, 0, c.z};
        const smROT3 a{0, c.yaw, 0};
        smVEC3 to{-1, -1, -1};
        ASSERT_EQ(s->CheckMove(&p, &a, kDistance, kWidth, kHeight, 0, &to), 1);
        EXPECT_NEAR(to.x, c.toX, 2);
        EXPECT_NEAR(to.z, c.toZ, 2);
        EXPECT_EQ(to.y, 0);
    }
}

TEST_F(StageMoveTest, SlidingNeverTakesTheStraightMoveNorATurnOntoACharacter) {
    Floor();
    Finish(*s);
    // Static so that the lambdas can count without a capture; one with a capture would not convert
    // to the plain function pointer that CharStandsNear holds.
    static int nearCalls;
    const struct {
        const char* what;
        int (*near)(int x, int y, int z);
        int attempt;
    } cases[] = {
        {"nobody near", nullptr, 2},
        {"someone at the left turn", [](int x, int y, int) { return ++nearCalls, x < kX && y == 0 ? 1 : 0; },
         3},
        {"someone at both turns", [](int, int, int) { return ++nearCalls, 1; }, 0},
    };
    for (const auto& c : cases) {
        // The hook is put back at the end of each pass, so the last Move below runs without any of
        // these callbacks.
        testing_support::ScopedValue near(CharStandsNear, c.near);
        nearCalls = 0;
        EXPECT_EQ(Move(1), c.attempt) << c.what;
        EXPECT_EQ(nearCalls, c.near ? 2 : 0) << c.what << ": asked only for the turns";
    }
    EXPECT_EQ(Move(0), 1) << "without sliding nobody is asked";
}

TEST_F(StageMoveTest, NoFloorAtAnyDestinationBlocks) {
    // The floor reaches only 300 units from the point, less than the straight move of 2048 and the
    // turned ones of 1024, so every attempt ends off it.
    Flat(*s, kX - 300, kZ - 300, kX + 300, kZ + 300, 0);
    Finish(*s);
    EXPECT_EQ(Move(), 0);
    EXPECT_EQ(dest.x, -1);
}

TEST_F(StageMoveTest, TheStepLimitIsExclusive) {
    const struct {
        int step, limit, attempt, y;
    } cases[] = {
        {2559, STAGE_STEP_LIMIT, 1, 2559},
        {2560, STAGE_STEP_LIMIT, 2, 0},
        {2560, 2561, 1, 2560},
    };
    for (const auto& k : cases) {
        s = NewStage();
        // The step starts at kZ + 1024. The straight move ends beyond it at kZ + 2048, while a
        // turned one gains only about 392 in z and stays on the low floor. That is why a refused
        // step shows up as attempt 2 with y 0.
        Flat(*s, 8 * kCell, 8 * kCell, 13 * kCell, kZ + 1024, 0);
        Flat(*s, 8 * kCell, kZ + 1024, 13 * kCell, 13 * kCell, k.step);
        Finish(*s);
        StageStepLimit = k.limit;
        EXPECT_EQ(Move(), k.attempt) << k.step << " " << k.limit;
        EXPECT_EQ(dest.y, k.y) << k.step << " " << k.limit;
    }
}

TEST_F(StageMoveTest, AnUpperSurfaceAtHeadHeightBlocksAndOneAboveIsTheWaterLevel) {
    // With height 8192 the head is at 4096: an upper surface in (6656, 7936) is an overhang.
    const struct {
        int upper, attempt;
    } cases[] = {{7000, 0}, {6657, 0}, {7935, 0}, {6656, 1}, {7936, 1}, {8000, 1}};
    // 6656 and 6657, like 7935 and 7936, lie on either side of an open end of the range. The
    // surface covers the whole floor, so turning does not help, and its height is reported even
    // when the move is blocked.
    for (const auto& k : cases) {
        s = NewStage();
        GiveMaterials(*s, {STAGE_MTRL_SOLID, 0, STAGE_MTRL_UPPER});
        Floor();
        Flat(*s, 8 * kCell, 8 * kCell, 13 * kCell, 13 * kCell, k.upper, kWater);
        Finish(*s);
        EXPECT_EQ(Move(), k.attempt) << k.upper;
        EXPECT_EQ(StageMoveUpperHeight, k.upper) << k.upper;
    }
}

TEST_F(StageMoveTest, ATranslucentLooseFaceCountsAsAnUpperSurface) {
    Floor();
    Flat(*s, 8 * kCell, 8 * kCell, 13 * kCell, 13 * kCell, 1000, kLoose);
    Finish(*s);
    EXPECT_EQ(Move(), 1);
    EXPECT_EQ(StageMoveUpperHeight, STAGE_NO_HEIGHT) << "opaque and not flagged";
    s->materials[kLoose].transparency = 0.5f;
    EXPECT_EQ(Move(), 1);
    EXPECT_EQ(StageMoveUpperHeight, 1000);
}

// A result of 0 reports a crossing but does not stop it: the second step passes the wall at kZ +
// 3000 and the point still ends at kZ + 4096.
TEST_F(StageMoveTest, StepAlongMovesThePointAndReportsACrossedWall) {
    Floor();
    WallAcrossZ(*s, kX - 4096, kX + 4096, kZ + 3000, 0, 20000);
    Finish(*s);
    const smROT3 a{0, 0, 0};
    smVEC3 p{kX, 3072, kZ};
    EXPECT_EQ(s->StepAlong(&p, &a, 2048), 1);
    EXPECT_EQ(p.z, kZ + 2048);
    EXPECT_EQ(s->StepAlong(&p, &a, 2048), 0);
    EXPECT_EQ(p.z, kZ + 4096);
    smVEC3 away{kX + 40 * kCell, 0, kZ};
    EXPECT_EQ(s->StepAlong(&away, &a, 2048), 1);
    EXPECT_EQ(away.z, kZ) << "no face near: the point stays";
}

// The two functions answer in opposite senses. CheckSegment returns 1 for a clear segment and 0
// for a hit, CheckSegmentCells 1 for a hit and 0 for a clear one.
TEST_F(StageMoveTest, SegmentTestsSeeTheWallFromBothSides) {
    WallAcrossZ(*s, kX - 4096, kX + 4096, kZ + 3000, 0, 20000);
    Finish(*s);
    EXPECT_EQ(s->CheckSegment(kX, 3072, kZ, kX, 3072, kZ + 6000), 0);
    EXPECT_EQ(s->CheckSegment(kX, 3072, kZ + 6000, kX, 3072, kZ), 0);
    EXPECT_EQ(s->CheckSegment(kX, 3072, kZ, kX, 3072, kZ + 2000), 1);
    EXPECT_EQ(s->CheckSegment(kX + 8192, 3072, kZ, kX + 8192, 3072, kZ + 6000), 1) << "beside the wall";
    const smVEC3 a{kX, 3072, kZ}, b{kX, 3072, kZ + 6000}, c{kX, 3072, kZ + 2000};
    EXPECT_EQ(s->CheckSegmentCells(&a, &b), 1);
    EXPECT_EQ(s->CheckSegmentCells(&b, &a), 1);
    EXPECT_EQ(s->CheckSegmentCells(&a, &c), 0);
}

TEST_F(StageMoveTest, AWallOfHundredsOfMapUnitsStillBlocksEverywhereAlongIt) {
    // Real stages have faces far larger than the sample's 64 map units: the side tests' products
    // outgrow 32 bits there. (A query collects a face only when one of its corners lies within 128
    // map units of the query's height, so the points are taken near the wall's foot and top.)
    const struct {
        int half, height; // the wall's half width and height, in world units
    } walls[] = {{8192, 20000}, {100 * 256, 150 * 256}, {400 * 256, 300 * 256}, {1000 * 256, 600 * 256}};
    // Width times height is about 3.3e8 for the first wall, which fits in 32 bits, but about
    // 7.9e10 for the last (512000 x 153600).
    for (const auto& w : walls) {
        s = NewStage();
        WallAcrossZ(*s, kX - w.half, kX + w.half, kZ + 3000, 0, w.height);
        Finish(*s);
        // Points near the ends, foot and top reach both triangles of the wall, not just the one
        // around its middle.
        for (int x : {kX, kX - w.half + 512, kX + w.half - 512}) {
            for (int y : {512, w.height - 512}) {
                EXPECT_EQ(s->CheckSegment(x, y, kZ, x, y, kZ + 6000), 0) << w.half << " " << x << " " << y;
                EXPECT_EQ(s->CheckSegment(x, y, kZ + 6000, x, y, kZ), 0) << w.half << " " << x << " " << y;
            }
        }
        EXPECT_EQ(s->CheckSegment(kX + w.half + 4096, 3072, kZ, kX + w.half + 4096, 3072, kZ + 6000), 1)
            << "beside the wall " << w.half;
    }
}

} // namespace
} // namespace stage_test
