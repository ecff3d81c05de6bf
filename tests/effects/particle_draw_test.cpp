// Drawing of scripted particles through the pipeline into a recording device: the quads of the
// four particle types in view space, what is not drawn, and the states and colours the device
// is given for a sequence.
#include "../engine/image_files.h"
#include "../engine/pipeline_fixture.h"
#include "particle_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace particle_test {
namespace {

// Runs particle scripts, draws them and checks what reaches the pipeline and the device. One()
// adds a script, starts it and updates it until a particle is out; Draw() then renders from a
// camera with recording on. Geometry is read from the vertices and faces left in MainPipeline,
// while triangle counts, render states and colours come from the device's records.
// MainParticleScripts and MainPipeline are global, so a check has to read them before the next
// draw, and tests that go through several cases open a new ScopedParticleScripts for each.
// Positions are in 1/256 of a map unit.
constexpr int kMap = 256;

// Joins the pipeline fixture and its recording device to a temporary game directory, an empty
// script manager and a material set. A test starts with nothing running and adds its particles
// through One().
class ParticleDrawTest : public pipeline_test::PipelineFixture {
  protected:
    static void SetUpTestSuite() { InitSinCosTables(); }

    // The base fixture goes first. The bitmap has to exist before a test starts a script, because
    // the scripts built by One() name it as their texture.
    void SetUp() override {
        PipelineFixture::SetUp();
        game.dir().write("effect/particle/white.bmp", image_files::SolidBmp(4, 4, 0xFFFFFF));
    }

    // These members are constructed before SetUp() runs, which is why SetUp() can already write
    // into the game directory. They are destroyed in reverse order.
    testing_support::ScopedGameDir game;
    ScopedParticleScripts scripts;
    // A fixed seed makes a run repeatable wherever the particle code draws random numbers.
    ScopedRandSeed seed{2024};
    ScopedImageMaterials images;

