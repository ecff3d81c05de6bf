// The interface's 2D helpers: the clipped blit and its draw offset, the cursor, the tooltip box,
// the fonts, text centring, thousands separators and the character search.
#include "../platform/d3d9_fixture.h"
#include "interface_fixture.h"

#include "base/logger.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/engine_config.h"
#include "engine/materials.h"
#include "interface/interface_fonts.h"
#include "support/guards.h"

#include <cstring>

namespace interface_test {
namespace {

using d3d9test::Vertex;

// An image set of its own for the test, the earlier one put back after.
class ScopedImageSet {
  public:
    ScopedImageSet() : set_(ImageMaterials), array_(ImageMaterialArray), mine_(new smMTRL_SET(64)) {
        ImageMaterials = mine_;
        ImageMaterialArray = mine_->materials;
    }
    ~ScopedImageSet() {
        delete mine_;
        ImageMaterials = set_;
        ImageMaterialArray = array_;
    }
    ScopedImageSet(const ScopedImageSet&) = delete;
    ScopedImageSet& operator=(const ScopedImageSet&) = delete;

  private:
    smMTRL_SET* set_;
    smMTRL* array_;
    smMTRL_SET* mine_;
};

class InterfaceDrawTest : public InterfaceFixture {
  protected:
    d3d9test::TestDevice device{64, 64, false};
    IDirect3DDevice9* savedDevice = lpD3DDevice;
    int savedWidth = ScreenWidth, savedHeight = ScreenHeight;
    IDirect3DTexture9* image = nullptr;

