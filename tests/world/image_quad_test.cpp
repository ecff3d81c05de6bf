// The image quads: corner order, colours, filtering, and what they put on screen.
#include "../platform/d3d9_fixture.h"
#include "support/guards.h"

#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/texture_list.h"
#include "world/image_quad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using d3d9test::Vertex;
using testing_support::ScopedValue;

// Puts a 128 by 32 test device in place of the game's and records its draws, so that tests can
// read the vertices and sampler states sent. Layer filtering starts as point sampling, and the
// entry has no texture unless a test makes one.
class ImageQuadTest : public ::testing::Test {
  protected:
    d3d9test::TestDevice device{128, 32, false};
    ScopedValue<IDirect3DDevice9*> deviceGuard{lpD3DDevice, device.dev};
    ScopedValue<uint8_t> filterGuard{bQuadLinearFilter, uint8_t{0}};
    smTEXTURE_ENTRY entry{};

    void SetUp() override { plat::D3D9SetRecording(device.dev, true); }
    // Runs even when an ASSERT has ended the test early, and before the device member is
    // destroyed, so a texture the test made is released while its device still exists.
    void TearDown() override {
        plat::D3D9SetRecording(device.dev, false);
        if (entry.texture) entry.texture->Release();
    }
    // A wrong number of draws is reported but does not stop the test, and the last record is
    // returned. At least one draw must have been recorded, since back() needs a list that is not
    // empty.
    const plat::D3D9DrawRecord& OnlyDraw() {
        const auto& draws = plat::D3D9Records(device.dev);
        EXPECT_EQ(draws.size(), 1u);
        return draws.back();
    }
    // Copies the recorded bytes into typed vertices. The count is the byte size divided by
    // sizeof(Vertex), so callers check it before indexing.
    static std::vector<Vertex> Vertices(const plat::D3D9DrawRecord& r) {
        std::vector<Vertex> v(r.vertices.size() / sizeof(Vertex));
        std::memcpy(v.data(), r.vertices.data(), v.size() * sizeof(Vertex));
        return v;
    }
};

TEST_F(ImageQuadTest, RectanglesRunTopLeftBottomLeftTopRightBottomRight) {
    // The rectangle is given as position and size: the right edge is 10 + 30 = 40 and the bottom
    // is 20 + 40 = 60. The last two arguments are alpha and brightness: 128 becomes the 0x80 on
    // top of a white diffuse, and 96 becomes 0x60 in each colour channel of the specular.
    ASSERT_EQ(DrawImageRect(&entry, 10, 20, 30, 40, 0.25f, 0.5f, 0.75f, 1.0f, 128, 96), 1);
    const plat::D3D9DrawRecord& r = OnlyDraw();
    EXPECT_EQ(r.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(r.primitiveCount, 2u);
    const std::vector<Vertex> v = Vertices(r);
    ASSERT_EQ(v.size(), 4u);
    // In a strip of two triangles the middle two corners form the shared edge, so swapping corners
    // would fold the quad or turn its picture.
    const struct {
        float x, y, u, v;
    } corners[] = {
        {10, 20, 0.25f, 0.5f}, {10, 60, 0.25f, 1.0f}, {40, 20, 0.75f, 0.5f}, {40, 60, 0.75f, 1.0f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, corners[i].x) << i;
        EXPECT_EQ(v[i].y, corners[i].y) << i;
        EXPECT_EQ(v[i].u, corners[i].u) << i;
        EXPECT_EQ(v[i].v, corners[i].v) << i;
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].rhw, 1.0f);
        EXPECT_EQ(v[i].diffuse, 0x80FFFFFFu);
        EXPECT_EQ(v[i].specular, 0x00606060u);
    }
}

TEST_F(ImageQuadTest, TurnedQuadsTakeTheirCornersAsGiven) {
    // A diamond with uneven sides, which no position and size could describe, so corners rebuilt
    // from a bounding box would show.
    const float x[4] = {50, 10, 90, 50};
    const float y[4] = {0, 20, 20, 30};
    ASSERT_EQ(DrawImageQuadUV(&entry, x, y, 0, 0, 1, 1, 255, 0), 1);
    const std::vector<Vertex> v = Vertices(OnlyDraw());
    ASSERT_EQ(v.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, x[i]);
        EXPECT_EQ(v[i].y, y[i]);
    }
    // The last corner given takes the far end of both texture ranges, whatever its place on
    // screen.
    EXPECT_EQ(v[3].u, 1.0f);
    EXPECT_EQ(v[3].v, 1.0f);
}

