// The face primitives of the live effects through the pipeline: the vertices and texture pairs each
// queues, what lies too near is refused, ribbons of any length, and a face, a model and the
// effect master's draw through the recording device.
#include "base/shell_state.h"
#include "../engine/pipeline_fixture.h"
#include "live_effect_fixture.h"
#include "skill_draw_fixture.h"

#include "effects/master/effect_master.h"
#include "engine/model.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace live_effect_test {
namespace {

// Every test starts with an empty queue and one usable image, material 3. Most tests call a
// DrawFace function directly and read the pipeline's vertices and faces through V and F; the later
// ones draw whole objects and read the records the device kept. V and F refer into the queue
// itself, so a test that draws more than once calls BeginFrame in between to make index 0 the new
// primitive's first vertex.
class EffectFacesTest : public pipeline_test::PipelineFixture {
  protected:
    ScopedLiveEffects effects;
    // The unit is declared before the two guards that take pointers into it. Members are built in
    // this order and destroyed in reverse, so the unit exists when its smCharInfo is taken and
    // outlives both guards.
    std::unique_ptr<smUNIT> player = MakeUnit(1);
    ScopedValue<smUNIT*> playerGuard{PlayerUnit, player.get()};
    ScopedValue<smUNITINFO*> playerInfoGuard{PlayerInfo, &player->smCharInfo};
    ScopedValue<smMTRL_SET*> imagesGuard{ImageMaterials, &set};
    ScopedValue<smMTRL*> imageArrayGuard{ImageMaterialArray, set.materials};

    void SetUp() override {
        // The base set-up runs before the material set and the pipeline are touched here.
        PipelineFixture::SetUp();
        set.count = set.capacity;
        Material(3, {Plain(0xFFFF8040)});
        MainPipeline.BeginFrame();
    }

