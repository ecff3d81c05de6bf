// The clan text drawing's own counts: the y below a text's last line, and the caret's blink
// counter, one for each member of the family.
#include "clan_module_fixture.h"

#include "clan/clan_text_draw.h"

namespace {

using namespace clan_test;

class ClanTextDrawTest : public ClanModuleFixture {
  protected:
    ClanTextDrawTest() { ClanTextBlink = ClanTextRedBlink = ClanTextGreenBlink = ClanTextRgbBlink = 0; }
};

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

} // namespace
