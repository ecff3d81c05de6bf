#include "pipeline_fixture.h"

#include <cstdlib>

namespace pipeline_test {
namespace {

class PipelineTransformTest : public PipelineFixture {};

TEST_F(PipelineTransformTest, FacingPlusXPutsAWorldPointOnTheViewAxis) {
    MainPipeline.SetView(1000, 0, 0, 0, 1024, 0);
    int x, y, z;
    MainPipeline.ToView(1000 + 50000, 0, 0, &x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The table's quarter-turn sine is 32767: 2047 after the install shift.
    EXPECT_EQ(MainPipeline.viewMatrix.m[0][2], 2047);
    EXPECT_EQ(z, 50000 * 2047 >> 11);
    EXPECT_EQ(MainPipeline.ViewDepth(1000 + 50000, 0, 0), 50000 * 2047 >> 11);
}

// The camera turns first about the vertical, then pitches, then rolls: a point straight ahead of a
// camera facing +x leaves the view axis once it pitches, and the camera's up stays up under a yaw
// but turns sideways under a roll. Multiplied in another order, the pitch or roll would act on
// the world's axes instead.
TEST_F(PipelineTransformTest, ViewAnglesApplyYawThenPitchThenRoll) {
    constexpr int L = 50000;
    struct Case {
        const char* what;
        int ax, ay, az;
        int px, py, pz; // world point, camera at the origin
        bool onAxisZ, onAxisX, onAxisY;
    } cases[] = {
        {"yaw only: ahead stays ahead", 0, 1024, 0, L, 0, 0, true, false, false},
        {"yaw then pitch: ahead rises or sinks", 512, 1024, 0, L, 0, 0, false, false, false},
        {"yaw then roll: up turns sideways", 0, 1024, 1024, 0, L, 0, false, true, false},
        {"yaw only: up stays up", 0, 1024, 0, 0, L, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainPipeline.SetView(0, 0, 0, c.ax, c.ay, c.az);
        int x, y, z;
        MainPipeline.ToView(c.px, c.py, c.pz, &x, &y, &z);
        const int near = 64;
        auto on = [&](int a, int b, int main) {
            return std::abs(a) < near && std::abs(b) < near && std::abs(main) > L - 100;
        };
        EXPECT_EQ(on(x, y, z), c.onAxisZ) << x << " " << y << " " << z;
        EXPECT_EQ(on(y, z, x), c.onAxisX) << x << " " << y << " " << z;
        EXPECT_EQ(on(x, z, y), c.onAxisY) << x << " " << y << " " << z;
        if (c.ax == 512) {
            // Forty-five degrees of pitch: the point splits evenly between depth and height.
            EXPECT_NEAR(std::abs(y), L * 0.7071, 100);
            EXPECT_NEAR(z, L * 0.7071, 100);
            EXPECT_EQ(x, 0);
        }
    }
    MainPipeline.SetView(0, 0, 0, 0, 0, 0);
}

TEST_F(PipelineTransformTest, ShiftsEachProductBy11BeforeSummingIn64Bits) {
    smMAT32K m{};
    m.m[0][2] = m.m[1][2] = m.m[2][2] = 16; // 1 after the install shift
    m.m[0][0] = 32768;                      // 2048: one
    MainPipeline.SetViewMatrix(0, 0, 0, &m);
    int x, y, z;
    // Each of 1024 x 1 shifts to 0 on its own; summed first they would make 1.
    MainPipeline.ToView(1024, 1024, 0, &x, &y, &z);
    EXPECT_EQ(z, 0);
    // -1 x 1 >> 11 is -1 (arithmetic), three times.
    MainPipeline.ToView(-1, -1, -1, &x, &y, &z);
    EXPECT_EQ(z, -3);
    // 2^21 x 2048 overflows 32 bits; the 64-bit product does not.
    MainPipeline.ToView(1 << 21, 0, 0, &x, &y, &z);
    EXPECT_EQ(x, 1 << 21);
}

TEST_F(PipelineTransformTest, SetViewKeepsAGivenMatrixUntilAngleViewIsBack) {
    smMAT32K m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 32768;
    m.m[0][0] = -32768; // mirrored x
    MainPipeline.SetViewMatrix(0, 0, 0, &m);
    MainPipeline.SetView(100, 0, 0, 0, 1024, 0);
    EXPECT_EQ(MainPipeline.viewX, 100);
    EXPECT_EQ(MainPipeline.viewAngleY, 1024);
    EXPECT_EQ(MainPipeline.viewMatrix.m[0][0], -2048);
    EXPECT_EQ(MainPipeline.SetViewFromMatrix(0, 0, 0, &m), 0);
    MainPipeline.UseAngleView();
    MainPipeline.SetView(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(MainPipeline.viewMatrix.m[0][0], 2048);
}

TEST_F(PipelineTransformTest, MeshVerticesOnTheNearPlaneAreOutsideViewVerticesInside) {
    const int32_t mesh[6] = {0, 0, 4096, 0, 0, 0};
    const int16_t c[4] = {0, 0, 0, 255};
    EXPECT_EQ(MainPipeline.QueueVertex(mesh, 0)->clipFlags & PIPE_CLIP_NEAR, PIPE_CLIP_NEAR);
    EXPECT_EQ(MainPipeline.QueueViewVertex(0, 0, 4096, c, 0, 0, 0)->clipFlags & PIPE_CLIP_NEAR, 0u);
    EXPECT_EQ(MainPipeline.QueueViewVertex(0, 0, 4095, c, 0, 0, 0)->clipFlags & PIPE_CLIP_NEAR,
              PIPE_CLIP_NEAR);
    // Side planes: |x| << 1 reaching z.
    EXPECT_EQ(MainPipeline.QueueViewVertex(-5000, 0, 10000, c, 0, 0, 0)->clipFlags, 0u);
    EXPECT_EQ(MainPipeline.QueueViewVertex(-5001, 0, 10000, c, 0, 0, 0)->clipFlags, uint32_t(PIPE_CLIP_LEFT));
    EXPECT_EQ(MainPipeline.QueueViewVertex(0, 4000, 10000, c, 0, 0, 0)->clipFlags, uint32_t(PIPE_CLIP_TOP));
    EXPECT_EQ(MainPipeline.QueueViewVertex(0, 0, 409601, c, 0, 0, 0)->clipFlags, uint32_t(PIPE_CLIP_FAR));
}

TEST_F(PipelineTransformTest, VertexScaleEnlargesTruncatingTowardZero) {
    struct Case {
        int scale, in, out;
    } cases[] = {{0, 1000, 1000}, {256, 1001, 1001}, {336, 1000, 1312}, {336, -1000, -1312}, {336, 7, 9}};
    for (const Case& c : cases) {
        MainPipeline.BeginFrame();
        MainPipeline.vertexScale = c.scale;
        const int32_t mesh[6] = {c.in, 0, 100000, 0, 0, 0};
        EXPECT_EQ(MainPipeline.QueueVertex(mesh, 0)->x, c.out) << c.scale << " " << c.in;
    }
}

// With the wave on, each view axis moves by a table sine (cosine for z) of half its own value
// plus the frame time, shifted right by 7: the quarter turns of the 65536-scale tables give
// +511 / -512, the cosine's full turns +512 / -512. The view here is the identity.
TEST_F(PipelineTransformTest, TheWaveMovesEachAxisByItsOwnTableWave) {
    struct Case {
        const char* what;
        int wave;
        int32_t x, y, z;
        uint32_t time;
        int ex, ey, ez;
    } cases[] = {
        {"no turn: the cosine's peak", 1, 0, 0, 81920, 0, 0, 0, 82432},
        {"a quarter turn", 1, 0, 0, 81920, 1024, 511, 511, 81920},
        {"half a turn", 1, 0, 0, 81920, 2048, 0, 0, 81408},
        {"three quarters", 1, 0, 0, 81920, 3072, -512, -512, 81920},
        {"the frame time wraps", 1, 0, 0, 81920, 0xFFFFFC00u, -512, -512, 81920},
        {"a negative axis halves with an arithmetic shift", 1, -2047, 0, 81920, 3072, -2047, -512, 81920},
        {"wave off", 0, 300, -200, 81920, 1024, 300, -200, 81920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainPipeline.BeginFrame();
        MainPipeline.frameTime = c.time;
        MainPipeline.wave = c.wave;
        const int32_t mesh[6] = {c.x, c.y, c.z, 0, 0, 0};
        const smPIPE_VERTEX* v = MainPipeline.QueueVertex(mesh, 0);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->x, c.ex);
        EXPECT_EQ(v->y, c.ey);
        EXPECT_EQ(v->z, c.ez);
    }
    MainPipeline.wave = 0;
}

TEST_F(PipelineTransformTest, MeshVertexBaseShading) {
    const int32_t plain[6] = {0, 0, 100000, 0, 0, 0};
    smPIPE_VERTEX* v = MainPipeline.QueueVertex(plain, 0);
    EXPECT_EQ(v->colour[0], 208);
    EXPECT_EQ(v->colour[3], 255);
    // Tip one unit of 256 x 140 along the light: v = 256 x 140 x |L|^2 / 256 / 140 ...
    const int32_t tip[6] = {0, 0, 100000, 0, 0, 100000 - 35840};
    v = MainPipeline.QueueVertex(tip, 0x80000000u);
    // dot = -35840 x -256 = 9175040; >> 8 = 35840; / 140 = 256.
    EXPECT_EQ(v->colour[0], 110 + 256);
    EXPECT_EQ(v->colour[1], 110 + int(0.93f * 256.0f));
    EXPECT_EQ(v->colour[2], 110 + int(0.84f * 256.0f));
    EXPECT_EQ(v->nz, 100000 - 35840);
}

TEST_F(PipelineTransformTest, AChainOfNineLayersConsumesARecordWithoutLinkingIt) {
    smPIPE_FACE* f = ViewTriangle({{0, 0, 10000}, {100, 0, 10000}, {0, 100, 10000}}, 0);
    for (int i = 0; i < 8; ++i)
        MainPipeline.AttachUV(f, 0, 0, 0, 0, 0, 0, 0);
    int n = 0;
    for (smPIPE_TEXLINK* t = f->uv; t; t = t->next)
        ++n;
    EXPECT_EQ(n, 9);
    EXPECT_EQ(MainPipeline.AttachUV(f, 0, 0, 0, 0, 0, 0, 0), 9);
    EXPECT_EQ(MainPipeline.texLinkCount, 10);
    n = 0;
    for (smPIPE_TEXLINK* t = f->uv; t; t = t->next)
        ++n;
    EXPECT_EQ(n, 9);
}

TEST_F(PipelineTransformTest, QueuesStopAtTheirCapacitiesAndCountWhatDidNotFit) {
    const int16_t c[4] = {0, 0, 0, 255};
    smPIPE_VERTEX* v = nullptr;
    for (int i = 0; i < PIPE_VERTEX_MAX; ++i)
        v = MainPipeline.QueueViewVertex(0, 0, 10000, c, 0, 0, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(MainPipeline.QueueViewVertex(0, 0, 10000, c, 0, 0, 0), nullptr);
    const int32_t mesh[6] = {0, 0, 10000, 0, 0, 0};
    EXPECT_EQ(MainPipeline.QueueVertex(mesh, 0), nullptr);
    EXPECT_EQ(MainPipeline.droppedVertices, 2);
    EXPECT_EQ(MainPipeline.vertexCount, PIPE_VERTEX_MAX);

    // A face naming a vertex past the batch's is refused.
    const uint16_t bad[3] = {0, 1, PIPE_VERTEX_MAX};
    EXPECT_EQ(MainPipeline.QueueFace(bad, 0, nullptr), nullptr);
    for (int i = 0; i < PIPE_VERTEX_MAX; ++i)
        MainPipeline.QueueViewFace(v, v, v, 0, nullptr);
    EXPECT_EQ(MainPipeline.QueueViewFace(v, v, v, 0, nullptr), nullptr);
    EXPECT_EQ(MainPipeline.droppedFaces, 2);

    smPIPE_FACE* f = &MainPipeline.faces[0];
    for (int i = 0; i < PIPE_TEXLINK_MAX; ++i)
        MainPipeline.AttachUV(f, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(MainPipeline.AttachUV(f, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(MainPipeline.texLinkCount, PIPE_TEXLINK_MAX);
    EXPECT_EQ(MainPipeline.droppedTexLinks, 1);
}

// Picking keeps, among the faces not dropped whose projected triangle holds the point, the one
// with the smallest depth below 1.0; with none the caller's face is left.
TEST_F(PipelineTransformTest, PickFaceTakesTheNearestFaceUnderThePoint) {
    const int16_t c[4] = {0, 0, 0, 255};
    auto face = [&](float depth) {
        smPIPE_VERTEX* v[3];
        const float corners[3][2] = {{0, 0}, {100, 0}, {0, 100}};
        for (int k = 0; k < 3; ++k) {
            v[k] = MainPipeline.QueueViewVertex(0, 0, 10000, c, 0, 0, 0);
            v[k]->sx = corners[k][0];
            v[k]->sy = corners[k][1];
            v[k]->sz = depth;
        }
        return MainPipeline.QueueViewFace(v[0], v[1], v[2], 0, nullptr);
    };
    struct Case {
        const char* what;
        float depths[3];
        bool dropNearest;
        int x, y;
        int picked; // index of the face, -1 for none
    } cases[] = {
        {"the nearer of overlapping faces", {0.5f, 0.25f, 0.75f}, false, 10, 10, 1},
        {"a dropped face is passed over", {0.5f, 0.25f, 0.75f}, true, 10, 10, 0},
        {"outside every triangle", {0.5f, 0.25f, 0.75f}, false, 90, 90, -1},
        {"depth 1.0 is too far", {1.0f, 1.5f, 1.0f}, false, 10, 10, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        MainPipeline.BeginFrame();
        smPIPE_FACE* faces[3];
        for (int i = 0; i < 3; ++i)
            faces[i] = face(k.depths[i]);
        if (k.dropNearest) faces[1]->flags |= PIPE_FACE_DROPPED;
        smPIPE_FACE sentinel{};
        smPIPE_FACE* out = &sentinel;
        MainPipeline.PickFace(&out, k.x, k.y);
        EXPECT_EQ(out, k.picked < 0 ? &sentinel : faces[k.picked]);
    }
}

TEST_F(PipelineTransformTest, FaceWindingShiftsTheCrossProductArithmetically) {
    const int16_t c[4] = {0, 0, 0, 255};
    struct Case {
        int p[3][2];
        int winding;
    } cases[] = {
        {{{0, 0}, {256, 0}, {0, 256}}, 256},
        {{{0, 0}, {0, 256}, {256, 0}}, -256},
        {{{0, 0}, {1, 0}, {0, -1}}, -1}, // -1 >> 8, not -1 / 256
        {{{0, 0}, {1, 0}, {0, 1}}, 0},
    };
    for (const Case& k : cases) {
        MainPipeline.BeginFrame();
        smPIPE_VERTEX* v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = MainPipeline.QueueViewVertex(k.p[i][0], k.p[i][1], 10000, c, 0, 0, 0);
        EXPECT_EQ(MainPipeline.FaceWinding(MainPipeline.QueueViewFace(v[0], v[1], v[2], 0, nullptr)),
                  k.winding)
            << k.p[1][0] << " " << k.p[1][1] << " " << k.p[2][0] << " " << k.p[2][1];
    }
}

TEST_F(PipelineTransformTest, ProjectBoxOfAPointBehindTheCameraLeavesTheRectangle) {
    int rect[4] = {7, 7, 7, 7};
    EXPECT_EQ(MainPipeline.ProjectBox(0, 0, 0, 100, 100, rect, nullptr), 0);
    EXPECT_EQ(MainPipeline.ProjectBox(0, 0, -500, 100, 100, rect, nullptr), 0);
    EXPECT_EQ(rect[0], 7);
    ScreenFocal = 800;
    ScreenCentreX = 400;
    ScreenCentreY = 300;
    int centre[2];
    EXPECT_EQ(MainPipeline.ProjectBox(0, 0, 8000, 400, 200, rect, centre), 8000);
    EXPECT_EQ(rect[0], 400 - 20);
    EXPECT_EQ(rect[1], 300 - 10);
    EXPECT_EQ(rect[2], 400 + 20);
    EXPECT_EQ(rect[3], 300 + 10);
    EXPECT_EQ(centre[0], 400);
    EXPECT_EQ(centre[1], 300);
}

} // namespace
} // namespace pipeline_test