    // The values are deliberately uneven: u runs 0.25 to 0.75, v runs 0.1 to 0.9, and the four
    // colour parts all differ, so a swapped corner or colour channel fails a comparison. Fields
    // not set here are zero.
    static EffectFace Face(int x, int y, int z, int width, int height) {
        EffectFace f{};
        f.x = x;
        f.y = y;
        f.z = z;
        f.width = width;
        f.height = height;
        f.u0 = 0.25f;
        f.u1 = 0.75f;
        f.v0 = 0.1f;
        f.v1 = 0.9f;
        f.material = 3;
        f.a = 200;
        f.r = 10;
        f.g = 20;
        f.b = 30;
        return f;
    }
    static const smPIPE_VERTEX& V(int i) { return MainPipeline.vertices[i]; }
    static const smPIPE_FACE& F(int i) { return MainPipeline.faces[i]; }
    static void ExpectVertex(int i, int x, int y, int z) {
        EXPECT_EQ(V(i).x, x) << "vertex " << i;
        EXPECT_EQ(V(i).y, y) << "vertex " << i;
        EXPECT_EQ(V(i).z, z) << "vertex " << i;
    }
    // The face's three vertices as indices of the queue, and its texture pairs.
    static void ExpectFace(int i, int a, int b, int c, std::vector<float> uv) {
        // Addresses are compared, not coordinates: two faces that share a corner must point at the
        // same queued vertex, and a copy with equal values would fail.
        EXPECT_EQ(F(i).v[0], &V(a)) << "face " << i;
        EXPECT_EQ(F(i).v[1], &V(b)) << "face " << i;
        EXPECT_EQ(F(i).v[2], &V(c)) << "face " << i;
        // Stops this helper before the null pointer is read below. It returns only from the
        // helper, so the calling test goes on.
        ASSERT_NE(F(i).uv, nullptr);
        const smPIPE_TEXLINK& t = *F(i).uv;
        const std::vector<float> got = {t.u[0], t.v[0], t.u[1], t.v[1], t.u[2], t.v[2]};
        // Compared without tolerance, so the texture values must reach the queue exactly as the
        // face gave them.
        EXPECT_EQ(got, uv) << "face " << i;
    }
    // The spread of one coordinate over a run of vertices, with the axis chosen by member pointer.
    // The run needs at least one vertex: with none, lo and hi keep their starting limits and the
    // subtraction overflows.
    static int Extent(int first, int count, int32_t smPIPE_VERTEX::*axis) {
        int lo = INT32_MAX, hi = INT32_MIN;
        for (int i = first; i < first + count; ++i) {
            lo = std::min(lo, V(i).*axis);
            hi = std::max(hi, V(i).*axis);
        }
        return hi - lo;
    }
};

TEST_F(EffectFacesTest, ABillboardQueuesItsLowerCornersFirstWithTheFacesTextureRectangle) {
    // A face of 2000 by 1000 centred on x 0 and y 0 reaches 1000 to each side and 500 up and down.
    // The two triangles, 0-1-2 and 1-3-2, share the edge between vertices 1 and 2, and the lower
    // corners take the larger v, 0.9.
    const EffectFace f = Face(0, 0, 100 * kMap, 2000, 1000);
    ASSERT_TRUE(DrawFaceBillboard(&f, 0, 0));
    ASSERT_EQ(MainPipeline.vertexCount, 4);
    ASSERT_EQ(MainPipeline.faceCount, 2);
    const int z = 100 * kMap;
    ExpectVertex(0, -1000, -500, z);
    ExpectVertex(1, 1000, -500, z);
    ExpectVertex(2, -1000, 500, z);
    ExpectVertex(3, 1000, 500, z);
    ExpectFace(0, 0, 1, 2, {0.25f, 0.9f, 0.75f, 0.9f, 0.25f, 0.1f});
    ExpectFace(1, 1, 3, 2, {0.75f, 0.9f, 0.75f, 0.1f, 0.25f, 0.1f});
    EXPECT_EQ(F(0).material, 3);
    const int16_t colour[4] = {30, 20, 10, 200}; // blue, green, red, alpha
    EXPECT_TRUE(std::equal(colour, colour + 4, V(0).colour));
}

TEST_F(EffectFacesTest, ARollOfAQuarterTurnStandsAWideQuadUpright) {
    const EffectFace f = Face(0, 0, 100 * kMap, 10000, 5000);
    // A full turn is 4096, so 1024 is a quarter. Extents are checked instead of corners, which
    // keeps the test independent of the direction of the roll; the tolerance is one percent of
    // each side.
    ASSERT_TRUE(DrawFaceBillboard(&f, 0, 1024));
    EXPECT_NEAR(Extent(0, 4, &smPIPE_VERTEX::x), 5000, 50);
    EXPECT_NEAR(Extent(0, 4, &smPIPE_VERTEX::y), 10000, 100);
}

TEST_F(EffectFacesTest, PointsNearerThan16UnitsAreRefusedWithNothingQueued) {
    const EffectFace at20 = Face(0, 0, 20 * kMap, 1000, 1000);
    const EffectFace at10 = Face(0, 0, 10 * kMap, 1000, 1000);
    const EffectFace behind = Face(0, 0, -50 * kMap, 1000, 1000);
    const smVEC3 up{0, 1000, 0};
    const smVEC3 deeper{0, 0, 50 * kMap};
    const smROT3 flat{0, 0, 0};
    const smROT3 standing{1024, 0, 0};
    const struct {
        const char* name;
        std::function<bool()> draw;
        bool queued;
    } cases[] = {
        {"billboard at 20 units", [&] { return DrawFaceBillboard(&at20, 0, 0); }, true},
        {"billboard at 20 units pulled 24 nearer", [&] { return DrawFaceBillboard(&at20, 1, 0); }, false},
        {"billboard at 10 units", [&] { return DrawFaceBillboard(&at10, 0, 0); }, false},
        {"billboard behind", [&] { return DrawFaceBillboard(&behind, 0, 0); }, false},
        {"flat quad at 20 units", [&] { return DrawFaceOriented(&at20, &flat); }, true},
        {"flat quad half behind", [&] { return DrawFaceOriented(&at10, &standing); }, false},
        {"line at 20 units", [&] { return DrawFaceLine(&at20, &up, 0); }, true},
        {"line from behind", [&] { return DrawFaceLine(&behind, &deeper, 0); }, false},
    };
    for (const auto& c : cases) {
        // A fresh queue for each case, so a count of 0 proves that the refused draw left no vertex
        // behind, not even those of corners that were far enough.
        MainPipeline.BeginFrame();
        EXPECT_EQ(c.draw(), c.queued) << c.name;
        EXPECT_EQ(MainPipeline.vertexCount, c.queued ? 4 : 0) << c.name;
    }
}

TEST_F(EffectFacesTest, APrimitiveWithoutRoomInTheQueueIsNotQueuedInPart) {
    const EffectFace at20 = Face(0, 0, 20 * kMap, 1000, 1000);
    const smVEC3 up{0, 1000, 0};
    const smROT3 flat{0, 0, 0};
    EffectTraceList trace;
    // Three positions make a ribbon of six vertices, two for each position, where the other
    // primitives need four. All of them exceed the three places left below.
    for (int i = 0; i < 3; ++i) {
        const smVEC3 p{i * 500, 0, 30 * kMap};
        trace.AddPoint(&p);
    }
    const struct {
        const char* name;
        std::function<bool()> draw;
    } cases[] = {
        {"billboard", [&] { return DrawFaceBillboard(&at20, 0, 0); }},
        {"flat quad", [&] { return DrawFaceOriented(&at20, &flat); }},
        {"line", [&] { return DrawFaceLine(&at20, &up, 0); }},
        {"ribbon", [&] { return DrawFaceRibbon(&at20, &trace); }},
    };
    for (const auto& c : cases) {
        MainPipeline.BeginFrame();
        // Room for three more vertices only.
        MainPipeline.vertexCount = MainPipeline.vertexCapacity - 3;
        // Read after BeginFrame and compared after the draw: a primitive has to find room for all
        // its vertices before it queues anything, or the vertex or face count would have moved.
        const int faces = MainPipeline.faceCount;
        EXPECT_FALSE(c.draw()) << c.name;
        EXPECT_EQ(MainPipeline.vertexCount, MainPipeline.vertexCapacity - 3) << c.name;
        EXPECT_EQ(MainPipeline.faceCount, faces) << c.name;
    }
    // The vertex count was set by hand above, so the queue is started again instead of being left
    // almost full with vertices nobody wrote.
    MainPipeline.BeginFrame();
}

TEST_F(EffectFacesTest, AFlatQuadLiesInTheGroundPlaneAndTurnsWithItsAngles) {
    const EffectFace f = Face(0, -10 * kMap, 100 * kMap, 2000, 1000);
    // With all angles zero the face's height runs along z instead of y: every corner keeps the
    // face's y, and the height of 1000 becomes 500 farther and 500 nearer. The far edge comes
    // first and takes the texture's larger v, as a billboard's lower edge does.
    const smROT3 flat{0, 0, 0};
    ASSERT_TRUE(DrawFaceOriented(&f, &flat));
    const int y = -10 * kMap, z = 100 * kMap;
    ExpectVertex(0, -1000, y, z + 500);
    ExpectVertex(1, 1000, y, z + 500);
    ExpectVertex(2, -1000, y, z - 500);
    ExpectVertex(3, 1000, y, z - 500);
    ExpectFace(0, 0, 1, 2, {0.25f, 0.9f, 0.75f, 0.9f, 0.25f, 0.1f});
    ExpectFace(1, 1, 3, 2, {0.75f, 0.9f, 0.75f, 0.1f, 0.25f, 0.1f});
    MainPipeline.BeginFrame();
    const smROT3 quarter{0, 1024, 0};
    ASSERT_TRUE(DrawFaceOriented(&f, &quarter));
    EXPECT_NEAR(Extent(0, 4, &smPIPE_VERTEX::x), 1000, 10) << "a quarter turn about y swaps the sides";
    EXPECT_NEAR(Extent(0, 4, &smPIPE_VERTEX::z), 2000, 10);
}

TEST_F(EffectFacesTest, ALineIsABandFromItsStartWithTheWholeTexture) {
    // The line's half width, 200, comes from the face's width; its height is 0 and its length
    // comes from the direction vector. Vertices 0 and 1 are the far end, 2 and 3 the start.
    const EffectFace f = Face(0, 0, 100 * kMap, 400, 0);
    const smVEC3 up{0, 1000, 0};
    ASSERT_TRUE(DrawFaceLine(&f, &up, 0));
    const int z = 100 * kMap;
    ExpectVertex(0, 200, 1000, z);
    ExpectVertex(1, -200, 1000, z);
    ExpectVertex(2, 200, -200, z); // the start pulled back by half the width
    ExpectVertex(3, -200, -200, z);
    ExpectFace(0, 0, 1, 2, {0, 1, 1, 1, 0, 0});
    ExpectFace(1, 1, 3, 2, {1, 1, 1, 0, 0, 0});
    MainPipeline.BeginFrame();
    // With the last argument 1 the line of 1000 is laid half to each side of the position, so its
    // far end is at y 500 instead of 1000.
    ASSERT_TRUE(DrawFaceLine(&f, &up, 1));
    EXPECT_EQ(V(0).y, 500) << "centred on the position";
    // A slanted line: the start is moved back in whole units before the sides are added.
    MainPipeline.BeginFrame();
    // The length is about 2236, so half the width along the line is (89.44, 178.89) and the start
    // moves to (-89, -178) once fractions are dropped. The sides are (178.89, -89.44) and its
    // opposite: -89 + 178.89 gives 89, -178 - 89.44 gives -267, and -178 + 89.44 gives -88.
    // Without the early cut the last would be -89.
    const smVEC3 slant{1000, 2000, 0};
    ASSERT_TRUE(DrawFaceLine(&f, &slant, 0));
    ExpectVertex(2, 89, -267, z);
    ExpectVertex(3, -267, -88, z);
    // Along the view axis both ends fall on one screen point: no band.
    MainPipeline.BeginFrame();
    const smVEC3 along{0, 0, 1000};
    EXPECT_FALSE(DrawFaceLine(&f, &along, 0));
    EXPECT_EQ(MainPipeline.vertexCount, 0);
}

TEST_F(EffectFacesTest, ARibbonHasOneSegmentPerPairOfPositionsFromTheNewest) {
    // Two is the shortest ribbon that can be drawn and 50 a long one. With 50 positions the queue
    // holds 100 vertices and 98 faces, because neighbouring segments share corners; separate quads
    // would take 196 vertices.
    for (int n : {2, 50}) {
        SCOPED_TRACE(n);
        EffectTraceList trace;
        for (int i = 0; i < n; ++i) {
            const smVEC3 p{i * 100, 0, 100 * kMap}; // the newest last added, at the right
            trace.AddPoint(&p);
        }
        // The face stays at the origin while the vertices are expected at the trace's positions:
        // the face supplies the width, not the place.
        const EffectFace f = Face(0, 0, 0, 200, 0);
        MainPipeline.BeginFrame();
        ASSERT_TRUE(DrawFaceRibbon(&f, &trace));
        EXPECT_EQ(MainPipeline.vertexCount, 2 * n);
        ASSERT_EQ(MainPipeline.faceCount, 2 * (n - 1));
        const float step = 1.0f / float(n - 1);
        // Half the width to each side of the newest position, across the ribbon.
        ExpectVertex(0, (n - 1) * 100, -100, 100 * kMap);
        ExpectVertex(1, (n - 1) * 100, 100, 100 * kMap);
        // Segment i owns faces 2i and 2i + 1. Its v runs from i to i + 1 steps, so the texture is
        // stretched once over the whole ribbon, 0 at the newest position and 1 at the oldest; with
        // 50 positions a step is 1/49.
        for (int i = 0; i + 1 < n; ++i) {
            const smPIPE_TEXLINK& t = *F(2 * i).uv;
            EXPECT_FLOAT_EQ(t.v[0], float(i) * step);
            EXPECT_FLOAT_EQ(t.v[2], float(i + 1) * step);
            // The last segment has no successor to share corners with.
            if (i + 2 < n) {
                EXPECT_EQ(F(2 * i + 2).v[0], F(2 * i).v[2])
                    << "a segment starts at the far corners of the one before";
                EXPECT_EQ(F(2 * i + 2).v[1], F(2 * i + 1).v[1]);
            }
        }
        EXPECT_FLOAT_EQ(F(2 * (n - 2)).uv->v[2], 1.0f);
    }
}

TEST_F(EffectFacesTest, RibbonsThatCannotBeDrawnWholeAreNotDrawn) {
    EffectTraceList trace;
    const EffectFace f = Face(0, 0, 0, 200, 0);
    EXPECT_FALSE(DrawFaceRibbon(&f, &trace));
    const smVEC3 a{0, 0, 100 * kMap};
    trace.AddPoint(&a);
    EXPECT_FALSE(DrawFaceRibbon(&f, &trace)) << "one position";
    // The same position twice gives two entries, enough for a segment, but no direction to take
    // its sides from. The x of all four corners must still be 0, the positions' own x.
    trace.AddPoint(&a);
    EXPECT_TRUE(DrawFaceRibbon(&f, &trace)) << "a segment of no length is drawn without dividing by it";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(V(i).x, 0);
    // Clears the four vertices of the ribbon just drawn, so the count of 0 below speaks for the
    // refused one alone.
    MainPipeline.BeginFrame();
    const smVEC3 behind{0, 0, -100 * kMap};
    // The point behind lies between good ones, so segments that could be drawn by themselves must
    // be held back too.
    trace.AddPoint(&behind);
    trace.AddPoint(&a);
    EXPECT_FALSE(DrawFaceRibbon(&f, &trace));
    EXPECT_EQ(MainPipeline.vertexCount, 0) << "nothing of a ribbon with a point behind";
    EXPECT_FALSE(DrawFaceRibbon(nullptr, &trace));
    EXPECT_FALSE(DrawFaceRibbon(&f, nullptr));
}

TEST_F(EffectFacesTest, TheBonePointsNeedABoneAndAThrownWeaponIsItsPosition) {
    auto unit = MakeUnit(7, 1000, 2000, 3000);
    // Recognisable values: after the four refused calls x is still 1, so a refusal leaves it
    // alone.
    smVEC3 out{1, 2, 3};
    EXPECT_FALSE(GetCharBonePos(unit.get(), nullptr, &out));
    EXPECT_FALSE(GetCharBonePos(nullptr, nullptr, &out));
    EXPECT_FALSE(GetCharWeaponPoint(unit.get(), &out, 1.0f)) << "no right-hand bone";
    EXPECT_FALSE(GetCharWeaponPoint(nullptr, &out, 1.0f));
    EXPECT_EQ(out.x, 1);
    unit->projectileState = 1;
    unit->projectileX = 11;
    unit->projectileY = 22;
    unit->projectileZ = 33;
    for (int state : {1, 2, 8}) { // in flight, then resting at its target until the count ends
        unit->projectileState = state;
        // Cleared for each state, so the 33 has to be written by this call and cannot remain from
        // the one before.
        out = {};
        EXPECT_TRUE(GetCharWeaponPoint(unit.get(), &out, 0.5f));
        EXPECT_EQ(out.z, 33) << "state " << state;
    }

    // A bone at rest 10 units up its chain: the weapon lies along its z.
    smMESH bone;
    Mat256Identity(bone.nodeMatrix);
    // A whole model unit is 256 in the world: 2 across becomes 512 on x, and 10 along the model's
    // z becomes 2560 on the world's y, both added to the unit's position.
    Mat256SetTranslation(bone.nodeMatrix, 2, 0, 10); // whole units of the model
    unit->projectileState = 0;
    unit->angleY = 2048; // the model's own facing
    unit->rightHand.bone = &bone;
    unit->rightHand.extents[0] = 4096;
    ASSERT_TRUE(GetCharBonePos(unit.get(), &bone, &out));
    EXPECT_EQ(out.x, 1000 + 512);
    EXPECT_EQ(out.y, 2000 + 2560);
    EXPECT_EQ(out.z, 3000);
    // The fraction runs from the far end of the weapon, 0, to the bone, 1: the offset is (1 - t) *
    // 4096, so 0.25 gives 3072. With the item code in the last two rows the offset is negative, so
    // the weapon points the other way from the bone; at 1 the code makes no difference.
    const struct {
        float t;
        int itemCode, along;
    } cases[] = {
        {1.0f, 0, 0}, {0.0f, 0, 4096}, {0.25f, 0, 3072}, {0.0f, 0x01080100, -4096}, {1.0f, 0x01080100, 0}};
    for (const auto& c : cases) {
        unit->rightHand.itemCode = c.itemCode;
        ASSERT_TRUE(GetCharWeaponPoint(unit.get(), &out, c.t));
        EXPECT_EQ(out.x, 1000 + 512) << c.t;
        EXPECT_EQ(out.y, 2000 + 2560 + c.along) << c.t << " " << c.itemCode;
        EXPECT_EQ(out.z, 3000);
    }
}

TEST_F(EffectFacesTest, AFaceIsDrawnThroughTheDeviceInEachOfItsModes) {
    for (int mode : {FACE_MODE_CAMERA, FACE_MODE_ORIENTED, FACE_MODE_LINE, FACE_MODE_RIBBON}) {
        SCOPED_TRACE(mode);
        const smVEC3 at{0, 0, 100 * kMap};
        const int slot = CreateFileEffect(100, "Bone", nullptr, &at, 0, 0);
        cASSAEFFECT* e = LiveEffectTable[slot];
        e->Hidden = 0;
        e->Face = Face(0, 0, 0, 0, 0);
        e->SizeW = 4000;
        e->SizeH = 2000;
        e->NoFadeIn = 1;
        e->FaceMode = mode;
        e->LineDir = {0, 3000, 0};
        e->Angle.x = 3072; // a flat quad standing up before the camera
        // The effect moves before each update so that a ribbon has distinct positions to join.
        // Three updates leave three positions, hence two segments and the four triangles expected
        // below; the other modes draw a single quad of two.
        for (int i = 0; i < 3; ++i) {
            e->Pos.x += 500;
            UpdateLiveEffects();
        }
        e->Face.material = 3;
        plat::D3D9SetRecording(device.dev, true);
        smVEC3 camera{0, 0, 0};
        smROT3 angle{0, 0, 0};
        DrawLiveEffects(&camera, &angle);
        const auto& records = plat::D3D9Records(device.dev);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].primitiveCount, mode == FACE_MODE_RIBBON ? 4u : 2u);
        // Drawing a live face leaves its material two-sided, a change to the shared material set
        // and not just to the device.
        EXPECT_EQ(set.materials[3].twoSided, 1);
        // Material 0 draws nothing.
        e->Face.material = 0;
        // Starting the recording again has to drop the record of the first draw, or the list could
        // not be empty after the second.
        plat::D3D9SetRecording(device.dev, true);
        DrawLiveEffects(&camera, &angle);
        EXPECT_TRUE(plat::D3D9Records(device.dev).empty());
        plat::D3D9SetRecording(device.dev, false);
        // The effect is removed by hand so that the next mode draws only its own. The slot is
        // cleared as well, because the table would otherwise keep a pointer to a deleted object.
        delete LiveEffectTable[slot];
        LiveEffectTable[slot] = nullptr;
    }
}