    // Starts a one-sequence script with one particle of a long life at a map-unit point and
    // steps until it is out.
    int One(const std::string& body, int x, int y, int z, int steps = 2) {
        const std::string text =
            OneSequence("Texture = \"white.bmp\"\nNumParticles = 1\nLoops = 1\nEmitRate = "
                        "70\nLifetime = 50\n" +
                        body);
        // The running count makes the name unique within one manager, so a second call in a test
        // does not meet the first script again.
        const std::string name = "s" + std::to_string(MainParticleScripts.count);
        MainParticleScripts.store.AddScript(text.c_str(), name.c_str());
        // The start takes fixed-point positions; 50 becomes 12800 here.
        const int i = StartParticleScript(name.c_str(), x * kMap, y * kMap, z * kMap, 0.0f);
        for (int n = 0; n < steps; ++n)
            MainParticleScripts.Update();
        return i;
    }
    // Draws every emitter from a camera; the records of the device's draws.
    const std::vector<plat::D3D9DrawRecord>& Draw(int x = 0, int y = 0, int z = 0, int ax = 0, int ay = 0,
                                                  int az = 0) {
        plat::D3D9SetRecording(device.dev, true);
        MainParticleScripts.Draw(x, y, z, ax, ay, az);
        return plat::D3D9Records(device.dev);
    }
    static int Triangles(const std::vector<plat::D3D9DrawRecord>& records) {
        int n = 0;
        for (const auto& r : records)
            n += int(r.primitiveCount);
        return n;
    }
    // The view-space vertices the last batch queued (before the clip added any).
    static std::vector<smPIPE_VERTEX> Queued(int n) {
        // Returns a copy, which stays valid when a later draw refills the pipeline. The caller
        // makes sure that at least n vertices were queued, usually by asserting vertexCount first.
        return std::vector<smPIPE_VERTEX>(MainPipeline.vertices, MainPipeline.vertices + n);
    }
    // Spread of the vertices along one axis, chosen by member pointer. The list must not be empty:
    // lo and hi would keep their starting values and the subtraction would overflow.
    static int Extent(const std::vector<smPIPE_VERTEX>& v, int32_t smPIPE_VERTEX::*axis) {
        int lo = INT32_MAX, hi = INT32_MIN;
        for (const auto& p : v) {
            lo = std::min(lo, p.*axis);
            hi = std::max(hi, p.*axis);
        }
        return hi - lo;
    }
    static HoNewParticleEmitter& Emitter(int i) { return MainParticleScripts.emitters[size_t(i)]; }
    static HoNewParticleEventSequence& Sequence(int i) { return *Emitter(i).sequences[0]; }
    // Diffuse colour of a recorded vertex (A8R8G8B8).
    static uint32_t Diffuse(const plat::D3D9DrawRecord& r, int vertex) {
        uint32_t c;
        std::memcpy(&c, r.vertices.data() + size_t(vertex) * r.stride + 16, 4);
        return c;
    }
};

TEST_F(ParticleDrawTest, CameraFacingQuadsTakeTheirSizeAndSizeExt) {
    // Size is the full width in map units, so 2 gives 2 * 256 = 512. Without a SizeExt the height
    // equals the width, and a quarter turn about z swaps the two.
    const struct {
        const char* events;
        int width, height;
    } cases[] = {
        {"Initial Size = 2", 512, 512},
        {"Initial Size = 2\nInitial SizeExt = 4", 512, 1024},
        {"Initial Size = 2\nInitial SizeExt = 4\nInitial PartAngleZ = 90", 1024, 512},
    };
    for (const auto& c : cases) {
        // Hides the fixture's manager, and earlier cases' particles with it, so the four vertices
        // asserted below belong to this case's particle.
        ScopedParticleScripts fresh;
        One(c.events, 0, 0, 50);
        const auto& records = Draw();
        EXPECT_EQ(Triangles(records), 2) << c.events;
        ASSERT_EQ(MainPipeline.vertexCount, 4) << c.events;
        const auto v = Queued(4);
        // A turned quad goes through the engine's 256 fixed point, whose quarter turn is 255/256.
        EXPECT_NEAR(Extent(v, &smPIPE_VERTEX::x), c.width, c.width / 128) << c.events;
        // The tolerance leaves room for the turn: a side of 1024 comes out as 1024 * 255 / 256 =
        // 1020, within the 8 allowed.
        EXPECT_NEAR(Extent(v, &smPIPE_VERTEX::y), c.height, c.height / 128) << c.events;
        for (const auto& p : v)
            EXPECT_NEAR(p.z, 50 * kMap, 1) << c.events << ": all at the centre's depth";
    }
}

TEST_F(ParticleDrawTest, FlatQuadsLieInTheWorldsHorizontalPlaneWhateverTheCamera) {
    // Camera angles count 4096 to a full turn, so a pitch of 400 is about 35 degrees and a yaw of
    // 200 about 18.
    const struct {
        int camY, pitch, yaw;
    } cameras[] = {{0, 0, 0}, {40 * kMap, 400, 0}, {30 * kMap, 300, 200}};
    for (const auto& cam : cameras) {
        ScopedParticleScripts fresh;
        One("ParticleType = TYPE_TWO\nInitial Size = 8\nInitial SizeExt = 4", 0, -10, 60);
        Draw(0, cam.camY, 0, cam.pitch, cam.yaw, 0);
        ASSERT_EQ(MainPipeline.vertexCount, 4) << cam.pitch;
        const auto v = Queued(4);
        // Half extents in x and z: 8 * 256 / 2 = 1024 and 4 * 256 / 2 = 512. The order matches the
        // order in which the quad's vertices are queued, so the comparison goes corner by corner.
        const int corners[4][2] = {{-1024, -512}, {1024, -512}, {-1024, 512}, {1024, 512}};
        for (int k = 0; k < 4; ++k) {
            int x, y, z;
            // Transforms the world corner with the camera the last Draw() left in the pipeline, so
            // this has to come after it. A quad that leaned toward the camera would miss these
            // points.
            MainPipeline.ToView(corners[k][0], -10 * kMap, 60 * kMap + corners[k][1], &x, &y, &z);
            EXPECT_EQ(v[size_t(k)].x, x) << cam.pitch << " corner " << k;
            EXPECT_EQ(v[size_t(k)].y, y) << cam.pitch << " corner " << k;
            EXPECT_EQ(v[size_t(k)].z, z) << cam.pitch << " corner " << k;
        }
    }
}

TEST_F(ParticleDrawTest, AFlatQuadTurnsByItsPartAnglePlusTheSequencesTurn) {
    // 8 by 4 map units; a quarter turn about y, whole or in two halves, swaps its x and z extents.
    const struct {
        const char* partAngle;
        // The script's angle is in degrees and turnY in 4096ths of a turn: 45 degrees plus 512 is
        // 45 + 45, the same quarter turn as 90 or 1024 alone.
        int turnY, xExtent, zExtent;
    } cases[] = {
        {"", 0, 2048, 1024},
        {"\nInitial PartAngleY = 90", 0, 1024, 2048},
        {"", 1024, 1024, 2048},
        {"\nInitial PartAngleY = 45", 512, 1024, 2048},
    };
    for (const auto& c : cases) {
        ScopedParticleScripts fresh;
        const int i =
            One(std::string("ParticleType = TYPE_TWO\nInitial Size = 8\nInitial SizeExt = 4") + c.partAngle,
                0, -10, 60);
        AttachParticleScript(i, 0, c.turnY, 0);
        // The turn given to AttachParticleScript reaches the sequences in the next update, so
        // drawing straight away would still show the old one.
        MainParticleScripts.Update();
        Draw();
        ASSERT_EQ(MainPipeline.vertexCount, 4) << c.partAngle << " " << c.turnY;
        const auto v = Queued(4);
        EXPECT_NEAR(Extent(v, &smPIPE_VERTEX::x), c.xExtent, 16) << c.partAngle << " " << c.turnY;
        EXPECT_NEAR(Extent(v, &smPIPE_VERTEX::z), c.zExtent, 16) << c.partAngle << " " << c.turnY;
        EXPECT_EQ(Extent(v, &smPIPE_VERTEX::y), 0) << "still flat";
    }
}

TEST_F(ParticleDrawTest, ParticlesCloserThanTheNearDepthAreNotDrawn) {
    // The limit is 16 map units. A flat quad of size 2 reaches one unit toward the camera, so at
    // 16 its near edge is at 15 and at 18 it is at 17, the same two depths at which the other
    // types are tried.
    const struct {
        const char* type;
        int z;
        bool drawn;
    } cases[] = {
        {"TYPE_ONE", 15, false}, {"TYPE_ONE", 17, true},    {"TYPE_TWO", 16, false},
        {"TYPE_TWO", 18, true},  {"TYPE_THREE", 15, false}, {"TYPE_THREE", 17, true},
    };
    for (const auto& c : cases) {
        ScopedParticleScripts fresh;
        One(std::string("ParticleType = ") + c.type + "\nInitial Size = 2", 0, 0, c.z);
        EXPECT_EQ(Triangles(Draw()) > 0, c.drawn) << c.type << " at " << c.z;
    }
}

// Size is the streak's width and SizeExt its length. The third part uses a moving particle
// instead, whose streak spans the last two points of its trail.
TEST_F(ParticleDrawTest, StreaksRunAlongTheParticlesTurnedAxis) {
    One("ParticleType = TYPE_THREE\nInitial Size = 1\nInitial SizeExt = 6", 0, 0, 50);
    Draw();
    ASSERT_EQ(MainPipeline.vertexCount, 4);
    auto v = Queued(4);
    EXPECT_EQ(Extent(v, &smPIPE_VERTEX::y), 6 * kMap) << "upright: the length along y";
    EXPECT_EQ(Extent(v, &smPIPE_VERTEX::x), kMap) << "the width across it";

    ScopedParticleScripts fresh;
    One("ParticleType = TYPE_THREE\nInitial Size = 1\nInitial SizeExt = 6\nInitial PartAngleZ = 90", 0, 0,
        50);
    Draw();
    v = Queued(4);
    EXPECT_NEAR(Extent(v, &smPIPE_VERTEX::x), 6 * kMap, 12) << "turned a quarter: along x";
    EXPECT_NEAR(Extent(v, &smPIPE_VERTEX::y), kMap, 2);

    // A trail streak's half width is the whole size times 128, not the draw record's.
    ScopedParticleScripts trail;
    // The fraction of the size is dropped: 3 * 128 = 384 on either side makes 768, where 3.7 map
    // units would be about 947. Two moves of 10 map units set the distance between the points.
    One("ParticleType = TYPE_FOUR\nInitial Size = 3.7\nInitial Velocity = XYZ(0, 700, 0)", 0, 0, 50, 4);
    Draw();
    ASSERT_EQ(MainPipeline.vertexCount, 4);
    v = Queued(4);
    EXPECT_EQ(Extent(v, &smPIPE_VERTEX::x), 2 * 3 * 128);
    EXPECT_EQ(Extent(v, &smPIPE_VERTEX::y), 10 * kMap) << "between the two newest points";
}

TEST_F(ParticleDrawTest, ATrailOfFivePointsDrawsARibbonOfFourQuads) {
    // SizeExt gives the number of trail points, here five, and twelve steps are enough to fill
    // them. The four quads between them share no vertices, hence 16 rather than 10.
    One("ParticleType = TYPE_FOUR\nInitial Size = 3\nInitial SizeExt = 5\nInitial Velocity = XYZ(70, 0, 0)",
        -5, 0, 60, 12);
    const auto& records = Draw();
    EXPECT_EQ(Triangles(records), 8);
    ASSERT_EQ(MainPipeline.vertexCount, 16);
    const auto v = Queued(16);
    for (int q = 0; q < 4; ++q) {
        // Each quad: the two trail points with a vertical extent of size x 128 each way.
        EXPECT_EQ(v[size_t(4 * q + 1)].y - v[size_t(4 * q)].y, 2 * 3 * 128) << q;
        // Vertices 0 and 1 of a quad stand at one trail point, 2 and 3 at the next newer one. The
        // particle moves 70 / 70 = 1 map unit per step toward +x, so the difference is positive.
        EXPECT_EQ(v[size_t(4 * q + 2)].x - v[size_t(4 * q)].x, kMap) << q << ": one step apart";
    }
}

// The ribbon is walked from its oldest point. The distances from the camera are 35, 25, 15, 5 and
// -5, so a walk from the newest end would stop at once and draw nothing.
TEST_F(ParticleDrawTest, ARibbonStopsAtThePointBehindTheCamera) {
    One("ParticleType = TYPE_FOUR\nInitial Size = 3\nInitial SizeExt = 5\nInitial Velocity = XYZ(0, 0, -700)",
        0, 0, 110, 12);
    // Trail points 10 map units apart running toward the camera, at 60, 50, 40, 30 and 20: from
    // 25 the third is less than 16 map units ahead, so one quad is drawn.
    EXPECT_EQ(Triangles(Draw(0, 0, 25 * kMap)), 2);
}

// Source factor zero with destination factor source colour multiplies the frame by what is drawn.
// The script's 10, 20, 30 would tint that, so white replaces it while the alpha of 128 stays as
// 0x80. The second sequence uses the same texture and must keep its own colour, 0A141E.
TEST_F(ParticleDrawTest, AShadowSequenceDrawsWhiteWithItsAlphaAndASharedTextureKeepsOtherColours) {
    const std::string text = R"(ParticleSystem "x" 1 {
        EventSequence "shadow" {
            Texture = "white.bmp" SourceBlendMode = BLEND_SHADOW NumParticles = 1 EmitRate = 70 Lifetime = 9
            Initial Size = 2 Initial Color = RGBA(10, 20, 30, 128) }
        EventSequence "lamp" {
            Texture = "white.bmp" SourceBlendMode = BLEND_LAMP NumParticles = 1 EmitRate = 70 Lifetime = 9
            Initial Size = 2 Initial Color = RGBA(10, 20, 30, 128) }
    })";
    MainParticleScripts.store.AddScript(text.c_str(), "x");
    StartParticleScript("x", 0, 0, 50 * kMap, 0.0f);
    MainParticleScripts.Update();
    MainParticleScripts.Update();
    const auto& records = Draw();
    // One record per sequence, in script order, even though both use the same texture.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].renderState[D3DRS_SRCBLEND], DWORD(D3DBLEND_ZERO));
    EXPECT_EQ(records[0].renderState[D3DRS_DESTBLEND], DWORD(D3DBLEND_SRCCOLOR));
    EXPECT_EQ(Diffuse(records[0], 0), 0x80FFFFFFu);
    EXPECT_EQ(records[1].renderState[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(records[1].renderState[D3DRS_DESTBLEND], DWORD(D3DBLEND_ONE));
    EXPECT_EQ(Diffuse(records[1], 0), 0x800A141Eu);
}

TEST_F(ParticleDrawTest, ASequenceIsDrawnTwoSidedWithoutDepthWrites) {
    One("Initial Size = 2", 0, 0, 50);
    // Both states are switched on beforehand, so the FALSE values recorded below can come from
    // nothing but the particle drawing.
    device.dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device.dev->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    const auto& records = Draw();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].renderState[D3DRS_ZWRITEENABLE], DWORD(FALSE));
    EXPECT_EQ(records[0].renderState[D3DRS_CULLMODE], DWORD(D3DCULL_NONE));
    EXPECT_EQ(records[0].renderState[D3DRS_DITHERENABLE], DWORD(FALSE));
    EXPECT_EQ(records[0].renderState[D3DRS_SPECULARENABLE], DWORD(FALSE));
    DWORD z = 0;
    device.dev->GetRenderState(D3DRS_ZWRITEENABLE, &z);
    EXPECT_EQ(z, DWORD(TRUE)) << "depth writes are back on afterwards";
    // 60 is 4 + 8 + 16 + 32: bits 2 to 5 are set, and bits 0 and 1 stay clear.
    EXPECT_EQ(MainPipeline.clipMask, 60u) << "the four side planes only";
}

