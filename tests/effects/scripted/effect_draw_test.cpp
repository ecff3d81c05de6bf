// Quads, streaks, trails and meshes of the scripted effects through the pipeline into the
// recording device; and the resource cache that hands them their textures and meshes.
#include "scripted_fixture.h"

#include "effects/scripted/effect_draw.h"
#include "engine/engine_math.h"
#include "engine/model.h"

#include <algorithm>
#include <climits>

namespace scripted_test {
namespace {

constexpr int kMap = 256;

class EffectDrawTest : public ScriptedFixture {
  protected:
    int texture = -1;
    void SetUp() override {
        ScriptedFixture::SetUp();
        Texture("w.bmp");
        texture = GetEffectResourceCache()->GetTexture("Effect\\NewEffect\\w.bmp");
        plat::D3D9SetRecording(device.dev, true);
    }
    int Triangles() {
        int n = 0;
        for (const auto& r : plat::D3D9Records(device.dev))
            n += int(r.primitiveCount);
        plat::D3D9SetRecording(device.dev, true);
        return n;
    }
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
        q.end[1] = 5;
        q.end[2] = c.z;
        q.size[0] = q.size[1] = 2;
        q.texture = texture;
        EXPECT_EQ(DrawEffectQuad(q, 0, 0, 0, 0, 0, 0), c.drawn) << c.kind << " at " << c.z;
        EXPECT_EQ(Triangles(), c.drawn ? 2 : 0) << c.kind << " at " << c.z;
    }
    EffectQuad none;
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
    EXPECT_EQ(MainPipeline.vertices[0].colour[2], 200);
    EXPECT_EQ(MainPipeline.vertices[0].colour[3], 100);
    EXPECT_EQ(ImageMaterials->materials[texture].blendType, EFFECT_BLEND_LAMP);
}

TEST_F(EffectDrawTest, AnAxialStreakIsTwiceItsSizeWideAndBeginsBeforeItsStart) {
    EffectQuad q;
    q.kind = EFFECT_QUAD_AXIAL;
    q.centre[1] = 0;
    q.centre[2] = 400;
    q.end[1] = 40;
    q.end[2] = 400;
    q.size[0] = 10;
    q.texture = texture;
    ASSERT_TRUE(DrawEffectQuad(q, 0, 0, 0, 0, 0, 0));
    int low = 0;
    EXPECT_EQ(Extent(4, &smPIPE_VERTEX::x), 20 * kMap);
    EXPECT_EQ(Extent(4, &smPIPE_VERTEX::y, &low), 50 * kMap);
    EXPECT_EQ(low, -10 * kMap);
    EXPECT_EQ(Triangles(), 2);
    // An end behind the near limit: nothing, but not a refusal.
    q.end[2] = 5;
    EXPECT_TRUE(DrawEffectQuad(q, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Triangles(), 0);
}

TEST_F(EffectDrawTest, TrailsNeedTwoPointsAndStopAtAPointTooNear) {
    HoEffectLineListModel trail;
    trail.animation.files = {"Effect\\NewEffect\\w.bmp"};
    trail.size[0] = 2;
    const float one[3] = {0, 0, 400};
    trail.AddPoint(one);
    EXPECT_FALSE(DrawEffectTrail(trail, 0, 0, 0, 0, 0, 0));
    for (int i = 1; i < 4; ++i) {
        const float p[3] = {0, float(10 * i), 400};
        trail.AddPoint(p);
    }
    EXPECT_TRUE(DrawEffectTrail(trail, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Triangles(), 6);
    EXPECT_EQ(Extent(8, &smPIPE_VERTEX::x), 4 * kMap);
    const float near[3] = {0, 40, 5};
    trail.AddPoint(near);
    EXPECT_FALSE(DrawEffectTrail(trail, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Triangles(), 0);
    trail.maxPoints = 3;
    for (int i = 0; i < 5; ++i)
        trail.AddPoint(one);
    EXPECT_EQ(trail.points.size(), 3u);
}

TEST_F(EffectDrawTest, MeshesDrawWithTheirColourInTheOffsetRegistersAndRestoreThem) {
    smMODEL model;
    model.Init();
    MainPipeline.colourOffsetR = 7;
    EffectMeshDraw d;
    d.model = &model;
    d.colour[3] = 128;
    d.frame = 320;
    // The registers are read while the model draws: an empty model reads them back afterwards.
    ASSERT_TRUE(DrawEffectMesh(d, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(model.currentFrame, 320);
    EXPECT_EQ(MainPipeline.colourOffsetR, 7);
    EXPECT_EQ(MainPipeline.colourOffsetA, 0);
    EXPECT_FALSE(DrawEffectMesh(EffectMeshDraw{}, 0, 0, 0, 0, 0, 0));
}

TEST_F(EffectDrawTest, MatrixHelpersTurnRowsAndKeepTranslations) {
    EffectMatrix m;
    EffectMatIdentity(m);
    RotateRows(m, 0.0f, float(M_PI / 2), 0.0f);
    EXPECT_NEAR(m.m[2][0], 1.0f, 1e-6f) << "z turned a quarter about y lies on x";
    EffectMatAddTranslation(m, 1, 2, 3);
    EffectMatrix twice;
    EffectMatMultiply(twice, m, m);
    float x, y, z;
    EffectMatTranslation(twice, &x, &y, &z);
    EXPECT_NEAR(y, 4.0f, 1e-5f);
    EXPECT_NEAR(x, 1.0f + 3.0f, 1e-5f);
}

class EffectResourceCacheTest : public ScriptedFixture {};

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
    EXPECT_EQ(c.GetMesh("Effect\\NewEffect\\gone.ase", ""), nullptr) << "tried once only";
    game.dir().write("effect/neweffect/tri.ase", kTriangleAse);
    smMODEL* first = c.GetMesh("Effect\\NewEffect\\tri.ase", "");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(c.GetMesh("Effect\\NewEffect\\tri.ase", "Effect\\NewEffect\\tri.ase"), first);
    EXPECT_EQ(c.FindMesh("Effect\\NewEffect\\tri.ase")->skeleton, nullptr) << "the first load sticks";
    EXPECT_EQ(c.MeshCount(), 2);
    EXPECT_EQ(GetCurrentSkeleton(), nullptr);
}

TEST_F(EffectResourceCacheTest, TexturesRegisterOnceAndLongNamesAreRefused) {
    Texture("w.bmp");
    EffectResourceCache& c = *GetEffectResourceCache();
    const int first = c.GetTexture("Effect\\NewEffect\\w.bmp");
    EXPECT_GE(first, 0);
    const int count = ImageMaterials->count;
    EXPECT_EQ(c.GetTexture("Effect\\NewEffect\\w.bmp"), first);
    EXPECT_EQ(ImageMaterials->count, count);
    EXPECT_EQ(c.GetTexture(std::string(128, 'a').c_str()), -1);
    EXPECT_EQ(ImageMaterials->count, count);
}

} // namespace
} // namespace scripted_test
