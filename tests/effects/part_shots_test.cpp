// The generic shots and sparks through the live-effect step: each kind's start, the rays' 21
// points and width, the homing arrival and its chain, the straight and javelin flights with and
// without their script, the carried Column of Water and Twist Javelin models, the clamped target
// list, and the draws that put depth writes back.
#include "../engine/image_files.h"
#include "../engine/pipeline_fixture.h"
#include "effects/scripted/effect_types.h"
#include "skill_class_fixture.h"

#include "effects/master/effect_resources.h"
#include "effects/skill/part_shots.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <cmath>

namespace live_effect_test {
namespace {

class PartShotTest : public SkillClassFixture {
  protected:
    ScopedImages images;

    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"FireShot1", "FireBigShot1", "IceShot1", "FireJavelinFire",
                    "Skill5AtalantaSnippyFearShot", "ColumnOfWater1", "TwistJavelin1", "TwistJavelin2",
                    "ColumnOfWater2"});
        RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
        for (const char* name : {"Ray01.bmp", "Ray02.bmp", "Ray03.bmp", "Ray04.bmp", "spark01_01.bmp",
                                 "spark04_01.bmp", "light_G003.bmp", "fire-b3.bmp"})
            game.dir().write(std::string("effect/assaeffect/") + name, image_files::SolidBmp(2, 2, 0xFFFFFF));
        InitLiveEffects();
    }
    cASSAPARTSHOT* Shot(const smVEC3& from, const smVEC3& to, int kind) {
        auto* shot = new cASSAPARTSHOT();
        shot->Start(&from, &to, kind);
        return Store(shot);
    }
};