TEST_F(ParticleDrawTest, WhatIsNotDrawn) {
    // No texture, a hidden emitter, an emitter still in its start delay.
    const std::string bare = OneSequence("NumParticles = 1\nEmitRate = 70\nLifetime = 9");
    MainParticleScripts.store.AddScript(bare.c_str(), "bare");
    StartParticleScript("bare", 0, 0, 50 * kMap, 0.0f);
    const int hidden = One("Initial Size = 2", 0, 0, 50);
    ShowParticleScript(hidden, 0);
    // Zero steps, so the delay is in place before this emitter's first update. Five seconds is far
    // longer than the two updates that follow.
    const int waiting = One("Initial Size = 2", 0, 0, 50, 0);
    Emitter(waiting).startDelay = 5.0f;
    MainParticleScripts.Update();
    MainParticleScripts.Update();
    EXPECT_EQ(Triangles(Draw()), 0);
    ShowParticleScript(hidden, 1);
    // No update is needed: the hidden emitter already has a live particle. The count of exactly 2
    // also shows that the other two emitters still add nothing.
    EXPECT_EQ(Triangles(Draw()), 2);
    // A texture index past the material set (a smaller set loaded since) draws nothing.
    Sequence(hidden).texture = ImageMaterials->capacity;
    EXPECT_EQ(Triangles(Draw()), 0);
}