TEST_F(EffectFacesTest, AFadedOutFaceIsStillDrawnWhateverItsBlend) {
    const struct {
        int blend, alpha;
        // One draw is expected in every row: alpha of zero or below does not skip the face, under
        // any of the four blend types listed.
        size_t draws;
    } cases[] = {{4, 0, 1}, {1, -30, 1}, {4, 1, 1}, {2, 0, 1}, {3, -5, 1}};
    smVEC3 camera{0, 0, 0};
    smROT3 angle{0, 0, 0};
    for (const auto& c : cases) {
        cASSAFACE face;
        face.Face = Face(0, 0, 100 * kMap, 4000, 4000);
        face.Face.a = c.alpha;
        // The blend belongs to the material, not the face, so it is changed in the shared set
        // before each draw.
        set.materials[3].blendType = c.blend;
        plat::D3D9SetRecording(device.dev, true);
        face.Draw(&camera, &angle);
        EXPECT_EQ(plat::D3D9Records(device.dev).size(), c.draws)
            << "blend " << c.blend << " alpha " << c.alpha;
        plat::D3D9SetRecording(device.dev, false);
    }
}

TEST_F(EffectFacesTest, AFaceModePastTheRibbonQueuesNothingButRunsThePipelinesLastSteps) {
    smVEC3 camera{0, 0, 0};
    smROT3 angle{0, 0, 0};
    const struct {
        int mode;
        uint32_t clipMask;
    } cases[] = {{4, 60u}, {-1, 63u}}; // 63: the mask a new queue starts with
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        cASSAFACE face;
        face.Face = Face(0, 0, 100 * kMap, 4000, 4000);
        face.FaceMode = c.mode;
        // Zero is neither expected value, so the mask found afterwards must have been set during
        // Draw. Mode 4 ends with 60, which is 63 without its two lowest bits, while mode -1 keeps
        // the full 63 of a new queue.
        MainPipeline.SetClipMask(0);
        plat::D3D9SetRecording(device.dev, true);
        face.Draw(&camera, &angle);
        EXPECT_TRUE(plat::D3D9Records(device.dev).empty());
        plat::D3D9SetRecording(device.dev, false);
        EXPECT_EQ(MainPipeline.clipMask, c.clipMask);
    }
}

