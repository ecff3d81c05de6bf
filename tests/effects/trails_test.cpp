// The trails and traced particles: the shared strip and its texture, the trails' hold and end, a
// still or moving owner's sweep, a script on a bone with its step limit, a script carried on a
// flown model, the line between two bones, and the ray ribbon with the shots' draws that put
// depth writes back in front of and behind the camera.
#include "../engine/ase_fixture.h"
#include "../engine/image_files.h"
#include "../engine/pipeline_fixture.h"
#include "skill_class_fixture.h"

#include "effects/skill/part_shots.h"
#include "effects/skill/trails.h"
#include "engine/model.h"
#include "platform/d3d9_record.h"

#include <string>
#include <memory>

namespace live_effect_test {
namespace {

using ase_test::Material;
using ase_test::MaterialList;
using ase_test::Object;
using ase_test::Scene;

// A right hand whose bone slides one map unit along x per key frame, with a tip bone above it.
std::string SlidingHand() {
    Object root;
    root.name = "Bip01";
    Object hand;
    hand.name = "Bip01 R Hand";
    hand.parent = "Bip01";
    // Two samples are enough: 60 units over 9600 ticks is 160 ticks for each unit, so any two
    // different frames in this range give different hand positions.
    hand.animation = "\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0\t0.0\t0.0\t0.0\n"
                     "\t\t\t*CONTROL_POS_SAMPLE 9600\t60.0\t0.0\t0.0\n\t\t}\n";
    Object tip;
    tip.name = "Bip01 Tip";
    tip.parent = "Bip01 R Hand";
    // The height of 4.0 along z comes back as 1024 in LineDir.y in the two-bone line test: 256 to
    // a map unit, with the scene's z ending up as y in the world.
    tip.pos = "0.0 0.0 4.0";
    return Scene(60) + MaterialList(1, Material(0, "m", "skin.bmp")) + root.Text() + hand.Text() + tip.Text();
}

// Fixture for trails that run through the live-effect step. It puts the textures and the hand
// model into the game directory first, then initialises the effects and loads the model. Tests
// call UseSkeleton when the player himself must carry the animated hand.
class TrailTest : public SkillClassFixture {
  protected:
    ScopedImages images;
    // Held at 0 for the test's lifetime and then restored, because the model is supplied only as
    // .ase text.
    ScopedValue<int> smd{UseSmdFiles, 0};
    smMODEL* skeleton = nullptr;