TEST_F(ParticleDrawTest, ABatchAfterADrawerWithASmallerMaterialSetStartsClean) {
    // The particle texture lies past the 16 materials of the set another drawer leaves in force.
    for (int i = 0; i < 20; ++i)
        RegisterImage(("filler" + std::to_string(i) + ".bmp").c_str(), nullptr, 0, 0, 0, 1);
    One("Initial Size = 2", 0, 0, 50);
    ASSERT_GE(Sequence(0).texture, 16);
    EXPECT_EQ(Triangles(Draw()), 2);
    // Puts the smaller set in force while the pipeline still holds the previous batch's faces. If
    // those were drawn along with the new ones, the count would rise above 2.
    MainPipeline.SetMaterials(&set);
    EXPECT_EQ(Triangles(Draw()), 2) << "the last batch's faces are not drawn again";
}

TEST_F(ParticleDrawTest, AParticleBesideTheViewIsClippedAtTheSidePlane) {
    // The quad reaches from x = 15 to x = 35 map units at depth 50, so the right-hand side plane
    // cuts through it and part of it stays in view.
    One("Initial Size = 20", 25, 0, 50);
    const auto& records = Draw();
    ASSERT_GT(Triangles(records), 0);
    EXPECT_GT(MainPipeline.vertexCount, 4) << "the clip added vertices at the right-hand plane";
}

