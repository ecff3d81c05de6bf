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
#include "support/kept_globals.h"

#include <cstring>

namespace interface_test {
namespace {

using d3d9test::Vertex;

// An image set of its own for the test, the earlier one put back after.
class ScopedImageSet {
  public:
    // Members initialise in declaration order, so set_ and array_ take the old globals before the
    // body replaces them. ImageMaterialArray points into the set's own materials, so the two
    // globals have to change together or an index would be looked up in the wrong array.
    ScopedImageSet() : set_(ImageMaterials), array_(ImageMaterialArray), mine_(new smMTRL_SET(64)) {
        ImageMaterials = mine_;
        ImageMaterialArray = mine_->materials;
    }
    // Between the delete and the two assignments the globals point at freed memory, so nothing may
    // draw here. Declared in a test body, the object goes before TearDown runs, while lpD3DDevice
    // is still the test's device.
    ~ScopedImageSet() {
        delete mine_;
        ImageMaterials = set_;
        ImageMaterialArray = array_;
    }
    // A copy would delete mine_ a second time and write the globals back twice.
    ScopedImageSet(const ScopedImageSet&) = delete;
    ScopedImageSet& operator=(const ScopedImageSet&) = delete;

  private:
    // set_ and array_ are borrowed and are just written back; mine_ is the one pointer this class
    // owns.
    smMTRL_SET* set_;
    smMTRL* array_;
    smMTRL_SET* mine_;
};

// Puts a small test device in the place of the game's and checks drawing by the recorded draw
// calls (vertices, texture, render states) instead of by pixels.
class InterfaceDrawTest : public InterfaceFixture {
  protected:
    d3d9test::TestDevice device{64, 64, false};
    // Read while the fixture object is built, before SetUp overwrites the global.
    IDirect3DDevice9* savedDevice = lpD3DDevice;
    // Kept here because KeepInterfaceState covers WinSizeX and WinSizeY but not the Screen pair,
    // nor lpD3DDevice.
    int savedWidth = ScreenWidth, savedHeight = ScreenHeight;
    IDirect3DTexture9* image = nullptr;

