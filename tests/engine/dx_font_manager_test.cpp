// The font manager: one entry per face, size and style, reused by index; widths summed character
// by character; texts of any length drawn within the copy buffer.
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/dx/font_manager.h"
#include "platform/d3d9_fixture.h"
#include "platform/font/font_face.h"
#include "support/guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using d3d9test::TestDevice;

struct FontManagerTest : ::testing::Test {
    FontManagerTest() : t(128, 64) { lpD3DDevice = t.dev; }

    int Width(ID3DXFont* font, const char* text) {
        RECT r{0, 0, 0, 0};
        font->DrawTextA(nullptr, text, -1, &r, DT_CALCRECT, 0xFFFFFFFF);
        return r.right - r.left;
    }
    int Lit() { return 128 * 64 - t.CountPixels(0xFF000000); }

    testing_support::ScopedDeviceGlobals deviceGlobals; // first: put back after the device is gone
    TestDevice t;
    DXFont fonts;
};

TEST_F(FontManagerTest, ReusesTheIndexOfTheSameFaceSizeAndStyleOnly) {
    int tahoma = fonts.GetFontIndex("Tahoma", 14, 0, 0, 0);
    EXPECT_EQ(tahoma, 0);
    EXPECT_EQ(fonts.GetFontIndex("Tahoma", 14, 0, 0, 0), tahoma);
    EXPECT_EQ(fonts.GetFontIndex("tahoma", 14, 0, 0, 0), 1); // faces compare case-sensitively
    int oddBold = fonts.GetFontIndex("Tahoma", 14, 0, 0, 2);
    EXPECT_EQ(oddBold, 2);
    int bold = fonts.GetFontIndex("Tahoma", 14, 0, 0, 1);
    EXPECT_EQ(fonts.GetFontIndex("Tahoma", 16, 0, 0, 0), 4);
    EXPECT_EQ(fonts.GetFontIndex("Tahoma", 14, 0, 1, 0), 5);
    EXPECT_EQ(fonts.GetFontCount(), 6u);

    D3DXFONT_DESCA desc{};
    ASSERT_TRUE(fonts.GetEntry(oddBold)->font);
    fonts.GetEntry(oddBold)->font->GetDescA(&desc);
    EXPECT_EQ(desc.Weight, 400u); // only 1 means bold
    fonts.GetEntry(bold)->font->GetDescA(&desc);
    EXPECT_EQ(desc.Weight, 700u);
    EXPECT_EQ(desc.CharSet, 163);
    EXPECT_EQ(fonts.GetFontHeight(tahoma), 14);
}

TEST_F(FontManagerTest, AWidthIsTheSumOfItsCharactersWithTheMeasuredBlank) {
    int i = fonts.GetFontIndex("Tahoma", 14, 0, 0, 0);
    const stFontStructure* e = fonts.GetEntry(i);
    ASSERT_TRUE(e && e->font);
    EXPECT_EQ(e->spaceWidth, Width(e->font, " _") - Width(e->font, "_"));
    EXPECT_GT(e->spaceWidth, 0);
    EXPECT_EQ(fonts.GetTextWidth(i, "a b", 3), Width(e->font, "a") + e->spaceWidth + Width(e->font, "b"));
    EXPECT_EQ(fonts.GetTextWidth(i, "a b", 1), Width(e->font, "a"));
    // A length past the text's end stops at its end; a multi-byte character counts whole.
    EXPECT_EQ(fonts.GetTextWidth(i, "ab", 50), Width(e->font, "a") + Width(e->font, "b"));
    EXPECT_EQ(fonts.GetTextWidth(i, "\xC3\xA9", 2), Width(e->font, "\xC3\xA9"));
    EXPECT_EQ(fonts.GetTextWidth(i, "\xC3\xA9", 1), 0);
}

