/*
 * Runs small hand-made scenes through MainPipeline on a Direct3D 9 device and checks the draw
 * calls or pixels that come out. Most tests fill the fixture's material set, queue triangles
 * already in view space, let one helper clip, shade and flush them, and compare the recorded
 * textures, render states and raw vertex bytes. The golden image test queues a world-space mesh
 * with a light instead and reads the back buffer. Device state and the material set carry over
 * between the cases of a table, so each case starts a new frame before it queues its faces.
 */
#include "pipeline_fixture.h"

#include <cstring>

namespace pipeline_test {
namespace {

class PipelineSubmitTest : public PipelineFixture {
  protected:
    // One visible triangle of a material, clipped, shaded and chained.
    void Triangle(int material) {
        // At depth 20000 a side plane is reached only when twice |x| comes to 20000, so these
        // corners lie well inside. The triangle is not cut and adds exactly 3 vertices to the
        // flushed count.
        ViewTriangle({{-1000, -1000, 20000}, {1000, -1000, 20000}, {0, 1000, 20000}}, material);
    }
    // Runs the three stages in the order they depend on each other: clipping and chaining by
    // material, shading, then the flush that issues the draw calls. The result is a reference to
    // the device's own record list, so read it before the next call to Draw.
    const std::vector<plat::D3D9DrawRecord>& Draw() {
        // Recording stays on when Draw returns. Tests that call Draw once per case expect only
        // that case's records, so they count on this call starting an empty list.
        plat::D3D9SetRecording(device.dev, true);
        MainPipeline.ClipAndSort();
        MainPipeline.ShadeVertices(0);
        // Kept in a member because the return value is taken by the records. It counts vertices,
        // not faces or calls.
        flushed = MainPipeline.Flush();
        return plat::D3D9Records(device.dev);
    }
    // Stops the recording while the fixture's device still exists; the base TearDown must come
    // last.
    void TearDown() override {
        plat::D3D9SetRecording(device.dev, false);
        PipelineFixture::TearDown();
    }
    int flushed = 0;
};

TEST_F(PipelineSubmitTest, OpaqueInFirstMetOrderTranslucentReversedRenderLatterLast) {
    IDirect3DTexture9* t[6];
    // One texture per material, so the texture pointer in a record tells which material was drawn.
    for (int i = 0; i < 6; ++i)
        t[i] = Plain(0xFF000000u | uint32_t(i));
    for (int i = 0; i < 6; ++i)
        Material(i, {t[i]});
    set.materials[2].transparency = 0.5f; // translucent, met first
    set.materials[4].hasOpacityMap = 1;   // translucent, met second
    set.materials[0].useFlags = sMATS_RENDER_LATTER;
    // The order of queueing is the order in which materials are met. It differs from the index
    // order, so a sort by index would not pass.
    for (int m : {0, 3, 2, 1, 4, 5})
        Triangle(m);
    const auto& records = Draw();
    ASSERT_EQ(records.size(), 6u);
    // Met order is 0, 3, 2, 1, 4, 5. The opaque ones keep it (3, 1, 5), the translucent 2 and 4
    // come out reversed (4, 2), and material 0 waits until the end.
    const int expected[6] = {3, 1, 5, 4, 2, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(records[i].texture[0], t[expected[i]]) << i;
        EXPECT_EQ(records[i].primitiveCount, 1u);
        // Transformed position, diffuse, specular and one texture coordinate pair: 0x004 + 0x040 +
        // 0x080 + 0x100. The stride follows as 16 + 4 + 4 + 8 = 32 bytes, which the byte offsets
        // in the tests below rely on.
        EXPECT_EQ(records[i].fvf, 0x1C4u);
        EXPECT_EQ(records[i].stride, 32u);
    }
    EXPECT_EQ(flushed, 18);
}

// The deferred list holds 1024 "render_latter:" materials; the ones met after it is full are
// drawn at once, and the waiting ones after every other material, in the order they were met.
TEST_F(PipelineSubmitTest, RenderLatterMaterialsPastTheDeferredListAreDrawnAtOnce) {
    // Three more than the list holds, so both paths run: 1024 materials wait and 3 are drawn at
    // once.
    const int n = PIPE_DEFERRED_MAX + 3;
    smMTRL_SET big(n);
    Material(0, {Plain(0xFFFFFFFF)});
    for (int m = 0; m < n; ++m) {
        // Every copy shares one texture, so here the texture cannot identify the draw call; the
        // position has to.
        big.materials[m] = set.materials[0];
        big.materials[m].useFlags = sMATS_RENDER_LATTER;
    }
    MainPipeline.SetMaterials(&big);
    MainPipeline.BeginFrame();
    // Each material's triangle sits 8 units further right, so a draw call tells its material.
    for (int m = 0; m < n; ++m)
        ViewTriangle({{8 * m, 0, 20000}, {8 * m + 1000, 0, 20000}, {8 * m, 1000, 20000}}, m);
    const auto& records = Draw();
    ASSERT_EQ(records.size(), size_t(n));
    // Vertices 0 and 3 are the first corners of materials 0 and 1. If the projection put them on
    // the same sx, the comparisons below would hold for a wrong order too.
    ASSERT_NE(MainPipeline.vertices[0].sx, MainPipeline.vertices[3].sx); // the triangles are told apart
    std::vector<int> expected;
    // With 1024 places the expected order is 1024, 1025, 1026, then 0 to 1023.
    for (int m = PIPE_DEFERRED_MAX; m < n; ++m)
        expected.push_back(m);
    for (int m = 0; m < PIPE_DEFERRED_MAX; ++m)
        expected.push_back(m);
    for (size_t i = 0; i < records.size(); ++i) {
        float sx;
        // The recorded vertices are raw bytes and sx is the first float of each one. Exact
        // equality is right because the value is compared with the pipeline's own projected
        // vertex, not with one computed here.
        std::memcpy(&sx, records[i].vertices.data(), sizeof sx);
        ASSERT_EQ(sx, MainPipeline.vertices[3 * expected[i]].sx) << i;
    }
    EXPECT_EQ(flushed, 3 * n);
    // big is a local of this test, so the fixture's set is put back before big is destroyed.
    MainPipeline.SetMaterials(&set);
}

// A frame-animated material draws, on stage 0, its fixed frame or the frame the clock gives; its
// alpha test follows that frame. Any other kind of animation leaves the stages as they were.
TEST_F(PipelineSubmitTest, AFrameAnimatedMaterialDrawsTheFrameOfTheClock) {
    Material(0, {Plain(0xFFFFFFFF)});
    smMTRL& m = set.materials[0];
    IDirect3DTexture9* frames[4];
    for (int i = 0; i < 4; ++i) {
        frames[i] = Plain(0xFF000010u | uint32_t(i));
        char name[32];
        std::snprintf(name, sizeof(name), "pipetest_frame_%d.bmp", i);
        smTEXTURE_ENTRY* e = TextureList.Add(name, nullptr);
        e->texture = frames[i];
        // Only frame 2 has alpha, so the alpha test may be on only in the case that shows frame 2.
        e->hasAlpha = i == 2 ? 1 : 0;
        entries.push_back(e);
        // The material names its frames by slot in TextureList, not by texture pointer, so each
        // texture needs an entry in the list first.
        m.frames[i] = TextureList.SlotOf(e);
    }
    m.frameCount = 4;
    // The clock's frame is (time >> 6) & 3: a time of 64 * 5 gives 5, and 5 & 3 is frame 1.
    m.frameMask = 3;
    m.frameShift = 6;
    // In the fixed frame case the mode itself is the frame number: 3 wins although the clock at 64
    // * 2 would give 2. The last case expects frames[3] only because the case before it left that
    // texture on stage 0, so these two must stay in this order.
    struct Case {
        const char* what;
        int animated, mode;
        uint32_t time;
        IDirect3DTexture9* texture;
        DWORD alphaTest;
    } cases[] = {
        {"the clock at 0", 1, MTRL_FRAME_CLOCK, 0, frames[0], FALSE},
        {"the clock wraps by the mask", 1, MTRL_FRAME_CLOCK, 64 * 5, frames[1], FALSE},
        {"a frame with alpha", 1, MTRL_FRAME_CLOCK, 64 * 2, frames[2], TRUE},
        {"a fixed frame", 1, 3, 64 * 2, frames[3], FALSE},
        {"another animation keeps the stages", 2, 0, 0, frames[3], FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainPipeline.BeginFrame();
        m.animated = c.animated;
        m.frameMode = c.mode;
        Triangle(0);
        // Set after the face is queued and still effective, since the frame is chosen while
        // drawing.
        MainPipeline.frameTime = c.time;
        const auto& records = Draw();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].texture[0], c.texture);
        EXPECT_EQ(records[0].renderState[D3DRS_ALPHATESTENABLE], c.alphaTest);
        EXPECT_EQ(records[0].stageState[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
    }
}

TEST_F(PipelineSubmitTest, AnAlphaLayerBeyondTheFirstIsDrawnInASecondPass) {
    IDirect3DTexture9* base = Plain(0xFF808080);
    IDirect3DTexture9* decal = Plain(0x80FF0000);
    // The second list marks the decal as an alpha layer, which is what moves it out of the first
    // pass.
    Material(0, {base, decal}, {0, 1});
    smPIPE_FACE* f = ViewTriangle({{-1000, -1000, 20000}, {1000, -1000, 20000}, {0, 1000, 20000}}, 0);
    // ViewTriangle has already attached one coordinate pair; this adds the pair for the decal.
    MainPipeline.AttachUV(f, 0, 0, 0, 1, 0, 0, 1);
    const auto& records = Draw();
    ASSERT_EQ(records.size(), 2u);
    // Two coordinate pairs instead of one: 0x200 replaces 0x100 and the stride grows by 8 bytes to
    // 40.
    EXPECT_EQ(records[0].fvf, 0x2C4u);
    EXPECT_EQ(records[0].stride, 40u);
    EXPECT_EQ(records[0].texture[0], base);
    EXPECT_EQ(records[0].texture[1], nullptr);
    EXPECT_EQ(records[0].renderState[D3DRS_ALPHATESTENABLE], DWORD(TRUE));
    EXPECT_EQ(records[1].texture[0], decal);
    // The decal is bound to stage 0 in this pass but reads coordinate pair 1. That lets both
    // passes draw the same vertices, as the comparison of the vertex bytes below confirms.
    EXPECT_EQ(records[1].stageState[0][D3DTSS_TEXCOORDINDEX], 1u);
    EXPECT_EQ(records[1].stageState[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(records[1].renderState[D3DRS_ALPHABLENDENABLE], DWORD(TRUE));
    EXPECT_EQ(records[1].renderState[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(records[1].renderState[D3DRS_ALPHATESTENABLE], DWORD(FALSE));
    EXPECT_EQ(records[0].vertices, records[1].vertices);
    // The triangle's vertices count once, although two passes draw them.
    EXPECT_EQ(flushed, 3);
}

TEST_F(PipelineSubmitTest, ZWriteIsOffForTransparencyAboveTwoTenthsAndBackOnAfterFlush) {
    Material(0, {Plain(0xFFFFFFFF)});
    Material(1, {Plain(0xFFFFFFFF)});
    set.materials[1].transparency = 0.3f;
    // Asks Flush to turn depth writes on again at its end. Material 1 is drawn last with them off,
    // so without this the state read back below would stay FALSE.
    MainPipeline.restoreZWriteOnFlush = 1;
    Triangle(0);
    Triangle(1);
    const auto& records = Draw();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].renderState[D3DRS_ZWRITEENABLE], DWORD(TRUE));
    EXPECT_EQ(records[1].renderState[D3DRS_ZWRITEENABLE], DWORD(FALSE));
    // Starts at 0 so that the TRUE expected below can only come from the device.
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
    // Drawing the material directly, outside Flush, must also report no vertices.
    EXPECT_EQ(MainPipeline.DrawMaterial(0), 0);
}

TEST_F(PipelineSubmitTest, BlendModesFollowTheMaterial) {
    // The last two rows have equal expectations on purpose and must stay adjacent: mode 7 sets
    // nothing, so it can only show what mode 6 left on the device.
    struct Case {
        int blend;
        DWORD enable, src, dest;
    } cases[] = {{0, FALSE, D3DBLEND_ONE, D3DBLEND_ONE},
                 {1, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                 {2, TRUE, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
                 {3, TRUE, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
                 {4, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                 {5, TRUE, D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
                 {6, TRUE, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
                 // An unknown mode leaves the states of the row before.
                 {7, TRUE, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR}};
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
    // 4096 >> 6 is 64, and 64 & 255 over 256 gives s = 0.25, so u goes from 1 to 1.25.
    MainPipeline.frameTime = 64 * 64; // s = 64 / 256
    const auto& records = Draw();
    ASSERT_EQ(records.size(), 1u);
    float uv[2];
    // Skips corner 0 (32 bytes), then the position (16) and the two colours (8) of corner 1.
    std::memcpy(uv, records[0].vertices.data() + 32 + 24, 8); // corner 1: (1, 0)
    EXPECT_FLOAT_EQ(uv[0], 1.25f);
    EXPECT_FLOAT_EQ(uv[1], 0.0f);
}

// Corner 1 of the triangle has u = 1; each form moves it by its own multiple of the scroll.
TEST_F(PipelineSubmitTest, EveryCoordinateFormMovesUByItsOwnScroll) {
    // With a time of 64 * 64, s is 0.25 and forms 6 to 14 add (form - 4) * s: form 9 gives 1 + 5 *
    // 0.25 = 2.25. Forms 15 to 18 take the count modulo 512, 1024, 2048 and 4096 but divide by one
    // less: 5000 & 1023 is 904, over 1023. Forms 0 to 3 leave u alone.
    struct Case {
        int forms[2];
        uint32_t frameTime;
        float u[2];
    } cases[] = {
        {{0, 0}, 64 * 64, {1.0f, 1.0f}},
        {{1, 3}, 64 * 64, {1.0f, 1.0f}},
        {{6, 14}, 64 * 64, {1.5f, 3.5f}}, // "FS_SCROLL2:" 2 s, "FS_SCROLL10:" 10 s
        {{2, 7}, 64 * 64, {1.0f, 1.75f}},
        {{8, 9}, 64 * 64, {2.0f, 2.25f}},
        {{10, 11}, 64 * 64, {2.5f, 2.75f}},
        {{12, 13}, 64 * 64, {3.0f, 3.25f}},
        {{16, 0}, 64 * 5000, {1.0f + 904.0f / 1023.0f, 1.0f}},
        {{17, 0}, 64 * 5000, {1.0f + 904.0f / 2047.0f, 1.0f}},
        // Mend: a form no keyword makes keeps the face's own pair.
        {{19, -1}, 64 * 64, {1.0f, 1.0f}},
        {{15, 0}, 64 * 600, {1.0f + 88.0f / 511.0f, 1.0f}},
        {{18, 0}, 64 * 5000, {1.0f + 904.0f / 4095.0f, 1.0f}},
        // The slow fraction replaces s for the rest of the build: the next layer's plain scroll
        // takes 600 AND 1023 over 1023, not 600 AND 255 over 256.
        {{16, 4}, 64 * 600, {1.0f + 600.0f / 1023.0f, 1.0f + 600.0f / 1023.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forms[0] << " " << c.forms[1]);
        MainPipeline.BeginFrame();
        // Neither layer is marked as alpha, so both go into one draw call and each vertex holds
        // two pairs.
        Material(0, {Plain(0xFFFFFFFF), Plain(0xFFFFFFFF)});
        set.materials[0].layerForm[0] = c.forms[0];
        set.materials[0].layerForm[1] = c.forms[1];
        smPIPE_FACE* f = ViewTriangle({{-1000, -1000, 20000}, {1000, -1000, 20000}, {0, 1000, 20000}}, 0);
        MainPipeline.AttachUV(f, 0, 0, 0, 1, 0, 0, 1);
        MainPipeline.frameTime = c.frameTime;
        const auto& records = Draw();
        ASSERT_EQ(records.size(), 1u);
        float uv[4];
        // Reads both pairs at once: uv[0] and uv[1] belong to layer 0, uv[2] and uv[3] to layer 1.
        // The stride is 40 here, not 32.
        std::memcpy(uv, records[0].vertices.data() + 40 + 24, 16); // corner 1
        EXPECT_NEAR(uv[0], c.u[0], 1e-5);
        EXPECT_NEAR(uv[2], c.u[1], 1e-5);
        EXPECT_FLOAT_EQ(uv[1], 0.0f);
    }
}

// The reflection form maps the view direction mirrored at the normal: at p = (300, 0, 1000) map
// units, e = p / 1044.03; a normal toward the camera keeps e.x, one pointing left mirrors it.
TEST_F(PipelineSubmitTest, TheReflectionFormMirrorsTheViewDirectionAtTheNormal) {
    // u is 0.5 + 0.5 * r.x for the mirrored direction r. Here e.x is 300 / 1044.03 = 0.287, so a
    // kept sign gives about 0.644 and a flipped one about 0.356. v stays at 0.5 because y is 0.
    struct Case {
        const char* what;
        int tip[3]; // normal tip minus position
        float u, v;
    } cases[] = {
        {"toward the camera", {0, 0, -32767}, 0.5f + 0.5f * 300.0f / 1044.0307f, 0.5f},
        {"to the left", {-32767, 0, 0}, 0.5f - 0.5f * 300.0f / 1044.0307f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainPipeline.BeginFrame();
        Material(0, {Plain(0xFFFFFFFF)});
        set.materials[0].layerForm[0] = 5; // "FS_REFLEX:"
        const int16_t grey[4] = {128, 128, 128, 255};
        const int x = 300 * kMap, z = 1000 * kMap;
        // A normal is passed as the position of its tip, so the offset is added to the corner.
        // Only corner 0 gets a meaningful one, as only its coordinates are read.
        smPIPE_VERTEX* v[3] = {
            MainPipeline.QueueViewVertex(x, 0, z, grey, x + c.tip[0], c.tip[1], z + c.tip[2]),
            MainPipeline.QueueViewVertex(x + 1000, 0, z, grey, 0, 0, 0),
            MainPipeline.QueueViewVertex(x, 1000, z, grey, 0, 0, 0)};
        smPIPE_FACE* f = MainPipeline.QueueViewFace(v[0], v[1], v[2], 0, nullptr);
        MainPipeline.AttachUV(f, 0, 0, 0, 1, 0, 0, 1);
        const auto& records = Draw();
        ASSERT_EQ(records.size(), 1u);
        float uv[2];
        std::memcpy(uv, records[0].vertices.data() + 24, 8); // corner 0
        EXPECT_NEAR(uv[0], c.u, 1e-5);
        EXPECT_NEAR(uv[1], c.v, 1e-5);
    }
}

// The corners' colours by builder: self-lit is full colour without specular; a material with a
// second pass thins the alpha of corners beyond the fog start to a / 3 + a / 2.
TEST_F(PipelineSubmitTest, CornerColoursFollowTheBuilderAndTheDistance) {
    // The two depths one unit apart pin the limit: at exactly 1152 map units alpha stays 255, one
    // unit beyond it is thinned. Both divisions are on integers: 255 / 3 + 255 / 2 = 85 + 127 =
    // 212.
    struct Case {
        const char* what;
        float selfIllum;
        bool alphaLayer;
        int z;
        uint8_t diffuse[4], specular[4];
    } cases[] = {
        {"plain", 0.0f, false, 20000, {128, 128, 128, 255}, {0, 0, 0, 0}},
        {"self-lit", 0.5f, false, 20000, {255, 255, 255, 255}, {0, 0, 0, 0}},
        {"second pass, near", 0.0f, true, 1152 * kMap, {128, 128, 128, 255}, {0, 0, 0, 0}},
        {"second pass, beyond the fog start",
         0.0f,
         true,
         1152 * kMap + 1,
         {128, 128, 128, 212},
         {0, 0, 0, 0}},
        {"plain, beyond the fog start", 0.0f, false, 1152 * kMap + 1, {128, 128, 128, 255}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainPipeline.BeginFrame();
        if (c.alphaLayer)
            Material(0, {Plain(0xFFFFFFFF), Plain(0x80FFFFFF)}, {0, 1});
        else
            Material(0, {Plain(0xFFFFFFFF)});
        set.materials[0].selfIllum = c.selfIllum;
        const int16_t grey[4] = {128, 128, 128, 255};
        smPIPE_VERTEX* v[3] = {MainPipeline.QueueViewVertex(0, 0, c.z, grey, 0, 0, 0),
                               MainPipeline.QueueViewVertex(1000, 0, c.z, grey, 0, 0, 0),
                               MainPipeline.QueueViewVertex(0, 1000, c.z, grey, 0, 0, 0)};
        smPIPE_FACE* f = MainPipeline.QueueViewFace(v[0], v[1], v[2], 0, nullptr);
        MainPipeline.AttachUV(f, 0, 0, 0, 1, 0, 0, 1);
        if (c.alphaLayer) MainPipeline.AttachUV(f, 0, 0, 0, 1, 0, 0, 1);
        const auto& records = Draw();
        // The number of records varies, since an alpha layer adds a second pass. Both passes share
        // their vertices, so the first record is enough.
        ASSERT_FALSE(records.empty());
        uint8_t colours[8];
        // The two colours follow the 16 bytes of position. A D3DCOLOR lies in memory as blue,
        // green, red, alpha, so index 3 is the alpha.
        std::memcpy(colours, records[0].vertices.data() + 16, 8); // corner 0
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(colours[i], c.diffuse[i]) << i;
            EXPECT_EQ(colours[4 + i], c.specular[i]) << i;
        }
    }
}

TEST_F(PipelineSubmitTest, AListLargerThanTheVertexBufferIsDrawnInSeveralCalls) {
    // Eight coordinate pairs make the vertex 16 + 8 + 8 * 8 = 88 bytes.
    std::vector<IDirect3DTexture9*> layers(8, Plain(0xFFFFFFFF));
    Material(0, layers);
    MainPipeline.AllocateBuffers(1);
    MainPipeline.SetMaterials(&set);
    MainPipeline.BeginFrame();
    const int16_t c[4] = {128, 128, 128, 255};
    // All the faces share these three vertices, so the vertex queue stays nearly empty; the flush
    // writes out three vertices for every face.
    smPIPE_VERTEX* v0 = MainPipeline.QueueViewVertex(-1000, -1000, 20000, c, 0, 0, 0);
    smPIPE_VERTEX* v1 = MainPipeline.QueueViewVertex(1000, -1000, 20000, c, 0, 0, 0);
    smPIPE_VERTEX* v2 = MainPipeline.QueueViewVertex(0, 1000, 20000, c, 0, 0, 0);
    const int faces = 20000; // 60,000 vertices of 88 bytes: more than 4 MB
    for (int i = 0; i < faces; ++i)
        MainPipeline.QueueViewFace(v0, v1, v2, 0, nullptr);
    const auto& records = Draw();
    // Dividing by 88 first and then by 3 keeps whole triangles in a call. For a buffer of 4 MB
    // that is 4194304 / 88 = 47662 vertices, or 15887 faces, which leaves 4113 for the second
    // call.
    const int perCall = TL_VERTEX_BUFFER_SIZE / 88 / 3;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].primitiveCount, UINT(perCall));
    EXPECT_EQ(records[1].primitiveCount, UINT(faces - perCall));
    EXPECT_EQ(flushed, faces * 3);
    // Undoes the AllocateBuffers(1) above, so the pipeline does not keep this test's setting.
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
    // Coordinates go by position, so the corners the two faces share agree: vertex 1 has (1, 1)
    // and vertex 2 has (0, 0) in both. v is 0 at the upper edge, where y is +s.
    MainPipeline.AttachUV(f1, 0, 0, 1, 1, 1, 0, 0);
    MainPipeline.AttachUV(f2, 0, 1, 1, 1, 0, 0, 0);
    device.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    device.Clear(0xFF000020);
    device.dev->BeginScene();
    MainPipeline.ClipAndSort();
    // Draw is not used here because it passes 0 to this stage, while the lit scene passes 1 and
    // needs its own clear and scene calls.
    MainPipeline.ShadeVertices(1);
    EXPECT_EQ(MainPipeline.Flush(), 6);
    device.dev->EndScene();
    // Corners stay clear; the lit left half is redder than the right.
    EXPECT_EQ(device.Pixel(0, 0), 0xFF000020u);
    EXPECT_EQ(device.Pixel(63, 63), 0xFF000020u);
    // Columns 22 and 41 mirror each other about the middle of the 64 pixel wide image.
    const uint32_t left = device.Pixel(22, 32), right = device.Pixel(41, 32);
    EXPECT_GT((left >> 16) & 255, (right >> 16) & 255);
    // More than 1500 pixels must differ from the clear colour, so the quad really covers its area.
    EXPECT_LT(device.CountPixels(0xFF000020u), 64 * 64 - 1500);
    // The golden image at the texel centres of the 4 x 4 checker on the screen (away from texel
    // edges, so that the rasterizer's sampling rules at a boundary do not matter).
    const int at[4] = {16, 27, 37, 48};
    // The light is level with the quad's middle, so upper and lower corners are lit alike and the
    // shade depends only on the column. Red falls from left to right among texels of one kind (3f
    // to 39, b2 to a1), while blue stays at 34 or 9c.
    const uint32_t golden[4][4] = {{0xff3f3c34, 0xffb2ad9c, 0xff393834, 0xffa1a09c},
                                   {0xffbbb49c, 0xff3c3a34, 0xffaaa79c, 0xff363634},
                                   {0xff3f3c34, 0xffb2ad9c, 0xff393834, 0xffa1a09c},
                                   {0xffbbb49c, 0xff3c3a34, 0xffaaa79c, 0xff363634}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const uint32_t got = device.Pixel(at[c], at[r]);
            // Compares blue, green and red and leaves out alpha. The casts to int matter, as a
            // difference of unsigned values would wrap when the pixel is darker than the golden
            // one.
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_NEAR(int((got >> shift) & 255), int((golden[r][c] >> shift) & 255), 3)
                    << "texel " << c << "," << r << " channel " << shift / 8;
        }
}

} // namespace
} // namespace pipeline_test