    void SetUp() override {
        // Has to come first: it copies WinSizeX, WinSizeY and the draw offset, and a later copy
        // would put this test's values back instead of the earlier ones.
        InterfaceFixture::SetUp();
        lpD3DDevice = device.dev;
        WinSizeX = ScreenWidth = 64;
        WinSizeY = ScreenHeight = 64;
        DrawOffsetFlags = 0;
        DrawOffsetX = DrawOffsetY = 0;
        // The 8 x 8 size matters to the tests: they pass source rectangles in these texels and
        // expect texture coordinates in eighths.
        image = device.Texture(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
        // Switching recording on again also empties the list, which is how the tests separate one
        // case's draws from the next.
        plat::D3D9SetRecording(device.dev, true);
    }
    void TearDown() override {
        plat::D3D9SetRecording(device.dev, false);
        // SetUp may have stopped before the texture was made. The release comes before the device
        // member is destroyed.
        if (image) image->Release();
        lpD3DDevice = savedDevice;
        ScreenWidth = savedWidth;
        ScreenHeight = savedHeight;
        InterfaceFixture::TearDown();
    }
    // A reference to the recorder's own list, so copy out what must outlive the next
    // D3D9SetRecording.
    const std::vector<plat::D3D9DrawRecord>& Draws() { return plat::D3D9Records(device.dev); }
    // The record holds raw bytes, hence the copy into a Vertex. The first vertex is the quad's
    // top-left corner, the one the tests compare with the expected place. The record must hold at
    // least one whole vertex.
    Vertex First(const plat::D3D9DrawRecord& r) {
        Vertex v;
        std::memcpy(&v, r.vertices.data(), sizeof v);
        return v;
    }
};

// One call of DrawClippedImage and what it should record. The fields left, top and blend are read
// just when draws is not zero.
struct BlitCase {
    const char* what;
    int x, y, srcLeft, srcTop, srcRight, srcBottom, flag;
    bool offset; // the draw offset (10 down) is on
    size_t draws;
    float left, top;
    DWORD blend;
};

TEST_F(InterfaceDrawTest, ClippedBlitsDrawTheirSourceRectangleUnscaled) {
    // The window is 64 x 64, so a quad starting at x 63 is still drawn with its corner at 63,
    // while one starting at 65 is dropped. With the offset on, y 6 becomes 16, but flag 777 leaves
    // it at 6 and still blends. A source that is empty or starts at a negative column draws
    // nothing.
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
        // DrawOffsetX stays 0 from SetUp, so a shift can show in y alone.
        DrawOffsetFlags = c.offset ? 2 : 0;
        DrawOffsetY = c.offset ? 10 : 0;
        plat::D3D9SetRecording(device.dev, true);
        // The result is 0 for a drawn and for a skipped image alike, so the draw count below is
        // what tells them apart.
        EXPECT_EQ(DrawClippedImage(c.x, c.y, image, c.srcLeft, c.srcTop, c.srcRight, c.srcBottom, c.flag), 0);
        // An ASSERT, because Draws()[0] is read next and would be out of range on an empty list.
        ASSERT_EQ(Draws().size(), c.draws) << c.what;
        if (!c.draws) continue;
        const Vertex v = First(Draws()[0]);
        EXPECT_FLOAT_EQ(v.x, c.left) << c.what;
        EXPECT_FLOAT_EQ(v.y, c.top) << c.what;
        // The state is the one stored with the draw, so a later change on the device doesn't
        // affect it.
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
    // Takes the quad's four corners at once; index 0 is on the top edge and index 3 on the bottom
    // edge.
    std::memcpy(v, Draws()[0].vertices.data(), sizeof v);
    EXPECT_FLOAT_EQ(v[0].y, 17.0f);
    EXPECT_FLOAT_EQ(v[3].y, 20.0f);
    EXPECT_NEAR(v[3].v - v[0].v, 3.0f / 8.0f, 1e-6);
    // The coordinates are shifted by half a texel to line texels up with Direct3D 9's pixel
    // centres: row 5 gives (5 + 0.5) / 8. The bottom edge carries the same shift, so the span
    // above remains exactly 3 / 8.
    EXPECT_NEAR(v[0].v, 5.5f / 8.0f, 1e-6);
}

TEST_F(InterfaceDrawTest, TheCursorOfTheKindIsDrawnAtTheMouse) {
    // Must stand before the loading call, so that the cursor images are registered in this
    // short-lived set.
    ScopedImageSet images;
    LoadCursorImages();
    MousePosX = 20;
    MousePosY = 30;
    // Different from MousePos on purpose, so the recorded corner shows which of the two positions
    // was used.
    RawMouseX = 5;
    RawMouseY = 7;
    // Kinds 1 and 9 draw, while 5, though between them, has no picture; 0, 10 and -1 must draw
    // nothing as well. With the guide map on, the cursor follows the raw mouse, at (5, 7) instead
    // of (20, 30).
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
    // The size is given in tiles, not pixels: 3 by 3 is the smallest box with four corners, four
    // edges and a centre, which makes nine draws.
    DrawTooltipBox(0, 0, 3, 3, 255);
    ASSERT_EQ(Draws().size(), 9u);
    for (int i = 0; i < 9; ++i) {
        const Vertex v = First(Draws()[i]);
        // Tiles are 16 pixels wide and come row by row, so the order of drawing is checked too:
        // tile 5 is column 2 of row 1, at (32, 16).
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
    // Counted after registering, so that an error logged by the loading is not charged to the
    // drawing.
    const int before = Logger::Instance()->ErrorsLogged();
    plat::D3D9SetRecording(device.dev, true);
    // Repeated so that a message on the first draw and one on a later draw would both show in the
    // count.
    for (int i = 0; i < 3; ++i)
        DrawIndexedImage(missing, 4, 4, 16, 8, 255, 0);
    ASSERT_EQ(Draws().size(), 3u) << "still drawn where the picture belongs";
    EXPECT_EQ(Draws()[0].texture[0], nullptr);
    EXPECT_EQ(First(Draws()[0]).diffuse, 0xFFFFFFFFu) << "a plain white quad";
    EXPECT_EQ(Logger::Instance()->ErrorsLogged(), before);
}

// The bar's pictures, each at its place for the state it shows. Every loaded image of the bar is
// a texture of its own, so a draw tells which picture it was by its texture.
TEST_F(InterfaceDrawTest, TheBarDrawsEachPictureAtItsPlace) {
    ScopedImageSet images;
    // These globals go back when the test's scope ends, after the textures made below are
    // released. Nothing may draw the bar in between.
    testing_support::KeptGlobals kept;
    kept.Keep(MainBarTextures), kept.Keep(MainBarImages), kept.Keep(MainBarState), kept.Keep(WinSizeX),
        kept.Keep(WinSizeY), kept.Keep(InterfaceMainBar::runFlag), kept.Keep(InterfaceMainBar::cameraMode),
        kept.Keep(InterfaceMainBar::minimapShown), kept.Keep(InterfaceMainBar::chatPinned),
        kept.Keep(SkillWindow::barGauge), kept.Keep(bSkillTrainMode), kept.Keep(ActiveChatEdit);
    WinSizeX = ScreenWidth = 800; // the fixture puts the screen size back
    WinSizeY = ScreenHeight = 600;
    ActiveChatEdit = nullptr;
    bSkillTrainMode = 0;
    for (int32_t& i : MainBarImages)
        i = -1;
    // A list of our own, so the release at the end doesn't depend on what the bar's table holds by
    // then. The checks in this test are EXPECTs, since an ASSERT would return early and leave the
    // textures unreleased.
    std::vector<IDirect3DTexture9*> made;
    for (IDirect3DTexture9*& t : MainBarTextures) {
        t = device.Texture(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
        made.push_back(t);
    }
    // The picture is an index into MainBarTextures. Equality needs the same corner as well; the
    // second check below compares the picture alone.
    struct Place {
        int picture, x, y;
        bool operator==(const Place& o) const { return picture == o.picture && x == o.x && y == o.y; }
    };
    // The bar in a state, and the pictures drawn with their top-left corners.
    const auto drawn = [&] {
        plat::D3D9SetRecording(device.dev, true);
        InterfaceMainBar::Draw();
        std::vector<Place> places;
        // Draws with a texture from outside the bar's table, or with none, are left out of the
        // result.
        for (const plat::D3D9DrawRecord& r : Draws())
            for (int i = 0; i < BAR_TEX_COUNT; ++i)
                if (r.texture[0] == MainBarTextures[i]) {
                    const Vertex v = First(r);
                    places.push_back({i, static_cast<int>(v.x), static_cast<int>(v.y)});
                }
        return places;
    };
    // The setters are lambdas without captures, so they fit a plain function pointer and can reach
    // just the state they are given and globals. Gauges grow upwards from y 594: a fill of 47
    // starts at 594 - 47 = 547 and one of 94 at 500. Hover numbers count from 1 and pictures from
    // 0, so menuHover 3 shows BAR_TEX_BUTTON + 2.
    struct Case {
        const char* what;
        void (*set)(sMAIN_BAR_STATE&);
        std::vector<Place> expected;
    } cases[] = {
        {"night: the moon and the strip to its left",
         [](sMAIN_BAR_STATE& s) { s.dayPhase = 2, s.progress = 10; },
         {{BAR_TEX_MOON, 426, 589}, {BAR_TEX_TIME, 415, 593}}},
        {"day: the sun and the strip to its right",
         [](sMAIN_BAR_STATE& s) { s.dayPhase = 1, s.progress = 20; },
         {{BAR_TEX_SUN, 363, 589}, {BAR_TEX_TIME, 375, 593}}},
        {"gauges standing on 594",
         [](sMAIN_BAR_STATE& s) { s.fill[0] = 47, s.fill[1] = 94, s.fill[2] = 10, s.fill[3] = 43; },
         {{BAR_TEX_LIFE, 319, 547},
          {BAR_TEX_MANA, 465, 500},
          {BAR_TEX_STAMINA, 303, 584},
          {BAR_TEX_EXP, 485, 551}}},
        {"walking, the fixed camera and the minimap",
         [](sMAIN_BAR_STATE&) {
             // Set after the loop's reset, so these differ from the resting state of running, hand
             // camera and hidden minimap, which draws no picture for any of the three.
             InterfaceMainBar::runFlag = 0, InterfaceMainBar::cameraMode = 2,
             InterfaceMainBar::minimapShown = 1;
         },
         {{BAR_TEX_WALK, 575, 565}, {BAR_TEX_FIX_CAMERA, 599, 565}, {BAR_TEX_MAP_ON, 623, 565}}},
        {"the auto camera",
         [](sMAIN_BAR_STATE&) { InterfaceMainBar::cameraMode = 1; },
         {{BAR_TEX_AUTO_CAMERA, 599, 565}}},
        {"the run label", [](sMAIN_BAR_STATE& s) { s.smallHover = 1; }, {{BAR_TEX_LABEL_RUN, 549, 536}}},
        {"the walk label",
         [](sMAIN_BAR_STATE& s) { s.smallHover = 1, InterfaceMainBar::runFlag = 0; },
         {{BAR_TEX_LABEL_WALK, 549, 536}, {BAR_TEX_WALK, 575, 565}}},
        {"the hand camera's label",
         [](sMAIN_BAR_STATE& s) { s.smallHover = 2; },
         {{BAR_TEX_LABEL_CAMERA_HAND, 573, 536}}},
        {"the auto camera's label",
         [](sMAIN_BAR_STATE& s) { s.smallHover = 2, InterfaceMainBar::cameraMode = 1; },
         {{BAR_TEX_LABEL_CAMERA_AUTO, 576, 536}, {BAR_TEX_AUTO_CAMERA, 599, 565}}},
        {"the fixed camera's label",
         [](sMAIN_BAR_STATE& s) { s.smallHover = 2, InterfaceMainBar::cameraMode = 2; },
         {{BAR_TEX_LABEL_CAMERA_FIX, 573, 536}, {BAR_TEX_FIX_CAMERA, 599, 565}}},
        {"a hidden map offers MapOn",
         [](sMAIN_BAR_STATE& s) { s.smallHover = 3; },
         {{BAR_TEX_LABEL_MAP_ON, 597, 536}}},
        {"a shown map offers MapOff",
         [](sMAIN_BAR_STATE& s) { s.smallHover = 3, InterfaceMainBar::minimapShown = 1; },
         {{BAR_TEX_LABEL_MAP_OFF, 597, 536}, {BAR_TEX_MAP_ON, 623, 565}}},
        {"the skill button and its label",
         [](sMAIN_BAR_STATE& s) { s.menuHover = 3; },
         {{BAR_TEX_BUTTON + 2, 698, 560}, {BAR_TEX_BUTTON_INFO + 2, 645, 533}}},
        {"the system button pressed",
         [](sMAIN_BAR_STATE& s) { s.menuHover = 6, s.menuPressed = 1; },
         {{BAR_TEX_BUTTON_DOWN + 5, 773, 560}}},
        {"the system menu's options",
         [](sMAIN_BAR_STATE& s) { s.systemMenuShown = 1, s.systemMenuHover = 1; },
         {{BAR_TEX_OPTION, 698, 504}}},
        {"the system menu's settings",
         [](sMAIN_BAR_STATE& s) { s.systemMenuShown = 1, s.systemMenuHover = 2; },
         {{BAR_TEX_SETTINGS, 698, 473}}},
        {"the system menu's exit",
         [](sMAIN_BAR_STATE& s) { s.systemMenuShown = 1, s.systemMenuHover = 3; },
         {{BAR_TEX_EXIT, 698, 535}}},
        {"the raised chat's pin button",
         [](sMAIN_BAR_STATE& s) { s.chatRaise = 170, InterfaceMainBar::chatPinned = 1; },
         {{BAR_TEX_CHAT_DOWN, 7, 410}}},
        {"the skill gauges, full and half",
         [](sMAIN_BAR_STATE&) {
             SkillWindow::barGauge[0].inUse = 1, SkillWindow::barGauge[0].counter = SKILL_GAUGE_FULL;
             // The height is a whole-number share of 41 pixels: 41 * 17 / 35 is 19, so the gauge
             // starts at y 564, against 542 for the full one.
             SkillWindow::barGauge[1].inUse = 1, SkillWindow::barGauge[1].counter = 17;
         },
         {{BAR_TEX_SKILL_GAUGE_LEFT, 338, 583 - 41}, {BAR_TEX_SKILL_GAUGE_RIGHT, 446, 583 - 41 * 17 / 35}}},
    };
    for (const Case& c : cases) {
        // A case names just its differences, so what the one before it set must be cleared here,
        // including the window's statics and the skill gauges, which lie outside MainBarState.
        MainBarState = sMAIN_BAR_STATE{};
        InterfaceMainBar::runFlag = 1, InterfaceMainBar::cameraMode = 0, InterfaceMainBar::minimapShown = 0;
        InterfaceMainBar::chatPinned = 0;
        for (sSKILL_BAR_GAUGE& g : SkillWindow::barGauge)
            g = sSKILL_BAR_GAUGE{};
        c.set(MainBarState);
        const std::vector<Place> places = drawn();
        // First direction: each expected picture must be among the draws at its exact corner.
        for (const Place& e : c.expected) {
            bool found = false;
            for (const Place& p : places)
                found = found || p == e;
            EXPECT_TRUE(found) << c.what << ": picture " << e.picture << " at " << e.x << ", " << e.y;
        }
        // Second direction: a picture the case doesn't list must not be drawn anywhere. A gauge
        // with no fill or a strip with no progress therefore has to stay undrawn.
        for (const Place& p : places) {
            bool listed = p.picture == BAR_TEX_SUN && MainBarState.dayPhase != 2; // the day is the default

            for (const Place& e : c.expected)
                listed = listed || e.picture == p.picture;
            EXPECT_TRUE(listed) << c.what << ": picture " << p.picture << " also drawn at " << p.x << ", "
                                << p.y;
        }
    }
    for (IDirect3DTexture9* t : made)
        t->Release();
}

TEST_F(InterfaceDrawTest, TheThreeFontsAreMadeOnceAndReleased) {
    EXPECT_EQ(CreateInterfaceFonts(), 1);
    ID3DXFont* first = InterfaceFonts[0];
    ASSERT_NE(first, nullptr);
    EXPECT_NE(InterfaceFonts[1], nullptr);
    EXPECT_NE(InterfaceFonts[2], nullptr);
    // Calling it while the fonts still exist must succeed too, not just from empty slots.
    EXPECT_EQ(CreateInterfaceFonts(), 1) << "a second start replaces the fonts";
    ReleaseInterfaceFonts();
    for (ID3DXFont* f : InterfaceFonts)
        EXPECT_EQ(f, nullptr);
    // Nulled after the fonts are released; TearDown puts the earlier device back.
    lpD3DDevice = nullptr;
    EXPECT_EQ(CreateInterfaceFonts(), 0) << "no device, no font";
}

TEST_F(InterfaceDrawTest, TheFontsAreTahomaInTheirThreeShapes) {
    testing_support::ScopedConfig config;
    // Set before the fonts are made, because the value has to turn up in their descriptions below.
    smConfig.fontQuality = 5;
    ASSERT_EQ(CreateInterfaceFonts(), 1);
    // Regular, bold, and a taller regular face with a fixed width. A width of 0 leaves the choice
    // of width to the font mapper.
    struct Shape {
        INT height;
        UINT width, weight;
    } shapes[] = {{14, 0, 400}, {14, 0, 700}, {16, 7, 400}};
    for (int i = 0; i < 3; ++i) {
        D3DXFONT_DESCA d{};
        // Without a filled description the comparisons below would mean nothing, so a failure ends
        // the test.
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
    // The middle is 50 and four characters take 24 pixels, so the text starts at 50 - 12 = 38.
    EXPECT_EQ(CenterTextX(0, 100, "abcd"), 38);
    // An empty text starts at the middle itself: 235 / 2 is cut down to 117.
    EXPECT_EQ(CenterTextX(75, 160, ""), 117);
    // A text wider than its space isn't held at the left edge: 5 - 24 gives -19.
    EXPECT_EQ(CenterTextX(0, 10, "abcdefgh"), -19);
    // A null text counts as having no characters.
    EXPECT_EQ(CenterTextX(10, 20, nullptr), 15);
}

TEST(InterfaceTextTest, NumbersGetACommaBeforeEveryThreeDigits) {
    // The minus sign is not counted as a digit: -123456 must not become "-,123,456". The longest
    // int, with sign, commas and end mark, takes 15 of the buffer's 32 bytes.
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
        // The filling also shows up a missing end mark, since no zero byte is left to stop the
        // comparison by luck.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(FormatNumberWithCommas(c.value, out), 1);
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

TEST(InterfaceTextTest, FindsTheFirstCharacterFromOne) {
    // Positions count from 1, which leaves 0 free to mean not found, or no string at all.
    EXPECT_EQ(FindCharInString("a.b", '.'), 2);
    EXPECT_EQ(FindCharInString("a.b.", '.'), 2);
    EXPECT_EQ(FindCharInString("ab", '.'), 0);
    EXPECT_EQ(FindCharInString(nullptr, '.'), 0);
}

TEST(InterfaceTextTest, ReleasingClearsTheReference) {
    d3d9test::TestDevice device(8, 8, false);
    IDirect3DTexture9* t = device.Texture(2, 2, std::vector<uint32_t>(4, 0));
    // It takes the address of the pointer so that it can clear it; the second call then finds null
    // and returns 0 instead of releasing again.
    EXPECT_EQ(ReleaseObject(&t), 1);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(ReleaseObject(&t), 0);
    EXPECT_EQ(ReleaseObject(nullptr), 0);
}

TEST(StatusFieldLayoutTest, EveryRowHoldsItsPlaceAndLabel) {
    // Rows are matched by index, so the order of the table is fixed as well as its contents;
    // moving a row would put a label at another field's place.
    struct Row {
        int left, top, right;
        const char* label;
    } rows[24] = {
        {75, 444, 160, "Name"},           {75, 465, 160, "Level"},      {75, 505, 128, "Exp"},
        {75, 545, 160, "Next_Exp"},       {75, 565, 160, "Life"},       {391, 431, 482, "Mana"},
        {391, 456, 482, "Stamina"},       {391, 481, 482, "Strength"},  {585, 435, 632, "Spirit"},
        {585, 456, 632, "Talent"},        {585, 475, 632, "Dexterity"}, {585, 495, 632, "Health"},
        {585, 515, 632, "Bionic"},        {220, 459, 248, "Poison"},    {289, 458, 315, "Fire"},
        {220, 496, 248, "Lighting"},      {289, 496, 315, "Ice"},       {220, 533, 248, "Attack_Rating"},
        {710, 456, 769, "Attack_Damage"}, {710, 475, 769, "Defence"},   {710, 496, 769, "Speed"},
        {710, 516, 769, "Absorption"},    {710, 535, 769, "Point"},     {585, 534, 632, ""},
    };
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(StatusFieldLayout[i].left, rows[i].left) << i;
        EXPECT_EQ(StatusFieldLayout[i].top, rows[i].top) << i;
        EXPECT_EQ(StatusFieldLayout[i].right, rows[i].right) << i;
        EXPECT_STREQ(StatusFieldLayout[i].label, rows[i].label) << i;
    }
}

TEST(StatusFieldLayoutTest, RowsHoldTheirPlacesAndTheLastSixAreEmpty) {
    EXPECT_EQ(StatusFieldLayout[0].left, 75);
    EXPECT_EQ(StatusFieldLayout[0].top, 444);
    EXPECT_STREQ(StatusFieldLayout[0].label, "Name");
    EXPECT_EQ(StatusFieldLayout[22].right, 769);
    EXPECT_STREQ(StatusFieldLayout[22].label, "Point");
    // Row 23 has a place but no label, so the empty rows begin at 24, not here.
    EXPECT_STREQ(StatusFieldLayout[23].label, "");
    // Runs to the table's declared size, so rows added at the end with a place of their own would
    // fail here.
    for (int i = 24; i < STATUS_FIELD_ROWS; ++i)
        EXPECT_EQ(StatusFieldLayout[i].left + StatusFieldLayout[i].top + StatusFieldLayout[i].right, 0) << i;
}

} // namespace
} // namespace interface_test