TEST_F(PartShotTest, EachKindTakesItsTextureColourWidthLifeAndScript) {
    const smVEC3 from{0, 0, 0}, to{0, 0, 100 * kMap};
    const struct Case {
        int kind;
        int life, width;
        int r, a;
        const char* script;
        const char* texture; // null: none
        int blend;
    } cases[] = {
        {SHOT_RAY, 60, 3000, 200, 255, "", "Ray01.bmp", 4},
        {SHOT_RAY2, 60, 3000, 200, 255, "", "Ray02.bmp", 4},
        {SHOT_RAY2_LONG, 120, 3000, 200, 255, "", "Ray02.bmp", 4},
        {SHOT_RAY3, 60, 3000, 200, 255, "", "Ray03.bmp", 4},
        {SHOT_RAY4, 60, 3000, 200, 255, "", "Ray04.bmp", 4},
        {SHOT_CHAIN_SPARK, 150, 8000, 255, 255, "", "spark01_01.bmp", 4},
        {SHOT_SPARK, 150, 8000, 255, 255, "", "spark04_01.bmp", 4},
        {SHOT_LIGHT_ORB, 150, 8000, 255, 255, "", "light_G003.bmp", 4},
        {SHOT_FIRE, 150, 3000, 200, 200, "FireShot1", "fire-b3.bmp", 6},
        {SHOT_FIRE_BIG, 150, 3000, 200, 200, "FireBigShot1", "fire-b3.bmp", 6},
        {SHOT_ICE, 150, 0, 0, 0, "IceShot1", nullptr, 0},
        {SHOT_FIRE_JAVELIN, 150, 3000, 200, 200, "FireJavelinFire", "fire-b3.bmp", 6},
        {SHOT_SNIPPY_FEAR, 150, 3000, 200, 200, "Skill5AtalantaSnippyFearShot", "fire-b3.bmp", 6},
        {12345, 0, 0, 0, 0, "", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        cASSAPARTSHOT* s = Shot(from, to, c.kind);
        if (c.texture) {
            // The lookup itself sets the blend, so the blend is read before looking the name up.
            ASSERT_GT(s->Face.material, 0);
            EXPECT_EQ(ImageMaterials->materials[s->Face.material].blendType, c.blend);
            EXPECT_EQ(s->Face.material, GetEffectImage(c.texture, c.blend));
        } else {
            EXPECT_EQ(s->Face.material, 0);
        }
        EXPECT_EQ(s->ShotKind, c.kind);
        EXPECT_EQ(s->Life, c.life);
        EXPECT_EQ(s->ShotWidth, c.width);
        EXPECT_EQ(s->Face.r, c.r);
        EXPECT_EQ(s->Face.a, c.a);
        EXPECT_EQ(ScriptName(s->Script), c.script);
        EXPECT_EQ(s->Face.width, c.kind == SHOT_RAY ? 1000 : 4000);
    }
    EXPECT_EQ(Shot(from, to, SHOT_LIGHT_ORB)->TraceList.Capacity(), 30);
    InitLiveEffects();
    // Without its texture a ray keeps no life and goes at the next step.
    std::remove(game.dir().file("effect/assaeffect/Ray01.bmp").c_str());
    InitLiveEffects();
    cASSAPARTSHOT* bare = Shot(from, to, SHOT_RAY);
    EXPECT_EQ(bare->Life, 0);
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(PartShotTest, ARayIsA21PointLineWhateverTheDistanceAndThinsOut) {
    const struct Case {
        smVEC3 to;
        int lastZ;
    } cases[] = {{{0, 0, 10 * kMap}, 20 * 7500}, {{0, 0, 10000 * kMap}, 20 * 7500}, {{0, 0, 0}, 0}};
    for (const Case& c : cases) {
        cASSAPARTSHOT* ray = Shot({0, 0, 0}, c.to, SHOT_RAY);
        ASSERT_EQ(ray->TraceList.Count(), SHOT_RAY_POINTS);
        EXPECT_EQ(ray->TraceList.At(0).z, c.lastZ) << "the newest point is the far end";
        EXPECT_EQ(ray->TraceList.At(20).z, 0);
        InitLiveEffects();
    }
    cASSAPARTSHOT* ray = Shot({0, 0, 0}, {0, 0, kMap}, SHOT_RAY);
    Steps(1);
    EXPECT_EQ(ray->ShotState, 1);
    EXPECT_EQ(ray->Face.width, 2960);
    Steps(58);
    EXPECT_EQ(ray->Face.width, 640) << "a step before its end (600 at its 60th step)";
    cASSAPARTSHOT* longRay = Shot({0, 0, 0}, {0, 0, kMap}, SHOT_RAY2_LONG);
    Steps(75);
    EXPECT_EQ(longRay->ShotWidth, 0);
    Steps(10);
    EXPECT_EQ(longRay->ShotWidth, 0) << "never below 0";
}

TEST_F(PartShotTest, AStraightShotArrivesAndBurstsOrWithoutItsScriptFliesOn) {
    const struct Case {
        int kind;
        bool script;
        int steps;
        int light; // the strength of the hit's light, 0 for none
    } cases[] = {
        {SHOT_FIRE, true, 15, 120},
        {SHOT_FIRE_BIG, true, 15, 200},
        {SHOT_ICE, true, 15, 120},
        {SHOT_FIRE, false, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        if (!c.script) MainParticleScripts = ParticleScriptManager();
        cASSAPARTSHOT* s = Shot({0, 0, 0}, {0, 0, 100 * kMap}, c.kind);
        EXPECT_EQ(s->LineDir.z, -8000);
        EXPECT_FLOAT_EQ(s->VelocityF[2], 1800.0f);
        const int script = s->Script;
        ClearFadingLights();
        EXPECT_EQ(StepsUntilGone(s), c.steps);
        const std::vector<smFADELIGHT> lights = Lights();
        EXPECT_EQ(lights.empty() ? 0 : lights.back().strength, c.light);
        if (c.script) {
            EXPECT_EQ(Emitter(script).stopEmitting, 1);
        }
        ClearTable();
    }
}

TEST_F(PartShotTest, AJavelinFliesAlongItsAim) {
    for (int kind : {SHOT_FIRE_JAVELIN, SHOT_SNIPPY_FEAR}) {
        SCOPED_TRACE(kind);
        cASSAPARTSHOT* s = Shot({0, -1024, 0}, {0, -1024, 100 * kMap}, kind);
        EXPECT_EQ(s->DestPos.y, 0);
        EXPECT_NEAR(s->Pos.z, 3072, 2);
        const int steps = StepsToEnd();
        EXPECT_EQ(steps, 13) << "1536 a step from 3072 to within 15 map units of 25600";
        // Snippy Fear's burst: its beams among the older skill-effect records.
        int beams = 0;
        for (const SkillEffectRecord& r : SkillEffectRecords)
            beams += r.InUse && r.Kind == RECORD_KIND_HIT_BEAM ? 1 : 0;
        EXPECT_EQ(beams, kind == SHOT_SNIPPY_FEAR ? 30 : 0);
        ClearSkillEffectRecords();
    }
}

TEST_F(PartShotTest, BetweenCoincidingPointsTheDirectionalShotsStandStillAndArriveAtOnce) {
    for (int kind : {SHOT_FIRE, SHOT_FIRE_BIG, SHOT_ICE}) {
        cASSAPARTSHOT* s = Shot({512, 0, 512}, {512, 0, 512}, kind);
        for (float v : s->VelocityF)
            EXPECT_EQ(v, 0.0f);
        EXPECT_EQ(s->LineDir.x, 0);
        EXPECT_EQ(StepsUntilGone(s), 1) << kind;
        ClearTable();
    }
    auto* carried = Store(new cASSAEFFECT());
    carried->Life = 1000;
    auto* twist = Store(new cASSAPARTSHOT());
    const smVEC3 p{512, 0, 512};
    twist->StartWithModel(&p, &p, carried, SHOT_TWIST_JAVELIN);
    for (float v : twist->VelocityF)
        EXPECT_EQ(v, 0.0f);
    Steps(1);
    EXPECT_EQ(Count(), 1) << "only the carried model is left, to its last 20 steps";
    EXPECT_EQ(carried->Frame, 180);
}

TEST_F(PartShotTest, AChainSparkStartsItsChainThroughTwoOrMoreTargetsThenHovers) {
    auto a = MakeUnit(11), b = MakeUnit(12);
    smUNIT* list[21];
    for (smUNIT*& u : list)
        u = b.get();
    list[0] = a.get();
    const struct Case {
        int count;
        int kept;
    } cases[] = {{2, 2}, {1, 1}, {21, 20}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ClearFadingLights();
        cASSAPARTSHOT* s = Shot({0, 0, 0}, {0, 0, 40 * kMap}, SHOT_CHAIN_SPARK);
        s->SetHitTargets(list, c.count);
        EXPECT_EQ(s->HitTargetCount, c.kept);
        EXPECT_EQ(s->HasHitTargets, 1);
        int steps = 0;
        while (s->ShotState == 0 && steps < 150) {
            Steps(1);
            ++steps;
        }
        EXPECT_LT(steps, 150);
        EXPECT_EQ(CountOf<cASSAPARTSPARK>(), 5) << "the divine lightning's hit";
        // The chain is a beam between each neighbouring pair of the kept targets.
        EXPECT_EQ(GetEffectTypeManager()->Count(), c.kept >= 2 ? c.kept - 1 : 0);
        GetEffectTypeManager()->Clear();
        EXPECT_GT(s->TraceList.Count(), 0);
        Steps(150 - steps - 1);
        EXPECT_EQ(CountOf<cASSAPARTSHOT>(), 1) << "hovers until its life";
        EXPECT_EQ(Lights().size(), 1u) << "the arrival starts once";
        Steps(1);
        EXPECT_EQ(CountOf<cASSAPARTSHOT>(), 0);
        ClearTable();
    }
    // The orb and the spark burst into sparks with a light where they arrive.
    const struct {
        int kind;
        int sparks;
        int red;
    } others[] = {{SHOT_LIGHT_ORB, 4, 200}, {SHOT_SPARK, 5, 255}};
    for (const auto& o : others) {
        ClearFadingLights();
        cASSAPARTSHOT* s = Shot({0, 0, 0}, {0, 0, 40 * kMap}, o.kind);
        ASSERT_NE(s, nullptr);
        int steps = 0;
        while (Lights().empty() && steps++ < 1000)
            Steps(1);
        ASSERT_EQ(Lights().size(), 1u);
        EXPECT_EQ(Lights()[0].r, o.red);
        EXPECT_EQ(CountOf<cASSAPARTSPARK>(), o.sparks);
        ClearTable();
    }
}

TEST_F(PartShotTest, TheArrivalStepPullsTowardTheDestinationAsTheStepFoundIt) {
    // Five map units away the first step arrives; the light orb lowers its destination for the
    // hit, which must not turn that step's pull downward.
    const struct {
        int kind;
        int destYAfter;
    } cases[] = {{SHOT_LIGHT_ORB, -1500}, {SHOT_SPARK, 0}, {SHOT_CHAIN_SPARK, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        cASSAPARTSHOT* s = Shot({0, 0, 0}, {5 * kMap, 0, 0}, c.kind);
        Steps(1);
        ASSERT_EQ(s->ShotState, 1);
        EXPECT_EQ(s->DestPos.y, c.destYAfter);
        EXPECT_FLOAT_EQ(s->VelocityF[0], 0.8f);
        EXPECT_FLOAT_EQ(s->VelocityF[1], 0.0f);
        EXPECT_EQ(s->Pos.x, int(0.8f * 256.0f));
        EXPECT_EQ(s->Pos.y, 0);
    }
}

TEST_F(PartShotTest, ColumnOfWaterRidesTheGroundSlowsNearItsTargetAndEndsWithItsModel) {
    auto* model = Store(new cASSAEFFECT());
    model->Life = 80;
    auto* shot = Store(new cASSAPARTSHOT());
    const smVEC3 from{0, 0, 0}, to{300 * kMap, 0, 0};
    shot->StartWithModel(&from, &to, model, SHOT_COLUMN_OF_WATER);
    EXPECT_EQ(shot->Life, 500);
    EXPECT_EQ(ScriptName(shot->Script), "ColumnOfWater1");
    EXPECT_FLOAT_EQ(shot->VelocityF[0], 900.0f);
    EXPECT_EQ(model->Pos.x, 100 * kMap) << "a third of the way";
    model->Life = 5000;
    int steps = 0;
    while (shot->ShotState < 2 && steps < 400) {
        Steps(1);
        ++steps;
    }
    ASSERT_EQ(shot->ShotState, 2);
    EXPECT_EQ(Running("ColumnOfWater2"), 1) << "its hit";
    EXPECT_FLOAT_EQ(shot->VelocityF[0], 900.0f * 0.15f);
    EXPECT_EQ(model->Pos.y, -500) << "just under the ground";
    EXPECT_EQ(ScriptPos(shot->Script).x, model->Pos.x);
    const int script = shot->Script;
    model->Frame = model->Life - 1; // the model's last step
    Steps(1);
    EXPECT_EQ(CountOf<cASSAPARTSHOT>(), 0) << "the shot ends with its model";
    EXPECT_EQ(Emitter(script).stopEmitting, 1);
}

TEST_F(PartShotTest, AColumnOfWaterWhoseModelWasDeletedEndsWithoutReadingIt) {
    auto* shot = Store(new cASSAPARTSHOT()); // stepped before its model
    auto* model = Store(new cASSAEFFECT());
    model->Life = 80;
    const smVEC3 from{0, 0, 0}, to{3000 * kMap, 0, 0};
    shot->StartWithModel(&from, &to, model, SHOT_COLUMN_OF_WATER);
    const int script = shot->Script;
    Steps(80); // the model is deleted at the end of its 80th step
    ASSERT_EQ(Count(), 1);
    // A new effect takes the freed slot; the shot must not take it for its model.
    auto* other = Store(new cASSAEFFECT());
    other->Life = 1000;
    Steps(1);
    EXPECT_EQ(Emitter(script).stopEmitting, 1);
    EXPECT_EQ(other->Pos.x, 0) << "the new effect was not moved";
    EXPECT_EQ(Count(), 1) << "the shot ended; the new effect stays";
}

TEST_F(PartShotTest, ATwistJavelinCarriesItsModelAndBurstsOnArrival) {
    auto* model = Store(new cASSAEFFECT());
    model->Life = 1000;
    auto* shot = Store(new cASSAPARTSHOT());
    const smVEC3 from{0, 0, 0}, to{0, 0, 70 * kMap};
    shot->StartWithModel(&from, &to, model, SHOT_TWIST_JAVELIN);
    EXPECT_EQ(shot->Life, 200);
    EXPECT_EQ(ScriptName(shot->Script), "TwistJavelin1");
    Steps(1);
    EXPECT_EQ(model->Pos.z, 1800);
    while (Count() == 2)
        Steps(1);
    EXPECT_EQ(model->Frame, 180);
    bool burst = false;
    for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
        burst = burst || (e.alive && e.systemName == "TwistJavelin2");
    EXPECT_TRUE(burst);
}

TEST_F(PartShotTest, ASparkFallsTwiceAsFastAndTracesOnlyOnOddFrames) {
    const smVEC3 at{0, 10000, 0};
    auto* spark = Store(new cASSAPARTSPARK());
    spark->Start(&at);
    EXPECT_EQ(spark->Life, 150);
    EXPECT_EQ(spark->DestPos.y, 5000);
    EXPECT_GE(std::abs(spark->VelocityF[0]), 10.0f);
    EXPECT_LE(std::abs(spark->VelocityF[0]), 18.0f);
    EXPECT_GT(spark->Face.material, 0);
    EXPECT_EQ(StepsToEnd(), 75);
    auto* odd = Store(new cASSAPARTSPARK());
    odd->Start(&at);
    odd->Frame = 1;
    Steps(10);
    EXPECT_EQ(odd->TraceList.Count(), 0) << "a spark started on an odd frame never traces";
    auto* even = Store(new cASSAPARTSPARK());
    even->StartWithTexture(&at, "missing.bmp");
    Steps(10);
    EXPECT_EQ(even->TraceList.Count(), 10);
    EXPECT_EQ(even->Face.material, 0);
}

} // namespace
} // namespace live_effect_test
