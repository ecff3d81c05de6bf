// The clan scroll bar: the step a track gives its lines, the wheel's thumb moves and where they
// stop, and the first line a thumb shows.
#include "clan/clan_scroll_bar.h"

#include <gtest/gtest.h>

namespace {

TEST(ClanScrollBarTest, SetupGivesEachLineItsShareOfTheTrack) {
    struct Case {
        int top, bottom, lines, step;
    };
    const Case cases[] = {
        {100, 390, 52, 5}, {0, 160, 0, 160}, {0, 160, 9, 16}, {0, 10, 40, 0}, {0, 160, -1, 160}};
    for (const Case& c : cases) {
        ClanScrollBar bar;
        bar.Setup(c.top, c.bottom, c.lines, 8);
        EXPECT_EQ(bar.step, c.step) << c.lines << " lines";
        EXPECT_EQ(bar.active, 1);
    }
}

TEST(ClanScrollBarTest, TheWheelMovesTheThumbALineAndStopsAtTheEnds) {
    ClanScrollBar bar;
    bar.Setup(100, 200, 19, 8); // a line is 5 pixels
    struct Case {
        int delta, thumb, moved;
    };
    const Case cases[] = {{-120, 100, 105}, {120, 105, 100}, {120, 100, 100}, {1, 103, 100},
                          {-1, 188, 191},   {-1, 190, 191},  {0, 150, 150}};
    for (const Case& c : cases)
        EXPECT_EQ(bar.Wheel(c.delta, c.thumb), c.moved) << c.delta << " at " << c.thumb;
    bar.Enable(0);
    EXPECT_EQ(bar.Wheel(-120, 150), 150) << "off: unchanged";
}

TEST(ClanScrollBarTest, TheFirstLineNeverPassesTheLastPage) {
    ClanScrollBar bar;
    EXPECT_EQ(bar.FirstLine(150), -1) << "off";
    bar.Setup(100, 200, 19, 8);
    struct Case {
        int thumb, first;
    };
    const Case cases[] = {{100, 0}, {104, 0}, {105, 1}, {150, 10}, {155, 11}, {191, 11}, {400, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(bar.FirstLine(c.thumb), c.first) << c.thumb;

    // Fewer lines than a page, or none: the list starts at its first line.
    bar.Setup(100, 200, 0, 8);
    EXPECT_EQ(bar.FirstLine(150), 0);
    bar.Setup(100, 200, 5, 8);
    EXPECT_EQ(bar.FirstLine(200), 0);
    // More lines than pixels: a pixel a line.
    bar.Setup(0, 10, 40, 8);
    EXPECT_EQ(bar.FirstLine(7), 7);
    EXPECT_EQ(bar.FirstLine(10), 10);
}

} // namespace