TEST_F(FontManagerTest, AnIndexPastTheListDoesNothingAndMeasuresZero) {
    int i = fonts.GetFontIndex("Tahoma", 14, 0, 0, 0);
    int past = int(fonts.GetFontCount());
    RECT r{0, 0, 128, 64};
    t.Clear(0xFF000000);
    for (int index : {past, -1}) {
        fonts.DrawText(index, r, "text", 0, DT_LEFT, 0xFFFFFFFF);
        EXPECT_EQ(fonts.GetFontHeight(index), 0);
        EXPECT_EQ(fonts.GetTextWidth(index, "text", 4), 0);
        EXPECT_EQ(fonts.GetTextHeight(index, 0, "text", r), 0);
        EXPECT_EQ(fonts.GetWrappedTextHeight(index, "text", r), 0);
    }
    EXPECT_EQ(Lit(), 0);
    EXPECT_GT(fonts.GetTextHeight(i, 0, "text", r), 0);
    RECT narrow{0, 0, 30, 64};
    EXPECT_GT(fonts.GetWrappedTextHeight(i, "one two three four", narrow),
              fonts.GetTextHeight(i, 0, "one", narrow));
}

TEST_F(FontManagerTest, ALengthOfZeroDrawsTheWholeText) {
    int i = fonts.GetFontIndex("Tahoma", 14, 0, 0, 0);
    RECT r{0, 0, 128, 64};
    t.Clear(0xFF000000);
    fonts.DrawText(i, r, "WWW", 0, DT_LEFT, 0xFFFFFFFF);
    int whole = Lit();
    t.Clear(0xFF000000);
    fonts.DrawText(i, r, "WWW", 1, DT_LEFT, 0xFFFFFFFF);
    int one = Lit();
    EXPECT_GT(one, 0);
    EXPECT_GT(whole, 2 * one);
}

// Chat and server texts reach the manager at any length: at most 1022 characters are drawn, a
// character being one UTF-8 sequence, never cut inside. Drawn right-aligned, so the end of what was
// kept is on screen and is compared with the text cut by hand.
TEST_F(FontManagerTest, TextsAreCutAtTheirLimitInCharacters) {
    const int i = fonts.GetFontIndex("Tahoma", 14, 0, 0, 0);
    ID3DXFont* font = fonts.GetEntry(i)->font;
    ASSERT_NE(font, nullptr);
    const RECT r{0, 0, 128, 64};
    const DWORD format = DT_RIGHT | DT_SINGLELINE;
    const auto drawnBy = [&](const std::string& kept) {
        t.Clear(0xFF000000);
        RECT box = r;
        font->DrawTextA(nullptr, kept.c_str(), int(kept.size()), &box, format, 0xFFFFFFFF);
        return t.Pixels();
    };
    std::string digits;
    while (digits.size() < 5000)
        digits += "0123456789";
    // One plain letter, then three-byte letters that alternate, so the last one kept shows.
    std::string wide = "x";
    for (int k = 0; k < 1500; k++)
        wide += k % 2 ? "\xE1\xBA\xA1" : "\xE2\x82\xAC";
    const size_t wideKept = 1 + 1021 * 3; // 1022 characters
    struct Case {
        const char* name;
        const std::string* text;
        int length;
        size_t kept;
    } cases[] = {
        {"digits, whole", &digits, 0, 1022},
        {"digits, length past the text", &digits, 100000, 1022},
        {"digits, length inside the limit", &digits, 1001, 1001},
        {"digits, length one past the limit", &digits, 1023, 1022},
        {"wide, whole", &wide, 0, wideKept},
        {"wide, length inside the limit", &wide, 2998, 2998},
        {"wide, length past the limit", &wide, 3400, wideKept},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> expected = drawnBy(c.text->substr(0, c.kept) + " ");
        t.Clear(0xFF000000);
        fonts.DrawText(i, r, c.text->c_str(), c.length, format, 0xFFFFFFFF);
        EXPECT_GT(Lit(), 0) << c.name;
        EXPECT_TRUE(t.Pixels() == expected) << c.name;
    }
    // The check can tell: one character more or less draws something else.
    EXPECT_FALSE(drawnBy(wide.substr(0, wideKept - 3) + " ") == drawnBy(wide.substr(0, wideKept) + " "));
    EXPECT_FALSE(drawnBy(digits.substr(0, 1023) + " ") == drawnBy(digits.substr(0, 1022) + " "));

    std::string shortText = "ab";
    t.Clear(0xFF000000);
    fonts.DrawText(i, r, shortText.c_str(), 400, DT_LEFT, 0xFFFFFFFF); // a length past the text
    EXPECT_GT(Lit(), 0);
}

