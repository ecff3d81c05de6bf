// The start screens' images drawn without their clear margins: where an image shows, and that the
// trimmed draw leaves the very pixels the whole image leaves.
#include "../platform/d3d9_fixture.h"
#include "support/guards.h"

#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "screens/start_boxes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testing_support::ScopedValue;

// A 32 x 32 image, clear but for a block of (9..22) x (6..17) whose edge is half clear, and a
// single faint texel at (27, 25).
std::vector<uint32_t> FramedTexels() {
    // Clear texels still hold a colour, white, so a draw that ignored alpha would show it.
    std::vector<uint32_t> texels(32 * 32, 0x00FFFFFFu);
    for (int y = 6; y <= 17; ++y)
        for (int x = 9; x <= 22; ++x) {
            const bool edge = x == 9 || x == 22 || y == 6 || y == 17;
            // No two texels of a row or column share a colour, so a draw one texel off would
            // differ. The largest parts are 22 * 9 = 198, 17 * 13 = 221 and 39 * 5 = 195, so none
            // carries into the next channel.
            texels[size_t(y) * 32 + x] = (edge ? 0x80000000u : 0xFF000000u) | uint32_t(x * 9) << 16 |
                                         uint32_t(y * 13) << 8 | uint32_t((x + y) * 5);
        }
    texels[25 * 32 + 27] = 0x01C0C0C0u;
    return texels;
}

// Bounds are half open and reach one texel past the shown ones, clipped to the texture. Texel 7 *
// 16 + 5 lies at x 5, y 7, so left is 4, top 6, right 5 + 2 = 7 and bottom 7 + 2 = 9. A wholly
// clear image gives an empty box, yet the call succeeds and fills in the size.
TEST(StartImageTrimTest, AnImageShowsWhereItsTexelsAreNotWhollyClear) {
    d3d9test::TestDevice device{8, 8, false};
    struct Case {
        const char* what;
        std::vector<uint32_t> texels; // 16 x 16
        ImageBounds bounds;
    };
    auto with = [](std::vector<std::pair<int, uint32_t>> set) {
        std::vector<uint32_t> texels(16 * 16, 0x00FFFFFFu);
        for (const auto& [at, texel] : set)
            texels[size_t(at)] = texel;
        return texels;
    };
    const Case cases[] = {
        {"all clear", with({}), {0, 0, 0, 0, 16, 16}},
        {"one texel, grown by one", with({{7 * 16 + 5, 0xFF000000u}}), {4, 6, 7, 9, 16, 16}},
        {"alpha 1 shows", with({{7 * 16 + 5, 0x01000000u}}), {4, 6, 7, 9, 16, 16}},
        {"top left corner, kept inside", with({{0, 0x80FFFFFFu}}), {0, 0, 2, 2, 16, 16}},
        {"bottom right corner", with({{255, 0x80FFFFFFu}}), {14, 14, 16, 16, 16, 16}},
        {"two texels span the box",
         with({{2 * 16 + 12, 0xFF000000u}, {9 * 16 + 3, 0xFF000000u}}),
         {2, 1, 14, 11, 16, 16}},
        {"opaque throughout", std::vector<uint32_t>(256, 0xFF123456u), {0, 0, 16, 16, 16, 16}},
    };
    for (const Case& c : cases) {
        IDirect3DTexture9* texture = device.Texture(16, 16, c.texels);
        ImageBounds b;
        ASSERT_TRUE(TextureShownBounds(texture, &b)) << c.what;
        EXPECT_EQ(b.left, c.bounds.left) << c.what;
        EXPECT_EQ(b.top, c.bounds.top) << c.what;
        EXPECT_EQ(b.right, c.bounds.right) << c.what;
        EXPECT_EQ(b.bottom, c.bounds.bottom) << c.what;
        EXPECT_EQ(b.textureWidth, 16) << c.what;
        EXPECT_EQ(b.textureHeight, 16) << c.what;
        texture->Release();
    }
    // A format without alpha shows throughout; nothing to read, nothing known.
    IDirect3DTexture9* opaque = device.Texture(16, 16, std::vector<uint32_t>(256, 0), D3DFMT_X8R8G8B8);
    ImageBounds b;
    // These texels are all zero, so taking the unused top byte for alpha would give an empty box
    // here.
    ASSERT_TRUE(TextureShownBounds(opaque, &b));
    EXPECT_EQ(b.right - b.left, 16);
    EXPECT_EQ(b.bottom - b.top, 16);
    opaque->Release();
    EXPECT_FALSE(TextureShownBounds(nullptr, &b));
}

