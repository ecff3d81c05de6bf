/*
 * Runs the 2D drawing calls on a device from the fixture and checks them in two ways: by reading
 * back-buffer pixels, or by recording the draws and looking at their vertices and states. A
 * drawing test calls Start first, which makes the device and opens a scene. Image tests then
 * register an image and, where its texture matters, load it before drawing. The texture list,
 * window size and layout offsets are process-wide, so set-up and tear-down reset them around each
 * test. The mouse mapping test needs only the window size and makes no device.
 */
#include "device_fixture.h"
#include "support/guards.h"
#include "image_files.h"

#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"

#include <algorithm>
#include <cstring>

using namespace device_test;

namespace {

class Draw2DTest : public DeviceFixture {
  protected:
    // The texture list is closed and started again so that image indices begin afresh: one test
    // draws index 0 without looking at what RegisterImage returned.
    void SetUp() override {
        DeviceFixture::SetUp();
        CloseTextureList();
        InitTextureList();
        DrawOffsetFlags = DrawOffsetX = DrawOffsetY = 0;
    }
    // The line must be released here, because the base TearDown only sets the pointer to null. The
    // base runs last, since it releases the device that the line and the image materials were made
    // with.
    void TearDown() override {
        if (lpD3DLine) lpD3DLine->Release();
        lpD3DLine = nullptr;
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        DrawOffsetFlags = DrawOffsetX = DrawOffsetY = 0;
        DeviceFixture::TearDown();
    }
    // The window size globals are set before the device is made, so they agree with the back
    // buffer. On false no scene was begun and there may be no device, so callers stop with
    // ASSERT_TRUE.
    bool Start(int w, int h) {
        WinSizeX = w;
        WinSizeY = h;
        if (!StartDevice(w, h)) return false;
        ClearAndBeginScene();
        return true;
    }
    uint32_t Pixel(int x, int y) {
        int w, h, pitch;
        const uint32_t* p = plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
        // The pitch counts pixels, not bytes, because p points to 32-bit values. The mask drops
        // the top byte, so expected colours are written 0xRRGGBB.
        return p[y * pitch + x] & 0xFFFFFF;
    }
    int CountRgb(uint32_t rgb) {
        int w, h, pitch, n = 0;
        const uint32_t* p = plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += (p[y * pitch + x] & 0xFFFFFF) == rgb;
        return n;
    }
    // The u, v of the four vertices of the last draw.
    std::vector<std::pair<float, float>> LastUv() {
        // Needs recording to be on before the draw. With nothing recorded the result is empty, so
        // callers assert a size of 4 before they index it.
        const auto& records = plat::D3D9Records(lpD3DDevice);
        std::vector<std::pair<float, float>> uv;
        if (records.empty()) return uv;
        const auto& r = records.back();
        for (int i = 0; i < 4; ++i) {
            D2D_VERTEX v;
            // The vertices are kept as raw bytes, so each one is copied out at a multiple of the
            // vertex size.
            std::memcpy(&v, r.vertices.data() + i * sizeof(D2D_VERTEX), sizeof v);
            uv.push_back({v.u, v.v});
        }
        return uv;
    }
};

TEST_F(Draw2DTest, ColourBoxesFollowTheLayoutOffset) {
    ASSERT_TRUE(Start(1024, 768));
    // The offsets are the window size less the 800 x 600 layout: 224 across and 168 down.
    DrawOffsetX = 1024 - 800;
    DrawOffsetY = 768 - 600;
    // With flags 3 both offsets apply: 700 + 224 = 924 and 500 + 168 = 668, so the 10 x 10 box
    // ends at pixel 933, 677.
    DrawOffsetFlags = 3;
    DrawColorBox(0xFFFF0000, 700, 500, 10, 10);
    // With flags 1 only x moves, so the green box starts at 924, 500. It covers rows 500 to 509,
    // clear of the red one, which keeps the red count at 10 * 10 = 100.
    DrawOffsetFlags = 1;
    DrawColorBox(0xFF00FF00, 700, 500, 10, 10);
    EXPECT_EQ(Pixel(924, 668), 0xFF0000u);
    EXPECT_EQ(Pixel(933, 677), 0xFF0000u);
    EXPECT_EQ(Pixel(934, 678), 0x000000u);
    EXPECT_EQ(Pixel(924, 500), 0x00FF00u);
    EXPECT_EQ(Pixel(700, 500), 0x000000u);
    EXPECT_EQ(CountRgb(0xFF0000), 100);
}

TEST_F(Draw2DTest, IndexedImagesDrawTheirTextureWithAlphaOrTint) {
    ASSERT_TRUE(Start(64, 64));
    gameDir.dir().write("image/white.bmp", image_files::SolidBmp(4, 4, 0xFFFFFF));
    CreateImageMaterials();
    int image = RegisterImage("image\\white.bmp", nullptr, 0, 0, 0, 1);
    // Registering only yields an index; the texture is there to fetch after the pending ones have
    // been loaded.
    LoadPendingTextures();
    ASSERT_NE(GetImageTexture(image), nullptr);
    // The frame's stage states take alpha from the texture and the vertex colour.
    lpD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // The sixth argument takes two forms: 255 and 128 act as an alpha over untinted texels, while
    // 0x80FF0000 further down is a whole ARGB colour.
    EXPECT_EQ(DrawIndexedImage(image, 0, 0, 8, 8, 255, 0), 1);
    EXPECT_EQ(Pixel(4, 4), 0xFFFFFFu);
    DrawIndexedImage(image, 10, 0, 8, 8, 128, 0); // half alpha over black
    uint32_t half = Pixel(14, 4);
    // White at alpha 128 over black gives 255 * 128 / 255 = 128; the margin of 2 allows for
    // rounding in the blend.
    EXPECT_NEAR(int(half & 0xFF), 128, 2);
    DrawIndexedImage(image, 20, 0, 8, 8, 0x80FF0000, 0); // red at half alpha
    uint32_t tint = Pixel(24, 4);
    EXPECT_NEAR(int(tint >> 16), 128, 2);
    EXPECT_EQ(tint & 0xFFFF, 0u);
    // Both images lie just outside the 64-pixel screen: one starts at column 64, the other covers
    // columns -8 to -1. Such a draw is skipped and reported as 0.
    EXPECT_EQ(DrawIndexedImageF(image, 64, 0, 8, 8, 255, 0), 0);
    EXPECT_EQ(DrawIndexedImageF(image, -8, 0, 8, 8, 255, 0), 0);
    EXPECT_EQ(DrawIndexedImage(9999, 40, 40, 8, 8, 255, 0), 0); // an index outside the set draws nothing
    EXPECT_EQ(DrawIndexedImage(-1, 40, 40, 8, 8, 255, 0), 0);
    EXPECT_EQ(Pixel(44, 44), 0u);
}

// The states a quad is drawn with (filtering by the linear switch, blending as asked, the image's
// brightness as a grey specular), and those it leaves behind after a draw.
TEST_F(Draw2DTest, QuadsSetTheirStatesAndPutFilteringAlphaTestAndCullingBack) {
    ASSERT_TRUE(Start(64, 64));
    gameDir.dir().write("image/white.bmp", image_files::SolidBmp(4, 4, 0xFFFFFF));
    CreateImageMaterials();
    const int image = RegisterImage("image\\white.bmp", nullptr, 0, 0, 0, 1);
    LoadPendingTextures();
    ASSERT_NE(GetImageTexture(image), nullptr);
    IDirect3DDevice9* d = lpD3DDevice;
    const struct {
        uint8_t linear;
        bool image; // an indexed image (blended), else a texture rectangle without blending
        DWORD filter;
    } cases[] = {
        {0, true, D3DTEXF_POINT},
        {1, true, D3DTEXF_LINEAR},
        {0, false, D3DTEXF_POINT},
    };
    for (const auto& c : cases) {
        // Scoped to one pass of the loop, so the filter switch returns to its earlier value before
        // the next case.
        testing_support::ScopedValue<uint8_t> linear(bQuadLinearFilter, c.linear);
        // These states are set to differ from what the draw needs, so the checks on the record
        // pass only if the draw sets them itself. The texture on stage 3 is there to be emptied.
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        d->SetTexture(3, GetImageTexture(image));
        // Turned on anew for each case; the check for exactly one record relies on the draws of
        // the case before being gone.
        plat::D3D9SetRecording(d, true);
        if (c.image)
            EXPECT_EQ(DrawIndexedImage(image, 0, 0, 8, 8, 255, 0x1C0), 1);
        else
            DrawTextureRect(GetImageTexture(image), 0, 0, 8, 8, 0, 0, 4, 4, false);
        ASSERT_EQ(plat::D3D9Records(d).size(), 1u);
        const plat::D3D9DrawRecord& r = plat::D3D9Records(d)[0];
        EXPECT_EQ(r.renderState[D3DRS_CULLMODE], DWORD(D3DCULL_NONE));
        EXPECT_EQ(r.renderState[D3DRS_ZWRITEENABLE], DWORD(TRUE));
        EXPECT_EQ(r.renderState[D3DRS_ALPHATESTENABLE], DWORD(FALSE));
        EXPECT_EQ(r.renderState[D3DRS_ALPHABLENDENABLE], DWORD(c.image));
        if (c.image) {
            EXPECT_EQ(r.renderState[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
            EXPECT_EQ(r.renderState[D3DRS_DESTBLEND], DWORD(D3DBLEND_INVSRCALPHA));
            EXPECT_EQ(r.renderState[D3DRS_SPECULARENABLE], DWORD(TRUE));
            for (int i = 0; i < 4; ++i) {
                D2D_VERTEX v;
                std::memcpy(&v, r.vertices.data() + i * sizeof(D2D_VERTEX), sizeof v);
                // The brightness passed was 0x1C0; its low byte 0xC0 is repeated in red, green and
                // blue, and the 0x100 bit does not reach the colour.
                EXPECT_EQ(v.specular & 0xFFFFFF, 0xC0C0C0u) << "the low byte of the brightness, in grey";
            }
        }
        EXPECT_EQ(r.samplerState[0][D3DSAMP_MINFILTER], c.filter);
        EXPECT_EQ(r.samplerState[0][D3DSAMP_MAGFILTER], c.filter);
        EXPECT_EQ(r.texture[3], nullptr) << "the other stages are emptied";
        EXPECT_EQ(r.fvf, DWORD(D2D_VERTEX_FVF));
        EXPECT_EQ(r.stride, 32u);
        // Read from the device itself, since the record holds the states during the draw. Culling
        // ends as CW although CCW was set before, so it is a fixed value and not the caller's.
        // Filtering likewise ends linear even after a point-filtered draw.
        DWORD value = 0;
        d->GetRenderState(D3DRS_ALPHATESTENABLE, &value);
        EXPECT_EQ(value, DWORD(TRUE));
        d->GetRenderState(D3DRS_CULLMODE, &value);
        EXPECT_EQ(value, DWORD(D3DCULL_CW));
        d->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
        EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
        d->GetSamplerState(0, D3DSAMP_MAGFILTER, &value);
        EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
        plat::D3D9SetRecording(d, false);
    }
}

TEST_F(Draw2DTest, ImagePartsMapInclusiveSourceTexels) {
    ASSERT_TRUE(Start(64, 64));
    CreateImageMaterials();
    // No such file is written, so the image has no texture. The draw is still recorded, and its u,
    // v come from the 64 x 64 source size passed in.
    RegisterImage("image\\none.bmp", nullptr, 0, 0, 0, 1);
    plat::D3D9SetRecording(lpD3DDevice, true);
    // The last source texel is included: 0 to 31 spans 32 texels, and (31 + 1) / 64 = 0.5 at the
    // far corner.
    DrawIndexedImagePart(0, 0, 0, 16, 16, 64, 64, 0, 0, 31, 31, 255);
    auto uv = LastUv();
    ASSERT_EQ(uv.size(), 4u);
    EXPECT_FLOAT_EQ(uv[0].first, 0.0f);
    EXPECT_FLOAT_EQ(uv[3].first, 0.5f);
    EXPECT_FLOAT_EQ(uv[3].second, 0.5f);
    plat::D3D9SetRecording(lpD3DDevice, false);
}

TEST_F(Draw2DTest, TextureRectanglesUseHalfTexelOffsets) {
    ASSERT_TRUE(Start(64, 64));
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(lpD3DDevice->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
              D3D_OK);
    plat::D3D9SetRecording(lpD3DDevice, true);
    // Half a texel is added to both ends of the source: (0 + 0.5) / 64 at the near corner and (32
    // + 0.5) / 64 at the far one.
    DrawTextureRect(t, 0, 0, 32, 32, 0, 0, 32, 32, true);
    auto uv = LastUv();
    ASSERT_EQ(uv.size(), 4u);
    EXPECT_FLOAT_EQ(uv[0].first, 0.5f / 64);
    EXPECT_FLOAT_EQ(uv[3].first, 32.5f / 64);
    EXPECT_FLOAT_EQ(uv[3].second, 32.5f / 64);
    size_t draws = plat::D3D9Records(lpD3DDevice).size();
    // The destination is given as edges, not as a size: left and right are both 10 here, and the
    // next one starts at column 70 of 64. Neither may add a record.
    DrawTextureRect(t, 10, 10, 10, 20, 0, 0, 32, 32, true); // empty rectangle
    DrawTextureRect(t, 70, 0, 80, 10, 0, 0, 32, 32, true);  // off screen
    EXPECT_EQ(plat::D3D9Records(lpD3DDevice).size(), draws);
    plat::D3D9SetRecording(lpD3DDevice, false);
    t->Release();
}

TEST_F(Draw2DTest, GradientBoxRunsFromTopToBottomColour) {
    ASSERT_TRUE(Start(64, 64));
    DrawGradientBox(0, 0, 16, 32, 0xFFFF0000, 0xFF0000FF);
    // The colour changes by about 255 / 32 = 8 a row, so the first and last rows can fall short of
    // the pure colours by that much. The limits 0xF0 and 0x10 leave room for it.
    uint32_t top = Pixel(8, 0), bottom = Pixel(8, 31);
    EXPECT_GT(top >> 16, 0xF0u);
    EXPECT_LT(top & 0xFF, 0x10u);
    EXPECT_GT(bottom & 0xFF, 0xF0u);
    EXPECT_LT(bottom >> 16, 0x10u);
}

TEST_F(Draw2DTest, LineBoxFillsItsRectangle) {
    ASSERT_TRUE(Start(64, 64));
    // DrawLineBox draws through this global line object, so it has to exist first; TearDown
    // releases it.
    ASSERT_EQ(D3DXCreateLine(lpD3DDevice, &lpD3DLine), D3D_OK);
    DrawLineBox(4, 6, 10, 12, 0xFF00FF00);
    // 10 * 12 = 120 pixels, with the last one at 4 + 10 - 1 = 13 and 6 + 12 - 1 = 17.
    EXPECT_EQ(CountRgb(0x00FF00), 120);
    EXPECT_EQ(Pixel(4, 6), 0x00FF00u);
    EXPECT_EQ(Pixel(13, 17), 0x00FF00u);
    // An odd width: the segment runs through the middle of the box, half a pixel off the grid.
    DrawLineBox(30, 6, 11, 12, 0xFF0000FF);
    EXPECT_EQ(CountRgb(0x0000FF), 132);
    EXPECT_EQ(Pixel(30, 6), 0x0000FFu);
    EXPECT_EQ(Pixel(40, 17), 0x0000FFu);
    // Columns 29 and 41 border the box, which covers 30 to 40; a line widened by rounding would
    // spill into one of them.
    EXPECT_EQ(Pixel(29, 10), 0u);
    EXPECT_EQ(Pixel(41, 10), 0u);
}

TEST_F(Draw2DTest, FontTextScalesItsColourAndMeasures) {
    ASSERT_TRUE(Start(128, 32));
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontA(lpD3DDevice, 15, 0, 700, 1, FALSE, 163, 0, 6, 0, "Tahoma", &font), D3D_OK);
    // Text colours carry red in the low byte, the reverse of the 0xRRGGBB that CountRgb takes, so
    // 0x0000FF comes out red.
    EXPECT_EQ(DrawFontText(font, 2, 2, "Hello", -1, 0x0000FF), 1);
    EXPECT_GT(CountRgb(0xFE0000), 10); // pure red drawn as 254
    EXPECT_EQ(CountRgb(0xFF0000), 0);
    SIZE size{};
    EXPECT_TRUE(MeasureFontText(font, "Hello", &size));
    EXPECT_GT(size.cx, 10);
    EXPECT_GT(size.cy, 5);
    // Without a font the measuring fails and also clears the width left over from the call before.
    EXPECT_FALSE(MeasureFontText(nullptr, "Hello", &size));
    EXPECT_EQ(size.cx, 0);
    font->Release();
}

TEST_F(Draw2DTest, DefaultFontIsMadeOnFirstUseAndDrawsFromTheNext) {
    ASSERT_TRUE(Start(128, 32));
    ASSERT_EQ(TextFont, nullptr);
    // The first call only creates the font and draws nothing, so no green pixel may show until the
    // second call.
    DrawDefaultFontText(2, 2, "Hi", 0x00FF00, 0);
    ASSERT_NE(TextFont, nullptr);
    EXPECT_EQ(CountRgb(0x00FF00), 0);
    DrawDefaultFontText(2, 2, "Hi", 0x00FF00, 0);
    int w, h, pitch;
    uint32_t brightest = 0;
    const uint32_t* p = plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
    // Red sits in the highest byte compared, so one pixel with any red would beat every pure green
    // one and show up in the checks below.
    for (int i = 0; i < h * pitch; ++i)
        brightest = std::max(brightest, p[i] & 0xFFFFFF);
    EXPECT_GT(brightest >> 8, 0xC0u); // green only; the default colour is not scaled
    EXPECT_EQ(brightest & 0xFF00FF, 0u);
    // The colour is stored with full alpha added.
    EXPECT_EQ(DefaultTextColor, 0xFF00FF00u);
    // Set to null after the release so that TearDown does not release the font a second time.
    TextFont->Release();
    TextFont = nullptr;
}

TEST_F(Draw2DTest, MouseMapsIntoTheInterfaceLayout) {
    WinSizeX = 1024;
    WinSizeY = 768;
    const struct {
        int x, y, mx, my;
    } cases[] = {{950, 300, 726, 132}, {700, 300, 0, 132}, {700, 650, 700, 482},
                 {300, 700, 300, 532}, {300, 500, 300, 0}, {300, 300, 300, 300}};
    // The offsets are again 224 and 168. At 950, 300 both are taken off, giving 726, 132. At 700,
    // 300 x falls left of the shifted area and becomes 0, while 300, 500 gets y = 0 in the same
    // way.
    for (const auto& c : cases) {
        int x = c.x, y = c.y;
        MapMouseToInterface(&x, &y, 2);
        EXPECT_EQ(x, c.mx) << c.x << "," << c.y;
        EXPECT_EQ(y, c.my) << c.x << "," << c.y;
        // Mode 0 gives back the position from before the last mapping. An x of 0 can't be turned
        // back into 700 by arithmetic, so the call must follow the mapping it undoes.
        MapMouseToInterface(&x, &y, 0);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // An item on the mouse sends the right-hand area's x to 0 and leaves y; with the warp-gate map
    // open, mode 1 alone treats the right-hand area as the rest of the screen.
    static int holdsItem = 0, warpGateShown = 0;
    // The readers are plain function pointers, so the lambdas can't capture; they read the static
    // variables instead.
    testing_support::ScopedValue holdsReader(
        MouseHoldsItem, +[] { return holdsItem; });
    testing_support::ScopedValue warpReader(
        WarpGateWindowShown, +[] { return warpGateShown; });
    const struct {
        int holds, warp, mode, x, y, mx, my;
    } gated[] = {{1, 0, 2, 950, 300, 0, 300},   {1, 0, 1, 950, 300, 0, 300}, {0, 1, 1, 950, 300, 950, 300},
                 {0, 1, 2, 950, 300, 726, 132}, {0, 1, 1, 950, 500, 950, 0}, {1, 1, 1, 950, 300, 950, 300},
                 {1, 1, 3, 950, 300, 0, 300},   {1, 0, 2, 300, 500, 300, 0}};
    // Rows with both switches on show the precedence: in mode 1 the open map wins and 950, 300
    // stays, while in mode 3 the held item still sends x to 0.
    for (const auto& c : gated) {
        holdsItem = c.holds;
        warpGateShown = c.warp;
        int x = c.x, y = c.y;
        MapMouseToInterface(&x, &y, c.mode);
        EXPECT_EQ(x, c.mx) << "held " << c.holds << " warp " << c.warp << " mode " << c.mode;
        EXPECT_EQ(y, c.my) << "held " << c.holds << " warp " << c.warp << " mode " << c.mode;
        MapMouseToInterface(&x, &y, 0);
    }
    holdsItem = warpGateShown = 0;
    // At 800 x 600 both offsets are 0, so a position passes through unchanged.
    WinSizeX = 800;
    WinSizeY = 600;
    int x = 700, y = 500;
    MapMouseToInterface(&x, &y, 1);
    EXPECT_EQ(x, 700);
    EXPECT_EQ(y, 500);
}

} // namespace