// The glyph cache of the font the device font draws with, found by the same description.
std::shared_ptr<plat::Font> SharedFont(const char* face, int height) {
    plat::FontDesc desc;
    desc.face = face;
    desc.height = height;
    return plat::Font::Create(desc);
}

TEST_F(FontManagerTest, OnlyTheFirstFontMadePreloadsThePrintableCharacters) {
    fonts.GetFontIndex("Tahoma", 37, 0, 0, 0);
    fonts.GetFontIndex("Tahoma", 39, 0, 0, 0);
    std::shared_ptr<plat::Font> first = SharedFont("Tahoma", 37), second = SharedFont("Tahoma", 39);
    ASSERT_TRUE(first && second);
    for (uint32_t c = 32; c <= 127; c++)
        EXPECT_TRUE(first->HasGlyph(c)) << c;
    EXPECT_TRUE(second->HasGlyph(' ') && second->HasGlyph('_')); // measured for the blank's width
    for (uint32_t c : {uint32_t('A'), uint32_t('z'), uint32_t('0'), uint32_t('~'), uint32_t(127)})
        EXPECT_FALSE(second->HasGlyph(c)) << c;
}

// The two private font files, in order: each answers to its family name once registered.
TEST_F(FontManagerTest, RegistersTheTwoPrivateFontFilesInOrder) {
    plat::FontFileChoice system;
    ASSERT_TRUE(plat::FontResolveFace("Noto Sans", false, false, &system));
    std::ifstream in(system.path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    {
        testing_support::ScopedGameDir game;
        plat::FontFileChoice choice;
        game.dir().write("game/fonts/Frutiger.ttf", bytes.str());
        fonts.RegisterFontFiles(); // the second file is missing
        ASSERT_TRUE(plat::FontResolveFace("Noto Sans", false, false, &choice));
        EXPECT_EQ(choice.path.substr(choice.path.rfind('/') + 1), "Frutiger.ttf");
        game.dir().write("game/fonts/NotoSans-Regular.ttf", bytes.str());
        fonts.RegisterFontFiles(); // the same family: the one registered last answers
        ASSERT_TRUE(plat::FontResolveFace("Noto Sans", false, false, &choice));
        EXPECT_EQ(choice.path.substr(choice.path.rfind('/') + 1), "NotoSans-Regular.ttf");
    }
    ASSERT_TRUE(plat::FontAddPrivateFile(system.path)); // the family leads to the installed file again
}

TEST_F(FontManagerTest, LossAndResetKeepTheIndices) {
    int i = fonts.GetFontIndex("Tahoma", 14, 0, 0, 0);
    fonts.OnLostDevice();
    fonts.OnLostDevice();
    fonts.OnResetDevice();
    EXPECT_EQ(fonts.GetFontIndex("Tahoma", 14, 0, 0, 0), i);
    t.Clear(0xFF000000);
    fonts.DrawStringAt(i, 2, 2, "Hello", DT_LEFT, 0xFFFFFFFF);
    EXPECT_GT(Lit(), 0);
}

TEST_F(FontManagerTest, AFontThatCannotBeMadeStillGetsAnIndex) {
    lpD3DDevice = nullptr;
    int i = fonts.GetFontIndex("Tahoma", 14, 0, 0, 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(fonts.GetEntry(i)->font, nullptr);
    EXPECT_EQ(fonts.GetFontHeight(i), 0);
    EXPECT_EQ(fonts.GetTextWidth(i, "abc", 3), 0);
    fonts.OnLostDevice();
    fonts.OnResetDevice();
}

} // namespace
