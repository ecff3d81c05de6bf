// The base of the skill-effect classes: the standard end test of an effect on a character, the
// player's replaced record, following an owner with a script, bone and hand-space points, flights,
// and the model, face and beam-strip draws.
#include "../engine/pipeline_fixture.h"
#include "live_effect_fixture.h"

#include "effects/skill/skill_effect.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "world/field_record.h"

#include <cmath>

namespace live_effect_test {
namespace {

// A class of the family that opens its shared steps to the test.
class TestSkillEffect : public cAssaSkillEffect {
  public:
    using cAssaSkillEffect::FollowOwnerWithScript;
    using cAssaSkillEffect::FollowPlayerRecord;
    using cAssaSkillEffect::OwnerEndTest;
    using cAssaSkillEffect::ScriptEnded;
    using cAssaSkillEffect::SetOwner;
};

// Runs the shared steps of the skill-effect base on units made in the tests. SetUp provides two
// motions that stand for a living and a dead owner, and a one-particle script started under the
// name "Aura", so a test can choose the owner's state and watch what happens to the script's
// emitter.
class SkillEffectTest : public LiveEffectFixture {
  protected:
    ScopedScripts scripts;
    smMOTIONDEF standing, dead;

    void SetUp() override {
        LiveEffectFixture::SetUp();
        standing.stateCode = 64;
        dead.stateCode = 288;
        player->motion = &standing;
        const std::string text =
            "ParticleSystem \"p\" 1\n{\n EventSequence \"s\"\n {\n NumParticles = 1\n }\n}\n";
        MainParticleScripts.store.AddScript(text.c_str(), "Aura");
    }
};

TEST_F(SkillEffectTest, TheConstructorLeavesNoScriptAndNoOwner) {
    TestSkillEffect e;
    EXPECT_EQ(e.Script, -1);
    EXPECT_EQ(e.OwnerIsPlayer, 0);
    EXPECT_EQ(e.Ending, 0);
    EXPECT_EQ(e.Owner, nullptr);
    EXPECT_EQ(e.MoveCode, 0);
}

TEST_F(SkillEffectTest, TheOwnerEndTestKeepsAnEffectOnlyWhileItsOwnerIsThere) {
    sFIELD town{}, field{};
    town.FieldType = FIELD_TYPE_TOWN;
    field.FieldType = FIELD_TYPE_FOREST;
    // A unit's stageSlot picks one of these two: 0 is the town and ends the effect, 1 is the
    // forest and lets it run. With -1 the unit is on neither, and the effect runs too.
    PlayStagePair.field[0] = &town;
    PlayStagePair.field[1] = &field;
    // The last member, runs, is the expected answer of OwnerEndTest for a Life of 1000. An ending
    // row breaks one condition and leaves the others good, so a failure points at that condition.
    // The two frame rows mark the edge: 860 still runs, 861 ends. With inUse at 0 a monster's
    // effect ends, but the player's goes on.
    struct Case {
        const char* name;
        bool player;
        int inUse;
        int motion; // 0 none, 1 standing, 2 dead
        int stageSlot;
        int frame;
        bool extra, idChanged;
        bool runs;
    } cases[] = {
        {"a monster on a field", false, 1, 1, 1, 10, true, false, true},
        {"off any stage", false, 1, 1, -1, 10, true, false, true},
        {"the tail of the life", false, 1, 1, 1, 861, true, false, false},
        {"the last step before the tail", false, 1, 1, 1, 860, true, false, true},
        {"model gone", false, 0, 1, 1, 10, true, false, false},
        {"the player's model gone", true, 0, 1, 1, 10, true, false, true},
        {"no motion", false, 1, 0, 1, 10, true, false, false},
        {"dead", false, 1, 2, 1, 10, true, false, false},
        {"in a town", false, 1, 1, 0, 10, true, false, false},
        {"the class's own condition", false, 1, 1, 1, 10, false, false, false},
        // Mend: a slot that a later unit took over no longer holds the owner.
        {"another unit in the slot", false, 1, 1, 1, 10, true, true, false},
        {"the player in a town", true, 1, 1, 0, 10, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto monster = MakeUnit(9001);
        smUNIT* owner = c.player ? player.get() : monster.get();
        TestSkillEffect e;
        e.Life = 1000;
        // SetOwner has to come before the row's changes: it notes the id the owner has now, so a
        // serverId changed afterwards is seen as another unit.
        e.SetOwner(owner);
        EXPECT_EQ(e.OwnerIsPlayer, c.player ? 1 : 0);
        owner->inUse = c.inUse;
        owner->motion = c.motion == 0 ? nullptr : c.motion == 1 ? &standing : &dead;
        owner->stageSlot = c.stageSlot;
        if (c.idChanged) owner->serverId = 9002;
        e.Frame = c.frame;
        e.Script = StartParticleScript("Aura", 0, 0, 0, 0.0f);
        ASSERT_GE(e.Script, 0);
        EXPECT_EQ(e.OwnerEndTest(c.extra), c.runs);
        EXPECT_EQ(e.Ending, c.runs ? 0 : 1);
        // An end puts Frame at the same point whether it began at 10 or at 861, so only the tail
        // of the life is left to run. With the second argument left out, the script is cut through
        // stopNowPending.
        EXPECT_EQ(e.Frame, c.runs ? c.frame : 1000 - SKILL_EFFECT_TAIL);
        EXPECT_EQ(MainParticleScripts.emitters[size_t(e.Script)].stopNowPending, c.runs ? 0 : 1);
        owner->inUse = 1;
        owner->motion = &standing;
        owner->stageSlot = -1;
    }
}

TEST_F(SkillEffectTest, AnEndingEffectCutsOrStopsItsScriptOnceAndWaitsForItToDie) {
    auto monster = MakeUnit(9001);
    monster->motion = &dead;
    TestSkillEffect e;
    e.Life = 500;
    e.Frame = 20;
    e.SetOwner(monster.get());
    e.Script = StartParticleScript("Aura", 0, 0, 0, 0.0f);
    EXPECT_FALSE(e.OwnerEndTest(true, true));
    const HoNewParticleEmitter& emitter = MainParticleScripts.emitters[size_t(e.Script)];
    EXPECT_EQ(emitter.stopEmitting, 1);
    EXPECT_EQ(emitter.stopNowPending, 0) << "told to stop emitting, not cut";
    // Frame is moved by hand so that a second beginning of the end would show, as it would set
    // Frame to 500 - SKILL_EFFECT_TAIL again. The owner is still dead and the answer still false,
    // but Ending is already 1 and Frame is left alone.
    e.Frame = 400;
    EXPECT_FALSE(e.OwnerEndTest());
    EXPECT_EQ(e.Frame, 400) << "the end begins once";
    EXPECT_FALSE(e.ScriptEnded()) << "its script still runs";
    // Clearing the flag stands in for the script running out. ScriptEnded then drops the index to
    // -1, and with no script it goes on answering true, so it can be asked again.
    MainParticleScripts.emitters[size_t(e.Script)].alive = 0;
    EXPECT_TRUE(e.ScriptEnded());
    EXPECT_EQ(e.Script, -1);
    EXPECT_TRUE(e.ScriptEnded());
}

TEST_F(SkillEffectTest, APlayersEffectFollowsAReplacedPlayerRecord) {
    TestSkillEffect e;
    e.Life = 1000;
    e.Frame = 5;
    e.SetOwner(player.get());
    auto replaced = MakeUnit(1);
    replaced->motion = &standing;
    replaced->serverId = 77; // even with another id
    PlayerUnit = replaced.get();
    // The rebind takes the new unit's id along with its pointer. With the old id kept, the end
    // test below would see another unit in the slot and end the effect.
    e.FollowPlayerRecord();
    EXPECT_EQ(e.Owner, replaced.get());
    EXPECT_EQ(e.OwnerId, 77u);
    EXPECT_TRUE(e.OwnerEndTest());
    // A monster's effect does not rebind.
    auto monster = MakeUnit(9001);
    TestSkillEffect m;
    m.SetOwner(monster.get());
    m.FollowPlayerRecord();
    EXPECT_EQ(m.Owner, monster.get());
}

TEST_F(SkillEffectTest, TheScriptFollowsTheOwnerRaisedAndIsShownWhileHeIsDrawn) {
    auto monster = MakeUnit(9001, 2560, 512, -2560);
    TestSkillEffect e;
    e.SetOwner(monster.get());
    const int script = StartParticleScript("Aura", 0, 0, 0, 0.0f);
    for (int drawn : {0, 5}) {
        monster->drawnCount = drawn;
        // One script unit is 256 raw units: x is 2560 / 256 = 10, the height (512 + 2048) / 256 =
        // 10, z -2560 / 256 = -10. The position is set even when drawnCount is 0; only the
        // visibility depends on it.
        e.FollowOwnerWithScript(script, 2048);
        const HoNewParticleEmitter& emitter = MainParticleScripts.emitters[size_t(script)];
        EXPECT_FLOAT_EQ(emitter.position[0], 10.0f);
        EXPECT_FLOAT_EQ(emitter.position[1], 10.0f);
        EXPECT_FLOAT_EQ(emitter.position[2], -10.0f);
        EXPECT_EQ(emitter.follow, 1) << "its live particles follow";
        EXPECT_EQ(emitter.IsVisible(), drawn ? 1 : 0);
    }
    e.FollowOwnerWithScript(-1, 0); // nothing for no script
}

TEST_F(SkillEffectTest, BoneAndHandPointsComeFromTheBonesMatrixAtTheCurrentFrame) {
    auto unit = MakeUnit(7, 1000, 2000, 3000);
    unit->angleY = 2048; // the model's own facing: no turn
    smMESH hand;
    Mat256Identity(hand.nodeMatrix);
    // The hand turned a quarter about its z: its x runs along the model's y.
    hand.nodeMatrix.m[0][0] = 0;
    hand.nodeMatrix.m[0][1] = 256;
    hand.nodeMatrix.m[1][0] = -256;
    hand.nodeMatrix.m[1][1] = 0;
    Mat256SetTranslation(hand.nodeMatrix, 1, 2, 3);
    unit->rightHand.bone = &hand;
    smVEC3 out{};
    ASSERT_TRUE(GetSkillBonePoint(unit.get(), &hand, &out));
    // The test filled only nodeMatrix; the call has worked out worldMatrix, where 256 stands for
    // one, so the translation 1, 2, 3 reads 256, 512, 768. The model's third axis is its height,
    // so model z goes to world y and model y to world z.
    const smMAT256& m = hand.worldMatrix;
    ASSERT_EQ(m.m[3][0], 256);
    ASSERT_EQ(m.m[3][1], 512);
    ASSERT_EQ(m.m[3][2], 768);
    EXPECT_EQ(out.x, 1000 + 256);
    EXPECT_EQ(out.y, 2000 + 768) << "height from the third component";
    EXPECT_EQ(out.z, 3000 + 512);
    // The offsets run along the hand's own axes and go through its quarter turn first. 256 on the
    // hand's x becomes 256 on model y, which is world z; 256 on its y becomes -256 on x and
    // cancels the bone's own 256; its z stays height.
    const struct {
        int x, y, z;
        smVEC3 expected;
    } cases[] = {
        {256, 0, 0, {1000 + 256, 2000 + 768, 3000 + 512 + 256}},
        {0, 256, 0, {1000 + 256 - 256, 2000 + 768, 3000 + 512}},
        {0, 0, 512, {1000 + 256, 2000 + 768 + 512, 3000 + 512}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(GetHandSpacePoint(unit.get(), false, c.x, c.y, c.z, &out));
        EXPECT_EQ(out.x, c.expected.x) << c.x << c.y << c.z;
        EXPECT_EQ(out.y, c.expected.y) << c.x << c.y << c.z;
        EXPECT_EQ(out.z, c.expected.z) << c.x << c.y << c.z;
    }
    EXPECT_FALSE(GetHandSpacePoint(unit.get(), true, 0, 0, 0, &out)) << "no left-hand bone";
    EXPECT_FALSE(GetSkillBonePoint(unit.get(), nullptr, &out));
}

TEST_F(SkillEffectTest, AFlightAimsAtItsDestinationAndArrivesWithinItsDistance) {
    const smVEC3 from{0, 0, 0};
    const struct {
        smVEC3 to;
        int stepX, stepZ;
    } cases[] = {{{0, 0, 100 * kMap}, 0, 400}, {{100 * kMap, 0, 0}, 400, 0}, {{-100 * kMap, 0, 0}, -400, 0}};
    for (const auto& c : cases) {
        const SkillFlight f = AimSkillFlight(from, c.to, 400);
        EXPECT_NEAR(f.step.x, c.stepX, 2);
        EXPECT_NEAR(f.step.y, 0, 2);
        EXPECT_NEAR(f.step.z, c.stepZ, 2);
    }
    // The target lies as far down as ahead, so the pitch is 45 degrees and the fall about 400 *
    // 0.707 = 283 a step; -250 leaves room for rounding.
    const SkillFlight down = AimSkillFlight(from, {0, -100 * kMap, 100 * kMap}, 400);
    EXPECT_LT(down.step.y, -250) << "pitched down toward a lower point";
    // The limit is exclusive: 14 units is within 15, 15 is not. The last point is under 15 on each
    // axis, yet sqrt(100 + 144) is about 15.6, so it is the straight distance that counts.
    EXPECT_TRUE(SkillFlightArrived({0, 0, 14 * kMap}, {0, 0, 0}, 15));
    EXPECT_FALSE(SkillFlightArrived({0, 0, 15 * kMap}, {0, 0, 0}, 15));
    EXPECT_FALSE(SkillFlightArrived({10 * kMap, 0, 12 * kMap}, {0, 0, 0}, 15));
}

class SkillEffectDrawTest : public pipeline_test::PipelineFixture {
  protected:
    ScopedValue<smMTRL_SET*> imagesGuard{ImageMaterials, &set};
    ScopedValue<smMTRL*> imageArrayGuard{ImageMaterialArray, set.materials};
    void SetUp() override {
        PipelineFixture::SetUp();
        set.count = set.capacity;
        Material(3, {Plain(0xFFFFFFFF)});
    }
};

TEST_F(SkillEffectDrawTest, ABeamStripRunsFromAToBAcrossTheView) {
    const smVEC3 a{0, 0, 100 * kMap}, b{0, 1000, 100 * kMap};
    BeginSkillEffectFaces(3, nullptr, nullptr);
    ASSERT_TRUE(DrawBeamStrip(&a, &b, 400, 3));
    ASSERT_EQ(MainPipeline.vertexCount, 4);
    ASSERT_EQ(MainPipeline.faceCount, 2);
    const smPIPE_VERTEX* v = MainPipeline.vertices;
    const int z = 100 * kMap;
    // The two corners at B come first, then the two at A. Half of the width 400 goes to each side,
    // and the A end is also drawn back by that half, to y -200, while the B end stays at 1000.
    const int expected[4][3] = {{200, 1000, z}, {-200, 1000, z}, {200, -200, z}, {-200, -200, z}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].z, expected[i][2]) << i;
        EXPECT_EQ(v[i].colour[3], 255);
    }
    const smPIPE_TEXLINK& t0 = *MainPipeline.faces[0].uv;
    EXPECT_EQ(t0.v[0], 1.0f) << "v 1 at B";
    EXPECT_EQ(t0.v[2], 0.0f) << "v 0 at A";
    EXPECT_EQ(MainPipeline.faces[1].v[1], &v[3]);
    const float uv[2][6] = {{0, 1, 1, 1, 0, 0}, {1, 1, 1, 0, 0, 0}}; // u, v per corner
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(MainPipeline.faces[f].uv->u[k], uv[f][k * 2]) << f << k;
            EXPECT_EQ(MainPipeline.faces[f].uv->v[k], uv[f][k * 2 + 1]) << f << k;
        }
    EXPECT_EQ(set.materials[3].twoSided, 1);

