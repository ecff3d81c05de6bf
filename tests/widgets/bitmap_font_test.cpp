/*
 * Checks how a bitmap font turns a text description and a page picture into measured and drawn
 * text. Each test writes or picks a description, loads it into a font and reads back glyph
 * lookups, advances, widths or pixels. Lookup feeds the advance, the advances add up to the width,
 * and the width places centred text, so a change low in that chain shows up in the drawing tests
 * as well. The measured width is stored in the font, which makes the order of setting text and
 * measuring matter.
 */
#include "widget_fixture.h"

#include "widgets/bitmap_font.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using UI::BitmapFont;
using UI::BitmapGlyph;

// The count is written as given and not taken from the glyph list, so a test can declare more
// letters than there are sections. Sections are numbered from 0 in list order.
std::string Description(int lineHeight, int count, int baseY, const std::vector<BitmapGlyph>& glyphs) {
    std::string s = "[Font]\nLineHeight=" + std::to_string(lineHeight) + "\nCount=" + std::to_string(count) +
                    "\nBaseY=" + std::to_string(baseY) + "\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const BitmapGlyph& g = glyphs[i];
        s += "[Letter" + std::to_string(i) + "]\nID=" + std::to_string(g.ID) + "\nX=" + std::to_string(g.X) +
             "\nY=" + std::to_string(g.Y) + "\nWidthSource=" + std::to_string(g.WidthSource) +
             "\nHeightSource=" + std::to_string(g.HeightSource) + "\nPaddingX=" + std::to_string(g.PaddingX) +
             "\nPaddingY=" + std::to_string(g.PaddingY) + "\n";
    }
    return s;
}

class BitmapFontTest : public widget_test::WidgetFixture {};

TEST_F(BitmapFontTest, ReadsTheSampleBoxTitleFont) {
    BitmapFont font(0, 0, 200, 20);
    font.LoadDescription((std::string(GAME_DATA_DIR) + "/game/fonts/messagebox.dat").c_str());
    EXPECT_EQ(font.lineHeight, 16);
    EXPECT_EQ(font.glyphCount, 87);
    // Stops the test here on a wrong size, because front() on an empty vector is undefined.
    ASSERT_EQ(font.glyphs.size(), 87u);
    EXPECT_EQ(font.glyphs.front().ID, '?');
    const BitmapGlyph* a = font.GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ID, 'A');
    EXPECT_GT(a->WidthSource, 0);
    EXPECT_EQ(font.GetAdvance(*font.GetGlyph(' ')), 7);
}

TEST_F(BitmapFontTest, LooksGlyphsUpBySignedByteAndFallsBackToTheFirst) {
    // The last glyph's ID is -61 because byte 0xC3 is 195, and 195 - 256 = -61 as a signed char.
    // The '?' glyph stands first, which makes it the fallback.
    WriteGameFile(
        "f.dat",
        Description(10, 3, 0, {{'?', 0, 0, 4, 6, 4, 0}, {'A', 4, 0, 4, 6, 4, 0}, {-61, 8, 0, 4, 6, 4, 0}}));
    BitmapFont font(0, 0, 50, 10);
    font.LoadDescription("f.dat");
    // 'Z' and 0xE9 (-23 as a signed byte) have no glyph and must come back as the first one, never
    // as null.
    const struct {
        char c;
        int expectedId;
    } cases[] = {{'A', 'A'}, {'Z', '?'}, {char(0xC3), -61}, {char(0xE9), '?'}};
    for (const auto& c : cases) {
        const BitmapGlyph* g = font.GetGlyph(c.c);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->ID, c.expectedId) << int(static_cast<unsigned char>(c.c));
    }
}

