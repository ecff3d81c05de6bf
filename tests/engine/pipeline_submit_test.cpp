#include "pipeline_fixture.h"

#include <cstring>

namespace pipeline_test {
namespace {

class PipelineSubmitTest : public PipelineFixture {
  protected:
    // One visible triangle of a material, clipped, shaded and chained.
    void Triangle(int material) {
        ViewTriangle({{-1000, -1000, 20000}, {1000, -1000, 20000}, {0, 1000, 20000}}, material);
    }
    const std::vector<plat::D3D9DrawRecord>& Draw() {
        plat::D3D9SetRecording(device.dev, true);
        MainPipeline.ClipAndSort();
        MainPipeline.ShadeVertices(0);
        flushed = MainPipeline.Flush();
        return plat::D3D9Records(device.dev);
    }
    void TearDown() override {
        plat::D3D9SetRecording(device.dev, false);
        PipelineFixture::TearDown();
    }
    int flushed = 0;
};

TEST_F(PipelineSubmitTest, OpaqueInFirstMetOrderTranslucentReversedRenderLatterLast) {
    IDirect3DTexture9* t[6];
    for (int i = 0; i < 6; ++i)
        t[i] = Plain(0xFF000000u | uint32_t(i));
    for (int i = 0; i < 6; ++i)
        Material(i, {t[i]});
    set.materials[2].transparency = 0.5f; // translucent, met first
    set.materials[4].hasOpacityMap = 1;   // translucent, met second
    set.materials[0].useFlags = sMATS_RENDER_LATTER;
    for (int m : {0, 3, 2, 1, 4, 5})
        Triangle(m);
    const auto& records = Draw();
    ASSERT_EQ(records.size(), 6u);
    const int expected[6] = {3, 1, 5, 4, 2, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(records[i].texture[0], t[expected[i]]) << i;
        EXPECT_EQ(records[i].primitiveCount, 1u);
        EXPECT_EQ(records[i].fvf, 0x1C4u);
        EXPECT_EQ(records[i].stride, 32u);
    }
    EXPECT_EQ(flushed, 18);
}

TEST_F(PipelineSubmitTest, AnAlphaLayerBeyondTheFirstIsDrawnInASecondPass) {
    IDirect3DTexture9* base = Plain(0xFF808080);
    IDirect3DTexture9* decal = Plain(0x80FF0000);
    Material(0, {base, decal}, {0, 1});
    smPIPE_FACE* f = ViewTriangle({{-1000, -1000, 20000}, {1000, -1000, 20000}, {0, 1000, 20000}}, 0);
    MainPipeline.AttachUV(f, 0, 0, 0, 1, 0, 0, 1);
    const auto& records = Draw();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fvf, 0x2C4u);
    EXPECT_EQ(records[0].stride, 40u);
    EXPECT_EQ(records[0].texture[0], base);
    EXPECT_EQ(records[0].texture[1], nullptr);
    EXPECT_EQ(records[0].renderState[D3DRS_ALPHATESTENABLE], DWORD(TRUE));
    EXPECT_EQ(records[1].texture[0], decal);
    EXPECT_EQ(records[1].stageState[0][D3DTSS_TEXCOORDINDEX], 1u);
    EXPECT_EQ(records[1].stageState[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(records[1].renderState[D3DRS_ALPHABLENDENABLE], DWORD(TRUE));
    EXPECT_EQ(records[1].renderState[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(records[1].renderState[D3DRS_ALPHATESTENABLE], DWORD(FALSE));
    EXPECT_EQ(records[0].vertices, records[1].vertices);
    EXPECT_EQ(flushed, 3);
}

TEST_F(PipelineSubmitTest, ZWriteIsOffForTransparencyAboveTwoTenthsAndBackOnAfterFlush) {
    Material(0, {Plain(0xFFFFFFFF)});
    Material(1, {Plain(0xFFFFFFFF)});
    set.materials[1].transparency = 0.3f;
    MainPipeline.restoreZWriteOnFlush = 1;
    Triangle(0);
    Triangle(1);
    const auto& records = Draw();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].renderState[D3DRS_ZWRITEENABLE], DWORD(TRUE));
    EXPECT_EQ(records[1].renderState[D3DRS_ZWRITEENABLE], DWORD(FALSE));
    DWORD z = 0;
    device.dev->GetRenderState(D3DRS_ZWRITEENABLE, &z);
    EXPECT_EQ(z, DWORD(TRUE));
}

TEST_F(PipelineSubmitTest, AMaterialWithNoLayersDrawsNothing) {
    Material(0, {});
    Triangle(0);
    const auto& records = Draw();
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(flushed, 0);
    EXPECT_EQ(MainPipeline.DrawMaterial(0), 0);
}

TEST_F(PipelineSubmitTest, BlendModesFollowTheMaterial) {
    struct Case {
        int blend;
        DWORD enable, src, dest;
    } cases[] = {{0, FALSE, D3DBLEND_ONE, D3DBLEND_ONE},
                 {1, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                 {3, TRUE, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
                 {4, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                 {6, TRUE, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR}};
    for (const Case& c : cases) {
        MainPipeline.BeginFrame();
        Material(0, {Plain(0xFFFFFFFF)});
        set.materials[0].blendType = c.blend;
        set.materials[0].twoSided = 1;
        Triangle(0);
        const auto& records = Draw();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].renderState[D3DRS_ALPHABLENDENABLE], c.enable) << c.blend;
        EXPECT_EQ(records[0].renderState[D3DRS_SRCBLEND], c.src) << c.blend;
        EXPECT_EQ(records[0].renderState[D3DRS_DESTBLEND], c.dest) << c.blend;
        EXPECT_EQ(records[0].renderState[D3DRS_CULLMODE], DWORD(D3DCULL_NONE));
    }
}

TEST_F(PipelineSubmitTest, ScrollFormsMoveTheTextureWithTheFrameTime) {
    Material(0, {Plain(0xFFFFFFFF)});
    set.materials[0].layerForm[0] = 4; // "FS_SCROLL:"
    Triangle(0);
    MainPipeline.frameTime = 64 * 64; // s = 64 / 256
    const auto& records = Draw();
    ASSERT_EQ(records.size(), 1u);
    float uv[2];
    std::memcpy(uv, records[0].vertices.data() + 32 + 24, 8); // corner 1: (1, 0)
    EXPECT_FLOAT_EQ(uv[0], 1.25f);
    EXPECT_FLOAT_EQ(uv[1], 0.0f);
}

TEST_F(PipelineSubmitTest, AListLargerThanTheVertexBufferIsDrawnInSeveralCalls) {
    std::vector<IDirect3DTexture9*> layers(8, Plain(0xFFFFFFFF));
    Material(0, layers);
    MainPipeline.AllocateBuffers(1);
    MainPipeline.SetMaterials(&set);
    MainPipeline.BeginFrame();
    const int16_t c[4] = {128, 128, 128, 255};
    smPIPE_VERTEX* v0 = MainPipeline.QueueViewVertex(-1000, -1000, 20000, c, 0, 0, 0);
    smPIPE_VERTEX* v1 = MainPipeline.QueueViewVertex(1000, -1000, 20000, c, 0, 0, 0);
    smPIPE_VERTEX* v2 = MainPipeline.QueueViewVertex(0, 1000, 20000, c, 0, 0, 0);
    const int faces = 20000; // 60,000 vertices of 88 bytes: more than 4 MB
    for (int i = 0; i < faces; ++i)
        MainPipeline.QueueViewFace(v0, v1, v2, 0, nullptr);
    const auto& records = Draw();
    const int perCall = TL_VERTEX_BUFFER_SIZE / 88 / 3;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].primitiveCount, UINT(perCall));
    EXPECT_EQ(records[1].primitiveCount, UINT(faces - perCall));
    EXPECT_EQ(flushed, faces * 3);
    MainPipeline.AllocateBuffers(0);
}

// A small textured, lit quad drawn through the whole pipeline into the back buffer.
TEST_F(PipelineSubmitTest, GoldenImageOfALitTexturedQuad) {
    std::vector<uint32_t> checker(16);
    for (int i = 0; i < 16; ++i)
        checker[i] = ((i / 4 + i % 4) & 1) ? 0xFFC0C0C0 : 0xFF404040;
    Material(0, {Texture(4, 4, checker)});
    MainPipeline.SetView(0, 0, -40 * kMap, 0, 0, 0);
    MainPipeline.PushLight(-10 * kMap, 0, 0, 120, 60, 0, 0, 16 * kMap);
    // A square of 20 map units in the plane z = 0, vertices with normals toward the camera.
    const int s = 10 * kMap;
    const int32_t mesh[4][6] = {
        {-s, -s, 0, 0, 0, -256}, {s, -s, 0, 0, 0, -256}, {-s, s, 0, 0, 0, -256}, {s, s, 0, 0, 0, -256}};
    for (const auto& m : mesh)
        ASSERT_NE(MainPipeline.QueueVertex(m, 0), nullptr);
    // Counter-clockwise on the screen: the material's one-sided culling keeps them.
    const uint16_t a[3] = {0, 1, 2}, b[3] = {1, 3, 2};
    smPIPE_FACE* f1 = MainPipeline.QueueFace(a, 0, nullptr);
    smPIPE_FACE* f2 = MainPipeline.QueueFace(b, 0, nullptr);
    MainPipeline.AttachUV(f1, 0, 0, 1, 1, 1, 0, 0);
    MainPipeline.AttachUV(f2, 0, 1, 1, 1, 0, 0, 0);
    device.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    device.Clear(0xFF000020);
    device.dev->BeginScene();
    MainPipeline.ClipAndSort();
    MainPipeline.ShadeVertices(1);
    EXPECT_EQ(MainPipeline.Flush(), 6);
    device.dev->EndScene();
    // Corners stay clear; the lit left half is redder than the right.
    EXPECT_EQ(device.Pixel(0, 0), 0xFF000020u);
    EXPECT_EQ(device.Pixel(63, 63), 0xFF000020u);
    const uint32_t left = device.Pixel(22, 32), right = device.Pixel(41, 32);
    EXPECT_GT((left >> 16) & 255, (right >> 16) & 255);
    EXPECT_LT(device.CountPixels(0xFF000020u), 64 * 64 - 1500);
    // The golden image at the texel centres of the 4 x 4 checker on the screen (away from texel
    // edges, so that the rasterizer's sampling rules at a boundary do not matter).
    const int at[4] = {16, 27, 37, 48};
    const uint32_t golden[4][4] = {{0xff3f3c34, 0xffb2ad9c, 0xff393834, 0xffa1a09c},
                                   {0xffbbb49c, 0xff3c3a34, 0xffaaa79c, 0xff363634},
                                   {0xff3f3c34, 0xffb2ad9c, 0xff393834, 0xffa1a09c},
                                   {0xffbbb49c, 0xff3c3a34, 0xffaaa79c, 0xff363634}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const uint32_t got = device.Pixel(at[c], at[r]);
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_NEAR(int((got >> shift) & 255), int((golden[r][c] >> shift) & 255), 3)
                    << "texel " << c << "," << r << " channel " << shift / 8;
        }
}

} // namespace
} // namespace pipeline_test
