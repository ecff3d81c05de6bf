// The clan text drawing's own counts: the y below a text's last line, and the caret's blink
// counter, one for each member of the family.
#include "clan_module_fixture.h"

#include "clan/clan_text_draw.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "support/recording_font.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace clan_test;

class ClanTextDrawTest : public ClanModuleFixture {
  protected:
    // The counters are globals that go on counting from one draw to the next, so each test starts
    // them at 0 to get predictable counts.
    ClanTextDrawTest() { ClanTextBlink = ClanTextRedBlink = ClanTextGreenBlink = ClanTextRgbBlink = 0; }
};

// The result is y plus 16 for each line, and there is always at least one line: 100 gives 116 for
// one, 132 for two and 148 for three. A shadow adds nothing. Empty and null texts count as one
// line, and a line feed at the end opens another, empty line.
TEST_F(ClanTextDrawTest, TheResultIsTheYBelowTheLastLine) {
    struct Case {
        const char* text;
        int kind, y;
    };
    const Case cases[] = {{"one line", CLAN_TEXT_PLAIN, 116},
                          {"two\nlines", CLAN_TEXT_PLAIN, 132},
                          {"a\nb\nc", CLAN_TEXT_SHADOW, 148},
                          {"", CLAN_TEXT_PLAIN, 116},
                          {"ends in a feed\n", CLAN_TEXT_PLAIN, 132}};
    for (const Case& c : cases) {
        EXPECT_EQ(DrawClanText(c.text, 10, 100, c.kind), c.y) << c.text;
        EXPECT_EQ(DrawClanTextGreen(c.text, 10, 100, c.kind), c.y) << c.text;
    }
    EXPECT_EQ(DrawClanText(nullptr, 10, 100, CLAN_TEXT_PLAIN), 116);
    EXPECT_EQ(ClanTextBlink, 0) << "no caret, no count";
    EXPECT_EQ(ClanTextGreenBlink, 0);
}

// With the caret kind the result is the new blink count and not a y. The 40th call wraps to 0 and
// the 41st gives 1, which is why the plain counter still reads 1 at the end, after the other
// members have been drawn.
TEST_F(ClanTextDrawTest, EachMemberCountsItsOwnCaretsAndWrapsAtForty) {
    for (int call = 1; call <= CLAN_CARET_PERIOD + 1; ++call)
        EXPECT_EQ(DrawClanText("name", 0, 0, CLAN_TEXT_CARET), call % CLAN_CARET_PERIOD) << call;
    EXPECT_EQ(DrawClanTextGreen("name", 0, 0, CLAN_TEXT_CARET), 1) << "its own counter";
    DrawClanTextRed("name", 0, 0, CLAN_TEXT_CARET);
    DrawClanTextRed("name", 0, 0, CLAN_TEXT_CARET);
    DrawClanTextRGB("name", 0, 0, 1, 2, 3, CLAN_TEXT_CARET);
    EXPECT_EQ(ClanTextBlink, 1);
    EXPECT_EQ(ClanTextGreenBlink, 1);
    EXPECT_EQ(ClanTextRedBlink, 2);
    EXPECT_EQ(ClanTextRgbBlink, 1);
}

// What each member puts on the screen: its colours, the shadow a pixel right and down, the
// lines 16 apart and the caret a column per character after the last line while its count is
// below 19.
class ClanTextColoursTest : public ClanTextDrawTest {
  protected:
    // The recording font stands in the normal interface font's slot, so each drawn row can be
    // inspected. It must be declared before font_, which takes its address: members are destroyed
    // in reverse order, so the font outlasts the holder that points to it.
    testing_support::TextRecordingFont font;
    ScopedValue<ID3DXFont*> font_{InterfaceFonts[INTERFACE_FONT_NORMAL], &font};
    ScopedValue<int32_t> offset_{DrawOffsetFlags, 0};

    struct Rgb {
        int r, g, b;
    };
    // The font takes a colour scaled a little; a channel within one of the asked one is it.
    static bool Near(D3DCOLOR colour, Rgb want) {
        // D3DCOLOR keeps red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Alpha in the
        // top byte is not compared.
        return std::abs(static_cast<int>((colour >> 16) & 0xFF) - want.r) <= 1 &&
               std::abs(static_cast<int>((colour >> 8) & 0xFF) - want.g) <= 1 &&
               std::abs(static_cast<int>(colour & 0xFF) - want.b) <= 1;
    }
};

