// Speech balloons and name plates: the speaker's name, drawn in the proportional font over the
// blanks kept for it, must not cover the words said; a plate at the screen's edge still shows.
#include "screens/balloons.h"

#include "base/process_globals.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "support/guards.h"
#include "support/recording_font.h"

#include <gtest/gtest.h>

#include <string>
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
