// Model shots: the start by code, the arrivals (once, then the model plays out in place), the
// arc of the bombs onto the ground, the ring arrows striking the ground, the web shot that never
// arrives, the rains that drop a ring, the looping flight and the ribbon trail.
#include "effect_sound_fixture.h"
#include "recipe_fixture.h"

#include "effects/objects/effect_model_shot.h"
#include "effects/objects/effect_object_manager.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "engine/model.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cmath>

namespace effect_test {
namespace {

constexpr int kWebShot = 11; // the web shot's slot of the effect models
constexpr int kBomber = 19;  // the bomber's
constexpr int kPike = 1;     // the ground pike's
constexpr int kPikeEnd = 40; // model frames of the test models
constexpr int kEnd = kPikeEnd * EFFECT_MODEL_FRAME;

// Drives model shots by hand: a test builds one with Shot, calls Main once per step, then reads
// its fields, the busy groups and the fading lights. Such a shot sits in no manager slot, so the
// test that made it also deletes it. What it starts on the way or on arrival does go into
// EffectObjects, which is why the tests that step several codes call DeleteAll between cases.
class EffectModelShotTest : public RecipeFixture {
  protected:
    // Declared before the two guards: members are destroyed in reverse order, so the guards go
    // first and the model is still there while the table can hold its address.
    smMODEL model;
    testing_support::ScopedBytes<decltype(EffectObjects.models)> models{EffectObjects.models};
    testing_support::ScopedBytes<decltype(EffectObjects.endFrames)> ends{EffectObjects.endFrames};