TEST_F(ClanTextColoursTest, EachMemberDrawsInItsColoursWithTheCaretAfterTheLastLine) {
    using Draw = std::function<void(const char*, int)>;
    // DrawClanTextRGB takes three more arguments than the others, so each row wraps its call in
    // the same signature. The blink pointer lets the test set the counter that belongs to that
    // member.
    struct Case {
        const char* member;
        Draw draw;
        int* blink;
        Rgb text, shadow, caret;
    };
    // The first three share a grey shadow and a white caret. The rgb member differs in both: its
    // shadow is black and its caret takes the text's own colour.
    const Case cases[] = {
        {"plain",
         [](const char* t, int k) { DrawClanText(t, 10, 100, k); },
         &ClanTextBlink,
         {230, 255, 240},
         {100, 100, 100},
         {255, 255, 255}},
        {"red",
         [](const char* t, int k) { DrawClanTextRed(t, 10, 100, k); },
         &ClanTextRedBlink,
         {255, 0, 0},
         {100, 100, 100},
         {255, 255, 255}},
        {"green",
         [](const char* t, int k) { DrawClanTextGreen(t, 10, 100, k); },
         &ClanTextGreenBlink,
         {0, 255, 0},
         {100, 100, 100},
         {255, 255, 255}},
        {"rgb",
         [](const char* t, int k) { DrawClanTextRGB(t, 10, 100, 40, 120, 200, k); },
         &ClanTextRgbBlink,
         {40, 120, 200},
         {0, 0, 0},
         {40, 120, 200}},
    };
    // "Hội": a hatted letter and a combining tone mark, four characters in six bytes.
    const std::string lastLine = "H\xC3\xB4\xCC\xA3i";
    const std::string text = "ab\n" + lastLine;
    for (const Case& c : cases) {
        font.rows.clear();
        c.draw(text.c_str(), CLAN_TEXT_SHADOW);
        // Two lines, each drawn twice. The shadow has to come before its text, or it would cover
        // it; the table below fixes this order as well as the places.
        ASSERT_EQ(font.rows.size(), 4u) << c.member;
        const struct {
            std::string text;
            int x, y;
            Rgb colour;
        } shadowed[] = {{"ab", 11, 101, c.shadow},
                        {"ab", 10, 100, c.text},
                        {lastLine, 11, 117, c.shadow},
                        {lastLine, 10, 116, c.text}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(font.rows[i].text, shadowed[i].text) << c.member << " " << i;
            EXPECT_EQ(font.rows[i].x, shadowed[i].x) << c.member << " " << i;
            EXPECT_EQ(font.rows[i].y, shadowed[i].y) << c.member << " " << i;
            EXPECT_TRUE(Near(font.rows[i].colour, shadowed[i].colour)) << c.member << " " << i;
        }

        // The caret: shown on counts 0 to 18, hidden from 19 to 39.
        for (const int count : {0, 18, 19, 39}) {
            // Rows gather until they are cleared, so each draw starts with an empty list. The
            // count set next is tested before it is advanced: 18 still shows the caret and 39 does
            // not, although advancing them gives 19 and 0.
            font.rows.clear();
            *c.blink = count;
            c.draw(text.c_str(), CLAN_TEXT_CARET);
            const bool shown = count < CLAN_CARET_SHOWN;
            // Two text rows, plus one for the caret while it is shown. The caret kind alone draws
            // no shadow, so row 0 is already the text.
            ASSERT_EQ(font.rows.size(), shown ? 3u : 2u) << c.member << " " << count;
            EXPECT_TRUE(Near(font.rows[0].colour, c.text)) << c.member << " no shadow";
            EXPECT_EQ(font.rows[1].y, 116) << c.member;
            // Without this the checks below would read a third row that does not exist.
            if (!shown) continue;
            EXPECT_EQ(font.rows[2].text, "|") << c.member;
            // A column is 6 pixels and the last line has four characters, so the caret stands at
            // 10 + 24 = 34. Counting its six bytes would put it at 46.
            EXPECT_EQ(font.rows[2].x, 10 + 6 * 4) << c.member << " a column per character";
            EXPECT_EQ(font.rows[2].y, 116) << c.member << " on the last line";
            EXPECT_TRUE(Near(font.rows[2].colour, c.caret)) << c.member;
        }
    }
}

} // namespace
