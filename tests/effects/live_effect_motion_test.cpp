// The shared motion of the live effects: the motions a MoveCode switches on, the schedule, the line
// and ribbon work, and the helpers that place an effect once.
#include "live_effect_fixture.h"

#include <cmath>

namespace live_effect_test {
namespace {

// The orbit offset the motion computes for a radius along z at an angle (the tables' quarter turns
// are 65535, not 65536).
int OrbitX(int radius, int angle) {
    return (radius * SinTable[angle]) >> 16;
}
int OrbitZ(int radius, int angle) {
    return (radius * CosTable[angle]) >> 16;
}

class LiveEffectMotionTest : public LiveEffectFixture {
  protected:
    // A face at a point, made by the creator (so StartPos is the point).
    static cASSAEFFECT* Face(int life, int x = 0, int y = 0, int z = 0, smUNIT* owner = nullptr) {
        const smVEC3 at{x, y, z};
        const int slot = CreateFileEffect(life, "spark.bmp", owner, owner ? nullptr : &at, 0, 0);
        return slot >= 0 ? LiveEffectTable[slot] : nullptr;
    }
};

TEST_F(LiveEffectMotionTest, GrowAndShrinkTakeTheirStepFromTheLife) {
    struct Case {
        uint32_t code;
        int after1, after99;
    } cases[] = {{MOVE_GROW, 1010, 1990}, {MOVE_SHRINK, 990, 10}};
    for (const Case& c : cases) {
        cASSAEFFECT* e = Face(100);
        e->SizeW = 1000;
        e->MoveCode = int32_t(c.code);
        Steps(1);
        EXPECT_EQ(e->SizeW, c.after1);
        EXPECT_EQ(e->SizeH, c.after1);
        EXPECT_EQ(e->SizeStepW, 10);
        Steps(98);
        EXPECT_EQ(e->SizeW, c.after99);
        Steps(1);
    }
    // A given step is used as it is; without a life and without a step nothing changes.
    cASSAEFFECT* e = Face(100);
    e->SizeW = e->SizeH = 1000;
    e->Life = 0;
    e->MoveCode = int32_t(MOVE_GROW);
    MoveLiveEffect(e);
    EXPECT_EQ(e->SizeW, 1000);
    e->SizeStepW = e->SizeStepH = 600;
    MoveLiveEffect(e);
    EXPECT_EQ(e->SizeW, 1600);
    // Width and height each take their own step.
    cASSAEFFECT* flat = Face(100);
    flat->SizeW = 1000;
    flat->SizeH = 500;
    flat->MoveCode = int32_t(MOVE_SHRINK);
    Steps(1);
    EXPECT_EQ(flat->SizeW, 990);
    EXPECT_EQ(flat->SizeH, 495);
}

TEST_F(LiveEffectMotionTest, AProjectileMovesAlongItsOrbitVectorAndFallsAlongAParabola) {
    cASSAEFFECT* e = Face(200);
    e->MoveCode = MOVE_PROJECTILE;
    e->OrbitRadius = {0, 512};
    e->Velocity.y = 1000;
    e->Gravity = 50;
    int y = 0;
    for (int k = 1; k <= 30; ++k) {
        Steps(1);
        y += 1000 - 50 * k;
        ASSERT_EQ(e->Pos.z, 512 * k);
        ASSERT_EQ(e->Pos.y, y);
        ASSERT_EQ(e->Pos.x, 0);
    }
    EXPECT_LT(e->Pos.y, 15000) << "past the top it falls";
    EXPECT_EQ(e->OrbitAngle, 0) << "the angle does not advance";
}

TEST_F(LiveEffectMotionTest, AProjectileIsTheOnlyMotionOfItsWordAndTurnsItsWholeRadius) {
    // Its word has the homing nibble on, and an orbit speed: neither is applied.
    cASSAEFFECT* e = Face(200);
    e->MoveCode = MOVE_PROJECTILE;
    e->OrbitRadius = {0, 5120};
    e->OrbitSpeed = 100;
    e->HomingSteps = 1;
    Steps(1);
    EXPECT_EQ(e->Pos.z, 5120);
    EXPECT_EQ(e->OrbitAngle, 0);
    // At a quarter turn the x component of the radius turns to minus z.
    cASSAEFFECT* side = Face(200);
    side->MoveCode = MOVE_PROJECTILE;
    side->OrbitRadius = {512, 0};
    side->OrbitAngle = 1024;
    Steps(1);
    EXPECT_NEAR(side->Pos.x, 0, 1);
    EXPECT_EQ(side->Pos.z, -512);
}

TEST_F(LiveEffectMotionTest, SpinTurnsEachAxisAndTheHoldSpeedKeepsTheYAngle) {
    cASSAEFFECT* e = Face(100);
    e->MoveCode = int32_t(MOVE_SPIN);
    e->SpinSpeed = {30, SPIN_HOLD, 3000};
    e->SpinAngle.y = 100;
    Steps(3);
    EXPECT_EQ(e->SpinAngle.x, 90);
    EXPECT_EQ(e->Angle.x, 90 + 1024);
    EXPECT_EQ(e->SpinAngle.y, 100);
    EXPECT_EQ(e->Angle.y, 100 + 1024);
    EXPECT_EQ(e->SpinAngle.z, 9000);
    EXPECT_EQ(e->Angle.z, (9000 + 1024) & 4095);
    // Riding on an owner, the spin carries the effect with him.
    auto owner = MakeUnit(7, 1000, 2000, 3000);
    cASSAEFFECT* riding = Face(100, 0, 0, 0, owner.get());
    riding->HeightOffset = 500;
    riding->MoveCode = 0xFF00;
    riding->SpinSpeed.y = 30;
    owner->pX = 4000;
    Steps(1);
    EXPECT_EQ(riding->Pos.x, 4000);
    EXPECT_EQ(riding->Pos.y, 2500);
    // Without an owner the spin leaves the position alone.
    cASSAEFFECT* alone = Face(100, 700, 800, 900);
    alone->MoveCode = 0xFF00;
    alone->SpinSpeed.y = 30;
    Steps(1);
    EXPECT_EQ(alone->Pos.x, 700);
    EXPECT_EQ(alone->Pos.y, 800);
    EXPECT_EQ(alone->Angle.y, 30 + 1024);
}

TEST_F(LiveEffectMotionTest, HomingReachesItsStartInItsStepsAndStopsWithin500) {
    struct Case {
        int offset, steps, last;
    } cases[] = {{10000, 20, 0}, {-10000, 19, -500}, {300, 0, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        cASSAEFFECT* e = Face(100, 5000, 0, 7000);
        e->Pos.x += c.offset;
        e->MoveCode = int32_t(MOVE_HOME);
        e->HomingSteps = 20;
        for (int i = 0; i < c.steps; ++i) {
            Steps(1);
            ASSERT_EQ(e->Pos.x, 5000 + c.offset - (c.offset / 20) * (i + 1));
        }
        Steps(5);
        EXPECT_EQ(e->Pos.x, 5000 + c.last);
        EXPECT_EQ(e->Pos.z, 7000);
        for (cASSAEFFECT*& slot : LiveEffectTable) {
            delete slot;
            slot = nullptr;
        }
    }
    cASSAEFFECT* e = Face(100);
    e->Pos.x = 10000;
    e->MoveCode = int32_t(MOVE_HOME);
    Steps(2);
    EXPECT_EQ(e->Pos.x, 10000) << "no homing without steps";
}

TEST_F(LiveEffectMotionTest, AScheduledCodeTakesOverAtItsFrame) {
    cASSAEFFECT* e = Face(100);
    e->Pos.x = 10000;
    e->HomingSteps = 20;
    e->MoveSchedFrame[1] = 30; // an earlier entry for the same frame loses
    e->MoveSchedCode[1] = int32_t(MOVE_GROW);
    e->MoveSchedFrame[3] = 30;
    e->MoveSchedCode[3] = int32_t(MOVE_HOME);
    e->MoveSchedFrame[4] = 31;
    e->MoveSchedCode[4] = int32_t(MOVE_HOME);
    Steps(29);
    EXPECT_EQ(e->Pos.x, 10000);
    Steps(1);
    EXPECT_EQ(e->MoveCode, int32_t(MOVE_HOME));
    EXPECT_EQ(e->Pos.x, 9500);
}

TEST_F(LiveEffectMotionTest, TheDriftPicksItsRandomDirectionOnce) {
    cASSAEFFECT* e = Face(100);
    e->MoveCode = int32_t(MOVE_DRIFT);
    e->Velocity.z = 400;
    Steps(1);
    const smROT3 picked = e->Angle;
    EXPECT_TRUE(picked.x || picked.y);
    const smVEC3 first = e->Pos;
    Steps(1);
    EXPECT_EQ(e->Angle.x, picked.x);
    EXPECT_EQ(e->Angle.y, picked.y);
    EXPECT_EQ(e->Pos.x, 2 * first.x);
    EXPECT_EQ(e->Pos.z, 2 * first.z);
    const double length =
        std::sqrt(double(first.x) * first.x + double(first.y) * first.y + double(first.z) * first.z);
    EXPECT_NEAR(length, 400.0, 4.0);
}

TEST_F(LiveEffectMotionTest, DriftTurnsTheVelocityByTheAnglesReducedToOneTurn) {
    cASSAEFFECT* e = Face(100);
    e->Velocity.z = 8192;
    e->Angle.y = 4096 + 1024;
    DriftEffect(e);
    EXPECT_EQ(e->Angle.y, 1024);
    EXPECT_EQ(e->Pos.x, (8192 * (SinTable32K[1024] >> 2)) >> 13);
    EXPECT_EQ(e->Pos.y, 0);
    EXPECT_EQ(e->Pos.z, 0);
    // Every angle is reduced and kept so.
    cASSAEFFECT* all = Face(100);
    all->Angle = {4096 + 1024, 8192, -4096};
    DriftEffect(all);
    EXPECT_EQ(all->Angle.x, 1024);
    EXPECT_EQ(all->Angle.y, 0);
    EXPECT_EQ(all->Angle.z, 0);
    // Each product is shifted on its own: two products of less than one unit add to nothing.
    cASSAEFFECT* small = Face(100);
    small->Velocity = {1, 1, 0};
    small->Angle.z = 512;
    DriftEffect(small);
    EXPECT_EQ(small->Pos.x, 0);
    EXPECT_EQ(small->Pos.y, 0);
    EXPECT_EQ(small->Pos.z, 0);
}

TEST_F(LiveEffectMotionTest, AnOrbitCirclesItsStartOrItsOwner) {
    cASSAEFFECT* e = Face(100, 5000, 100, 5000);
    e->MoveCode = int32_t(MOVE_ORBIT);
    e->OrbitRadius.z = 2048;
    e->OrbitSpeed = 1024;
    Steps(1);
    EXPECT_EQ(e->Pos.x, 5000 + OrbitX(2048, 1024));
    EXPECT_EQ(e->Pos.z, 5000 + OrbitZ(2048, 1024));
    Steps(1);
    EXPECT_EQ(e->Pos.x, 5000 + OrbitX(2048, 2048));
    EXPECT_EQ(e->Pos.z, 5000 - 2048);
    EXPECT_EQ(e->Pos.y, 100);

    auto owner = MakeUnit(7, 20000, 0, 30000);
    cASSAEFFECT* on = Face(100, 0, 0, 0, owner.get());
    on->MoveCode = 0xF00F;
    on->OrbitRadius.z = 2048;
    on->OrbitSpeed = 1024;
    owner->pX = 40000;
    Steps(1);
    EXPECT_EQ(on->Pos.x, 40000 + OrbitX(2048, 1024));
    EXPECT_EQ(on->Pos.z, 30000 + OrbitZ(2048, 1024));

    // The owner field on an effect without an owner circles the start instead.
    cASSAEFFECT* alone = Face(100, 5000, 100, 5000);
    alone->MoveCode = 0xF00F;
    alone->OrbitRadius.z = 2048;
    alone->OrbitSpeed = 1024;
    Steps(1);
    ASSERT_EQ(Count(), 3) << "it runs on";
    EXPECT_EQ(alone->Pos.x, 5000 + OrbitX(2048, 1024));
    EXPECT_EQ(alone->Pos.z, 5000 + OrbitZ(2048, 1024));
}

TEST_F(LiveEffectMotionTest, SetEffectOrbitPlacesTheEffectOnItsCircle) {
    // The radius times the sine plus the cosine (and the radius times the cosine less the sine):
    // a unit off a plain circle point, as placed.
    for (int angle : {0, 1024, 2048, 4096 + 512}) {
        cASSAEFFECT e;
        e.Pos = {100, 0, 100};
        e.OrbitRadius.x = 77;
        EXPECT_EQ(SetEffectOrbit(&e, 2048, angle), 1);
        EXPECT_EQ(e.OrbitRadius.x, 77) << "the x component keeps its value";
        EXPECT_EQ(e.OrbitAngle, angle);
        EXPECT_EQ(e.OrbitRadius.z, 2048);
        const int a = angle & 4095;
        EXPECT_EQ(e.Pos.x, 100 + ((2048 * SinTable[a] + CosTable[a]) >> 16)) << angle;
        EXPECT_EQ(e.Pos.z, 100 + ((2048 * CosTable[a] - SinTable[a]) >> 16)) << angle;
    }
    cASSAEFFECT zero;
    SetEffectOrbit(&zero, 2048, 0);
    EXPECT_EQ(zero.Pos.x, 1);
    EXPECT_EQ(zero.Pos.z, 2048);
}

TEST_F(LiveEffectMotionTest, ScatterMovesOnceByItsVectorTurnedByTheAngles) {
    cASSAEFFECT turned;
    turned.ScatterVec.z = 4096;
    turned.Angle.y = 1024;
    ScatterEffect(&turned);
    EXPECT_NEAR(turned.Pos.x, 4096, 1);
    EXPECT_NEAR(turned.Pos.z, 0, 1);
    // The z angle takes no part.
    cASSAEFFECT rolled;
    rolled.ScatterVec.x = 4096;
    rolled.Angle.z = 1024;
    ScatterEffect(&rolled);
    EXPECT_EQ(rolled.Pos.x, 4096);
    EXPECT_EQ(rolled.Pos.y, 0);
    EXPECT_EQ(rolled.Angle.z, 1024);
    cASSAEFFECT random;
    random.ScatterVec.z = 4096;
    ScatterEffect(&random);
    EXPECT_TRUE(random.Angle.x || random.Angle.y);
    const double r = std::sqrt(double(random.Pos.x) * random.Pos.x + double(random.Pos.y) * random.Pos.y +
                               double(random.Pos.z) * random.Pos.z);
    EXPECT_NEAR(r, 4096.0, 8.0) << "a point of the sphere around where it was";
}

TEST_F(LiveEffectMotionTest, StickingToTheOwnerKeepsTheOffsetAndTheHeading) {
    auto owner = MakeUnit(7, 1000, 0, 1000);
    cASSAEFFECT* e = Face(100, 0, 0, 0, owner.get());
    e->HeightOffset = 300;
    e->Pos.y += 300;
    e->MoveCode = MOVE_STICK_TO_OWNER;
    Steps(1); // the offset is taken at the first step
    owner->pX = 9000;
    owner->angleY = 512;
    Steps(1);
    EXPECT_EQ(e->MoveDelta.x, 0);
    EXPECT_EQ(e->MoveDelta.y, 0);
    EXPECT_EQ(e->Pos.x, 9000);
    EXPECT_EQ(e->Pos.y, 300);
    EXPECT_EQ(e->Angle.y, (-2048 - 512) & 4095);

    // Without an owner there is nothing to stick to: the effect ends.
    cASSAEFFECT* lost = Face(100);
    lost->MoveCode = MOVE_STICK_TO_OWNER;
    Steps(1);
    EXPECT_EQ(Count(), 1);
}

TEST_F(LiveEffectMotionTest, TurningAroundACentreUsesTheStartOrTheRaisedOwner) {
    cASSAEFFECT* e = Face(100, 1000, 2000, 3000);
    e->MoveCode = MOVE_TURN_AROUND_CENTRE;
    e->Velocity.z = 512;
    e->OrbitSpeed = 1024;
    Steps(1);
    EXPECT_EQ(e->Angle.y, 1024);
    EXPECT_NEAR(e->Pos.x, 1000 + 512, 1);
    EXPECT_EQ(e->Pos.y, 2000);
    EXPECT_NEAR(e->Pos.z, 3000, 1);

    auto owner = MakeUnit(7, 50000, 0, 60000);
    cASSAEFFECT* on = Face(100, 0, 0, 0, owner.get());
    on->MoveCode = MOVE_TURN_AROUND_CENTRE;
    on->MoveCode2 = 0xF000;
    on->HeightOffset = 700;
    on->Velocity.z = 512;
    on->OrbitSpeed = 2048;
    on->Angle.y = 0;
    Steps(1);
    EXPECT_NEAR(on->Pos.x, 50000, 1);
    EXPECT_EQ(on->Pos.y, 700);
    EXPECT_NEAR(on->Pos.z, 60000 - 512, 1);

    on->Owner = nullptr;
    Steps(1);
    EXPECT_EQ(Count(), 1) << "without its owner it has no centre and ends";

    // The heading turns the vector first, the x angle then turns the result: a vector along z
    // turned a quarter about y lies along x, which a quarter about x leaves level.
    cASSAEFFECT* tilted = Face(100, 1000, 2000, 3000);
    tilted->MoveCode = MOVE_TURN_AROUND_CENTRE;
    tilted->Velocity.z = 512;
    tilted->OrbitSpeed = 1024;
    tilted->Angle.x = 1024;
    Steps(1);
    EXPECT_NEAR(std::abs(tilted->Pos.x - 1000), 512, 1);
    EXPECT_NEAR(tilted->Pos.y, 2000, 1);
    EXPECT_NEAR(tilted->Pos.z, 3000, 1);

    // The heading wraps within one turn; a quarter about x alone lifts a vector along z.
    cASSAEFFECT* wrapped = Face(100, 1000, 2000, 3000);
    wrapped->MoveCode = MOVE_TURN_AROUND_CENTRE;
    wrapped->Velocity.z = 512;
    wrapped->OrbitSpeed = 1024;
    wrapped->Angle.y = 3584;
    cASSAEFFECT* lifted = Face(100, 1000, 2000, 3000);
    lifted->MoveCode = MOVE_TURN_AROUND_CENTRE;
    lifted->Velocity.z = 512;
    lifted->Angle.x = 1024;
    Steps(1);
    EXPECT_EQ(wrapped->Angle.y, 512);
    EXPECT_NEAR(std::abs(lifted->Pos.y - 2000), 512, 1);
    EXPECT_NEAR(lifted->Pos.z, 3000, 1);
}

TEST_F(LiveEffectMotionTest, LinesStretchAndRibbonsRecordTheirPositions) {
    cASSAEFFECT* line = Face(100);
    line->FaceMode = FACE_MODE_LINE;
    line->LineDir = {0, 1000, 0};
    line->LineDirStep = {10, 20, 30};
    cASSAEFFECT* ribbon = Face(100);
    ribbon->FaceMode = FACE_MODE_RIBBON;
    ribbon->TraceList.SetCapacity(3);
    ribbon->MoveCode = 0xF0;
    ribbon->Velocity.x = 100;
    Steps(5);
    EXPECT_EQ(line->LineDir.x, 50);
    EXPECT_EQ(line->LineDir.y, 1100);
    EXPECT_EQ(line->LineDir.z, 150);
    ASSERT_EQ(ribbon->TraceList.Count(), 3) << "a full list drops its oldest position";
    EXPECT_EQ(ribbon->TraceList.At(0).x, 400) << "recorded before the step's move";
    EXPECT_EQ(ribbon->TraceList.At(2).x, 200);
    ribbon->TraceList.SetCapacity(0);
    Steps(1);
    EXPECT_EQ(ribbon->TraceList.Count(), 0);
}

} // namespace
} // namespace live_effect_test