    void SetUp() override {
        RecipeFixture::SetUp();
        // Three slots share one model and one length, since these tests look at the flight and not
        // at the mesh.
        for (int slot : {kWebShot, kBomber, kPike}) {
            EffectObjects.models[slot] = &model;
            EffectObjects.endFrames[slot] = kPikeEnd;
        }
        for (const char* stem : {"Blur1", "CircleTrap", "SkillPerfectAim1"})
            LoadAnimation(stem, "ImageNum=0,1,2\nDelay=2,2,2\nBlendValue=255,255,255\n", 3);
    }
    // Counts groups by their active flag alone, whatever members they hold.
    static int BusyGroups() {
        int n = 0;
        for (const EffectObjectGroup& g : EffectObjects.groups)
            n += g.active != 0;
        return n;
    }
    // Compares the colour and nothing else, so a light left by an earlier case would also match.
    // Cases that expect the same colour clear the fading lights first.
    static bool LightOf(int r, int g, int b) {
        for (const smFADELIGHT* l : Lights())
            if (l->r == r && l->g == g && l->b == b) return true;
        return false;
    }
    // Builds a shot from the origin to the given target. The caller owns the result.
    HoEffectPatDest* Shot(int code, int tx, int ty, int tz, int followUp = 1) {
        auto* s = new HoEffectPatDest();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer cannot do.
        EXPECT_EQ(s->Start(0, 0, 0, tx, ty, tz, &model, code, followUp), 1);
        // Set by hand because the shot is built without the manager. Shots made by
        // CreateShotEffect arrive with the length of their slot, as the last test checks.
        s->endFrame = kPikeEnd;
        return s;
    }
};

// Rows show what Start derives from the code. The web shot 35000 gets its target moved on, from
// 10000 to 17168, which is seven of its steps of 1024. The rains aim 60000 above the given height.
// The bombs' vertical speed grows with distance: 20000 gives 400 and 40000 gives 800, a fiftieth
// in both rows. The last row is a code without a look of its own and gets plain values.
TEST_F(EffectModelShotTest, TheStartSetsSpeedAndLookByCode) {
    const struct {
        int code, tx, ty;
        int speed, frameStep, colour;
        float vertical;
        int targetX, targetY;
        bool trail, aim;
    } cases[] = {
        {35000, 10000, 0, 1024, 20, 0, 0, 17168, 0, false, false},
        {40000, 10000, 0, 4608, 40, 0, 0, 10000, 0, true, false},
        {41000, 10000, 0, 4608, 40, 0, 0, 10000, 0, true, false},
        {0x1010002, 40000, 0, 1024, 40, 0, 800, 40000, 0, false, false},
        {60752, 20000, 0, 1024, 40, 0, 400, 20000, 0, false, false},
        {0x3020001, 10000, 0, 2048, 40, -110, 0, 10000, 0, false, false},
        {0x4010003, 10000, 0, 2304, 40, 0, 0, 10000, 0, false, false},
        {0x4010004, 10000, 0, 2304, 40, 0, 0, 10000, 0, false, true},
        {0x4020003, 10000, 0, 2048, 40, 0, 0, 10000, 60000, true, false},
        {0x4100004, 10000, 0, 2048, 40, 0, 0, 10000, 60000, true, false},
        {0x4020004, 10000, 0, 3072, 40, 0, 0, 10000, 0, false, false},
        {12345, 10000, 0, 3072, 40, 0, 0, 10000, 0, false, false},
    };
    for (const auto& c : cases) {
        HoEffectPatDest s;
        ASSERT_EQ(s.Start(0, 0, 0, c.tx, c.ty, 0, &model, c.code, 1), 1) << c.code;
        EXPECT_EQ(s.forwardSpeed, c.speed) << c.code;
        EXPECT_EQ(s.frameStep, c.frameStep) << c.code;
        EXPECT_EQ(s.colour, c.colour) << c.code;
        EXPECT_FLOAT_EQ(s.verticalSpeed, c.vertical) << c.code;
        EXPECT_EQ(s.target[0], c.targetX) << c.code;
        EXPECT_EQ(s.target[1], c.targetY) << c.code;
        EXPECT_EQ(s.trailOn != 0, c.trail) << c.code;
        EXPECT_EQ(s.billboard.live != 0, c.aim) << c.code;
        // The animation does not begin at zero. The same 159 is where a looping flight returns to.
        EXPECT_EQ(s.frame, 159) << c.code;
        EXPECT_EQ(s.flightState, MODEL_SHOT_FLYING) << c.code;
    }
    // Start refuses a missing model and leaves the shot not live, so the same object can still be
    // started afterwards. Once live it refuses a second start and keeps its first code.
    HoEffectPatDest refused;
    EXPECT_EQ(refused.Start(0, 0, 0, 1, 1, 1, nullptr, 35000, 0), 0) << "no model";
    EXPECT_EQ(refused.live, 0);
    ASSERT_EQ(refused.Start(0, 0, 0, 1, 1, 1, &model, 35000, 0), 1);
    EXPECT_EQ(refused.Start(0, 0, 0, 1, 1, 1, &model, 40000, 0), 0) << "live";
    EXPECT_EQ(refused.GetCode(), 35000);
    EXPECT_EQ(refused.StartTrail("NoSuchTrail.ini"), -1);
}

// The target is 2000 away, near enough for these codes to arrive in their first step. Arrival
// moves the frame close to the end, so that just the tail of the animation is left to play.
TEST_F(EffectModelShotTest, AStraightShotArrivesOnceAndPlaysOutInPlace) {
    const struct {
        int code;
        int frameAfter; // frame set on arrival (before the step's own advance), -1 unchanged
        int groupsStarted;
    } cases[] = {
        {35000, kEnd - 41, 0}, {0x3020001, kEnd - 201, 0}, {0x4010003, kEnd - 41, 1}, // effect object 200
    };
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        HoEffectPatDest* s = Shot(c.code, 2000, 0, 0);
        s->Main();
        EXPECT_EQ(s->flightState, MODEL_SHOT_ARRIVED) << c.code;
        EXPECT_EQ(s->frame, c.frameAfter) << c.code;
        EXPECT_EQ(BusyGroups(), c.groupsStarted) << c.code;
        // Mend: arrived, it no longer moves and plays its last frames out (left flying it
        // repeated its arrival while near and flew on).
        const float x = s->offset[0];
        int steps = 0;
        // The bound turns a shot that never ends into a failed check on live instead of a test
        // that hangs.
        while (s->live && steps < 1000) {
            s->Main();
            ++steps;
        }
        EXPECT_EQ(s->live, 0) << c.code;
        EXPECT_FLOAT_EQ(s->offset[0], x) << c.code;
        delete s;
    }
}

TEST_F(EffectModelShotTest, EachArrivalPlaysTheSoundOfItsCode) {
    using live_effect_test::ScopedEffectSounds;
    ScopedEffectSounds sounds(game.dir(), {});
    const int heard[] = {4129, 4865, 4866};
    for (int code : heard)
        sounds.LoadEffect(game.dir(), code);
    const struct {
        int code;
        int sound; // 0: none
    } cases[] = {
        {60752, 4129}, {0x1010002, 4129}, {0x4010003, 4866}, {0x4010004, 4865}, {35000, 0}, {0x3020001, 0},
    };
    for (const auto& c : cases) {
        // Without this a sound still playing from the previous row would count for the next one,
        // as 60752 and 0x1010002 share 4129.
        ScopedEffectSounds::StopAll();
        EffectObjects.DeleteAll();
        HoEffectPatDest* s = Shot(c.code, 2000, 0, 0);
        s->Main();
        // Bombs are no longer live after arriving, while the others play on, so either state
        // counts as arrived.
        EXPECT_TRUE(s->flightState == MODEL_SHOT_ARRIVED || !s->live) << c.code << " arrives at once";
        // Checks the silent sounds too: the row's own must play and the other two must not. A row
        // with 0 matches none of them, so all three must be silent.
        for (int code : heard)
            EXPECT_EQ(ScopedEffectSounds::PlayingEffect(code), code == c.sound)
                << c.code << " sound " << code;
        delete s;
    }
}

TEST_F(EffectModelShotTest, TheWindArrowLeavesBowSparksUntilItArrives) {
    // At 100000 the target is far beyond one step of 2304, so the arrow is still flying when its
    // sparks are looked for.
    HoEffectPatDest* s = Shot(0x4010003, 100000, 0, 0);
    s->Main();
    EXPECT_EQ(s->flightState, MODEL_SHOT_FLYING);
    EXPECT_NEAR(s->offset[0], 2304.0f, 1.0f);
    EXPECT_NE(EffectObjects.unsorted[0], nullptr) << "the bow sparks 2520";
    delete s;
}

TEST_F(EffectModelShotTest, AWebShotThatNeverArrivesEndsWithItsAnimationAndStartsTheWebHit) {
    HoEffectPatDest s;
    // Two steps of 1024 cover about 2000 of the ten million units, so the end can only come from
    // the animation running out.
    s.Start(0, 0, 0, 10000000, 0, 0, &model, 35000, 0);
    s.endFrame = 1; // short enough that the flight does not loop
    s.Main();
    EXPECT_EQ(s.live, 1);
    EXPECT_FALSE(LightOf(200, 200, 200));
    s.Main();
    EXPECT_EQ(s.live, 0);
    // The web hit is recognised by its light, the same 200, 200, 200 that code 30000 has in the
    // monster hit tests.
    EXPECT_TRUE(LightOf(200, 200, 200)) << "the web hit 30000";
}

TEST_F(EffectModelShotTest, AFlyingModelLoopsItsAnimation) {
    HoEffectPatDest* s = Shot(0x4020004, 0, 0, 100000000);
    // The last frame before the loop point: five steps of 40 and one more before the end. The
    // target lies some 32000 steps away at 3072 a step, so arrival cannot interfere within the
    // 1000 allowed.
    const int limit = kEnd - 40 * 5 - 1;
    int steps = 0;
    while (s->frame + s->frameStep < limit && steps < 1000) {
        s->Main();
        ++steps;
    }
    // The step that would reach the limit sets the frame back to 159 and leaves the shot live.
    s->Main();
    EXPECT_EQ(s->frame, 159);
    EXPECT_EQ(s->live, 1);
    delete s;
}

TEST_F(EffectModelShotTest, BombsArcOntoTheGroundAndStartTheirBlast) {
    const struct {
        int code;
        int light[3]; // of the blast
    } cases[] = {{60752, {20, 20, 20}}, {0x1010002, {255, 50, 50}}};
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        // Both the strike and the blast are found by colour, so lights of the previous code have
        // to go first.
        ClearFadingLights();
        // No stage loaded: the ground is the shot's own height, so it lands within 20000.
        HoEffectPatDest* s = Shot(c.code, 15000, 0, 0, 7);
        s->Main();
        EXPECT_EQ(s->live, 0) << c.code;
        EXPECT_EQ(s->flightState, MODEL_SHOT_ARRIVED) << c.code;
        EXPECT_TRUE(LightOf(c.light[0], c.light[1], c.light[2])) << c.code << ": the blast";
        EXPECT_NE(EffectObjects.sorted[0], nullptr) << c.code << ": the trail dust 4000";
        delete s;
    }
    // Far off it climbs with its arc and moves on.
    HoEffectPatDest* far = Shot(60752, 100000, 0, 0);
    far->Main();
    EXPECT_EQ(far->live, 1);
    EXPECT_GT(far->offset[1], 0.0f);
    // The model is pitched 128 units past its flight direction, and the mask wraps the sum back
    // into one full turn.
    EXPECT_EQ(far->angleX, (far->flightAngles[0] + 128) & ANGLE_MASK);
    delete far;
}