// Puts one texture behind image 0 of the global image materials. Members are destroyed in reverse
// order, so the guards end before the device and the set whose addresses they were given.
class StartImageTrimDrawTest : public ::testing::Test {
  protected:
    d3d9test::TestDevice device{96, 80};
    ScopedValue<IDirect3DDevice9*> deviceGuard{lpD3DDevice, device.dev};
    ScopedValue<int> widthGuard{WinSizeX, 96};
    ScopedValue<int> heightGuard{WinSizeY, 80};
    ScopedValue<uint8_t> filterGuard{bQuadLinearFilter};
    smMTRL_SET set{2};
    ScopedValue<smMTRL_SET*> imagesGuard{ImageMaterials, &set};
    ScopedValue<smMTRL*> imageArrayGuard{ImageMaterialArray, set.materials};
    smTEXTURE_ENTRY* entry = nullptr;
    IDirect3DTexture9* texture = nullptr;

    void SetUp() override {
        texture = device.Texture(32, 32, FramedTexels());
        entry = TextureList.Add("trimtest_image.tga", nullptr);
        entry->texture = texture;
        smMTRL& m = set.materials[0];
        m = smMTRL{};
        m.inUse = 1;
        m.textureCount = 1;
        // The material refers to its texture by slot in TextureList, so the entry has to be added
        // first.
        m.textures[0] = TextureList.SlotOf(entry);
        set.count = 1;
    }
    void TearDown() override {
        entry->texture = nullptr; // the test's own
        TextureList.Release(entry);
        texture->Release();
    }
    // A background of stripes and a depth of its own, as the flight leaves it under the panel.
    void Background() {
        // Untextured and unblended, whatever the image's draw left set.
        device.dev->SetTexture(0, nullptr);
        device.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device.dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device.dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device.dev->SetFVF(d3d9test::kFvf);
        device.Clear(0xFF204060);
        // Eight stripes of five rows, each with its own red of y * 3, at most 210, so the image
        // blends over several colours.
        for (int y = 0; y < 80; y += 10)
            device.PixelQuad(0, y, 96, y + 5, 0xFF000000u | uint32_t(y * 3) << 16 | 0x9000u, 0.25f);
    }
};

TEST_F(StartImageTrimDrawTest, TheTrimmedImageLeavesTheSamePixelsAsTheWholeOne) {
    ImageBounds bounds;
    ASSERT_TRUE(TextureShownBounds(texture, &bounds));
    // The block and the faint texel give a box from (8, 5) to (29, 27), which is 21 * 22 = 462
    // texels, under the limit of 512. Without this check the comparison could pass with nothing
    // trimmed.
    ASSERT_LT((bounds.right - bounds.left) * (bounds.bottom - bounds.top), 32 * 32 / 2)
        << "little is trimmed";
    struct Case {
        int x, y, srcX, srcY, width, height, alpha;
    };
    // The rows vary alpha, run off the top left and bottom right of the 96 x 80 target, and take
    // parts of the source. The last source still overlaps the box at x 24 to 28, y 5 to 19, but
    // the texels there are all clear.
    const Case cases[] = {
        {10, 12, 0, 0, 32, 32, 255},  {10, 12, 0, 0, 32, 32, 128}, {-7, -3, 0, 0, 32, 32, 255},
        {70, 60, 0, 0, 32, 32, 200},  {20, 20, 4, 8, 20, 16, 255}, {5, 5, 12, 10, 20, 22, 90},
        {30, 40, 0, 20, 32, 12, 255}, // the faint texel alone
        {30, 40, 24, 0, 8, 20, 255},  // nothing that shows
    };
    // Linear filtering can carry a texel into its neighbours, so the box's one-texel margin
    // matters most in this round.
    for (uint8_t linear : {uint8_t{0}, uint8_t{1}}) {
        bQuadLinearFilter = linear;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (linear ? "linear" : "point") << " at " << c.x << "," << c.y << " from " << c.srcX
                         << "," << c.srcY << " " << c.width << "x" << c.height << " alpha " << c.alpha);
            // Painted anew before both draws, because an image blends over what is there and may
            // leave other render states behind.
            Background();
            DrawImageRect(0, c.x, c.y, c.srcX, c.srcY, c.width, c.height, c.alpha);
            const std::vector<uint32_t> whole = device.Pixels();
            Background();
            DrawImageRectTrimmed(0, bounds, c.x, c.y, c.srcX, c.srcY, c.width, c.height, c.alpha);
            const std::vector<uint32_t> trimmed = device.Pixels();
            // Reporting stops after five differing pixels per case, so one misplaced image does
            // not flood the log.
            for (size_t i = 0, shown = 0; i < whole.size() && shown < 5; ++i)
                if (trimmed[i] != whole[i]) {
                    ADD_FAILURE() << "at " << i % 96 << "," << i / 96 << ": " << std::hex << trimmed[i]
                                  << " where the whole image left " << whole[i];
                    ++shown;
                }
        }
    }
}

} // namespace