    void SetUp() override {
        SkillClassFixture::SetUp();
        SetCurrentSkeleton(nullptr);
        AddScripts({"Trace"});
        RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
        for (const char* name : {"ft3_boneCrash.bmp", "other.bmp", "m_DoomG-01.bmp", "DraxosSwordEffect.bmp",
                                 "light_G001.bmp", "light_G002.bmp", "light_G003.bmp"})
            game.dir().write(std::string("effect/assaeffect/") + name, image_files::SolidBmp(2, 2, 0xFFFFFF));
        // The file has to be written before GetEffectResource asks for it below.
        game.dir().write("effect/assaeffect/bones/b_hand.ase", SlidingHand());
        InitLiveEffects();
        skeleton = static_cast<smMODEL*>(GetEffectResource("b_hand.ase", 4));
        // A fatal failure in SetUp keeps the test body from running, so the tests use skeleton
        // without checking it again.
        ASSERT_NE(skeleton, nullptr);
        body.skeleton = nullptr;
    }
    // The current skeleton is global, so it is cleared at both ends of a test and no model carries
    // over into the next one.
    void TearDown() override { SetCurrentSkeleton(nullptr); }
    // The player's body is the sliding skeleton, his right hand its hand bone.
    void UseSkeleton() {
        player->bodyModel = skeleton;
        player->rightHand.bone = skeleton->FindMesh("Bip01 R Hand");
        // This is the weapon's length: the sweep test expects the tip vertex exactly 1024 from the
        // hand.
        player->rightHand.extents[0] = 1024;
    }
};

// TrailStrip is one global, so a later Start changes the faces of trails already running. The two
// trails here are alive together to show that the last texture wins for both.
TEST_F(TrailTest, EveryTrailStartRebuildsTheSharedStripWithItsTexture) {
    auto* first = Store(new AssaSkillWeaponMotionBlur());
    first->Start(player.get(), 100);
    const int crash = GetEffectImage("ft3_boneCrash.bmp", 4);
    EXPECT_EQ(TrailStrip.faces[0].material, crash);
    auto* second = Store(new AssaSkillWeaponMotionBlur());
    second->StartWithTexture(player.get(), 100, "other.bmp");
    const int other = GetEffectImage("other.bmp", 4);
    for (const sTRAIL_FACE& f : TrailStrip.faces)
        EXPECT_EQ(f.material, other) << "both trails draw with the texture started last";
    // Section k owns faces 2k and 2k + 1 over vertices 2k to 2k + 3. For k = 3, face 6 starts at
    // vertex 6 and has 8 third, face 7 starts at 8 and has 9 third, and v runs from 3/32 to 4/32.
    for (int k = 0; k < TRAIL_SECTIONS; ++k) {
        const sTRAIL_FACE& a = TrailStrip.faces[2 * k];
        const sTRAIL_FACE& b = TrailStrip.faces[2 * k + 1];
        EXPECT_EQ(a.index[0], 2 * k);
        EXPECT_EQ(a.index[2], 2 * k + 2);
        EXPECT_EQ(b.index[0], 2 * k + 2);
        EXPECT_EQ(b.index[2], 2 * k + 3);
        EXPECT_FLOAT_EQ(a.v[0], float(k) / 32.0f);
        EXPECT_FLOAT_EQ(b.v[2], float(k + 1) / 32.0f);
        EXPECT_EQ(a.u[0], 0.0f) << "0 at the even vertex";
        EXPECT_EQ(a.u[1], 1.0f);
    }
    // Life is not the duration of 100 passed to Start; it is a far larger bound, and the duration
    // ends the trail separately.
    EXPECT_EQ(first->Life, 50000);
    EXPECT_EQ(first->OwnerIsPlayer, 1);

    // A bone trail takes its monster's texture.
    auto monster = MakeUnit(9001);
    Ready(monster.get());
    monster->smCharInfo.monsterCode = 8967;
    auto* bones = Store(new cAssaMotionBlur());
    bones->Start(monster.get(), "a", "b", 10);
    EXPECT_EQ(TrailStrip.faces[5].material, GetEffectImage("DraxosSwordEffect.bmp", 4));
    // Without a body model there are no bones to look up, and Start itself reports that by leaving
    // Life at 0, before any step runs.
    monster->bodyModel = nullptr;
    auto* none = Store(new cAssaMotionBlur());
    none->Start(monster.get(), "a", "b", 10);
    EXPECT_EQ(none->Life, 0) << "no body model";
}

// The expected length is hold plus duration: 2 + 100 = 102, 5 + 10 = 15. The same rule is checked
// for the weapon trail and the bone trail.
TEST_F(TrailTest, ATrailHoldsThenRunsForItsDurationWhileItsLifeIsKeptUp) {
    UseSkeleton();
    const struct Case {
        bool bones;
        int duration, hold;
        int lastsSteps;
    } cases[] = {{false, 100, 0, 100}, {false, 100, 2, 102}, {false, 10, 5, 15},
                 {false, 1, 0, 1},     {true, 10, 0, 10},    {true, 10, 2, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bones << " " << c.duration << " hold " << c.hold);
        // Both trail classes are followed through their common base, with HoldSteps reached by its
        // own pointer. Neither pointer is read after the counting loop, when the effect has ended.
        cASSAEFFECT* e;
        int32_t* hold;
        if (c.bones) {
            auto* t = Store(new cAssaMotionBlur());
            t->Start(player.get(), "Bip01 R Hand", "Bip01 Tip", c.duration);
            ASSERT_EQ(t->Life, 50000);
            t->HoldSteps = c.hold;
            e = t;
            hold = &t->HoldSteps;
        } else {
            auto* t = Store(new AssaSkillWeaponMotionBlur());
            t->Start(player.get(), c.duration);
            t->HoldSteps = c.hold;
            e = t;
            hold = &t->HoldSteps;
        }
        Steps(1);
        // The first step leaves the counter at its full value. With a hold of 5 it still reads 5
        // after step 1 and reads 0 after step 5, where Frame is 0 and the duration starts to
        // count.
        if (c.hold) {
            EXPECT_EQ(*hold, c.hold) << "held";
        }
        if (c.hold > 1) {
            Steps(c.hold - 1);
            EXPECT_EQ(*hold, 0);
            EXPECT_EQ(e->Frame, 0) << "not drawn in the step the hold ends";
        }
        // Starts from the steps already made above: one without a hold, otherwise the whole hold.
        // The cap of 60000 lies past the life of 50000, so a trail that ignored its duration would
        // fail the count and not hang the test.
        int steps = c.hold > 1 ? c.hold : 1;
        while (Count() && steps < 60000) {
            Steps(1);
            ++steps;
        }
        EXPECT_EQ(steps, c.lastsSteps);
    }
    // The keep-alive: a trail whose duration lies past its life starts its frames over.
    auto* t = Store(new AssaSkillWeaponMotionBlur());
    t->Start(player.get(), 60000);
    // The duration of 60000 can't be reached within a life of 50000. From 49929 a plain step would
    // give 49930; the trail goes back to 0 there, so its life does not run out first.
    t->Frame = 49929;
    Steps(1);
    EXPECT_EQ(t->Frame, 0);
}

// Fixture for calling Draw directly, without the live-effect step. It supplies an owner with an
// unanimated hand bone, a camera at the origin looking toward positive z, and a device that can
// record draw calls.
class TrailDrawTest : public pipeline_test::PipelineFixture {
  protected:
    // The two guards point the global image tables at the fixture's own set and restore them
    // afterwards. That is how a Face.material of 3 finds the material made in SetUp.
    ScopedValue<smMTRL_SET*> imagesGuard{ImageMaterials, &set};
    ScopedValue<smMTRL*> imageArrayGuard{ImageMaterialArray, set.materials};
    std::unique_ptr<smUNIT> owner = MakeUnit(7, 0, 0, 100 * kMap);
    smMESH hand{};
    smVEC3 camera{0, 0, 0};
    smROT3 angle{0, 0, 0};