TEST_F(EffectModelShotTest, RingArrowsStrikeTheGround) {
    for (int code : {40000, 41000}) {
        EffectObjects.DeleteAll();
        ClearFadingLights();
        // No stage loaded: the ground is the arrow's own height, so it strikes at once.
        HoEffectPatDest* s = Shot(code, 100000, -100000, 0);
        s->Main();
        EXPECT_EQ(s->flightState, MODEL_SHOT_ARRIVED) << code;
        // With 40 model frames this is (1280 - 40) * 5 - 1 = 6199, the frame the strike jumps to.
        EXPECT_EQ(s->frame, (kPikeEnd * 32 - 40) * 5 - 1) << code;
        EXPECT_TRUE(LightOf(255, 50, 50)) << code << ": the strike 53000 or 42000";
        delete s;
    }
}

TEST_F(EffectModelShotTest, ARainDropsItsRingHalfwayToTheTarget) {
    // The rain's lift of 60000 cancels the -60000 given here, so the shot flies level to a point
    // 1000 away, less than one step of 2048.
    HoEffectPatDest* s = Shot(0x4020003, 1000, -60000, 0);
    EXPECT_EQ(s->target[1], 0);
    s->Main();
    EXPECT_EQ(s->flightState, MODEL_SHOT_ARRIVED);
    EXPECT_GE(BusyGroups(), 1) << "the smoke 35401";
    const int groups = BusyGroups();
    s->Main();
    EXPECT_EQ(BusyGroups(), groups) << "it drops its ring once";
    delete s;
}

