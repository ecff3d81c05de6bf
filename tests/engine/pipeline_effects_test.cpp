/*
 * Checks the extras the pipeline draws beside plain faces: billboards, screen rectangles, blinking
 * colours, a shine layer, an outline, fading lights, glow sprites and the clear colour. Quads are
 * read straight from the buffers of the global MainPipeline. The draw tests queue a triangle,
 * switch recording on, run ClipAndSort, ShadeVertices and Flush in that order, then inspect the
 * recorded states and vertex bytes. Lights and sprites are started, stepped and looked up in
 * global slot arrays, so the class clears those arrays after a test.
 */
#include "pipeline_fixture.h"
#include "support/guards.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace pipeline_test {
namespace {

class PipelineEffectsTest : public PipelineFixture {
  protected:
    // Runs before the base TearDown, which releases the test's textures. The tests put pointers to
    // local smTEXTURE_ENTRY objects into RenderEffectSlots, and those locals are gone by now, so
    // the slots are nulled and selecting -1 clears the current effect too. Recording goes off here
    // because some tests end with it on.
    void TearDown() override {
        plat::D3D9SetRecording(device.dev, false);
        for (smTEXTURE_ENTRY*& e : RenderEffectSlots)
            e = nullptr;
        SelectRenderEffect(-1, 0);
        ClearFadingLights();
        ClearGlowSprites();
        PipelineFixture::TearDown();
    }
    testing_support::ScopedValue<int> cursorGuard_{GlowSpriteCursor};
    testing_support::ScopedValue<int> sequenceGuard_{GlowSpriteSequence};
    // A billboard on the view axis, 512 wide and 1024 high, showing the whole texture of material
    // 0 with alpha 255. Its red, green and blue differ (10, 20, 30), so a swapped channel shows
    // up.
    smBILLBOARD Board(int z) {
        return smBILLBOARD{0, 0, z, 2 * kMap, 4 * kMap, 0.0f, 1.0f, 0.0f, 1.0f, 0, 255, 10, 20, 30};
    }
};

// Depth decides: 30 map units (7680) is refused and leaves no vertices behind, 40 (10240) is
// queued. The queued quad sits 6144 units nearer than asked, 10240 - 6144 = 4096.
TEST_F(PipelineEffectsTest, BillboardsTooNearTheCameraAreRefused) {
    smBILLBOARD near = Board(30 * kMap);
    EXPECT_EQ(MainPipeline.QueueBillboard(&near), nullptr);
    EXPECT_EQ(MainPipeline.vertexCount, 0);
    smBILLBOARD ok = Board(40 * kMap);
    smPIPE_FACE* f = MainPipeline.QueueBillboard(&ok);
    ASSERT_NE(f, nullptr);
    // The pointer returned is the second face of the quad, so the first face is the one before it.
    EXPECT_EQ(f, &MainPipeline.faces[1]);
    const smPIPE_VERTEX& v0 = MainPipeline.vertices[0];
    EXPECT_EQ(v0.z, 4096);
    EXPECT_EQ(v0.x, -kMap);
    EXPECT_EQ(v0.y, -2 * kMap);
    EXPECT_EQ(v0.colour[0], 30);
    EXPECT_EQ(v0.colour[2], 10);
    // Face 1's corners (V0, V1, V2) take (u0, v1), (u1, v1), (u0, v0).
    EXPECT_FLOAT_EQ(MainPipeline.faces[0].uv->u[1], 1.0f);
    EXPECT_FLOAT_EQ(MainPipeline.faces[0].uv->v[0], 1.0f);
}

// An angle of 4096 is a full turn, so 1024 is a quarter. The corner starts at (-256, -512) and
// lands at (512 x 255 >> 8, -256 x 255 >> 8) = (510, -255), slightly short of the exact (512,
// -256).
TEST_F(PipelineEffectsTest, AQuarterTurnMovesTheBottomLeftCorner) {
    smBILLBOARD bb = Board(100 * kMap);
    ASSERT_NE(MainPipeline.QueueBillboardRotated(&bb, 1024), nullptr);
    const int hw = bb.width >> 1, hh = bb.height >> 1;
    // The table's quarter-turn values are 65535 >> 8 = 255 and 0: nearly (+hh, -hw).
    EXPECT_EQ(MainPipeline.vertices[0].x, (hh * 255) >> 8);
    EXPECT_EQ(MainPipeline.vertices[0].y, (-hw * 255) >> 8);
}

// A rectangle is given in pixels and skips the projection, so its last corner is (10 + 30, 20 +
// 40) = (40, 60) and the depth 2048 becomes 0.5. Alpha 0x180 keeps its low byte 0x80, and diffuse
// blue is 255 although the colour fields are zero.
TEST_F(PipelineEffectsTest, ScreenRectanglesAreQueuedOnTheScreen) {
    smBILLBOARD r{10, 20, 2048, 30, 40, 0.0f, 1.0f, 0.0f, 1.0f, 0, 0x180, 0, 0, 0};
    ASSERT_NE(MainPipeline.QueueScreenRect(&r), nullptr);
    const smPIPE_VERTEX& br = MainPipeline.vertices[3];
    EXPECT_FLOAT_EQ(br.sx, 40.0f);
    EXPECT_FLOAT_EQ(br.sy, 60.0f);
    EXPECT_FLOAT_EQ(br.sz, 0.5f);
    EXPECT_EQ(br.diffuse[3], 0x80);
    EXPECT_EQ(br.diffuse[0], 255);
    EXPECT_EQ(MainPipeline.faces[1].flags, 0u);
}

// The two faces of a quad: which corners, in which order, with which texture pairs.
TEST_F(PipelineEffectsTest, QuadFacesTakeTheirCornersAndPairsInOrder) {
    // Four different values that a float holds exactly, so a swapped or repeated coordinate cannot
    // match by chance.
    const float u0 = 0.125f, u1 = 0.875f, v0 = 0.25f, v1 = 0.75f;
    struct Face {
        int corner[3];
        float u[3], v[3];
    };
    struct Case {
        const char* what;
        bool screen;
        Face faces[2];
    } cases[] = {
        // A billboard's V0 is its bottom-left corner (y grows upward).
        {"billboard",
         false,
         {{{0, 1, 2}, {u0, u1, u0}, {v1, v1, v0}}, {{1, 3, 2}, {u1, u1, u0}, {v1, v0, v0}}}},
        // A screen rectangle's first corner is its top-left one (y grows downward).
        {"screen rectangle",
         true,
         {{{0, 1, 2}, {u0, u1, u0}, {v0, v0, v1}}, {{1, 3, 2}, {u1, u1, u0}, {v0, v1, v1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the buffers over, because the checks below count faces and vertices from 0.
        MainPipeline.BeginFrame();
        smBILLBOARD bb = Board(100 * kMap);
        if (c.screen) bb = smBILLBOARD{10, 20, 2048, 30, 40, 0.0f, 0.0f, 0.0f, 0.0f, 3, 0x80, 0, 0, 0};
        bb.u0 = u0;
        bb.u1 = u1;
        bb.v0 = v0;
        bb.v1 = v1;
        bb.material = 3;
        smPIPE_FACE* last = c.screen ? MainPipeline.QueueScreenRect(&bb) : MainPipeline.QueueBillboard(&bb);
        ASSERT_EQ(last, &MainPipeline.faces[1]);
        for (int n = 0; n < 2; ++n) {
            const smPIPE_FACE& f = MainPipeline.faces[n];
            EXPECT_EQ(f.material, 3);
            ASSERT_NE(f.uv, nullptr);
            EXPECT_EQ(f.uv->next, nullptr);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(f.v[k], &MainPipeline.vertices[c.faces[n].corner[k]]) << n << k;
                EXPECT_FLOAT_EQ(f.uv->u[k], c.faces[n].u[k]) << n << k;
                EXPECT_FLOAT_EQ(f.uv->v[k], c.faces[n].v[k]) << n << k;
            }
        }
        const smPIPE_VERTEX* v = MainPipeline.vertices;
        if (c.screen) {
            const float x[4] = {10, 40, 10, 40}, y[4] = {20, 20, 60, 60};
            for (int i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(v[i].sx, x[i]) << i;
                EXPECT_FLOAT_EQ(v[i].sy, y[i]) << i;
                EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
                EXPECT_EQ(v[i].clipFlags, 0u);
                EXPECT_EQ(std::memcmp(v[i].specular, "\0\0\0\0", 4), 0);
            }
        } else {
            const int hw = bb.width >> 1, hh = bb.height >> 1;
            const int x[4] = {-hw, hw, -hw, hw}, y[4] = {-hh, -hh, hh, hh};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(v[i].x, x[i]) << i;
                EXPECT_EQ(v[i].y, y[i]) << i;
                EXPECT_EQ(v[i].z, 100 * kMap - 6144) << i;
            }
        }
    }
}

// Shift 9 makes half a cycle 512 ticks. Red falls through the first half and rises through the
// second: 511 x 255 >> 9 = 254 at clock 0, and 256 x 255 >> 9 = 127 at 768. The value therefore
// repeats across both turning points, 511 to 512 and 1023 to 1024.
TEST_F(PipelineEffectsTest, BlinkColourRisesAndFallsWithTheGameClock) {
    struct Case {
        DWORD clock;
        int16_t red;
    } cases[] = {{0, 254}, {511, 0}, {512, 0}, {768, 127}, {1023, 254}, {1024, 254}};
    testing_support::ScopedValue keepClock(GameClock);
    for (const Case& c : cases) {
        GameClock = c.clock;
        int16_t out[4];
        BlinkColor(out, 1.0f, 0.5f, 0.0f, 9);
        EXPECT_EQ(out[2], c.red) << c.clock;
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[3], 0);
    }
}

// A shift beyond a blinking material's 9..16 (a wind kind, a damaged file) blinks as shift 16.
TEST_F(PipelineEffectsTest, ABlinkShiftBeyondItsRangeIsKeptInIt) {
    testing_support::ScopedValue keepClock(GameClock);
    // A shift count taken modulo 32 would turn 0x20 into 0 and give red 0, so the expected 254
    // tells the two apart. For 0x200 the clock is halfway down: (65535 - 32768) x 255 >> 16 = 127.
    // For -3 the result at clock 0 is 0, not the 254 of shift 16.
    struct Case {
        int shift;
        DWORD clock;
        int16_t red;
    } cases[] = {{16, 0, 254}, {0x20, 0, 254}, {0x200, 32768, (32767 * 255) >> 16}, {-3, 0, 0}};
    for (const Case& c : cases) {
        GameClock = c.clock;
        int16_t out[4];
        BlinkColor(out, 1.0f, 0.0f, 0.0f, c.shift);
        EXPECT_EQ(out[2], c.red) << c.shift;
    }
}

// AddBlinkColor writes the sum of vertex and blink colours to d and s and returns 1. At 600 map
// units past the fog start it returns 0 and leaves d untouched, so on 0 the caller has to use the
// vertex's own colours. The 1s stored beforehand reveal a write.
TEST_F(PipelineEffectsTest, ABlinkingVertexDeepInTheFogKeepsItsOwnColours) {
    smPIPE_VERTEX v{};
    v.z = (FogStart + 600) * kMap;
    const int16_t blink[4] = {100, 100, 100, 0};
    uint8_t d[4] = {1, 1, 1, 1}, s[4] = {1, 1, 1, 1};
    EXPECT_EQ(AddBlinkColor(&v, blink, d, s), 0);
    EXPECT_EQ(d[0], 1);
    v.z = 0;
    v.diffuse[0] = 200;
    v.specular[0] = 10;
    EXPECT_EQ(AddBlinkColor(&v, blink, d, s), 1);
    // 200 + 100 = 300 is over the byte range: diffuse stops at 255 and the excess, 300 - 256 = 44,
    // joins the specular 10 to make 54.
    EXPECT_EQ(d[0], 255);
    EXPECT_EQ(s[0], 10 + 300 - 256);
    // A negative blink component (a colour below 0) stops at 0 rather than wrapping.
    const int16_t dark[4] = {-50, 0, 0, 0};
    v.diffuse[0] = 20;
    EXPECT_EQ(AddBlinkColor(&v, dark, d, s), 1);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(s[0], 10);
}

// Slot 10 is one past the last and -1 is no slot; both clear the selection. The form 14 passed
// with -1 is not stored: RenderEffectTexForm still holds 9, so read it together with
// SelectedRenderEffect.
TEST_F(PipelineEffectsTest, SelectingAnEmptyOrUnknownSlotSwitchesTheEffectOff) {
    smTEXTURE_ENTRY e{};
    RenderEffectSlots[5] = &e;
    SelectRenderEffect(5, 9);
    EXPECT_EQ(SelectedRenderEffect, &e);
    EXPECT_EQ(RenderEffectTexForm, 9);
    SelectRenderEffect(10, 5);
    EXPECT_EQ(SelectedRenderEffect, nullptr);
    SelectRenderEffect(5, 9);
    SelectRenderEffect(-1, 14);
    EXPECT_EQ(SelectedRenderEffect, nullptr);
    EXPECT_EQ(RenderEffectTexForm, 9);
}

// The face has one texture pair, but the shine on stage 1 needs a pair too, so the first is
// written twice.
TEST_F(PipelineEffectsTest, ARenderEffectAddsALayerRepeatingTheFirstPair) {
    IDirect3DTexture9* shine = Plain(0xFF202020);
    smTEXTURE_ENTRY e{};
    e.texture = shine;
    RenderEffectSlots[0] = &e;
    SelectRenderEffect(0, 0);
    Material(0, {Plain(0xFFFFFFFF)});
    ViewTriangle({{-1000, -1000, 20000}, {1000, -1000, 20000}, {0, 1000, 20000}}, 0);
    plat::D3D9SetRecording(device.dev, true);
    MainPipeline.ClipAndSort();
    MainPipeline.ShadeVertices(0);
    MainPipeline.Flush();
    const auto& r = plat::D3D9Records(device.dev);
    ASSERT_EQ(r.size(), 1u);
    // 0x2C4 is XYZRHW, DIFFUSE, SPECULAR and TEX2: 16 + 4 + 4 + 16 = 40 bytes a vertex, with the
    // texture pairs starting at byte 24. That gives the offset 40 + 24 used for corner 1 below.
    EXPECT_EQ(r[0].fvf, 0x2C4u);
    EXPECT_EQ(r[0].texture[1], shine);
    EXPECT_EQ(r[0].stageState[1][D3DTSS_COLOROP], DWORD(D3DTOP_ADD));
    float uv[4];
    std::memcpy(uv, r[0].vertices.data() + 40 + 24, 16); // corner 1
    EXPECT_FLOAT_EQ(uv[0], 1.0f);
    EXPECT_FLOAT_EQ(uv[2], 1.0f);
}

// Loads twice. With room for three textures, slots 3 to 9 must still hold the sentinel; once the
// room is given back, the second load must replace it in all ten slots.
TEST_F(PipelineEffectsTest, LoadingTheShineTexturesFillsTheSlotsInOrderAndStopsAtTheFirstRefusal) {
    testing_support::ScopedBytes<smTEXTURE_ENTRY* [RENDER_EFFECT_SLOTS]> keepSlots(RenderEffectSlots);
    static const char* const names[RENDER_EFFECT_SLOTS] = {
        "mixS_01.bmp", "mixS_02.bmp", "mixS_03.bmp", "mixS_04.bmp", "mixS_05.bmp",
        "mixM_01.bmp", "mixM_02.bmp", "mixM_03.bmp", "mixM_04.bmp", "mixM_05.bmp"};
    smTEXTURE_ENTRY sentinel{};
    for (smTEXTURE_ENTRY*& e : RenderEffectSlots)
        e = &sentinel;
    // Fill the texture list up to three free entries: the fourth shine cannot be added. The sixth
    // is in the list already, so only a load that stops at the fourth leaves its slot alone.
    std::vector<smTEXTURE_ENTRY*> fillers{
        TextureList.Add("Image\\dovArada\\Items\\DropItem\\mixM_01.bmp", nullptr)};
    int free = 0;
    // Counted after mixM_01 went in, so its entry is no longer among the free ones.
    for (const smTEXTURE_ENTRY& e : TextureList.entries)
        free += e.useCount == 0;
    for (int i = 0; free > 3; ++i, --free) {
        char name[32];
        std::snprintf(name, sizeof(name), "shine_filler_%d.bmp", i);
        fillers.push_back(TextureList.Add(name, nullptr));
        ASSERT_NE(fillers.back(), nullptr);
    }
    LoadRenderEffects();
    for (int i = 0; i < RENDER_EFFECT_SLOTS; ++i) {
        if (i < 3) {
            ASSERT_NE(RenderEffectSlots[i], &sentinel) << i;
            EXPECT_EQ(std::string(RenderEffectSlots[i]->name),
                      std::string("Image\\dovArada\\Items\\DropItem\\") + names[i]);
        } else {
            EXPECT_EQ(RenderEffectSlots[i], &sentinel) << "slot " << i << " is left as it was";
        }
    }
    for (int i = 0; i < 3; ++i)
        TextureList.Release(RenderEffectSlots[i]);
    for (smTEXTURE_ENTRY* e : fillers)
        TextureList.Release(e);

    LoadRenderEffects();
    for (int i = 0; i < RENDER_EFFECT_SLOTS; ++i) {
        ASSERT_NE(RenderEffectSlots[i], &sentinel) << i;
        EXPECT_EQ(std::string(RenderEffectSlots[i]->name),
                  std::string("Image\\dovArada\\Items\\DropItem\\") + names[i]);
        // The name is checked before the release, after which the entry may be reused.
        TextureList.Release(RenderEffectSlots[i]);
    }
}

// Rows with working stages expect the shine on stage 1 even when the material has a second layer.
// The scroll moves the second pair and not the first: one layer repeats 1.0 and gives 1.0 + 0.25 =
// 1.25, two layers use their own 0.5 and give 0.75.
TEST_F(PipelineEffectsTest, UnderARenderEffectStageOneAddsTheShineOverTheFirstLayerOnly) {
    testing_support::ScopedValue<uint32_t> keepTime(MainPipeline.frameTime);
    testing_support::ScopedValue keepClock(GameClock);
    GameClock = 0;
    IDirect3DTexture9* shine = Plain(0xFF202020);
    smTEXTURE_ENTRY e{};
    e.texture = shine;
    RenderEffectSlots[3] = &e;
    // Corner 1 takes u 1.0 from the face's first record and 0.5 from its second; the scroll of
    // "FS_SCROLL:" (form 4) is ((frame time >> 6) & 255) / 256 = 0.25.
    // kNoPair: the blink builder does not repeat the first record; kUnset: with every stage off
    // the forms are left as the previous material set them.
    constexpr float kNoPair = -1.0f, kUnset = -2.0f;
    const struct Case {
        const char* name;
        int layers, animated, alphaOfFirst, blink;
        DWORD fvf, stage0Op, stage1Op;
        bool shineOnStage1, alphaTest;
        float secondU; // the second pair's u at corner 1
    } cases[] = {
        {"one layer", 1, 0, 0, 0, 0x2C4, D3DTOP_MODULATE, D3DTOP_ADD, true, false, 1.25f},
        {"first layer with alpha", 1, 0, 1, 0, 0x2C4, D3DTOP_MODULATE, D3DTOP_ADD, true, true, 1.25f},
        {"two layers", 2, 0, 0, 0, 0x3C4, D3DTOP_MODULATE, D3DTOP_ADD, true, false, 0.75f},
        {"neither layered nor framed", 1, 2, 1, 0, 0x2C4, D3DTOP_DISABLE, D3DTOP_DISABLE, false, false,
         kUnset},
        {"blinking", 1, 0, 0, 1, 0x2C4, D3DTOP_MODULATE, D3DTOP_ADD, true, false, kNoPair},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainPipeline.BeginFrame();
        // 4096 >> 6 = 64, and 64 / 256 is the 0.25 that the expected coordinates include.
        MainPipeline.frameTime = 64 << 6;
        SelectRenderEffect(3, 4);
        std::vector<IDirect3DTexture9*> layers{Plain(0xFFFFFFFF)};
        std::vector<int> alpha{c.alphaOfFirst};
        // A second layer with alpha would ask for a second pass without the effect.
        if (c.layers == 2) layers.push_back(Plain(0x80FFFFFF)), alpha.push_back(1);
        Material(0, layers, alpha);
        // Has to follow Material, which starts from a blank smMTRL and would wipe the field.
        set.materials[0].animated = c.animated;
        if (c.blink) {
            set.materials[0].nameFlags = sMATS_BLINK_COLOR;
            set.materials[0].effectKind = 9;
        }
        smPIPE_FACE* f = ViewTriangle({{-1000, -1000, 20000}, {1000, -1000, 20000}, {0, 1000, 20000}}, 0);
        if (c.layers == 2) MainPipeline.AttachUV(f, 0, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f);
        plat::D3D9SetRecording(device.dev, true);
        MainPipeline.ClipAndSort();
        MainPipeline.ShadeVertices(0);
        MainPipeline.Flush();
        const auto& r = plat::D3D9Records(device.dev);
        ASSERT_EQ(r.size(), 1u) << "one draw: no second pass under an effect";
        EXPECT_EQ(r[0].fvf, c.fvf);
        EXPECT_EQ(r[0].stageState[0][D3DTSS_COLOROP], c.stage0Op);
        EXPECT_EQ(r[0].stageState[1][D3DTSS_COLOROP], c.stage1Op);
        EXPECT_EQ(r[0].stageState[1][D3DTSS_TEXCOORDINDEX], c.shineOnStage1 ? 1u : 0u);
        EXPECT_EQ(r[0].stageState[2][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
        EXPECT_EQ(r[0].texture[1], c.shineOnStage1 ? shine : nullptr);
        EXPECT_EQ(r[0].renderState[D3DRS_ALPHATESTENABLE], DWORD(c.alphaTest));
        float uv[4];
        // Vertices take 40 bytes with two pairs and 48 with three, so corner 1 is found through
        // the recorded stride. The 16 bytes hold the first two pairs.
        std::memcpy(uv, r[0].vertices.data() + r[0].stride + 24, 16); // corner 1
        if (c.secondU != kUnset) {
            EXPECT_FLOAT_EQ(uv[0], 1.0f) << "the first layer keeps its own form";
            EXPECT_FLOAT_EQ(uv[2], c.secondU == kNoPair ? 0.0f : c.secondU);
        }
        plat::D3D9SetRecording(device.dev, false);
        set.materials[0] = smMTRL{};
    }
}

// The outline is a separate draw of the same triangle in one flat colour, before the model. The
// fade scales its shift: at distance 800 it is 0.5, so the 10 by 4 asked for becomes 5 by 2.
TEST_F(PipelineEffectsTest, TheOutlineShiftFadesWithDistance) {
    struct Case {
        int distance;
        float fade;
    } cases[] = {{100, 1.0f}, {800, 0.5f}, {1300, 0.0f}, {5000, 0.0f}};
    for (const Case& c : cases) {
        MainPipeline.SetOutline(1, c.distance, 10.0f, 4.0f, 0xFFFF0000);
        EXPECT_FLOAT_EQ(MainPipeline.outlineFade, c.fade) << c.distance;
    }
    IDirect3DTexture9* first = Plain(0xFFFFFFFF);
    Material(0, {first, Plain(0xFF00FF00)}, {1, 0});
    // Self-lit: the outline is white with the vertex's alpha; else the vertex's own colour.
    for (float selfIllum : {0.0f, 0.5f}) {
        SCOPED_TRACE(selfIllum);
        MainPipeline.BeginFrame();
        set.materials[0].selfIllum = selfIllum;
        smPIPE_FACE* f = ViewTriangle({{-1000, -1000, 20000}, {1000, -1000, 20000}, {0, 1000, 20000}}, 0);
        MainPipeline.AttachUV(f, 0, 0, 0, 0, 0, 0, 0);
        MainPipeline.SetOutline(1, 800, 10.0f, 4.0f, 0xFFFF0000);
        plat::D3D9SetRecording(device.dev, true);
        MainPipeline.ClipAndSort();
        MainPipeline.ShadeVertices(0);
        const uint8_t colour[4] = {10, 20, 30, 40};
        // Written after ShadeVertices, which packs its own result into diffuse and would overwrite
        // these bytes.
        for (int k = 0; k < 3; ++k)
            std::memcpy(f->v[k]->diffuse, colour, 4);
        EXPECT_EQ(MainPipeline.Flush(), 6);
        const auto& r = plat::D3D9Records(device.dev);
        ASSERT_EQ(r.size(), 2u);
        // 0x144 is XYZRHW, DIFFUSE and TEX1, without specular: 16 + 4 + 8 = 28 bytes.
        EXPECT_EQ(r[0].fvf, 0x144u);
        EXPECT_EQ(r[0].stride, 28u);
        EXPECT_EQ(r[0].renderState[D3DRS_TEXTUREFACTOR], 0xFFFF0000u);
        EXPECT_EQ(r[0].stageState[0][D3DTSS_COLORARG1], DWORD(D3DTA_TFACTOR));
        EXPECT_EQ(r[0].texture[0], first) << "only the first layer shows";
        EXPECT_EQ(r[0].texture[1], nullptr);
        EXPECT_EQ(r[0].stageState[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
        EXPECT_EQ(r[0].renderState[D3DRS_ALPHATESTENABLE], DWORD(TRUE));
        EXPECT_EQ(r[0].samplerState[0][D3DSAMP_MINFILTER], DWORD(D3DTEXF_POINT));
        EXPECT_EQ(r[0].samplerState[0][D3DSAMP_MAGFILTER], DWORD(D3DTEXF_POINT));
        EXPECT_EQ(r[1].samplerState[0][D3DSAMP_MINFILTER], DWORD(D3DTEXF_LINEAR)) << "put back after";
        EXPECT_EQ(r[1].samplerState[0][D3DSAMP_MAGFILTER], DWORD(D3DTEXF_LINEAR));
        float outline[4], model[4];
        std::memcpy(outline, r[0].vertices.data(), 16);
        std::memcpy(model, r[1].vertices.data(), 16);
        EXPECT_FLOAT_EQ(outline[0] - model[0], 5.0f);
        EXPECT_FLOAT_EQ(outline[1] - model[1], 2.0f);
        // The outline lies deeper than the model by 0.5 x rhw, so the model stays in front where
        // they overlap. Since rhw is one over the depth, the gap narrows with distance.
        EXPECT_FLOAT_EQ(outline[2], model[2] + 0.5f * model[3]);
        EXPECT_FLOAT_EQ(outline[3], model[3]);
        uint8_t dif[4];
        std::memcpy(dif, r[0].vertices.data() + 16, 4);
        const uint8_t white[4] = {255, 255, 255, 40};
        EXPECT_EQ(0, std::memcmp(dif, selfIllum != 0.0f ? white : colour, 4));
        plat::D3D9SetRecording(device.dev, false);
    }
    MainPipeline.SetOutline(0, 0, 0, 0, 0);
}

// A step subtracts the light's own step from its strength, 256 - 32 = 224 after the first. The
// eighth brings it to 0 and frees the slot, which the next start takes again. With the array full,
// StartFadingLight returns 0.
TEST_F(PipelineEffectsTest, FadingLightsFillEightySlotsAndFadeByTheirStep) {
    for (int i = 0; i < FADE_LIGHT_MAX; ++i)
        ASSERT_EQ(StartFadingLight(0, 0, 0, 1, 1, 1, 1, 256, 32), 1);
    EXPECT_EQ(StartFadingLight(0, 0, 0, 1, 1, 1, 1, 256, 32), 0);
    StepFadingLights();
    EXPECT_EQ(FadingLights[0].strength, 224);
    for (int i = 0; i < 7; ++i)
        StepFadingLights();
    EXPECT_EQ(FadingLights[0].active, 0);

    // A light started at strength 0 is not ended by the step: it is still active at 0 and holds
    // its slot.
    StartFadingLight(0, 0, 0, 1, 1, 1, 1, 0, 32);
    StepFadingLights();
    EXPECT_EQ(FadingLights[0].active, 1);
    EXPECT_EQ(FadingLights[0].strength, 0);
    ClearFadingLights();

    // Submitting scales the colour by strength / 256: red becomes 256 x 40 >> 8 = 40 and 256 x 512
    // >> 8 = 512. The range does not grow in proportion: strength 40 gives 16384 (64 map units)
    // and 512 gives 65536 (256 map units).
    StartFadingLight(0, 0, 0, 256, 128, 0, 0, 40, 1);
    StartFadingLight(0, 0, 0, 256, 128, 0, 0, 512, 1);
    MainPipeline.DropDynamicLights();
    SubmitFadingLights();
    EXPECT_EQ(FadingLights[0].range, 16384);
    EXPECT_EQ(FadingLights[1].range, 65536);
    ASSERT_EQ(MainPipeline.dynamicLightCount, 2);
    EXPECT_EQ(MainPipeline.dynamicLights[1].r, 512);
    EXPECT_EQ(MainPipeline.dynamicLights[0].r, 40);
}

// Four images of four steps make 16, and one more step ends the sprite, hence 17. The bound of 100
// stops the loop should the sprite not end.
TEST_F(PipelineEffectsTest, GlowSpritesOfTypeSixteenShowFourImagesThenEnd) {
    ClearGlowSprites();
    ASSERT_EQ(StartGlowSprite(0, 0, 100 * kMap, 3, 16, 0), 1);
    smGLOWSPRITE& s = GlowSprites[GlowSpriteCursor];
    EXPECT_EQ(s.width, 6144);
    int steps = 0;
    while (s.active && steps < 100) {
        StepGlowSprites();
        ++steps;
    }
    EXPECT_EQ(steps, 17);
}

// The colour repeats after four sprites, so row 4 is white again. The clock 16 + 16 x sequence
// cancels the sequence in the angle formula, leaving 16 << 6 = 1024 for each row.
TEST_F(PipelineEffectsTest, GlowSpritesOfTypeOneOrbitRiseShrinkAndTakeTheirColourInTurn) {
    ClearGlowSprites();
    // The orbit starts at ((time - (sequence & 255) * 16) << 6) & 4095: 1024 for each row.
    const struct {
        int sequence;
        int r, g, b;
    } cases[] = {
        {0, 255, 255, 255}, {1, 128, 128, 255}, {2, 255, 128, 128}, {3, 128, 255, 128}, {4, 255, 255, 255}};
    for (const auto& c : cases) {
        testing_support::ScopedManualClock clock(16 + 16 * c.sequence);
        GlowSpriteSequence = c.sequence;
        ASSERT_EQ(StartGlowSprite(1000, 2000, 3000, 7, 1, 0), 1);
        smGLOWSPRITE& s = GlowSprites[GlowSpriteCursor];
        EXPECT_EQ(GlowSpriteSequence, c.sequence + 1);
        EXPECT_EQ(s.r, c.r) << c.sequence;
        EXPECT_EQ(s.g, c.g) << c.sequence;
        EXPECT_EQ(s.b, c.b) << c.sequence;
        EXPECT_EQ(s.a, 255);
        EXPECT_EQ(s.lifetime, 128);
        EXPECT_EQ(s.angle, 1024) << c.sequence;
        StepGlowSprites();
        EXPECT_EQ(s.position.x, 1000 + 255 * 16); // (SinTable[1024] >> 8) * 16
        EXPECT_EQ(s.position.z, 3000);
        // The position is computed before the origin rises by 128, so the first step still shows y
        // 2000 and the rise appears a step later.
        EXPECT_EQ(s.position.y, 2000);
        EXPECT_EQ(s.origin.y, 2000 + 128);
        EXPECT_EQ(s.angle, 1056);
        EXPECT_EQ(s.width, 4096 - 32);
        EXPECT_EQ(s.height, 4096 - 32);
        EXPECT_EQ(s.image, 7) << "type 1 keeps its image";
        int steps = 1;
        while (s.active && steps < 1000) {
            StepGlowSprites();
            ++steps;
        }
        EXPECT_EQ(steps, 129) << "ends when its age passes 128";
        // Losing 32 a step would take 4096 to 0 in 128 steps. The width stops at 256, reached
        // after 120.
        EXPECT_EQ(s.width, 256);
    }
}

// Checks relations instead of fixed coordinates, so it does not depend on the direction of flight.
// The negative dot product shows the start lying behind the centre. A step moves velocity >> 6,
// about 512 units, so the 2048 units back to the centre take about four steps.
TEST_F(PipelineEffectsTest, GlowSpritesOfTypeSeventeenFlyOutAlongTheirVelocity) {
    ClearGlowSprites();
    ASSERT_EQ(StartGlowSprite(0, 0, 0, 3, 17, 1024), 1);
    smGLOWSPRITE& s = GlowSprites[GlowSpriteCursor];
    EXPECT_EQ(s.width, 512);
    // Started 2048 units back along a direction that the velocity (32768 long) points forward.
    const smVEC3 start = s.position, v = s.velocity;
    const long long dot = (long long)start.x * v.x + (long long)start.y * v.y + (long long)start.z * v.z;
    EXPECT_LT(dot, 0);
    EXPECT_NEAR(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z), 32768, 64);
    StepGlowSprites();
    EXPECT_EQ(s.position.x, start.x + (v.x >> 6));
    EXPECT_EQ(s.position.y, start.y + (v.y >> 6));
    EXPECT_EQ(s.position.z, start.z + (v.z >> 6));
    int steps = 1;
    while (s.active && steps < 100)
        StepGlowSprites(), ++steps;
    EXPECT_EQ(steps, 17) << "four images of four steps, as type 16";
}

TEST_F(PipelineEffectsTest, GlowSpritesAreDrawnAsBillboardsOfTheirImageAndColour) {
    // DrawGlowSprites changes the clip mask, so it is put back afterwards. The 60 expected below
    // is four bits: 4 + 8 + 16 + 32.
    testing_support::ScopedValue<uint32_t> keepMask(MainPipeline.clipMask);
    ClearGlowSprites();
    const int white = Material(3, {Plain(0xFFFFFFFF)});
    const int red = Material(4, {Plain(0xFFFF0000)});
    // Nothing active: nothing drawn.
    device.Clear(0xFF000000);
    plat::D3D9SetRecording(device.dev, true);
    EXPECT_EQ(DrawGlowSprites(0, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(plat::D3D9Records(device.dev).empty());

    // A type-1 sprite of the second colour (128, 128, 255) straight ahead, a type-16 one (white,
    // 6144 wide) of the other image to its right, clear of the first.
    GlowSpriteSequence = 1;
    ASSERT_EQ(StartGlowSprite(0, 0, 100 * kMap, white, 1, 0), 1);
    // Centred at 22 map units and 24 wide, it begins at 10, while the first sprite (4096 wide)
    // ends at 8.
    ASSERT_EQ(StartGlowSprite(22 * kMap, 0, 100 * kMap, red, 16, 0), 1);
    plat::D3D9SetRecording(device.dev, true);
    EXPECT_EQ(DrawGlowSprites(0, 0, 0, 0, 0, 0), 1);
    const auto& r = plat::D3D9Records(device.dev);
    ASSERT_EQ(r.size(), 2u) << "one billboard of each image";
    // Searched instead of compared by position, so the test does not depend on which image is
    // drawn first.
    std::vector<IDirect3DBaseTexture9*> drawn{r[0].texture[0], r[1].texture[0]};
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), textures[0]), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), textures[1]), drawn.end());
    EXPECT_EQ(MainPipeline.clipMask, 60u) << "the four side planes only";
    plat::D3D9SetRecording(device.dev, false);
    const uint32_t centre = device.Pixel(32, 32);
    EXPECT_NEAR(int(centre >> 16 & 0xFF), 128, 2);
    EXPECT_NEAR(int(centre >> 8 & 0xFF), 128, 2);
    EXPECT_NEAR(int(centre & 0xFF), 255, 2);
    const uint32_t right = device.Pixel(52, 32);
    EXPECT_EQ(right & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(device.Pixel(2, 2) & 0xFFFFFF, 0u) << "nothing beyond the sprites";

    // A sprite behind the camera is not queued: nothing is drawn.
    ClearGlowSprites();
    ASSERT_EQ(StartGlowSprite(0, 0, -100 * kMap, white, 16, 0), 1);
    plat::D3D9SetRecording(device.dev, true);
    DrawGlowSprites(0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(plat::D3D9Records(device.dev).empty());
}

TEST_F(PipelineEffectsTest, FogAndClearColour) {
    SetFogAndClearColor(0, 0, 0);
    EXPECT_EQ(ClearColor, 0xFF000000u);
    // The clear colour takes the low byte of a channel, 0x112 becoming 0x12, under an alpha of
    // 0xFF. FogColor keeps the whole value.
    SetFogAndClearColor(0x112, 0x34, 0x56);
    EXPECT_EQ(ClearColor, 0xFF123456u);
    EXPECT_EQ(FogColor[0], 0x112);
    SetFogAndClearColor(0, 0, 0);
}

} // namespace
} // namespace pipeline_test
