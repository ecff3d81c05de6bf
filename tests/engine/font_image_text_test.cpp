// The bitmap number font: its tables read from the file (the sample's and written ones), the pen
// it moves and the quads it draws.
#include "../platform/d3d9_fixture.h"

#include "engine/d3d_device.h"
#include "engine/font_image_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The glyph tables and the page index put back after each test.
class FontImageTest : public ::testing::Test {
  protected:
    // Copies of the global tables, filled in SetUp. The page and device are saved earlier, by
    // their initialisers when the fixture object is built.
    sFONT_IMAGE_GLYPH glyphs[FONT_IMAGE_GLYPHS];
    sFONT_IMAGE_GLYPH digits[FONT_IMAGE_DIGITS];
    int32_t page = FontImagePage;
    IDirect3DDevice9* device = lpD3DDevice;

    // Each test starts with empty tables and no device. With the device null, the text tests can
    // follow the pen without anything being set up to draw on.
    void SetUp() override {
        std::memcpy(glyphs, FontImageGlyphs, sizeof glyphs);
        std::memcpy(digits, FontImageDigits, sizeof digits);
        std::memset(FontImageGlyphs, 0, sizeof FontImageGlyphs);
        std::memset(FontImageDigits, 0, sizeof FontImageDigits);
        lpD3DDevice = nullptr;
    }
    void TearDown() override {
        std::memcpy(FontImageGlyphs, glyphs, sizeof glyphs);
        std::memcpy(FontImageDigits, digits, sizeof digits);
        FontImagePage = page;
        lpD3DDevice = device;
    }
    // Makes a present glyph of the given width that covers the whole texture. The fields are
    // present, width, then left, top, right and bottom texture coordinates.
    static void Glyph(unsigned char c, int width) { FontImageGlyphs[c] = {1, width, 0, 0, 1, 1}; }
};

TEST_F(FontImageTest, TheSampleFontHasEveryDigitAndTheLetters) {
    std::ifstream in(std::string(GAME_BUILD_DIR) + "/game/image/zezovuro/fontimagepos.dat", std::ios::binary);
    ASSERT_TRUE(in) << "the build writes the sample's table";
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 3264 bytes fit 136 records of 24 bytes: 126 glyphs for codes 0 to 125, followed by ten
    // digits.
    ASSERT_EQ(bytes.size(), 3264u);
    ASSERT_EQ(ReadFontImageTables(bytes.data(), int(bytes.size())), 1);
    for (int d = 0; d < FONT_IMAGE_DIGITS; ++d) {
        EXPECT_GE(FontImageDigits[d].present, 1) << d;
        // Digits are stored twice, once as characters and once in their own table, and both have
        // to agree on the width.
        EXPECT_EQ(FontImageDigits[d].width, FontImageGlyphs['0' + d].width) << d;
    }
    for (char c : std::string("ABCZ:/-"))
        EXPECT_TRUE(FontImageGlyphs[static_cast<unsigned char>(c)].present) << c;
    EXPECT_FALSE(FontImageGlyphs[static_cast<unsigned char>('a')].present);
    EXPECT_LT(FontImageGlyphs['Z'].uLeft, FontImageGlyphs['Z'].uRight);
}

TEST_F(FontImageTest, LoadingReadsTheFileOfTheGameFolderAndAMissingOneLeavesNoGlyph) {
    testing_support::ScopedGameDir game;
    Glyph('7', 12);
    FontImageDigits[3] = {1, 9, 0.1f, 0.2f, 0.3f, 0.4f};
    std::filesystem::create_directories(game.dir().file("image/zezovuro"));
    ASSERT_EQ(WriteFontImageTables("image\\Zezovuro\\FontImagePos.dat"), 1);
    EXPECT_FALSE(game.dir().exists("image/zezovuro/FontImagePos.dat.tmp"));
    // The tables are wiped between writing and loading, so the values checked below can only have
    // come from the file.
    std::memset(FontImageGlyphs, 0, sizeof FontImageGlyphs);
    std::memset(FontImageDigits, 0, sizeof FontImageDigits);
    EXPECT_EQ(LoadFontImage(), 1);
    EXPECT_EQ(FontImageGlyphs['7'].width, 12);
    EXPECT_FLOAT_EQ(FontImageDigits[3].vBottom, 0.4f);

    std::filesystem::remove(game.dir().file("image/zezovuro/FontImagePos.dat"));
    // Loading returns 1 even without a file, so the result does not tell whether there are glyphs.
    // The '7' loaded before has to be gone, which means the tables are cleared before reading.
    EXPECT_EQ(LoadFontImage(), 1);
    EXPECT_FALSE(FontImageGlyphs['7'].present) << "a missing file leaves the tables empty";
}

TEST_F(FontImageTest, AShortFileGivesNoGlyphAtAll) {
    // One byte short of the full size. The 0xFF filling would mark glyphs as present if any part
    // were copied, and the '1' set beforehand has to be erased.
    std::vector<uint8_t> bytes(3263, 0xFF);
    Glyph('1', 10);
    EXPECT_EQ(ReadFontImageTables(bytes.data(), int(bytes.size())), 0);
    EXPECT_FALSE(FontImageGlyphs['1'].present);
    EXPECT_EQ(ReadFontImageTables(nullptr, 4000), 0);
}