TEST_F(ParticleDrawTest, AParticleIsTurnedByItsLocalAnglesThenBySequencesTurnThenPlacedAtItsOrigin) {
    // A particle 10 map units along x from an origin 50 ahead; a quarter turn about y takes x to
    // -z, a quarter about x takes -z to +y (the engine's quarter turn is 255/256).
    const struct {
        const char* local;
        int turnX;
        int x, y, z;
    } cases[] = {
        {"", 0, 2560, 0, 12800},
        {"\nInitial LocalAngle = XYZ(0, 90, 0)", 0, 0, 0, 12800 - 2550},
        {"", 1024, 2560, 0, 12800},
        {"\nInitial LocalAngle = XYZ(0, 90, 0)", 1024, 0, 2540, 12800},
    };
    for (const auto& c : cases) {
        ScopedParticleScripts fresh;
        const int i =
            One(std::string("Initial Size = 2\nInitial Velocity = XYZ(700, 0, 0)") + c.local, 0, 0, 50);
        AttachParticleScript(i, c.turnX, 0, 0);
        MainParticleScripts.Update();
        // The pool keeps the particle's position relative to its origin and before any turn, so it
        // reads 10 in all the cases.
        ASSERT_EQ(Sequence(i).pool->At(0).position[0], 10.0f);
        Draw();
        ASSERT_EQ(MainPipeline.vertexCount, 4) << c.local << " " << c.turnX;
        const auto v = Queued(4);
        const char* what = c.turnX ? "turned" : "not turned";
        // Vertices 0 and 3 are opposite corners, so their mean is the quad's centre.
        EXPECT_NEAR((v[0].x + v[3].x) / 2, c.x, 2) << c.local << " " << what;
        EXPECT_NEAR((v[0].y + v[3].y) / 2, c.y, 2) << c.local << " " << what;
        EXPECT_NEAR(v[0].z, c.z, 2) << c.local << " " << what;
    }
}