// The advance is the width less the distance between padding and width, then scaled and cut to an
// int. For width 5, padding 7 and scale 1.5 that is 5 - 2 = 3, times 1.5 = 4.5, so 4. The last two
// rows overflow an int and must stop at its limits instead of wrapping.
TEST_F(BitmapFontTest, AdvancesFollowTheSourceWidthAndPaddingAtTheScale) {
    const struct {
        int widthSource, paddingX;
        float scale;
        int advance;
    } cases[] = {
        {0, 9, 2.0f, 9},    // no picture: the padding, unscaled
        {10, 12, 1.0f, 8},  // 10 - |12 - 10|
        {10, 7, 1.0f, 7},   // 10 - |7 - 10|
        {10, 10, 1.5f, 15}, //
        {5, 7, 1.5f, 4},    // 4.5 truncated
        {-3, 2, 1.0f, -8},  // -3 - 5
        {2000000000, 2000000000, 2.0f, INT_MAX},
        {INT_MIN, INT_MAX, 1.0f, INT_MIN},
    };
    for (const auto& c : cases) {
        BitmapFont font(0, 0, 10, 10);
        font.scale = c.scale;
        EXPECT_EQ(font.GetAdvance({'x', 0, 0, c.widthSource, 5, c.paddingX, 0}), c.advance)
            << c.widthSource << " " << c.paddingX << " x" << c.scale;
    }
}

TEST_F(BitmapFontTest, GlyphCountsOutsideTheTableAreBounded) {
    // The file holds a single letter section in each case, yet a count of 3 still gives three
    // glyphs. The table's size follows the bounded count: negative becomes 0, and anything too
    // large stops at kMaxGlyphs.
    const struct {
        int count;
        size_t read;
    } cases[] = {{-5, 0}, {3, 3}, {100000, size_t(BitmapFont::kMaxGlyphs)}};
    for (const auto& c : cases) {
        WriteGameFile("f.dat", Description(10, c.count, 0, {{'A', 0, 0, 4, 6, 4, 0}}));
        BitmapFont font(0, 0, 50, 10);
        font.LoadDescription("f.dat");
        EXPECT_EQ(font.glyphs.size(), c.read) << c.count;
    }
}

// A textWidth of -1 means not measured yet, and GetTextWidth stores its result there. Assigning
// text directly leaves the old number, so "AAAA" still reports 2 * 6 = 12 until textWidth is set
// back to -1, and then 4 * 6 = 24. SetText makes the font measure again by itself.
TEST_F(BitmapFontTest, TheWidthIsKeptUntilTheOwnerAsksForANewMeasure) {
    WriteGameFile("f.dat", Description(10, 1, 0, {{'A', 0, 0, 6, 6, 6, 0}}));
    BitmapFont font(0, 0, 50, 10);
    font.LoadDescription("f.dat");
    EXPECT_EQ(font.GetTextWidth(), -1) << "nothing to measure";
    font.text = "AA";
    EXPECT_EQ(font.GetTextWidth(), 12);
    font.text = "AAAA";
    EXPECT_EQ(font.GetTextWidth(), 12) << "kept";
    font.textWidth = -1;
    EXPECT_EQ(font.GetTextWidth(), 24);
    font.SetText("A");
    EXPECT_EQ(font.GetTextWidth(), 6);
}

class BitmapFontDrawTest : public BitmapFontTest {
  protected:
    void SetUp() override {
        BitmapFontTest::SetUp();
        // One 8 x 8 white glyph in the page's corner.
        WritePng("page.png", 16, 16, [](int x, int y) { return x < 8 && y < 8 ? 0xFFFFFFFFu : 0x00000000u; });
    }
};