TEST_F(FontImageTest, ThePenMovesByEachGlyphAndSixteenForABlank) {
    Glyph('1', 10);
    Glyph('2', 14);
    // The last text is split into two literals because a hex escape takes every hex digit that
    // follows, so "\xA91" would swallow the 1.
    struct Case {
        const char* text;
        float scale;
        int end;
    } cases[] = {
        {"", 1.0f, 100},
        {"1", 1.0f, 110},
        {"1 2", 1.0f, 140},
        {"1 2", 2.0f, 180},
        {"1 2", 1.5f, 160}, // 15, then 24 for the blank, then 21
        {"x1", 1.0f, 110},  // no glyph and no blank: no advance
        {"\xC3\xA9"
         "1",
         1.0f, 110}, // codes above 125 have no glyph
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawFontImageText(c.text, 100, 0, 0xFFFFFFFF, c.scale), c.end) << c.text << " x" << c.scale;
    // A null text leaves the pen where it was.
    EXPECT_EQ(DrawFontImageText(nullptr, 42, 0, 0, 1.0f), 42);
}

TEST_F(FontImageTest, DigitsNeedTheirRecord) {
    FontImageDigits[4] = {1, 11, 0, 0, 1, 1};
    EXPECT_EQ(DrawFontImageDigit(4, 50, 0, 0, 1.0f), 61);
    // Failure returns 0, not the x passed in, so the result must not be taken as the new pen
    // position without a check. Text differs: an unknown character there keeps the pen in place.
    EXPECT_EQ(DrawFontImageDigit(5, 50, 0, 0, 1.0f), 0) << "no record";
    EXPECT_EQ(DrawFontImageDigit(10, 50, 0, 0, 1.0f), 0);
    EXPECT_EQ(DrawFontImageDigit(-1, 50, 0, 0, 1.0f), 0);
}

TEST_F(FontImageTest, AWildWidthDoesNotRunThePenAway) {
    FontImageGlyphs['9'] = {1, 2000000000, 0, 0, 1, 1};
    // 2000000000 * 4 does not fit a 32-bit int, so the advance is limited to 1000000000 either
    // way.
    EXPECT_EQ(DrawFontImageText("9", 0, 0, 0, 4.0f), 1000000000);
    FontImageGlyphs['9'] = {1, -2000000000, 0, 0, 1, 1};
    EXPECT_EQ(DrawFontImageText("9", 0, 0, 0, 4.0f), -1000000000);
}

TEST_F(FontImageTest, AGlyphIsAQuadOfItsWidthAndTwentySixRowsAtHalfPixelCorners) {
    d3d9test::TestDevice d(64, 64, false);
    lpD3DDevice = d.dev;
    plat::D3D9SetRecording(d.dev, true);
    const sFONT_IMAGE_GLYPH g = {1, 10, 0.25f, 0.5f, 0.75f, 1.0f};
    // The pen ends at 4 + 10 * 2 = 24. The quad is 20 wide and 26 * 2 = 52 high, and starts half a
    // pixel up and left because Direct3D 9 puts pixel centres at whole coordinates.
    EXPECT_EQ(DrawFontImageGlyph(&g, 4.0f, 2.0f, 0xFF102030, 2.0f), 24);
    const auto& records = plat::D3D9Records(d.dev);
    ASSERT_EQ(records.size(), 1u);
    // The vertices run top left, bottom left, top right, as the checks on v[0] to v[2] show.
    d3d9test::Vertex v[4];
    std::memcpy(v, records[0].vertices.data(), sizeof v);
    EXPECT_FLOAT_EQ(v[0].x, 3.5f);
    EXPECT_FLOAT_EQ(v[0].y, 1.5f);
    EXPECT_FLOAT_EQ(v[1].y, 1.5f + 52.0f);
    EXPECT_FLOAT_EQ(v[2].x, 3.5f + 20.0f);
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[1].v, 1.0f);
    EXPECT_FLOAT_EQ(v[2].u, 0.75f);
    EXPECT_EQ(v[0].diffuse, 0xFF102030u);
    // A digit past the table draws nothing even with every digit present.
    for (sFONT_IMAGE_GLYPH& digit : FontImageDigits)
        digit = g;
    EXPECT_EQ(DrawFontImageDigit(10, 4, 2, 0xFFFFFFFF, 1.0f), 0);
    EXPECT_EQ(plat::D3D9Records(d.dev).size(), 1u);
    EXPECT_EQ(DrawFontImageDigit(9, 4, 2, 0xFFFFFFFF, 1.0f), 14);
    EXPECT_EQ(plat::D3D9Records(d.dev).size(), 2u);
    plat::D3D9SetRecording(d.dev, false);
    // The device is a local that ends with this test, so the global pointer is dropped before it
    // goes.
    lpD3DDevice = nullptr;
}

} // namespace