    plat::D3D9SetRecording(device.dev, true);
    EndSkillEffectFaces(true);
    ASSERT_EQ(plat::D3D9Records(device.dev).size(), 1u);
    plat::D3D9SetRecording(device.dev, false);

    // Slanted strips: the half width splits over both axes, and an axis whose share truncates
    // to 1 or less keeps the start where it is.
    const struct {
        smVEC3 b;
        int width;
        int expected[4][2];
    } slanted[] = {
        {{300, 400, z}, 402, {{460, 279}, {139, 520}, {40, -280}, {-280, -39}}},
        {{6, 1000, z}, 400, {{205, 998}, {-193, 1001}, {199, -200}, {-199, -197}}},
    };
    // In the first row the direction is 0.6, 0.8 and the half width 201, so the start moves back
    // by 120, 160 and the sides lie 160.8, 120.6 off. Corner 2 is then x 160.8 - 120 = 40 and y
    // -120.6 - 160 = -280, fractions dropped. In the second row the x share is 200 * 0.006 = 1.2,
    // which truncates to 1, so the start keeps x 0 and corner 2 has x 199.
    for (const auto& s : slanted) {
        MainPipeline.BeginFrame();
        ASSERT_TRUE(DrawBeamStrip(&a, &s.b, s.width, 3));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v[i].x, s.expected[i][0]) << s.b.x << " corner " << i;
            EXPECT_EQ(v[i].y, s.expected[i][1]) << s.b.x << " corner " << i;
        }
    }

    const struct {
        smVEC3 a, b;
    } refused[] = {{{0, 0, 10 * kMap}, {0, 1000, 100 * kMap}},   // an end nearer than 16 units
                   {{0, 0, -100 * kMap}, {0, 1000, 100 * kMap}}, // behind
                   {{0, 0, 50 * kMap}, {0, 0, 100 * kMap}}};     // both ends on one screen point
    for (const auto& r : refused) {
        MainPipeline.BeginFrame();
        EXPECT_FALSE(DrawBeamStrip(&r.a, &r.b, 400, 3));
        EXPECT_EQ(MainPipeline.vertexCount, 0);
    }

    // Mend: a queue without room for the whole strip takes none of it and the draw says so.
    const struct { int freeVertices, freeFaces; } crowded[] = {{3, 2}, {4, 1}};
    // A strip takes 4 vertices and 2 faces. The first row is one vertex short, the second one
    // face, and in both the counts must stay as they were, so that no half strip is left queued.
    for (const auto& r : crowded) {
        MainPipeline.BeginFrame();
        MainPipeline.vertexCount = MainPipeline.vertexCapacity - r.freeVertices;
        MainPipeline.faceCount = MainPipeline.faceCapacity - r.freeFaces;
        const int vertices = MainPipeline.vertexCount, faces = MainPipeline.faceCount;
        EXPECT_FALSE(DrawBeamStrip(&a, &b, 400, 3)) << r.freeVertices << " " << r.freeFaces;
        EXPECT_EQ(MainPipeline.vertexCount, vertices);
        EXPECT_EQ(MainPipeline.faceCount, faces);
    }
    // The counts were raised by hand over entries this test did not fill, so the queue is emptied
    // before teardown.
    MainPipeline.BeginFrame();
}

TEST_F(SkillEffectDrawTest, AModelDrawFadesWithinItsDrawAndPutsTheOffsetsBack) {
    smMODEL model;
    // Offsets other than 0 show that the draw puts back the values it found and does not merely
    // clear them. The frame argument is scaled by 160, so 3 sets the model to 480.
    MainPipeline.colourOffsetA = -20;
    MainPipeline.colourOffsetR = 5;
    smVEC3 camera{0, 0, 0};
    smROT3 angle{0, 0, 0};
    DrawSkillEffectModel(&model, 3, {0, 0, 0}, {0, 0, 0}, &camera, &angle, -100, true);
    EXPECT_EQ(model.currentFrame, 3 * 160);
    EXPECT_EQ(MainPipeline.colourOffsetA, -20);
    EXPECT_EQ(MainPipeline.colourOffsetR, 5);
    DrawSkillEffectModel(nullptr, 3, {0, 0, 0}, {0, 0, 0}, &camera, &angle);
}

} // namespace
} // namespace live_effect_test