TEST_F(ParticleDrawTest, TheTextureStandsUprightAndRunsAlongStreaksAndRibbons) {
    // Each queued face corner with its texture v.
    const auto cornerV = [](int faces) {
        std::vector<std::pair<smPIPE_VERTEX, float>> out;
        for (int f = 0; f < faces; ++f)
            for (int k = 0; k < 3; ++k)
                out.emplace_back(*MainPipeline.faces[f].v[k], MainPipeline.faces[f].uv->v[k]);
        return out;
    };
    {
        One("Initial Size = 2", 0, 0, 50);
        Draw();
        ASSERT_EQ(MainPipeline.faceCount, 2);
        for (const auto& [p, v] : cornerV(2))
            EXPECT_EQ(v, p.y > 0 ? 0.0f : 1.0f) << "the image's top row at the quad's top";
    }
    {
        ScopedParticleScripts fresh;
        One("ParticleType = TYPE_THREE\nInitial Size = 1\nInitial SizeExt = 6", 0, 0, 50);
        Draw();
        ASSERT_EQ(MainPipeline.faceCount, 2);
        const auto corners = cornerV(2);
        // Either end may carry v = 0. The streak is centred on y = 0, so if the first corner has v
        // = 1 the other end is at its negated y.
        const int endOfZero = corners[0].second == 0.0f ? corners[0].first.y : -corners[0].first.y;
        for (const auto& [p, v] : corners)
            EXPECT_EQ(v, p.y == endOfZero ? 0.0f : 1.0f) << "from 0 at one end to 1 at the other";
    }
    {
        ScopedParticleScripts fresh;
        One("ParticleType = TYPE_FOUR\nInitial Size = 3\nInitial SizeExt = 5\nInitial Velocity = XYZ(70, 0, "
            "0)",
            -5, 0, 60, 12);
        Draw();
        ASSERT_EQ(MainPipeline.faceCount, 8);
        const auto corners = cornerV(8);
        int lo = INT32_MAX;
        for (const auto& c : corners)
            lo = std::min(lo, c.first.x);
        // The direction of the texture is left open as well: it counts as running from the low x
        // end if a corner there has v = 0.
        const bool fromLow = std::any_of(corners.begin(), corners.end(),
                                         [&](const auto& c) { return c.first.x == lo && c.second == 0.0f; });
        for (const auto& [p, v] : corners) {
            // Five points one map unit apart span 4 * 256 = 1024, so a step is 256 / 1024 = 0.25.
            // Neighbouring quads must agree on v at the point where they meet.
            const float along = float(p.x - lo) / float(4 * kMap);
            EXPECT_FLOAT_EQ(v, fromLow ? along : 1.0f - along)
                << "quarters over the five points, at x " << p.x;
        }
    }
}

} // namespace
} // namespace particle_test