TEST_F(ImageQuadTest, SmoothFormsFilterLinearlyForTheirDrawOnly) {
    const float x[4] = {0, 0, 8, 8};
    const float y[4] = {0, 8, 0, 8};
    const struct {
        const char* what;
        int form; // 0 rect, 1 smooth rect, 2 corners
        uint8_t layer;
        DWORD filter;
    } cases[] = {
        {"plain, layer point", 0, 0, D3DTEXF_POINT},
        {"plain, layer linear", 0, 1, D3DTEXF_LINEAR},
        {"smooth, layer point", 1, 0, D3DTEXF_LINEAR},
        {"corners, layer point", 2, 0, D3DTEXF_LINEAR},
    };
    for (const auto& c : cases) {
        // The layer's setting is what the plain form follows. The other two must use linear
        // filtering with this flag at 0 and leave the flag as they found it.
        bQuadLinearFilter = c.layer;
        // OnlyDraw wants exactly one record, so recording starts afresh for each case.
        plat::D3D9SetRecording(device.dev, true);
        if (c.form == 0) DrawImageRect(&entry, 0, 0, 8, 8, 0, 0, 1, 1, 255, 0);
        if (c.form == 1) DrawImageRectSmooth(&entry, 0, 0, 8, 8, 0, 0, 1, 1, 255, 0);
        if (c.form == 2) DrawImageQuadUV(&entry, x, y, 0, 0, 1, 1, 255, 0);
        EXPECT_EQ(OnlyDraw().samplerState[0][D3DSAMP_MAGFILTER], c.filter) << c.what;
        EXPECT_EQ(bQuadLinearFilter, c.layer) << c.what;
    }
}

TEST_F(ImageQuadTest, OutOfRangeValuesStayInTheirOwnBytes) {
    // 300 is held at 255 and -5 at 0. Unclamped, 300 is 0x12C and does not fit in the alpha byte,
    // and the set high bits of -5 would run over the neighbouring channels.
    DrawImageRect(&entry, 0, 0, 8, 8, 0, 0, 1, 1, 300, -5);
    const std::vector<Vertex> v = Vertices(OnlyDraw());
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v[0].specular, 0u);
}

TEST_F(ImageQuadTest, BrightnessLightensEveryChannelAndSmoothingBlendsTexels) {
    // Left half dark red-green-blue, right half black: a 64-texel strip drawn 128 pixels wide.
    std::vector<uint32_t> texels(64 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
            texels[size_t(y * 64 + x)] = x < 32 ? 0xFF204060u : 0xFF000000u;
    entry.texture = device.Texture(64, 4, texels);
    // Modulating with a white, opaque diffuse leaves the texel as it is, so the pixels read below
    // show the texture plus the brightness.
    device.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);

    device.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device.dev->BeginScene();
    DrawImageRect(&entry, 0, 0, 128, 32, 0, 0, 1, 1, 255, 0);
    device.dev->EndScene();
    // The strip is drawn at twice its width: pixel 10 falls on texel 5 in the coloured half, pixel
    // 120 on texel 60 in the black one.
    EXPECT_EQ(device.Pixel(10, 16) & 0xFFFFFF, 0x204060u);
    EXPECT_EQ(device.Pixel(120, 16) & 0xFFFFFF, 0x000000u);

    device.dev->BeginScene();
    // Brightness is added per channel: 0x20, 0x40 and 0x60 plus 0x60 give 0x80, 0xA0 and 0xC0, and
    // black becomes 0x606060. Multiplying would have left black unchanged.
    DrawImageRect(&entry, 0, 0, 128, 32, 0, 0, 1, 1, 255, 96);
    device.dev->EndScene();
    EXPECT_EQ(device.Pixel(10, 16) & 0xFFFFFF, 0x80A0C0u);
    EXPECT_EQ(device.Pixel(120, 16) & 0xFFFFFF, 0x606060u);

    // Point sampling steps from one texel to the next; linear filtering passes through between.
    device.dev->BeginScene();
    DrawImageRectSmooth(&entry, 0, 0, 128, 32, 0, 0, 1, 1, 255, 0);
    device.dev->EndScene();
    // Pixel 64 lies where texel 31 meets texel 32. Its blue must fall strictly between 0x60 and 0,
    // which point sampling could not give, as it takes one texel or the other.
    const uint32_t edge = device.Pixel(64, 16) & 0xFF;
    EXPECT_GT(edge, 0x00u);
    EXPECT_LT(edge, 0x60u);
}

} // namespace
