// The physics objects: a flight to a point, a thrown particle with its drift, and the table the
// effect step runs.
#include "effect_fixture.h"

#include <gtest/gtest.h>

namespace effect_test {
namespace {

TEST(PhysicsObjectsTest, AFlightReachesItsPointAndStopsOneStepPastIt) {
    HoPhysicsDest d;
    ASSERT_EQ(d.Start(0, 0, 0, 8000, 0, 0, 800), 1);
    EXPECT_EQ(d.kind, PHYSICS_KIND_DEST);
    EXPECT_FLOAT_EQ(d.GetVector()[0], 800.0f);
    for (int step = 1; step <= 10; ++step) {
        d.Main();
        EXPECT_EQ(d.current[0], 800 * step);
        EXPECT_EQ(d.GetLive(), 1) << "step " << step;
    }
    d.Main(); // the 11th: the speed is above the distance left
    EXPECT_EQ(d.GetLive(), 0);
    EXPECT_EQ(d.current[0], 8800);
    EXPECT_EQ(d.Main(), 0);
    EXPECT_EQ(d.current[0], 8800);
}

TEST(PhysicsObjectsTest, AFlightOfNoSpeedTakesTheDefaultAndAStopResetsIt) {
    HoPhysicsDest d;
    d.Start(0, 0, 0, 0, 3000, 4000, 0);
    EXPECT_EQ(d.speed, PHYSICS_DEFAULT_SPEED);
    EXPECT_FLOAT_EQ(d.GetVector()[1], 480.0f);
    EXPECT_FLOAT_EQ(d.GetVector()[2], 640.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.GetStep()[i], 0.0f) << "a flight has no drift";
    d.speed = 5;
    d.Stop();
    EXPECT_EQ(d.speed, PHYSICS_DEFAULT_SPEED);
}

TEST(PhysicsObjectsTest, AFlightBetweenEqualPointsStandsStillAndStopsAtItsFirstStep) {
    HoPhysicsDest d;
    d.Start(100, 200, 300, 100, 200, 300, 800);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.GetVector()[i], 0.0f);
    EXPECT_EQ(d.GetLive(), 1);
    d.Main();
    EXPECT_EQ(d.GetLive(), 0);
    EXPECT_EQ(d.current[0], 100);
    EXPECT_EQ(d.current[2], 300);
}

TEST(PhysicsObjectsTest, AParticleDriftsByItsShareEachStepAndStopsWhenItsStepsAreDone) {
    HoPhysicsParticle p;
    p.Start(10, 400, -10);
    EXPECT_EQ(p.kind, PHYSICS_KIND_PARTICLE);
    p.verticalSpeed = -3;
    p.stepsLeft = 15;
    p.SetDrift(300, 0, 150);
    EXPECT_FLOAT_EQ(p.GetStep()[0], 20.0f);
    EXPECT_FLOAT_EQ(p.GetStep()[1], 0.0f);
    EXPECT_FLOAT_EQ(p.GetStep()[2], 10.0f);
    for (int step = 1; step <= 14; ++step) {
        p.Main();
        EXPECT_EQ(p.GetLive(), 1) << "step " << step;
    }
    EXPECT_FLOAT_EQ(p.GetVector()[1], 400.0f - 3 * 14);
    EXPECT_FLOAT_EQ(p.drift[0], 280.0f);
    p.Main();
    EXPECT_EQ(p.GetLive(), 0);
    EXPECT_FLOAT_EQ(p.GetStep()[0], 0.0f) << "a stop clears the drift";
    EXPECT_FLOAT_EQ(p.drift[2], 0.0f);
}

TEST(PhysicsObjectsTest, DriftStepsAreWholeShares) {
    const struct {
        int steps, drift, share;
    } cases[] = {{15, 14, 0}, {15, -14, 0}, {15, -30, -2}, {4, 1365, 341}, {-1, INT32_MIN, 0}, {0, 500, 0}};
    for (const auto& c : cases) {
        HoPhysicsParticle p;
        p.Start(0, 0, 0);
        p.stepsLeft = c.steps;
        p.SetDrift(c.drift, 0, 0);
        // A drift set before the steps has nothing to spread over; INT32_MIN over -1 does not fit.
        const float expected = c.steps == -1 ? float(-(int64_t(INT32_MIN))) : float(c.share);
        EXPECT_FLOAT_EQ(p.GetStep()[0], expected) << c.drift << " over " << c.steps;
    }
}

TEST(PhysicsObjectsTest, TheTableStepsItsObjectsDeletesEndedOnesAndRefusesWhenFull) {
    ScopedEffectState state; // an empty table, and again after
    auto* flight = new HoPhysicsDest();
    flight->Start(0, 0, 0, 10000, 0, 0, 1000);
    EXPECT_EQ(AddPhysicsObject(flight), 0);
    auto* done = new HoPhysicsParticle();
    EXPECT_EQ(AddPhysicsObject(done), 1) << "added before it";
    MainPhysicsObjects();
    EXPECT_EQ(flight->current[0], 1000);
    EXPECT_EQ(CountPhysicsObjects(), 1) << "the object that never started is deleted";
    // The freed slot is taken again, and the answer is the count added, not the slot.
    auto* odd = new HoPhysicsDest();
    odd->Start(0, 0, 0, 10000, 0, 0, 1000);
    odd->SetLive(2);
    EXPECT_EQ(AddPhysicsObject(odd), 2);
    for (int i = 3; i < PHYSICS_TABLE_MAX + 1; ++i)
        ASSERT_GE(AddPhysicsObject(new HoPhysicsParticle()), 0);
    auto* extra = new HoPhysicsParticle();
    EXPECT_EQ(AddPhysicsObject(extra), -1);
    delete extra;
    // More added than slots: the step reads the 100 slots only; a live of 2 is not running.
    MainPhysicsObjects();
    EXPECT_EQ(flight->current[0], 2000);
    EXPECT_EQ(CountPhysicsObjects(), 1) << "only the running flight is kept";
    ClearPhysicsObjects();
    EXPECT_EQ(CountPhysicsObjects(), 0);
    EXPECT_EQ(AddPhysicsObject(new HoPhysicsParticle()), 0) << "the count starts again";
}

} // namespace
} // namespace effect_test