    void SetUp() override {
        InterfaceFixture::SetUp();
        lpD3DDevice = device.dev;
        WinSizeX = ScreenWidth = 64;
        WinSizeY = ScreenHeight = 64;
        DrawOffsetFlags = 0;
        DrawOffsetX = DrawOffsetY = 0;
        image = device.Texture(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
        plat::D3D9SetRecording(device.dev, true);
    }
    void TearDown() override {
        plat::D3D9SetRecording(device.dev, false);
        if (image) image->Release();
        lpD3DDevice = savedDevice;
        ScreenWidth = savedWidth;
        ScreenHeight = savedHeight;
        InterfaceFixture::TearDown();
    }
    const std::vector<plat::D3D9DrawRecord>& Draws() { return plat::D3D9Records(device.dev); }
    Vertex First(const plat::D3D9DrawRecord& r) {
        Vertex v;
        std::memcpy(&v, r.vertices.data(), sizeof v);
        return v;
    }
};

struct BlitCase {
    const char* what;
    int x, y, srcLeft, srcTop, srcRight, srcBottom, flag;
    bool offset; // the draw offset (10 down) is on
    size_t draws;
    float left, top;
    DWORD blend;
};

TEST_F(InterfaceDrawTest, ClippedBlitsDrawTheirSourceRectangleUnscaled) {
    const BlitCase cases[] = {
        {"a whole image, blended", 4, 6, 0, 0, 8, 8, 1, false, 1, 4, 6, TRUE},
        {"no blend flag", 4, 6, 0, 0, 8, 8, 0, false, 1, 4, 6, FALSE},
        {"the draw offset moves it", 4, 6, 0, 0, 8, 8, 1, true, 1, 4, 16, TRUE},
        {"777 keeps screen coordinates", 4, 6, 0, 0, 8, 8, 777, true, 1, 4, 6, TRUE},
        {"inside the right edge", 63, 0, 0, 0, 8, 8, 1, false, 1, 63, 0, TRUE},
        {"past the right edge", 65, 0, 0, 0, 8, 8, 1, false, 0, 0, 0, 0},
        {"past the bottom edge", 0, 65, 0, 0, 8, 8, 1, false, 0, 0, 0, 0},
        {"an empty source", 0, 0, 0, 0, 0, 8, 1, false, 0, 0, 0, 0},
        {"a source left of the image", 0, 0, -4, 0, 2, 8, 1, false, 0, 0, 0, 0},
    };
    for (const BlitCase& c : cases) {
        DrawOffsetFlags = c.offset ? 2 : 0;
        DrawOffsetY = c.offset ? 10 : 0;
        plat::D3D9SetRecording(device.dev, true);
        EXPECT_EQ(DrawClippedImage(c.x, c.y, image, c.srcLeft, c.srcTop, c.srcRight, c.srcBottom, c.flag), 0);
        ASSERT_EQ(Draws().size(), c.draws) << c.what;
        if (!c.draws) continue;
        const Vertex v = First(Draws()[0]);
        EXPECT_FLOAT_EQ(v.x, c.left) << c.what;
        EXPECT_FLOAT_EQ(v.y, c.top) << c.what;
        EXPECT_EQ(Draws()[0].renderState[D3DRS_ALPHABLENDENABLE], c.blend) << c.what;
    }
    plat::D3D9SetRecording(device.dev, true);
    DrawClippedImage(0, 0, nullptr, 0, 0, 8, 8, 1);
    EXPECT_TRUE(Draws().empty()) << "no image, no draw";
}

TEST_F(InterfaceDrawTest, AGaugeTakesTheLowestRowsOfItsImage) {
    // Three rows of an 8 x 8 gauge standing on y 20: drawn from y 17, texture rows 5 to 8.
    DrawClippedImage(10, 20 - 3, image, 0, 8 - 3, 8, 8, 1);
    ASSERT_EQ(Draws().size(), 1u);
    Vertex v[4];
    std::memcpy(v, Draws()[0].vertices.data(), sizeof v);
    EXPECT_FLOAT_EQ(v[0].y, 17.0f);
    EXPECT_FLOAT_EQ(v[3].y, 20.0f);
    EXPECT_NEAR(v[3].v - v[0].v, 3.0f / 8.0f, 1e-6);
    EXPECT_NEAR(v[0].v, 5.5f / 8.0f, 1e-6);
}

TEST_F(InterfaceDrawTest, TheCursorOfTheKindIsDrawnAtTheMouse) {
    ScopedImageSet images;
    LoadCursorImages();
    MousePosX = 20;
    MousePosY = 30;
    RawMouseX = 5;
    RawMouseY = 7;
    struct Case {
        int kind, guideMap;
        size_t draws;
        float x, y;
    } cases[] = {{1, 0, 1, 20, 30}, {9, 0, 1, 20, 30}, {1, 1, 1, 5, 7}, {0, 0, 0, 0, 0},
                 {5, 0, 0, 0, 0},   {10, 0, 0, 0, 0},  {-1, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        MouseCursorKind = c.kind;
        GuideMapState = c.guideMap;
        plat::D3D9SetRecording(device.dev, true);
        DrawMouseCursor();
        ASSERT_EQ(Draws().size(), c.draws) << c.kind;
        if (!c.draws) continue;
        const Vertex v = First(Draws()[0]);
        EXPECT_FLOAT_EQ(v.x, c.x) << c.kind;
        EXPECT_FLOAT_EQ(v.y, c.y) << c.kind;
    }
}

TEST_F(InterfaceDrawTest, ATooltipBoxIsTiledWithCornersEdgesAndCentre) {
    ScopedImageSet images;
    LoadTooltipTiles();
    DrawTooltipBox(0, 0, 3, 3, 255);
    ASSERT_EQ(Draws().size(), 9u);
    for (int i = 0; i < 9; ++i) {
        const Vertex v = First(Draws()[i]);
        EXPECT_FLOAT_EQ(v.x, float(16 * (i % 3))) << i;
        EXPECT_FLOAT_EQ(v.y, float(16 * (i / 3))) << i;
    }
}

// An image whose file the folder lacks still draws where it belongs, as an untextured white quad;
// drawing tells nothing (the loading names the missing file).
TEST_F(InterfaceDrawTest, AnImageWithoutItsFileDrawsAPlainQuadAndTellsNothing) {
    ScopedImageSet images;
    const int missing = RegisterImage("image\\no_such_folder\\no_such_box.tga", nullptr, 0, 0, 0, 1);
    ASSERT_GE(missing, 0);
    const int before = Logger::Instance()->ErrorsLogged();
    plat::D3D9SetRecording(device.dev, true);
    for (int i = 0; i < 3; ++i)
        DrawIndexedImage(missing, 4, 4, 16, 8, 255, 0);
    ASSERT_EQ(Draws().size(), 3u) << "still drawn where the picture belongs";
    EXPECT_EQ(Draws()[0].texture[0], nullptr);
    EXPECT_EQ(First(Draws()[0]).diffuse, 0xFFFFFFFFu) << "a plain white quad";
    EXPECT_EQ(Logger::Instance()->ErrorsLogged(), before);
}

TEST_F(InterfaceDrawTest, TheThreeFontsAreMadeOnceAndReleased) {
    EXPECT_EQ(CreateInterfaceFonts(), 1);
    ID3DXFont* first = InterfaceFonts[0];
    ASSERT_NE(first, nullptr);
    EXPECT_NE(InterfaceFonts[1], nullptr);
    EXPECT_NE(InterfaceFonts[2], nullptr);
    EXPECT_EQ(CreateInterfaceFonts(), 1) << "a second start replaces the fonts";
    ReleaseInterfaceFonts();
    for (ID3DXFont* f : InterfaceFonts)
        EXPECT_EQ(f, nullptr);
    lpD3DDevice = nullptr;
    EXPECT_EQ(CreateInterfaceFonts(), 0) << "no device, no font";
}

TEST_F(InterfaceDrawTest, TheFontsAreTahomaInTheirThreeShapes) {
    testing_support::ScopedConfig config;
    smConfig.fontQuality = 5;
    ASSERT_EQ(CreateInterfaceFonts(), 1);
    struct Shape {
        INT height;
        UINT width, weight;
    } shapes[] = {{14, 0, 400}, {14, 0, 700}, {16, 7, 400}};
    for (int i = 0; i < 3; ++i) {
        D3DXFONT_DESCA d{};
        ASSERT_EQ(InterfaceFonts[i]->GetDescA(&d), D3D_OK);
        EXPECT_EQ(d.Height, shapes[i].height) << i;
        EXPECT_EQ(d.Width, shapes[i].width) << i;
        EXPECT_EQ(d.Weight, shapes[i].weight) << i;
        EXPECT_EQ(d.MipLevels, 1u) << i;
        EXPECT_FALSE(d.Italic) << i;
        EXPECT_EQ(d.CharSet, 163) << i;
        EXPECT_EQ(d.OutputPrecision, OUT_DEFAULT_PRECIS) << i;
        EXPECT_EQ(d.Quality, 5) << i;
        EXPECT_EQ(d.PitchAndFamily, 2) << i;
        EXPECT_STREQ(d.FaceName, "Tahoma") << i;
    }
    ReleaseInterfaceFonts();
}

TEST(InterfaceTextTest, CentringUsesSixPixelsACharacter) {
    EXPECT_EQ(CenterTextX(0, 100, "abcd"), 38);
    EXPECT_EQ(CenterTextX(75, 160, ""), 117);
    EXPECT_EQ(CenterTextX(0, 10, "abcdefgh"), -19);
    EXPECT_EQ(CenterTextX(10, 20, nullptr), 15);
}

TEST(InterfaceTextTest, NumbersGetACommaBeforeEveryThreeDigits) {
    struct Case {
        int value;
        const char* text;
    } cases[] = {{0, "0"},
                 {100, "100"},
                 {1000, "1,000"},
                 {1234567, "1,234,567"},
                 {-1234, "-1,234"},
                 {-123456, "-123,456"},
                 {2147483647, "2,147,483,647"}};
    for (const Case& c : cases) {
        // What the buffer held before is no part of the figure.
        char out[32];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(FormatNumberWithCommas(c.value, out), 1);
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

TEST(InterfaceTextTest, FindsTheFirstCharacterFromOne) {
    EXPECT_EQ(FindCharInString("a.b", '.'), 2);
    EXPECT_EQ(FindCharInString("a.b.", '.'), 2);
    EXPECT_EQ(FindCharInString("ab", '.'), 0);
    EXPECT_EQ(FindCharInString(nullptr, '.'), 0);
}

TEST(InterfaceTextTest, ReleasingClearsTheReference) {
    d3d9test::TestDevice device(8, 8, false);
    IDirect3DTexture9* t = device.Texture(2, 2, std::vector<uint32_t>(4, 0));
    EXPECT_EQ(ReleaseObject(&t), 1);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(ReleaseObject(&t), 0);
    EXPECT_EQ(ReleaseObject(nullptr), 0);
}

TEST(StatusFieldLayoutTest, RowsHoldTheirPlacesAndTheLastSixAreEmpty) {
    EXPECT_EQ(StatusFieldLayout[0].left, 75);
    EXPECT_EQ(StatusFieldLayout[0].top, 444);
    EXPECT_STREQ(StatusFieldLayout[0].label, "Name");
    EXPECT_EQ(StatusFieldLayout[22].right, 769);
    EXPECT_STREQ(StatusFieldLayout[22].label, "Point");
    EXPECT_STREQ(StatusFieldLayout[23].label, "");
    for (int i = 24; i < STATUS_FIELD_ROWS; ++i)
        EXPECT_EQ(StatusFieldLayout[i].left + StatusFieldLayout[i].top + StatusFieldLayout[i].right, 0) << i;
}

} // namespace
} // namespace interface_test
