// Speech balloons and name plates: the speaker's name, drawn in the proportional font over the
// blanks kept for it, must not cover the words said; a balloon placed by the notice box's count
// and framed to its widest line; a clan mark's own small frame; a plate at the screen's edge
// still shows.
#include "screens/balloons.h"

#include "../platform/d3d9_fixture.h"
#include "base/process_globals.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "screens/screen_input.h"
#include "screens/start_boxes.h"
#include "screens/start_screens.h"
#include "support/guards.h"
#include "support/recording_font.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_support::ScopedValue;

// A font whose blank is narrower than its letters, as in the game's proportional font; it measures
// by those widths and keeps the rows it was asked to draw.
class ProportionalFont final : public testing_support::TextRecordingFont {
  public:
    static constexpr int kBlank = 3, kLetter = 7;
    static int Width(const std::string& text) {
        int w = 0;
        for (char c : text)
            w += c == ' ' ? kBlank : kLetter;
        return w;
    }
    INT DrawTextA(LPD3DXSPRITE sprite, LPCSTR text, INT length, LPRECT rect, DWORD format,
                  D3DCOLOR colour) override {
        if (!(format & DT_CALCRECT))
            return TextRecordingFont::DrawTextA(sprite, text, length, rect, format, colour);
        const std::string s = length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
        rect->right = rect->left + Width(s);
        rect->bottom = rect->top + 14;
        return 14;
    }
};

TEST(BalloonsTest, TheSpeakersNameEndsBeforeTheWordsSaid) {
    ProportionalFont font;
    ScopedValue<ID3DXFont*> keepFont{TextFont, &font};
    ScopedValue<int> keepWidth{WinSizeX, 800}, keepHeight{WinSizeY, 600};
    struct Case {
        const char* text;
        const char* name;
        const char* said;
    } cases[] = {
        {"Brindle: hello world", "Brindle:", "hello world"},
        {"Wm: hi", "Wm:", "hi"},
        {"Abcdefghijklmnop: x", "Abcdefghijklmnop:", "x"},
    };
    for (const Case& c : cases) {
        font.rows.clear();
        ASSERT_EQ(DrawChatBalloon(400, 300, c.text, 0, 0, "", 0, 0, 0, 0), 1) << c.text;
        const testing_support::TextRecordingFont::Row* name = nullptr;
        const testing_support::TextRecordingFont::Row* said = nullptr;
        for (const testing_support::TextRecordingFont::Row& r : font.rows) {
            if (r.text == c.name) name = &r;
            if (r.text.find(c.said) == 0 || (r.text.find(c.said) != std::string::npos && r.text[0] == ' '))
                said = &r;
        }
        ASSERT_TRUE(name && said) << c.text << [&] {
            std::string all;
            for (const testing_support::TextRecordingFont::Row& r : font.rows)
                all += " [" + r.text + "]";
            return all;
        }();
        const size_t words = said->text.find_first_not_of(' ');
        const int wordsX = said->x + ProportionalFont::Width(said->text.substr(0, words));
        EXPECT_LT(name->x + ProportionalFont::Width(name->text), wordsX) << c.text;
    }
}

