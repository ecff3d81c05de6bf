// Moving shots that fly a model or a missile: their starts by code, the shadow shot's wait, the
// seeker's speed cap, the missile's arrival, the linked shot's fade after its hit, and the bones
// the launch point is taken from.
#include "recipe_fixture.h"

#include "effects/objects/effect_tracker.h"
#include "effects/objects/particle_script_store.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace effect_test {
namespace {

// The tests start a shot, step it with Main and read its fields directly. They share one model,
// which has no bones until a test gives it some.
class EffectModelMovesTest : public RecipeFixture {
  protected:
    smMODEL model;

    void SetUp() override {
        RecipeFixture::SetUp();
        // The shots start these scripts by name, and several tests count the emitters that result,
        // so the names have to be known before any shot starts.
        for (const char* name : {"ShadowParticle1", "ShadowParticle2", "DMysteryParticle1",
                                 "DMysteryParticle2", "DMachineParticle1", "DMachineParticle2",
                                 "ShadowMagic1", "StygianlordParticle2", "StygianlordHit1"})
            Script(name);
    }
    // A bone of the model, at rest `up` world units above the model's origin.
    smMESH* GiveBone(const char* name, int up) {
        auto* bone = new smMESH();
        std::strcpy(bone->name, name);
        // The identity must come first, since it would wipe out the translation set after it.
        Mat256Identity(bone->nodeMatrix);
        Mat256SetTranslation(bone->nodeMatrix, 0, 0, up);
        model.AddMesh(bone);
        return bone;
    }
    // Length of the step vector, that is, the way flown in one step.
    static double Speed(const HoNewEffectMove& m) {
        return std::sqrt(double(m.velocity[0]) * m.velocity[0] + double(m.velocity[1]) * m.velocity[1] +
                         double(m.velocity[2]) * m.velocity[2]);
    }
};

// The code chooses how many scripts begin and whether the shot moves at once. An unknown code such
// as 12345 is still accepted, but starts no script and has no velocity.
TEST_F(EffectModelMovesTest, ModelShotsStartByCode) {
    const struct {
        int code;
        int scripts; // started at the start
        float vx;    // the step vector's x toward a target 2560 ahead
    } cases[] = {
        {35639, 2, 0.0f},
        {29014, 2, 0.0f},
        {35630, 1, 10.0f},
        {12345, 0, 0.0f},
    };
    for (const auto& c : cases) {
        // The emitters are global, so they are emptied to count only what this case starts.
        MainParticleScripts.emitters.clear();
        HoNewEffectMove m;
        ASSERT_EQ(m.StartModelShot(0, 0, 0, 2560, 0, 0, &model, c.code), 1) << c.code;
        EXPECT_EQ(int(MainParticleScripts.emitters.size()), c.scripts) << c.code;
        EXPECT_FLOAT_EQ(m.velocity[0], c.vx) << c.code;
        EXPECT_EQ(m.frame, 159) << c.code;
        EXPECT_EQ(m.model, &model) << c.code;
    }
    HoNewEffectMove none;
    EXPECT_EQ(none.StartModelShot(0, 0, 0, 1, 1, 1, nullptr, 35630), 0);
    // A refused start leaves the shot free, which is why the same object can be started on the
    // next line.
    EXPECT_EQ(none.live, 0);
    ASSERT_EQ(none.StartModelShot(0, 0, 0, 1, 1, 1, &model, 35630), 1);
    EXPECT_EQ(none.StartModelShot(0, 0, 0, 1, 1, 1, &model, 35631), 0) << "live";

    // The seeker rises slowly with a little drift.
    for (int i = 0; i < 8; ++i) {
        // The drift varies from shot to shot, so eight of them are tried against its range of -2
        // to 1.
        HoNewEffectMove seeker;
        seeker.StartModelShot(0, 0, 0, 100000, 0, 0, &model, 35631);
        EXPECT_FLOAT_EQ(seeker.velocity[1], 6.0f);
        EXPECT_GE(seeker.velocity[0], -2.0f);
        EXPECT_LE(seeker.velocity[0], 1.0f);
        EXPECT_GE(seeker.velocity[2], -2.0f);
        EXPECT_LE(seeker.velocity[2], 1.0f);
    }
}

TEST_F(EffectModelMovesTest, TheLaunchPointComesFromTheModelsBone) {
    // The shot starts at the origin, so a launch point other than zero can come only from this
    // raised bone.
    GiveBone("root", 1000);
    HoNewEffectMove shot;
    shot.StartModelShot(0, 0, 0, 0, 0, 256000, &model, 35639);
    EXPECT_NE(shot.launch[0] | shot.launch[1] | shot.launch[2], 0);
    EXPECT_GT(shot.startDistance, 0.0f);

    // Without its bone the linked shot keeps its launch point and distance at 0.
    smMODEL bare;
    HoNewEffectMove linked;
    EXPECT_EQ(linked.StartLinked(500, 500, 500, 0, 0, 256000, &bare, 35633), 1);
    EXPECT_EQ(linked.frame, 160);
    // The start sets the model's frame even when the bone it looks for is not there.
    EXPECT_EQ(bare.currentFrame, 160);
    EXPECT_EQ(linked.launch[0], 0);
    EXPECT_EQ(linked.startDistance, 0.0f);
    // A linked shot starts without a model, where StartModelShot refuses; both refuse while the
    // shot is live.
    HoNewEffectMove noModel;
    EXPECT_EQ(noModel.StartLinked(0, 0, 0, 0, 0, 256000, nullptr, 35633), 1);
    EXPECT_EQ(noModel.StartLinked(0, 0, 0, 0, 0, 256000, nullptr, 35633), 0) << "live";
}

TEST_F(EffectModelMovesTest, TheShadowShotWaitsTenStepsThenHomes) {
    HoNewEffectMove shot;
    shot.StartModelShot(0, 0, 0, 256000, 0, 0, &model, 35639);
    for (int i = 0; i < 10; ++i)
        shot.Main();
    EXPECT_EQ(shot.offset[0], 0.0f);
    // The animation runs on during the wait: from 159 at the start, ten steps must add at least
    // 1441.
    EXPECT_GE(shot.frame, 1600);
    shot.Main();
    EXPECT_GT(shot.offset[0], 0.0f);
    EXPECT_EQ(shot.stepCounter, 11);
}

TEST_F(EffectModelMovesTest, ShotsArriveWithTheirImpact) {
    const struct {
        int code;
        int distance; // map units to the target
        bool arrives;
    } cases[] = {
        {35630, 9, true},
        {35630, 40, false},
        {35631, 14, true},
        {35631, 40, false},
    };
    // Each shot gets a single step, so a near target must be reached in it and one 40 map units
    // away must not.
    for (const auto& c : cases) {
        HoNewEffectMove shot;
        shot.StartModelShot(0, 0, 0, c.distance * 256, 0, 0, &model, c.code);
        shot.Main();
        EXPECT_EQ(shot.live == 0, c.arrives) << c.code << " at " << c.distance;
        EXPECT_GT(std::abs(shot.offset[0]) + std::abs(shot.offset[1]), 0.0f)
            << c.code << ": it moves in the step it arrives";
        if (c.arrives) {
            // An arrived shot gives up its script, and -1 marks that it holds none.
            EXPECT_EQ(shot.scripts[0], -1) << c.code;
        }
    }
    // Lights left by the shots above would spoil the count of one below.
    ClearFadingLights();
    HoNewEffectMove shadow;
    shadow.StartModelShot(0, 0, 0, 2 * 256, 0, 0, &model, 35639);
    // Ten steps of waiting and one of flight, which is enough for a target two map units away.
    for (int i = 0; i < 11; ++i)
        shadow.Main();
    EXPECT_EQ(shadow.live, 0);
    ASSERT_EQ(Lights().size(), 1u);
    EXPECT_EQ(Lights()[0]->r, 255);
    EXPECT_EQ(Lights()[0]->g, 100);
}

TEST_F(EffectModelMovesTest, TheSeekerNeverFliesFasterThanNineMapUnitsAStep) {
    HoNewEffectMove seeker;
    // At nine map units a step, 300 steps cover at most 2700 of the 5000, so the shot cannot
    // arrive before the loop ends.
    seeker.StartModelShot(0, 0, 0, 256 * 5000, 0, 0, &model, 35631);
    double fastest = 0.0;
    for (int i = 0; i < 300 && seeker.live; ++i) {
        seeker.Main();
        fastest = std::max(fastest, Speed(seeker));
    }
    EXPECT_LE(fastest, 9.0);
    // The start speed is at most the root of 6*6 + 2*2 + 2*2, about 6.6, so passing 7 proves that
    // the seeker gained speed and the cap was put to work.
    EXPECT_GT(fastest, 7.0);
}

TEST_F(EffectModelMovesTest, TheLinkedShotHitsThenFadesOut) {
    HoNewEffectMove linked;
    linked.StartLinked(0, 0, 0, 0, -10 * 256, 0, &model, 35633);
    linked.Main();
    EXPECT_EQ(linked.phase, 1) << "within 15 map units: the hit";
    EXPECT_EQ(MainParticleScripts.emitters.size(), 2u) << "its glow and its hit";
    EXPECT_EQ(linked.scripts[0], -1);
    int steps = 0;
    // The limit of 100 only keeps a shot that never ends from hanging the test.
    while (linked.live && steps < 100) {
        linked.Main();
        ++steps;
    }
    EXPECT_EQ(steps, 50);
    // 50 steps down to -250 is a fall of 5 a step.
    EXPECT_EQ(linked.colour, -250);

    // Mend: it steers and hits by the way left, not by the way flown (that is 0 at the start).
    HoNewEffectMove far;
    // The counterpart to the hit above: the same start with the target 200 map units off must stay
    // in phase 0 and keep its script.
    far.StartLinked(0, 0, 0, 0, -200 * 256, 0, &model, 35633);
    far.Main();
    EXPECT_EQ(far.phase, 0) << "200 map units off: still flying";
    EXPECT_NE(far.scripts[0], -1);
}

} // namespace
} // namespace effect_test