TEST_F(EffectFacesTest, AModelDrawPutsTheColourOffsetsBack) {
    // Two different values that are not zero, so restoring them cannot be confused with resetting
    // the offsets. The saved copies checked at the end show that Draw really took the old values,
    // and did not merely return before touching them.
    MainPipeline.colourOffsetR = 7;
    MainPipeline.colourOffsetA = -3;
    cASSAMESH mesh;
    mesh.MeshColor[0] = -100;
    mesh.MeshColor[3] = -200;
    smVEC3 camera{0, 0, 0};
    smROT3 angle{0, 0, 0};
    mesh.Draw(&camera, &angle);
    EXPECT_EQ(MainPipeline.colourOffsetR, 7);
    EXPECT_EQ(MainPipeline.colourOffsetA, -3);
    EXPECT_EQ(mesh.SavedMeshColor[0], 7);
    EXPECT_EQ(mesh.SavedMeshColor[3], -3);
}

TEST_F(EffectFacesTest, TheEffectMasterLeavesDepthWritesOnAndDrawsEachSparkAsItsOwnDraw) {
    // All four entries name material 3, so whichever image a spark uses is one that can be drawn.
    SparkImages[0] = SparkImages[1] = SparkImages[2] = SparkImages[3] = 3;
    ASSERT_GT(StartParticleByCode(PARTICLE_YELLOW_SPARK, 0, 0, 150 * kMap, 1024, 1, 0), 0);
    ASSERT_GT(StartParticleByCode(PARTICLE_YELLOW_SPARK, 0, 0, 80 * kMap, 1024, 1, 0), 0);
    // Depth writing is switched on before recording, so the test sees whether the master or a
    // spark face turns it off: first in the state stored with the draw, then in the device
    // afterwards.
    device.dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    plat::D3D9SetRecording(device.dev, true);
    EffectMaster::Draw(0, 0, 0, 0, 0, 0);
    const auto& records = plat::D3D9Records(device.dev);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].renderState[D3DRS_ZWRITEENABLE], DWORD(TRUE)) << "a spark face writes depth";
    EXPECT_EQ(set.materials[3].twoSided, 0);
    // Starts as the opposite of the expected value, so the check fails if the state is not read
    // back.
    DWORD z = 0;
    device.dev->GetRenderState(D3DRS_ZWRITEENABLE, &z);
    EXPECT_EQ(z, DWORD(TRUE));
    plat::D3D9SetRecording(device.dev, false);
}