// A class title stands first on the first line, in yellow-green at the line's place, the words
// after the room kept for it; with a speaker's name, which is drawn at that same place, the title
// is left out rather than drawn over the name.
TEST(BalloonsTest, AClassTitleLeadsTheFirstLineUnlessASpeakerIsNamed) {
    ProportionalFont font;
    ScopedValue<ID3DXFont*> keepFont{TextFont, &font};
    ScopedValue<int> keepWidth{WinSizeX, 800}, keepHeight{WinSizeY, 600};
    struct Case {
        const char* text;
        int titleType;
        bool titleDrawn;
    } cases[] = {
        {"hello", 1, true},   {"hello", 11, true},          {"hello", 0, false},
        {"hello", 12, false}, {"Brindle: hello", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.titleType));
        font.rows.clear();
        ASSERT_EQ(DrawChatBalloon(400, 300, c.text, 0, 0, "", 0, 0, 0, c.titleType), 1);
        const std::string title = c.titleType == 1 ? "Grand Fighter" : "Martial Master";
        int titles = 0, titleX = 0, titleY = 0, saidX = -1, saidY = 0;
        for (const testing_support::TextRecordingFont::Row& r : font.rows) {
            if (r.text == title) {
                ++titles;
                titleX = r.x, titleY = r.y;
                EXPECT_EQ(r.colour & 0xFFFFFFu, 0xEAFF00u); // red 234, green 255, blue 0
            } else if (r.text.find("hello") != std::string::npos && r.x >= 0) {
                saidX = r.x, saidY = r.y;
            }
        }
        EXPECT_EQ(titles, c.titleDrawn ? 1 : 0);
        ASSERT_GE(saidX, 0);
        if (c.titleDrawn) {
            EXPECT_EQ(titleX, saidX) << "the title stands at the first line's place";
            EXPECT_EQ(titleY, saidY);
        }
    }
}

// A speech balloon stands over its point by the notice box's count of the laid-out text: c columns
// (the line width when smaller) and q = n / w rows, one more when q is not a multiple of w; its
// first line at (x - (c / 2) x 6, y - 16 x rows - 13).
TEST(BalloonsTest, ASpeechBalloonIsPlacedByTheNoticeBoxCount) {
    ProportionalFont font;
    ScopedValue<ID3DXFont*> keepFont{TextFont, &font};
    ScopedValue<int> keepWidth{WinSizeX, 800}, keepHeight{WinSizeY, 600};
    const std::string sixty = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll";
    ASSERT_EQ(sixty.size(), 59u);
    const struct {
        const char* what;
        std::string text;
        int lineWidth;
        int columns, rows;
    } cases[] = {
        {"one short line", "hello there", 30, 11, 1},
        {"two widths less one", sixty, 30, 30, 2},
        {"exactly two widths", sixty + "m", 30, 30, 3},
        {"no line width: the whole length", std::string(40, 'w'), 0, 40, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        font.rows.clear();
        ASSERT_EQ(DrawChatBalloon(400, 300, c.text.c_str(), c.lineWidth, 0, "", 0, 0, 0, 0), 1);
        ASSERT_FALSE(font.rows.empty());
        EXPECT_EQ(font.rows[0].x, 400 - (c.columns / 2) * 6);
        EXPECT_EQ(font.rows[0].y, 300 - 16 * c.rows - 13);
    }
}

// The balloons drawn with the sample skin through the recording device.
class BalloonFrameTest : public ::testing::Test {
  protected:
    ProportionalFont font;
    ScopedValue<ID3DXFont*> keepFont{TextFont, &font};
    ScopedValue<int> keepWidth{WinSizeX, 800}, keepHeight{WinSizeY, 600};
    d3d9test::TestDevice device{800, 600, false};
    ScopedValue<IDirect3DDevice9*> keepDevice{lpD3DDevice, device.dev};
    std::unique_ptr<smMTRL_SET> images = std::make_unique<smMTRL_SET>(IMAGE_MATERIALS_MAX);
    ScopedValue<smMTRL_SET*> imageSet{ImageMaterials, images.get()};
    ScopedValue<smMTRL*> imageArray{ImageMaterialArray, images->materials};
    testing_support::ScopedBytes<decltype(BalloonBox.images)> skin{BalloonBox.images};
    const int frameMode = GetBalloonBoxMode();
    IDirect3DTexture9* mark = nullptr;

    void SetUp() override {
        CloseTextureList();
        InitTextureList();
        testing_support::ScopedCurrentDir data{GAME_DATA_DIR};
        ASSERT_TRUE(data.entered());
        LoadBalloonImages();
        LoadPendingTextures();
        ASSERT_NE(GetImageTexture(BalloonBox.images[SKIN_FRAME_A + 8]), nullptr);
        mark = device.Texture(16, 16, std::vector<uint32_t>(256, 0xFF00FF00));
    }
    void TearDown() override {
        plat::D3D9SetRecording(device.dev, false);
        SetBalloonBoxMode(frameMode);
        if (mark) mark->Release();
        images.reset();
        CloseTextureList();
        InitTextureList();
    }
    // Where frame A's bottom-right corner was drawn by one balloon: its left and top, or -1.
    std::pair<float, float> BottomRightCorner(const std::function<void()>& draw) {
        IDirect3DTexture9* corner = GetImageTexture(BalloonBox.images[SKIN_FRAME_A + 8]);
        plat::D3D9SetRecording(device.dev, true);
        draw();
        std::pair<float, float> at{-1.0f, -1.0f};
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev)) {
            if (r.texture[0] != corner || r.vertices.size() < 4 * sizeof(d3d9test::Vertex)) continue;
            d3d9test::Vertex v;
            std::memcpy(&v, r.vertices.data(), sizeof v);
            at = {v.x + 0.5f, v.y + 0.5f};
        }
        plat::D3D9SetRecording(device.dev, false);
        return at;
    }
};