// The flight goes straight up, so the height of a trail point tells its age. Twenty steps are more
// than the trail holds, which makes the oldest points drop out and index 14 the oldest one left.
TEST_F(EffectModelShotTest, TheTrailKeepsFifteenPointsNewestFirstAndDrawsARibbon) {
    auto* s = new HoEffectPatDest();
    ASSERT_EQ(s->Start(5000, 0, 0, 5000, 10000000, 0, &model, 0x4020003, 1), 1);
    s->endFrame = kPikeEnd;
    for (int i = 0; i < 20; ++i)
        s->Main();
    ASSERT_EQ(s->trailCount, MODEL_SHOT_TRAIL_MAX);
    smVEC3 at{};
    s->GetCurrentPos(&at);
    EXPECT_EQ(s->trail[0][1], at.y);
    EXPECT_GT(s->trail[0][1], s->trail[14][1]);
    EXPECT_EQ(s->trailBlend, 120);
    EXPECT_EQ(s->trailKey, 1) << "the key list loops past the first key";
    const auto& records = DrawOne(*s, 5000, 30000, -200000);
    EXPECT_GT(Triangles(records), 0);
    delete s;
}

// The way through the manager: CreateShotEffect picks the model slot by code, builds the shot as
// first member of a free group and passes on the slot's length. An empty model slot still returns
// 1 but logs a miss, whereas a lack of free groups returns 0.
TEST_F(EffectModelShotTest, ShotCodesBuildTheirModelFlyers) {
    EXPECT_EQ(EffectObjects.CreateShotEffect(0, 0, 0, 10000, 0, 0, 35000), 1);
    auto* web = dynamic_cast<HoEffectPatDest*>(EffectObjects.groups[0].members[0]);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->GetCode(), 35000);
    EXPECT_EQ(web->endFrame, kPikeEnd);
    EXPECT_EQ(web->followUp, 0);

    EffectObjects.models[kWebShot] = nullptr;
    EXPECT_EQ(EffectObjects.CreateShotEffect(0, 0, 0, 10000, 0, 0, 35000), 1);
    EXPECT_EQ(effect_recipes::CountMissingAnimations(), 1) << "a model the sample lacks is logged";
    AllGroupsBusy(1);
    EXPECT_EQ(EffectObjects.CreateShotEffect(0, 0, 0, 10000, 0, 0, 35000), 0);
    AllGroupsBusy(0);
}

} // namespace
} // namespace effect_test