// The scale of 2 applies to the glyph's size and advance but not to its vertical offset: PaddingY
// 5 less BaseY 2 adds 3 to the top, where scaled values would add 6.
TEST_F(BitmapFontDrawTest, CentredTextIsPlacedByItsScaledWidth) {
    WriteGameFile("f.dat", Description(8, 1, 2, {{'A', 0, 0, 8, 8, 8, 5}}));
    BitmapFont font(0, 10, 100, 20);
    font.LoadDescription("f.dat");
    font.pageImage = UI::ImageLoader::Load("page.png");
    ASSERT_TRUE(font.pageImage);
    font.centred = 1;
    font.scale = 2.0f;
    font.SetText("AZ"); // Z is missing and draws as the first glyph
    font.Render(10, 0, 0, 0, 0, 0);
    // 32 pixels wide, centred in 100 from 10: 10 + 50 - 16; 10 + 5 - 2 from the top.
    const int top = 13;
    EXPECT_EQ(Pixel(44, top), 0xFFFFFFu);
    EXPECT_EQ(Pixel(43, top), 0u);
    EXPECT_NE(Pixel(75, top + 15), 0u);
    EXPECT_EQ(Pixel(76, top), 0u);
    EXPECT_EQ(Pixel(44, top - 1), 0u);
    // Two glyphs of 16 x 16 and nothing else, which also proves that the missing Z was drawn.
    EXPECT_EQ(CountLit(0, 0, kWidth, kHeight), 32 * 16);
}

TEST_F(BitmapFontDrawTest, EachGlyphIsCutFromItsPlaceInThePageAndDrawnAtTheRunningAdvance) {
    // A red 8 x 8 glyph at the page's corner, a green 4 x 6 one beside it at (8, 2).
    WritePng("two.png", 16, 16, [](int x, int y) {
        if (x < 8 && y < 8) return 0xFFC00000u;
        if (x >= 8 && x < 12 && y >= 2 && y < 8) return 0xFF00C000u;
        return 0x00000000u;
    });
    // B advances by 3 (4 - |5 - 4|), A by 8; B sits 1 pixel lower than A.
    WriteGameFile("two.dat", Description(8, 2, 0, {{'A', 0, 0, 8, 8, 8, 0}, {'B', 8, 2, 4, 6, 5, 1}}));
    BitmapFont font(20, 30, 100, 20);
    font.LoadDescription("two.dat");
    font.pageImage = UI::ImageLoader::Load("two.png");
    ASSERT_TRUE(font.pageImage);
    // The running x goes 20, then 20 + 3 = 23, then 23 + 8 = 31. Glyphs are drawn in text order,
    // so where two overlap the later one wins.
    font.SetText("BAB");
    font.Render(0, 0, 0, 0, 0, 0);
    const struct {
        int x, y;
        uint32_t colour;
    } pixels[] = {
        {20, 31, 0x00C000}, {22, 36, 0x00C000}, {22, 30, 0x000000}, // B at 20..23, rows 31..36
        {23, 31, 0xC00000}, {23, 30, 0xC00000},                     // A drawn over B's last column
        {30, 37, 0xC00000}, {30, 38, 0x000000},                     // A at 23..30, rows 30..37
        {31, 31, 0x00C000}, {34, 36, 0x00C000}, {31, 30, 0x000000}, // B again at 31..34
        {35, 31, 0x000000},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    UI::ImageLoader::Release(font.pageImage);
}

// Covers two ways to end up without glyphs: a description that was not written, and one whose
// count is 0. There is no first glyph to fall back on, so the lookup gives null, and measuring and
// drawing have to cope with that.
TEST_F(BitmapFontDrawTest, AFontWithoutGlyphsDrawsNothing) {
    for (const char* description : {"missing.dat", "empty.dat"}) {
        WriteGameFile("empty.dat", Description(8, 0, 0, {}));
        BitmapFont font(0, 0, 100, 20);
        font.LoadDescription(description);
        EXPECT_EQ(font.GetGlyph('A'), nullptr) << description;
        // The page is loaded so that a blank screen comes from the lack of glyphs and not from a
        // lack of picture.
        font.pageImage = UI::ImageLoader::Load("page.png");
        font.SetText("ABC");
        // The result is 0 and not -1: there is text to measure, but no glyph adds to it.
        EXPECT_EQ(font.GetTextWidth(), 0) << description;
        font.Render(0, 0, 0, 0, 0, 0);
        EXPECT_EQ(CountLit(0, 0, kWidth, kHeight), 0) << description;
    }
}

} // namespace