// The frame is as wide as the widest line the font measured: its right corner stands 11 pixels
// past the line's width from the frame's left (the frame of a balloon without a speaker starts
// 2 pixels left of the box).
TEST_F(BalloonFrameTest, ASpeechBalloonsFrameIsAsWideAsItsWidestLine) {
    SetBalloonBoxMode(1);
    const struct {
        const char* text;
        int columns; // the notice box's count, which places the box
    } cases[] = {{"hello there", 11}, {"iii mmm", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto corner =
            BottomRightCorner([&] { DrawChatBalloon(400, 300, c.text, 30, nullptr, "", 0, 0, 0, 0); });
        const int frameLeft = 400 - (c.columns / 2) * 6 - 9 - 2;
        EXPECT_NEAR(corner.first, float(frameLeft + ProportionalFont::Width(c.text) + 11), 0.01f);
        EXPECT_NEAR(corner.second, float(300 - 16 - 20 + 16 * 1 - 2 + 5), 0.01f) << "one line high";
    }
}

// A clan mark said without words stands in a 25 x 24 frame of frame A's pieces.
TEST_F(BalloonFrameTest, AClanMarkWithoutWordsHasItsOwnSmallFrame) {
    SetBalloonBoxMode(0);
    // The laid-out text is the mark's three blanks: 3 columns, one row.
    const int x = 400 - (3 / 2) * 6 - 9, y = 300 - 16 - 20;
    auto corner = BottomRightCorner([&] { DrawChatBalloon(400, 300, "", 0, mark, "", 0, 0, 0, 0); });
    EXPECT_NEAR(corner.first, float(x + 25 - 7), 0.01f);
    EXPECT_NEAR(corner.second, float(y + 24 - 5), 0.01f);
    // With words the mark goes without: the balloon's own frame is off in this mode.
    corner = BottomRightCorner([&] { DrawChatBalloon(400, 300, "hi", 0, mark, "", 0, 0, 0, 0); });
    EXPECT_EQ(corner.first, -1.0f);
}

// A name plate is drawn wherever its unit stands: the pieces that fall off the screen draw
// nothing, the rest still shows.
TEST(BalloonsTest, ANamePlateAtTheScreensEdgeIsDrawnInPart) {
    ScopedValue<int> width{WinSizeX, 800}, height{WinSizeY, 600};
    const struct {
        const char* where;
        int x, y;
    } cases[] = {
        {"inside", 400, 300},     {"left edge", 5, 300},     {"top edge", 400, 20},
        {"right edge", 795, 300}, {"bottom edge", 400, 599},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawNamePlate(c.x, c.y, "Wren", "Hollow", 0, 0, 0, 0, 0, -1), 1) << c.where;
}

} // namespace