    void SetUp() override {
        PipelineFixture::SetUp();
        set.count = set.capacity;
        Material(3, {Plain(0xFFFFFFFF)});
        Mat256Identity(hand.nodeMatrix);
        owner->rightHand.bone = &hand;
        owner->rightHand.extents[0] = 4096;
        // Angles have 4096 steps to a full circle, so 2048 is a half turn.
        owner->angleY = 2048;
        // Frame 930 leaves room for 31 earlier samples 30 ticks apart; the oldest falls on frame
        // 0.
        owner->frame = 31 * 30;
    }
    // Returns the number of draw calls, not triangles. The records are read while recording is
    // still on, and recording covers this one Draw only.
    size_t Draws(cASSAEFFECT& e) {
        plat::D3D9SetRecording(device.dev, true);
        e.Draw(&camera, &angle);
        const size_t n = plat::D3D9Records(device.dev).size();
        plat::D3D9SetRecording(device.dev, false);
        return n;
    }
    DWORD DepthWrites() {
        // Starting from 0 means a failed GetRenderState can't pass for depth writes being on.
        DWORD z = 0;
        device.dev->GetRenderState(D3DRS_ZWRITEENABLE, &z);
        return z;
    }
};

TEST_F(TrailDrawTest, AStillOwnerDrawsNoTrailAndAHeldOneNothing) {
    // The trail is built on the stack without Start, so the test must fill in the owner, duration,
    // life and shared strip that Start would otherwise set up.
    AssaSkillWeaponMotionBlur t;
    t.Owner = owner.get();
    t.Duration = 100;
    t.Life = 50000;
    RebuildTrailStrip(3);
    EXPECT_EQ(Draws(t), 0u) << "every cross-section equals the next";
    t.HoldSteps = 1;
    EXPECT_EQ(Draws(t), 0u);
    t.HoldSteps = 0;
    // A frame that has reached the life counts as finished, and Draw puts out nothing even before
    // the step removes the effect.
    t.Frame = t.Life;
    EXPECT_EQ(Draws(t), 0u);
}

TEST_F(TrailDrawTest, ARayRibbonFadesInAndIsDroppedWholeBehindTheCamera) {
    EffectFace face{};
    face.material = 3;
    face.width = 400;
    face.r = face.g = face.b = 200;
    face.a = 250;
    EffectTraceList trace;
    // The points run from 20 to 40 map units in depth, all in front of the camera. Each point
    // gives two vertices and each gap two faces: 21 x 2 = 42 and 20 x 2 = 40.
    for (int i = 0; i < 21; ++i) {
        const smVEC3 p{0, i * 100, (20 + i) * kMap};
        trace.AddPoint(&p);
    }
    MainPipeline.BeginFrame();
    ASSERT_TRUE(DrawRayRibbon(&face, &trace));
    EXPECT_EQ(MainPipeline.vertexCount, 42);
    EXPECT_EQ(MainPipeline.faceCount, 40);
    // The first pair is the oldest point's; alpha rises 25 a segment over the first ten.
    EXPECT_EQ(MainPipeline.vertices[0].colour[3], 0);
    // The step of 25 is the face's alpha of 250 over ten segments. The first two pairs are both at
    // 0, and the rise starts with the third pair, at vertex 4.
    EXPECT_EQ(MainPipeline.vertices[2].colour[3], 0);
    EXPECT_EQ(MainPipeline.vertices[4].colour[3], 25);
    EXPECT_EQ(MainPipeline.vertices[41].colour[3], 250);
    EXPECT_EQ(MainPipeline.vertices[0].z, 20 * kMap);
    const smPIPE_TEXLINK& last = *MainPipeline.faces[39].uv;
    EXPECT_FLOAT_EQ(last.v[1], 1.0f);

    // The depths are 100, 50, 0, -50 and -100 map units. The ribbon is refused as a whole although
    // its first points lie in front, so no vertices of a half-built strip may stay in the
    // pipeline.
    EffectTraceList behind;
    for (int i = 0; i < 5; ++i) {
        const smVEC3 p{0, 0, (2 - i) * 50 * kMap};
        behind.AddPoint(&p);
    }
    // Empties the pipeline of the first ribbon's 42 vertices, so that the count of 0 below speaks
    // for this call alone.
    MainPipeline.BeginFrame();
    EXPECT_FALSE(DrawRayRibbon(&face, &behind));
    EXPECT_EQ(MainPipeline.vertexCount, 0);
    // A single point has no segment to draw.
    EffectTraceList one;
    one.AddPoint(&camera);
    EXPECT_FALSE(DrawRayRibbon(&face, &one));
    EXPECT_FALSE(DrawRayRibbon(nullptr, &trace));
}

TEST_F(TrailDrawTest, ShotAndSparkDrawsPutDepthWritesBackInFrontAndBehind) {
    const struct Case {
        const char* name;
        int z;
        bool drawn;
    } cases[] = {{"in front", 100 * kMap, true}, {"behind", -100 * kMap, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cASSAPARTSHOT orb;
        orb.ShotKind = SHOT_CHAIN_SPARK;
        orb.Face.material = 3;
        orb.Face.width = 400;
        orb.Face.a = orb.Face.r = orb.Face.g = orb.Face.b = 255;
        for (int i = 0; i < 3; ++i) {
            const smVEC3 p{i * 1000, 0, c.z};
            orb.TraceList.AddPoint(&p);
        }
        // Set again for each case, since both the drawing path and the path that gives up behind
        // the camera must leave it on. If it stayed off, whatever is drawn next would not write
        // depth.
        device.dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        EXPECT_EQ(Draws(orb) > 0, c.drawn);
        EXPECT_EQ(DepthWrites(), DWORD(TRUE));
        cASSAPARTSPARK spark;
        // The spark gets the orb's face and the same three points, so the two classes are compared
        // on equal input.
        spark.Face = orb.Face;
        for (int i = 0; i < 3; ++i)
            spark.TraceList.AddPoint(&orb.TraceList.At(i));
        EXPECT_EQ(Draws(spark) > 0, c.drawn);
        EXPECT_EQ(DepthWrites(), DWORD(TRUE));
        cASSAPARTSHOT ice;
        ice.ShotKind = SHOT_ICE;
        EXPECT_EQ(Draws(ice), 0u) << "no material: nothing";
    }
}

TEST_F(TrailDrawTest, EachShotKindDrawsItsOwnShapeOrNothing) {
    // Every shot holds both a trace and a line direction: only its kind decides which is drawn.
    const struct Case {
        // Three trace points make two segments of two triangles, hence 4. A line is a single quad,
        // hence 2 for SHOT_FIRE. The kinds with 0 draw nothing although they hold a valid face,
        // trace and direction.
        int kind;
        UINT triangles; // 0: nothing drawn
    } cases[] = {
        {SHOT_FIRE, 2},      {SHOT_RAY, 4},          {SHOT_RAY4, 4},          {SHOT_CHAIN_SPARK, 4},
        {SHOT_LIGHT_ORB, 4}, {SHOT_SPARK, 4},        {SHOT_TWIST_JAVELIN, 4}, {SHOT_FIRE_BIG, 0},
        {SHOT_ICE, 0},       {SHOT_FIRE_JAVELIN, 0}, {SHOT_SNIPPY_FEAR, 0},   {SHOT_COLUMN_OF_WATER, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        cASSAPARTSHOT shot;
        shot.ShotKind = c.kind;
        shot.Face.material = 3;
        shot.Face.width = 400;
        shot.Face.a = shot.Face.r = shot.Face.g = shot.Face.b = 255;
        shot.Face.z = 100 * kMap;
        shot.LineDir = {-8000, 0, 0};
        for (int i = 0; i < 3; ++i) {
            const smVEC3 p{i * 1000, 0, 100 * kMap};
            shot.TraceList.AddPoint(&p);
        }
        plat::D3D9SetRecording(device.dev, true);
        shot.Draw(&camera, &angle);
        // Triangles are summed over all records, so the result doesn't depend on how many draw
        // calls a shape is split into.
        UINT triangles = 0;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev))
            triangles += r.primitiveCount;
        plat::D3D9SetRecording(device.dev, false);
        EXPECT_EQ(triangles, c.triangles);
    }
}

TEST_F(TrailTest, AMovingHandSweepsTwoFacesPerSegment) {
    UseSkeleton();
    // With the motion starting at tick 0, the earliest sample falls exactly on that start and none
    // has to be clamped; the last part of this test covers clamping.
    player->frame = 31 * TRAIL_FRAME_STEP;
    player->motionStartTick = 0;
    auto* t = Store(new AssaSkillWeaponMotionBlur());
    t->Start(player.get(), 100);
    smVEC3 camera{0, 0, -200 * kMap};
    smROT3 angle{0, 0, 0};
    // Draw fills TrailStrip.vertices, where even entries are the hand and odd ones the tip. The
    // checks read the strip directly and need no step.
    t->Draw(&camera, &angle);
    // Cross-section i was sampled 30 i ticks earlier: the hand a little further back each time.
    int moved = 0;
    for (int k = 0; k + 1 < TRAIL_SECTIONS; ++k)
        if (TrailStrip.vertices[2 * k][0] != TrailStrip.vertices[2 * k + 2][0]) ++moved;
    EXPECT_EQ(moved, 31);
    // Vertex 62 is the hand in cross-section 31, the oldest. The hand slides toward positive x, so
    // the newest position has the larger x.
    EXPECT_GT(TrailStrip.vertices[0][0], TrailStrip.vertices[62][0]);
    EXPECT_EQ(TrailStrip.vertices[1][1] - TrailStrip.vertices[0][1], 1024)
        << "the tip a weapon's length away";
    // The alternate grip tilts the weapon by angle 3994 toward the hand's x axis: with sine -40 and
    // cosine 252 (1.0 = 256), the tip lies at (1024 * 40 >> 8, 1024 * 252 >> 8) from the hand.
    player->kind6Weapon = 1;
    t->Draw(&camera, &angle);
    // These point into the shared strip, and the next Draw overwrites what they show, so they are
    // checked first.
    const int32_t* hand = TrailStrip.vertices[0];
    const int32_t* tip = TrailStrip.vertices[1];
    EXPECT_EQ(tip[0] - hand[0], 160);
    EXPECT_EQ(tip[1] - hand[1], 1008);
    EXPECT_EQ(tip[2] - hand[2], 0);
    player->kind6Weapon = 0;
    // Frames before the motion's start are held at its start.
    player->motionStartTick = 31 * TRAIL_FRAME_STEP;
    t->Draw(&camera, &angle);
    EXPECT_EQ(TrailStrip.vertices[0][0], TrailStrip.vertices[62][0]);
}

TEST_F(TrailTest, ABoneScriptFollowsItsBoneUntilItsStepLimitOrItsBoneGoes) {
    UseSkeleton();
    const struct Case {
        int maxSteps;
        int lastsSteps;
    } cases[] = {{60, 61}, {1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxSteps);
        auto* e = Store(new cAssaTraceCharMeshParticle());
        e->Start(player.get(), "Bip01 Tip", "Trace", 1, c.maxSteps);
        ASSERT_NE(e->TraceBone, nullptr);
        EXPECT_EQ(e->Life, 50000);
        // The script's index is saved because the effect has ended by the time its emitter is
        // checked.
        const int script = e->Script;
        int steps = 0;
        while (Count() && steps < 100) {
            Steps(1);
            ++steps;
        }
        EXPECT_EQ(steps, c.lastsSteps);
        EXPECT_EQ(Emitter(script).stopNowPending, 1) << "its particles are cut";
    }
    // Without a limit it runs until its script dies.
    auto* e = Store(new cAssaTraceCharMeshParticle());
    // A limit of -1 means none; the 200 steps below go well past the 60 used above.
    e->Start(player.get(), "Bip01 Tip", "Trace", 0, -1);
    e->ZOffset = 512;
    Steps(200);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Emitter(e->Script).follow, 0) << "placed, not moved";
    // The bone adds nothing along z, so the script's z is the ZOffset alone.
    EXPECT_EQ(ScriptPos(e->Script).z, 512);
    // The script is hidden while its owner is not drawn, and shown again with him.
    for (int drawn : {0, 1}) {
        player->drawnCount = drawn;
        Steps(1);
        EXPECT_EQ(Emitter(e->Script).visible, drawn);
    }
    // Marks the emitter dead directly, in place of a script that finished by itself; the effect
    // notices at its next step.
    MainParticleScripts.emitters[size_t(e->Script)].alive = 0;
    Steps(1);
    EXPECT_EQ(Count(), 0);
    // A bone the model lacks ends it at the next step.
    auto* lost = Store(new cAssaTraceCharMeshParticle());
    lost->Start(player.get(), "no such bone", "Trace", 1, -1);
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(TrailTest, ABoneScriptOfAMonsterEndsWithItsModelOrItsLife) {
    auto monster = MakeUnit(9001);
    Ready(monster.get());
    monster->bodyModel = skeleton;
    for (bool released : {true, false}) {
        auto* e = Store(new cAssaTraceCharMeshParticle());
        e->Start(monster.get(), "Bip01 Tip", "Trace", 1, -1);
        const int script = e->Script;
        if (released)
            monster->inUse = 0;
        else
            monster->motion = &dead;
        Steps(1);
        EXPECT_EQ(Count(), 0);
        EXPECT_EQ(Emitter(script).stopNowPending, 1);
        // The same monster serves both rounds, so both fields are put back. Otherwise the second
        // round could end for the first round's reason.
        monster->inUse = 1;
        monster->motion = &standing;
    }
}

TEST_F(TrailTest, AScriptOnAFlownModelsBoneStopsNearItsDestination) {
    smMODEL* model = skeleton;
    const struct Case {
        // A destination 50 map units away counts as reached in the first step, while one 1000 away
        // keeps the effect flying long enough to watch its animation.
        smVEC3 to;
        bool arrivesAtOnce;
    } cases[] = {{{0, 0, 50 * kMap}, true}, {{0, 0, 1000 * kMap}, false}};
    for (const Case& c : cases) {
        auto* e = Store(new cAssaTraceMeshDestParticle());
        const smVEC3 from{0, 0, 0};
        e->Start(model, "Bip01 R Hand", &from, &c.to, "Trace");
        EXPECT_EQ(e->Life, 5000);
        ASSERT_NE(e->TraceBone, nullptr);
        const int script = e->Script;
        Steps(1);
        EXPECT_EQ(Count() == 0, c.arrivesAtOnce);
        if (c.arrivesAtOnce) {
            // Arrival ends the script through stopEmitting, unlike the bone script above, which is
            // cut through stopNowPending.
            EXPECT_EQ(Emitter(script).stopEmitting, 1);
        } else {
            EXPECT_EQ(e->ModelFrame, 80);
            Steps(4);
            // The hand slides along one horizontal axis of the model, and the sum of x and z shows
            // the movement whichever way the flight turns that axis.
            EXPECT_NE(e->BoneOffset.x + e->BoneOffset.z, 0) << "the bone travels with the animation";
        }
        // Clears the effect that is still flying so that Count starts from 0. The skeleton pointer
        // is used again after this call, so the model has to survive it.
        InitLiveEffects();
    }
}

TEST_F(TrailTest, ALineBetweenTwoBonesAnimatesItsFramesAndEndsWithItsOwner) {
    UseSkeleton();
    auto* line = Store(new cAssaTwoPointAni());
    line->Start(player.get(), "Bip01 R Hand", "Bip01 Tip");
    EXPECT_EQ(line->Life, 5000);
    EXPECT_EQ(line->FaceMode, FACE_MODE_LINE);
    EXPECT_EQ(line->AniCount, 3);
    EXPECT_EQ(line->LineDir.y, 1024);
    Steps(4);
    // An image lasts 4 steps. In the fourth step the face still has image 0 while AniFrame has
    // already moved on to 1.
    EXPECT_EQ(line->Face.material, line->AniMaterial[0]);
    EXPECT_EQ(line->AniFrame, 1);
    EXPECT_EQ(line->Face.width, 5000);
    // Twelve steps in all are 3 images of 4 steps, which brings AniFrame back to 0.
    Steps(8);
    EXPECT_EQ(line->AniFrame, 0) << "round again after the last image";
    auto monster = MakeUnit(9001);
    Ready(monster.get());
    monster->bodyModel = skeleton;
    auto* other = Store(new cAssaTwoPointAni());
    other->Start(monster.get(), "Bip01 R Hand", "Bip01 Tip");
    // Only the monster dies, so a count of 1 shows that each line watches its own owner.
    monster->motion = &dead;
    Steps(1);
    EXPECT_EQ(Count(), 1) << "the monster's line ended; the player's runs on";
    // Start accepts a missing bone, and the effect is dropped at the next step, leaving the
    // player's first line as the one counted.
    auto* none = Store(new cAssaTwoPointAni());
    none->Start(player.get(), "Bip01 R Hand", "missing");
    Steps(1);
    EXPECT_EQ(Count(), 1);
}

} // namespace
} // namespace live_effect_test