TEST_F(EffectFacesTest, SparksAreDrawnFarthestFirstAndAtOneDepthInIndexOrder) {
    SparkImages[0] = SparkImages[1] = SparkImages[2] = SparkImages[3] = 3;
    // Left near, right far, centre near: the far one first, then the near ones as started.
    const struct { int x, z; } sparks[] = {{-20 * kMap, 80 * kMap}, {20 * kMap, 150 * kMap}, {0, 80 * kMap}};
    for (const auto& s : sparks) {
        const int n = StartParticleByCode(PARTICLE_YELLOW_SPARK, 0, 0, 0, 1024, 1, 0);
        ASSERT_GT(n, 0);
        // StartParticleByCode returns the particle's index plus one, with 0 or less for failure.
        // The position is then written straight into the face, which puts two sparks at exactly
        // the same depth.
        smBILLBOARD& f = EffectParticle[n - 1].Face;
        f.x = s.x;
        f.y = 0;
        f.z = s.z;
    }
    const smVEC3 camera{0, 0, 0};
    const smROT3 angle{0, 0, 0};
    plat::D3D9SetRecording(device.dev, true);
    DrawEffectParticles(&camera, &angle);
    const auto& records = plat::D3D9Records(device.dev);
    ASSERT_EQ(records.size(), 3u);
    std::vector<float> meanX;
    // Screen position tells the sparks apart. Perspective divides x by depth: the far right one
    // lands at 20/150, about 0.13, the near left one at -20/80, or -0.25, and the centre one at 0.
    // Farthest first with ties in starting order therefore reads right, left, centre.
    for (const plat::D3D9DrawRecord& r : records)
        meanX.push_back(MeanScreenX(r));
    plat::D3D9SetRecording(device.dev, false);
    EXPECT_GT(meanX[0], meanX[2]) << "the far right spark first";
    EXPECT_LT(meanX[1], meanX[2]) << "then the near left one (started first), then the centre one";
    // A number of 0 marks an unused entry. Any left over would be sorted and drawn again with the
    // next frame's sparks.
    for (const EffectDepthEntry& e : ParticleSortList)
        ASSERT_EQ(e.number, 0) << "the list is emptied";
}

} // namespace
} // namespace live_effect_test
