// Quads, streaks, trails and meshes of the scripted effects through the pipeline into the
// recording device; and the resource cache that hands them their textures and meshes.
#include "scripted_fixture.h"

#include "effects/scripted/effect_draw.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "engine/texture_link.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace scripted_test {
namespace {

// Checks what the scripted effects hand to the render pipeline, and how the resource cache answers
// for textures and meshes. Draw calls leave their vertices, faces and texture links in
// MainPipeline, where the tests read shapes and image corners, while the recording device tells
// how many triangles got through. Vertex positions there are fixed point, 256 to a map unit, hence
// the factor kMap on expected sizes. The fixture fetches one texture through the cache and then
// starts recording; tests with several draws empty the record between them. The cache tests at the
// end need no drawing.
constexpr int kMap = 256;

class EffectDrawTest : public ScriptedFixture {
  protected:
    // Index of w.bmp in ImageMaterials, filled by SetUp. Quads name their image by this number,
    // and -1 stands for none.
    int texture = -1;
    void SetUp() override {
        ScriptedFixture::SetUp();
        Texture("w.bmp");
        texture = GetEffectResourceCache()->GetTexture("Effect\\NewEffect\\w.bmp");
        // Recording starts last, so a test begins with an empty record.
        plat::D3D9SetRecording(device.dev, true);
    }
    // Counts the triangles recorded since the last call and restarts the recording, so a second
    // call without a draw between gives 0. The pipeline's own vertices and faces are not touched
    // and can still be read afterwards.
    int Triangles() {
        int n = 0;
        for (const auto& r : plat::D3D9Records(device.dev))
            n += int(r.primitiveCount);
        plat::D3D9SetRecording(device.dev, true);
        return n;
    }
    // Spread of the first n pipeline vertices along one axis, chosen by a pointer to member, with
    // the lowest value returned through low when it is given. It describes the latest draw, which
    // writes from vertex 0 again. n must be at least 1, since the starting bounds cannot be
    // subtracted without overflow.
    static int Extent(int n, int32_t smPIPE_VERTEX::*axis, int* low = nullptr) {
        int lo = INT_MAX, hi = INT_MIN;
        for (int i = 0; i < n; ++i) {
            lo = std::min(lo, MainPipeline.vertices[i].*axis);
            hi = std::max(hi, MainPipeline.vertices[i].*axis);
        }
        if (low) *low = lo;
        return hi - lo;
    }
};

TEST_F(EffectDrawTest, QuadsNearerThanSixteenMapUnitsAreNotDrawn) {
    const struct {
        int32_t kind;
        float z;
        bool drawn;
    } cases[] = {
        {EFFECT_QUAD_FACING, 10, false}, {EFFECT_QUAD_FACING, 17, true}, {EFFECT_QUAD_FLAT, 10, false},
        {EFFECT_QUAD_FLAT, 40, true},    {EFFECT_QUAD_AXIAL, 10, false}, {EFFECT_QUAD_AXIAL, 40, true},
    };
    for (const auto& c : cases) {
        EffectQuad q;
        q.kind = c.kind;
        q.centre[2] = c.z;
        // Only the axial kind uses the end point. It lies as deep as the centre, so both ends are
        // too near together in the case at 10.
        q.end[1] = 5;
        q.end[2] = c.z;
        q.size[0] = q.size[1] = 2;
        q.texture = texture;
        // With the view arguments all zero, the centre's z is the depth itself.
        EXPECT_EQ(DrawEffectQuad(q, 0, 0, 0, 0, 0, 0), c.drawn) << c.kind << " at " << c.z;
        EXPECT_EQ(Triangles(), c.drawn ? 2 : 0) << c.kind << " at " << c.z;
    }
    EffectQuad none;
    // Far enough to be drawn, so the missing texture alone is what refuses it.
    none.centre[2] = 50;
    EXPECT_FALSE(DrawEffectQuad(none, 0, 0, 0, 0, 0, 0)) << "no texture";
}

TEST_F(EffectDrawTest, AFacingQuadTakesItsSizeAndColour) {
    EffectQuad q;
    q.centre[2] = 50;
    q.size[0] = 4;
    q.size[1] = 2;
    q.colour[0] = 200;
    q.colour[3] = 100;
    q.texture = texture;
    ASSERT_TRUE(DrawEffectQuad(q, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Extent(4, &smPIPE_VERTEX::x), 4 * kMap);
    EXPECT_EQ(Extent(4, &smPIPE_VERTEX::y), 2 * kMap);
    // The quad's colours run red first, the vertex's blue first, so colour[0] arrives at index 2.
    // Alpha is index 3 in both.
    EXPECT_EQ(MainPipeline.vertices[0].colour[2], 200);
    EXPECT_EQ(MainPipeline.vertices[0].colour[3], 100);
    // The quad's blend was left at its default; the draw writes it into the shared material of the
    // texture.
    EXPECT_EQ(ImageMaterials->materials[texture].blendType, EFFECT_BLEND_LAMP);
}

TEST_F(EffectDrawTest, EachQuadShapeMapsItsImageOntoItsCornersTheSameWay) {
    // Corners 0, 1, 2 then 1, 3, 2: the second face shares the first's second and third corner.
    const float uv[2][6] = {{0, 1, 1, 1, 0, 0}, {1, 1, 1, 0, 0, 0}};
    for (int32_t kind : {EFFECT_QUAD_FACING, EFFECT_QUAD_AXIAL, EFFECT_QUAD_FLAT}) {
        SCOPED_TRACE(kind);
        EffectQuad q;
        q.kind = kind;
        q.centre[2] = 50;
        q.end[1] = 5;
        q.end[2] = 50;
        q.size[0] = q.size[1] = 2;
        q.texture = texture;
        ASSERT_TRUE(DrawEffectQuad(q, 0, 0, 0, 0, 0, 0));
        ASSERT_EQ(Triangles(), 2);
        const smPIPE_FACE* f = MainPipeline.faces;
        // Two faces sharing an edge must name the same vertices, or the quad would not be one
        // strip of four corners.
        EXPECT_EQ(f[1].v[0], f[0].v[1]);
        EXPECT_EQ(f[1].v[2], f[0].v[2]);
        for (int k = 0; k < 2; ++k) {
            ASSERT_NE(f[k].uv, nullptr);
            for (int c = 0; c < 3; ++c) {
                // A row of uv holds u and v in turn, so corner c is read at 2 * c and 2 * c + 1.
                // Face 1, corner 1 is vertex 3 and takes (1, 0), the one image corner that face 0
                // lacks.
                EXPECT_EQ(f[k].uv->u[c], uv[k][2 * c]) << "face " << k << " corner " << c;
                EXPECT_EQ(f[k].uv->v[c], uv[k][2 * c + 1]) << "face " << k << " corner " << c;
            }
        }
    }
}

TEST_F(EffectDrawTest, QuadsTurnByTheirAnglesInTheirOwnUnits) {
    // A 4 x 2 quad: a quarter turn swaps its extents; a facing quad counts degrees, a flat one
    // 4096 steps a turn.
    const struct {
        int32_t kind;
        // A facing quad is turned by the third angle and a flat one by the second, so 90 and 1024
        // are both a quarter turn. The cases with a full turn added must give the same extents.
        float angles[3];
        int32_t smPIPE_VERTEX::*across; // the view axis its height lies along
        int width, height;              // map units
    } cases[] = {
        {EFFECT_QUAD_FACING, {0, 0, 0}, &smPIPE_VERTEX::y, 4, 2},
        {EFFECT_QUAD_FACING, {0, 0, 90}, &smPIPE_VERTEX::y, 2, 4},
        {EFFECT_QUAD_FACING, {0, 0, 450}, &smPIPE_VERTEX::y, 2, 4}, // a turn and a quarter
        {EFFECT_QUAD_FLAT, {0, 0, 0}, &smPIPE_VERTEX::z, 4, 2},
        {EFFECT_QUAD_FLAT, {0, 1024, 0}, &smPIPE_VERTEX::z, 2, 4},
        {EFFECT_QUAD_FLAT, {0, 1024 + 4096, 0}, &smPIPE_VERTEX::z, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " turned " << c.angles[1] << "/" << c.angles[2]);
        EffectQuad q;
        q.kind = c.kind;
        q.centre[2] = 50;
        q.size[0] = 4;
        q.size[1] = 2;
        std::copy(std::begin(c.angles), std::end(c.angles), q.angles);
        q.texture = texture;
        ASSERT_TRUE(DrawEffectQuad(q, 0, 0, 0, 0, 0, 0));
        // The allowance is 2 * 256 / 10 = 51 in fixed point, a fifth of a map unit. Swapped
        // extents differ by 512, so it cannot hide a missing turn.
        EXPECT_NEAR(Extent(4, &smPIPE_VERTEX::x), c.width * kMap, 2 * kMap / 10);
        EXPECT_NEAR(Extent(4, c.across), c.height * kMap, 2 * kMap / 10);
        // Called only to empty the record before the next case.
        Triangles();
    }
}

TEST_F(EffectDrawTest, AnAxialStreakIsTwiceItsSizeWideAndBeginsBeforeItsStart) {
    EffectQuad q;
    q.kind = EFFECT_QUAD_AXIAL;
    q.centre[1] = 0;
    q.centre[2] = 400;
    q.end[1] = 40;
    q.end[2] = 400;
    // The width comes from size[0] alone: 10 to either side of the axis makes 20.
    q.size[0] = 10;
    q.texture = texture;
    ASSERT_TRUE(DrawEffectQuad(q, 0, 0, 0, 0, 0, 0));
    int low = 0;
    EXPECT_EQ(Extent(4, &smPIPE_VERTEX::x), 20 * kMap);
    // The streak runs from -10, one size before its start at 0, to its end at 40, which makes 50.
    EXPECT_EQ(Extent(4, &smPIPE_VERTEX::y, &low), 50 * kMap);
    EXPECT_EQ(low, -10 * kMap);
    EXPECT_EQ(Triangles(), 2);
    // Laid across the view instead, the streak begins before its start along x.
    q.end[1] = 0;
    q.end[0] = 40;
    ASSERT_TRUE(DrawEffectQuad(q, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Extent(4, &smPIPE_VERTEX::y), 20 * kMap);
    EXPECT_EQ(Extent(4, &smPIPE_VERTEX::x, &low), 50 * kMap);
    EXPECT_EQ(low, -10 * kMap);
    EXPECT_EQ(Triangles(), 2);
    // An end behind the near limit: nothing, but not a refusal.
    q.end[2] = 5;
    // Only the end is too near here, and the call still returns true. When the start is too near
    // as well, as in the near limit test, it returns false.
    EXPECT_TRUE(DrawEffectQuad(q, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Triangles(), 0);
}

TEST_F(EffectDrawTest, AnAxialElementStreaksBetweenItsOffsetsFromWhereItIsPlaced) {
    HoEffectBillboardAxialController axial;
    axial.worldPosition[2] = 400;
    // The offsets are added to the world position, whose y is 0 here: the streak runs from 5 - 10
    // = -5 to 45, again 50 long.
    axial.model.axisStart[1] = 5;
    axial.model.axisEnd[1] = 45;
    axial.model.blendType = 1;
    EXPECT_FALSE(axial.Draw(0, 0, 0, 0, 0, 0)) << "no texture named";
    axial.model.animation.files = {"Effect\\NewEffect\\w.bmp"};
    ASSERT_TRUE(axial.Draw(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Triangles(), 2);
    int low = 0;
    EXPECT_EQ(Extent(4, &smPIPE_VERTEX::x), 2 * 10 * kMap) << "twice the default size x of 10";
    EXPECT_EQ(Extent(4, &smPIPE_VERTEX::y, &low), 50 * kMap);
    EXPECT_EQ(low, (5 - 10) * kMap) << "begun one size x before the start offset";
    EXPECT_EQ(ImageMaterials->materials[texture].blendType, EFFECT_BLEND_LAMP);
    // A hidden element refuses to draw although its texture and place are still good.
    axial.model.visible = 0;
    EXPECT_FALSE(axial.Draw(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Triangles(), 0);
}

TEST_F(EffectDrawTest, TrailsNeedTwoPointsAndStopAtAPointTooNear) {
    HoEffectLineListModel trail;
    trail.animation.files = {"Effect\\NewEffect\\w.bmp"};
    trail.size[0] = 2;
    const float one[3] = {0, 0, 400};
    trail.AddPoint(one);
    // One point gives no segment, so the trail is refused.
    EXPECT_FALSE(DrawEffectTrail(trail, 0, 0, 0, 0, 0, 0));
    for (int i = 1; i < 4; ++i) {
        const float p[3] = {0, float(10 * i), 400};
        trail.AddPoint(p);
    }
    EXPECT_TRUE(DrawEffectTrail(trail, 0, 0, 0, 0, 0, 0));
    // Four points make three segments of two triangles each.
    EXPECT_EQ(Triangles(), 6);
    // Segment i of the four points runs v from i / 3 to (i + 1) / 3, u across the strip.
    for (int i = 0; i < 3; ++i) {
        const smPIPE_TEXLINK* a = MainPipeline.faces[2 * i].uv;
        const smPIPE_TEXLINK* b = MainPipeline.faces[2 * i + 1].uv;
        ASSERT_TRUE(a && b);
        const float v0 = float(i) / 3.0f, v1 = float(i + 1) / 3.0f;
        // Faces come in pairs, a and b for a segment. Corners 0 and 1 of a lie at the segment's
        // start and corner 2 at its end; corner 1 of b is the fourth vertex, also at the end. For
        // segment 1, v runs from 1/3 to 2/3.
        EXPECT_FLOAT_EQ(a->v[0], v0) << i;
        EXPECT_FLOAT_EQ(a->v[2], v1) << i;
        EXPECT_FLOAT_EQ(b->v[1], v1) << i;
        EXPECT_EQ(a->u[0], 0.0f);
        EXPECT_EQ(a->u[1], 1.0f);
    }
    // Each of the four points gives two vertices, hence 8, and the strip is twice size[0] wide: 4
    // map units.
    EXPECT_EQ(Extent(8, &smPIPE_VERTEX::x), 4 * kMap);
    const float near[3] = {0, 40, 5};
    trail.AddPoint(near);
    // One near point refuses the whole trail: the three segments before it, all at depth 400, are
    // not drawn either.
    EXPECT_FALSE(DrawEffectTrail(trail, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Triangles(), 0);
    // The trail already holds five points when the limit is lowered, so AddPoint has to bring it
    // down to the limit and not merely stop it growing.
    trail.maxPoints = 3;
    for (int i = 0; i < 5; ++i)
        trail.AddPoint(one);
    EXPECT_EQ(trail.points.size(), 3u);
}

TEST_F(EffectDrawTest, MeshesDrawWithTheirColourInTheOffsetRegistersAndRestoreThem) {
    smMODEL model;
    model.Init();
    // The mesh's materials take the draw's blend.
    model.materials = new smMTRL_SET(2);
    model.materials->count = 2;
    // Blend 0 at first, so the 1 found after the draw can only have come from it.
    for (int i = 0; i < 2; ++i)
        model.materials->materials[i].blendType = 0;
    // A value other than 0 shows that the register is given back as it was, not just cleared.
    MainPipeline.colourOffsetR = 7;
    EffectMeshDraw d;
    d.model = &model;
    d.colour[3] = 128;
    d.frame = 320;
    d.blendType = 1;
    // The registers are read while the model draws: an empty model reads them back afterwards.
    ASSERT_TRUE(DrawEffectMesh(d, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(model.currentFrame, 320);
    EXPECT_EQ(model.materials->materials[0].blendType, 1);
    EXPECT_EQ(model.materials->materials[1].blendType, 1);
    EXPECT_EQ(MainPipeline.colourOffsetR, 7);
    EXPECT_EQ(MainPipeline.colourOffsetA, 0);
    // A draw with no model set is refused.
    EXPECT_FALSE(DrawEffectMesh(EffectMeshDraw{}, 0, 0, 0, 0, 0, 0));
}

TEST_F(EffectDrawTest, VisualObjectsDrawAsTheQuadOfTheirTypeInTheLampBlend) {
    const struct {
        int32_t quadType;
        bool named;
        bool drawn;
        int32_t kind;
        float centre[3], end[3];
    } cases[] = {
        {EFFECT_QUAD_TYPE_FACING, true, true, EFFECT_QUAD_FACING, {1, 2, 3}, {0, 0, 0}},
        {EFFECT_QUAD_TYPE_FLAT, true, true, EFFECT_QUAD_FLAT, {1, 2, 3}, {0, 0, 0}},
        // A streak from one axis length past the position to the height's worth of axes.
        {EFFECT_QUAD_TYPE_AXIAL, true, true, EFFECT_QUAD_AXIAL, {1, 3, 3}, {1, 2 + 7, 3}},
        {7, true, false, 0, {}, {}},
        {EFFECT_QUAD_TYPE_FACING, false, false, 0, {}, {}},
    };
    for (const auto& c : cases) {
        HoEffectTextureModel m;
        m.quadType = c.quadType;
        m.position[0] = 1;
        m.position[1] = 2;
        m.position[2] = 3;
        m.size[1] = 7;
        m.blendType = 1;
        if (c.named) m.animation.files = {"Effect\\NewEffect\\w.bmp"};
        EffectQuad q;
        // The quad is built without being drawn. A type that is not one of the three, or an object
        // with no image file, gives false, and the quad is then not looked at.
        ASSERT_EQ(EffectTextureQuad(m, &q), c.drawn) << c.quadType;
        if (!c.drawn) continue;
        EXPECT_EQ(q.kind, c.kind);
        EXPECT_EQ(q.texture, texture);
        EXPECT_EQ(q.blendType, EFFECT_BLEND_LAMP) << "the object's own blend is for meshes";
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(q.centre[i], c.centre[i]) << c.quadType << " " << i;
            // The end point has a meaning for streaks only, so it is not compared for the other
            // kinds.
            if (c.kind == EFFECT_QUAD_AXIAL) {
                EXPECT_EQ(q.end[i], c.end[i]) << i;
            }
        }
    }
}

TEST_F(EffectDrawTest, MatrixHelpersTurnRowsAndKeepTranslations) {
    EffectMatrix m;
    EffectMatIdentity(m);
    // Angles are in radians here, unlike the degrees and 4096 steps of the quads.
    RotateRows(m, 0.0f, float(M_PI / 2), 0.0f);
    EXPECT_NEAR(m.m[2][0], 1.0f, 1e-6f) << "z turned a quarter about y lies on x";
    EffectMatAddTranslation(m, 1, 2, 3);
    EffectMatrix twice;
    EffectMatMultiply(twice, m, m);
    float x, y, z;
    EffectMatTranslation(twice, &x, &y, &z);
    EXPECT_NEAR(y, 4.0f, 1e-5f);
    // In the product the first translation (1, 2, 3) is turned by the second matrix, which lays
    // its z of 3 on x, and then 1 is added. Along y, the axis of the turn, the two translations
    // simply add up to 4.
    EXPECT_NEAR(x, 1.0f + 3.0f, 1e-5f);
}

TEST_F(EffectDrawTest, AMeshElementDrawsItsCachedMeshTurnedWithItsColourInTheRegisters) {
    // The ring comes from the test data and must be in the game directory before Main, because a
    // mesh that fails to load is not tried again.
    std::filesystem::create_directories(game.dir().file("effect/neweffect/res/object"));
    std::filesystem::copy_file(std::string(testing_support::DataDir()) +
                                   "/effect/neweffect/res/object/ring.ase",
                               game.dir().file("effect/neweffect/res/object/ring.ase"));
    HoEffectMeshController mesh;
    mesh.model.meshFile = "Effect\\NewEffect\\Res\\Object\\Ring.ase";
    mesh.model.blendType = 1;
    mesh.worldPosition[1] = -20;
    mesh.worldPosition[2] = 150;
    mesh.worldAngles[1] = 512;
    ASSERT_TRUE(mesh.Main(0.01f));
    // The cache gives out the same model that the element draws, so its frame, place and angles
    // can be read after the draws.
    smMODEL* model = GetEffectResourceCache()->GetMesh(mesh.model.meshFile.c_str(), "");
    ASSERT_NE(model, nullptr);
    // The ring names no material: its faces take the pipeline's material 0, made plain here.
    Material(0, {Plain(0xFFFFFFFF)});
    // Two-sided, so the ring's faces show whichever way they are wound.
    set.materials[0].twoSided = 1;
    MainPipeline.SetMaterials(&set);
    // The ring's alpha (white in full) drawn at full colour and at half: the registers held
    // alpha - 255 while the mesh drew, and are given back afterwards.
    MainPipeline.colourOffsetA = 5;
    int alpha[2] = {-1, -1};
    const float alphas[2] = {255, 128};
    for (int k = 0; k < 2; ++k) {
        mesh.model.colour[3] = alphas[k];
        plat::D3D9SetRecording(device.dev, true);
        EXPECT_TRUE(mesh.Draw(0, 0, 0, 0, 0, 0));
        const auto& records = plat::D3D9Records(device.dev);
        ASSERT_FALSE(records.empty()) << "the ring lies ahead of the camera";
        uint32_t diffuse;
        // The colour follows four floats of position, at byte 16, and alpha is its top byte. At
        // half colour it is 255 + (128 - 255) = 128.
        std::memcpy(&diffuse, records[0].vertices.data() + 16, 4);
        alpha[k] = int(diffuse >> 24);
        EXPECT_EQ(MainPipeline.colourOffsetA, 5);
    }
    EXPECT_EQ(alpha[0], 255) << "no offset at full colour";
    EXPECT_EQ(alpha[1], 128) << "-127 at half";
    // Only Main moves the time on; the two draws leave the frame at 48.
    EXPECT_EQ(model->currentFrame, 48) << "0.01 s of 4800 ticks";
    EXPECT_EQ(model->position.z, 150 * kMap);
    // The element's angle is negated and half a turn of 2048 added, then wrapped to 0..4095: -2560
    // becomes 1536.
    EXPECT_EQ(model->angles.y, (-512 - 2048) & 4095);
}

// Uses the base fixture alone, because these tests ask the cache for its answers and never draw.
class EffectResourceCacheTest : public ScriptedFixture {};

// A small scene that loads: one object with a single triangle and an identity matrix. Its 30
// frames a second of 160 ticks give 4800 ticks a second. All text between the raw string's marks
// becomes file content, notes included.
constexpr const char* kTriangleAse = R"(*3DSMAX_ASCIIEXPORT	200
*SCENE {
	*SCENE_FIRSTFRAME 0
	*SCENE_LASTFRAME 10
	*SCENE_FRAMESPEED 30
	*SCENE_TICKSPERFRAME 160
}
*GEOMOBJECT {
	*NODE_NAME "tri"
	*NODE_TM {
		*NODE_NAME "tri"
		*TM_ROW0 1.0000	0.0000	0.0000
		*TM_ROW1 0.0000	1.0000	0.0000
		*TM_ROW2 0.0000	0.0000	1.0000
		*TM_ROW3 0.0000	0.0000	0.0000
		*TM_POS 0.0000	0.0000	0.0000
		*TM_ROTAXIS 0.0000	0.0000	0.0000
		*TM_ROTANGLE 0.0000
		*TM_SCALE 1.0000	1.0000	1.0000
	}
	*MESH {
		*TIMEVALUE 0
		*MESH_NUMVERTEX 3
		*MESH_NUMFACES 1
		*MESH_VERTEX_LIST {
			*MESH_VERTEX    0	0.0000	0.0000	0.0000
			*MESH_VERTEX    1	10.0000	0.0000	0.0000
			*MESH_VERTEX    2	0.0000	10.0000	0.0000
		}
		*MESH_FACE_LIST {
			*MESH_FACE    0:    A:    0 B:    1 C:    2 AB:    1 BC:    1 CA:    1	 *MESH_SMOOTHING 1 	*MESH_MTLID 0
		}
	}
}
)";

TEST_F(EffectResourceCacheTest, MeshesLoadOnceByNameAndAFailureIsNotRetried) {
    EffectResourceCache& c = *GetEffectResourceCache();
    EXPECT_EQ(c.GetMesh("Effect\\NewEffect\\gone.ase", ""), nullptr);
    game.dir().write("effect/neweffect/gone.ase", kTriangleAse);
    // The file exists by now, but the failed load has left its entry in the cache, and that entry
    // answers.
    EXPECT_EQ(c.GetMesh("Effect\\NewEffect\\gone.ase", ""), nullptr) << "tried once only";
    game.dir().write("effect/neweffect/tri.ase", kTriangleAse);
    smMODEL* first = c.GetMesh("Effect\\NewEffect\\tri.ase", "");
    ASSERT_NE(first, nullptr);
    // The second name asks for a skeleton. The mesh is already cached without one, so the same
    // model comes back and the request has no effect.
    EXPECT_EQ(c.GetMesh("Effect\\NewEffect\\tri.ase", "Effect\\NewEffect\\tri.ase"), first);
    EXPECT_EQ(c.FindMesh("Effect\\NewEffect\\tri.ase")->skeleton, nullptr) << "the first load sticks";
    // The failed name counts along with the loaded one. The figure holds only while each test
    // begins with an empty cache.
    EXPECT_EQ(c.MeshCount(), 2);
    // Loading must not leave a skeleton set as the current one.
    EXPECT_EQ(GetCurrentSkeleton(), nullptr);
}

TEST_F(EffectResourceCacheTest, TexturesRegisterOnceAndLongNamesAreRefused) {
    Texture("w.bmp");
    EffectResourceCache& c = *GetEffectResourceCache();
    const int first = c.GetTexture("Effect\\NewEffect\\w.bmp");
    EXPECT_GE(first, 0);
    // Taken after the first request, so it shows that neither a repeat nor a refused name adds a
    // material.
    const int count = ImageMaterials->count;
    EXPECT_EQ(c.GetTexture("Effect\\NewEffect\\w.bmp"), first);
    EXPECT_EQ(ImageMaterials->count, count);
    // A name of 128 characters is refused with -1 before anything is registered.
    EXPECT_EQ(c.GetTexture(std::string(128, 'a').c_str()), -1);
    EXPECT_EQ(ImageMaterials->count, count);
}

} // namespace
} // namespace scripted_test
