// The list and its scroll bar: content size and scroll offset, row placement (also bottom-up),
// clipping, routing of clicks, moves and the wheel, and the bar's mapping between thumb and value
// (also on a bar with no length or an empty range).
#include "widget_fixture.h"

#include "widgets/list.h"
#include "widgets/window.h"

#include <gtest/gtest.h>

namespace {

using UI::List;
using UI::Scroll;
using widget_test::Probe;

// The channels are either 0 or C0, so blended or mixed-up layers show as another colour. Pixel
// returns no alpha, which is why expected values are masked with 0xFFFFFF.
constexpr uint32_t RED = 0xFFC00000, GREEN = 0xFF00C000, BLUE = 0xFF0000C0, TRACK = 0xFFC000C0;

class ListTest : public widget_test::WidgetFixture {
  protected:
    // Probes are given a pointer to this vector and append entries such as "first:button", so the
    // order of calls across several rows can be checked. Tests clear it between steps.
    std::vector<std::string> log;

    // The row is created at (0, 0) because the list decides its vertical place when drawing. The
    // solid fill tells from a single pixel which row is there.
    std::shared_ptr<UI::Window> Row(int width, int height, uint32_t fill) {
        auto row = std::make_shared<UI::Window>(0, 0, width, height);
        row->fillColour = fill;
        return row;
    }
    // Changes the fixture's one shared mouse and returns it, so a second call overwrites the first
    // position. The kinds used here are 0 for a move, 1 for a press, 2 for a release, 4 for a
    // right release and 8 for the wheel. wheelSteps is left alone and must be set separately.
    CMouse& At(int x, int y, int kind) {
        hub->mouse->x = x;
        hub->mouse->y = y;
        hub->mouse->kind = kind;
        return *hub->mouse;
    }
    std::shared_ptr<Scroll> AddBar(List& list) {
        // The track image has to be on disk before CreateScroll, or the check on trackImage below
        // fails.
        WritePng("track.png", 10, 100, [](int, int) { return TRACK; });
        // The bar's position is relative to the list: it takes the rightmost 10 pixels. With 100
        // thumb positions, a value from 0 to 100 equals the thumb's position in pixels, so no
        // rounding enters the expected numbers.
        auto bar = list.CreateScroll({list.GetWidth() - 10, 0, 10, 105}, "track.png",
                                     "thumb.png"); // 100 thumb positions
        EXPECT_TRUE(bar->trackImage);
        return bar;
    }
};

TEST_F(ListTest, ContentSizeAndScrollOffset) {
    // Spacing counts between rows, not after the last: 3 * 40 + 2 * 5 = 130. The offset is the
    // overflow scaled by the bar's value: (300 - 100) * 50 / 100 = 100. Content shorter than the
    // list gives 0 even at value 100. A hiddenRow of -1 hides nothing.
    const struct {
        const char* what;
        std::vector<int> heights;
        int spacing, hiddenRow, countHidden, value;
        int content, offset;
    } cases[] = {
        {"three rows, half way", {100, 100, 100}, 0, -1, 0, 50, 300, 100},
        {"at the top", {100, 100, 100}, 0, -1, 0, 0, 300, 0},
        {"at the bottom", {100, 100, 100}, 0, -1, 0, 100, 300, 200},
        {"spacing between rows", {40, 40, 40}, 5, -1, 0, 100, 130, 30},
        {"a hidden row left out", {40, 40, 40}, 5, 1, 0, 100, 85, 0},
        {"a hidden row counted", {40, 40, 40}, 5, 1, 1, 100, 130, 30},
        {"shorter than the list", {30, 30}, 0, -1, 0, 100, 60, 0},
        {"no rows", {}, 0, -1, 0, 100, 0, 0},
    };
    for (const auto& c : cases) {
        List list(0, 0, 100, 100);
        for (size_t i = 0; i < c.heights.size(); ++i) {
            auto row = Row(50, c.heights[i], RED);
            row->visible = int(i) != c.hiddenRow;
            list.AddRow(row);
        }
        // Set after the rows were added, so the content height must come from the current settings
        // and not from a sum kept by AddRow.
        list.spacing = c.spacing;
        list.countHidden = c.countHidden;
        EXPECT_EQ(list.GetScrollOffset(), 0) << c.what << ": no bar, no offset";
        AddBar(list)->SetValue(c.value);
        EXPECT_EQ(list.GetContentHeight(), c.content) << c.what;
        EXPECT_EQ(list.GetScrollOffset(), c.offset) << c.what;
    }
}

TEST_F(ListTest, RowsAreClippedToTheListAndRowsOutsideItAreNotDrawn) {
    // The list covers y 10 to 69. The rows fall at 10 to 49, 50 to 89 and 90 to 129, so the second
    // crosses the lower edge and the third starts below it.
    List list(10, 10, 60, 60);
    list.AddRow(Row(40, 40, RED));
    list.AddRow(Row(40, 40, GREEN));
    list.AddRow(Row(40, 40, BLUE));
    list.Render(0, 0, kWidth, kHeight, 0, 0);
    EXPECT_EQ(Pixel(20, 20), RED & 0xFFFFFF);
    EXPECT_EQ(Pixel(20, 60), GREEN & 0xFFFFFF) << "half inside";
    EXPECT_EQ(Pixel(20, 75), 0u) << "cut at the list's bottom";
    EXPECT_EQ(Pixel(20, 95), 0u) << "the third row lies wholly outside";

    ClearScreen();
    // Without the scissor, skipping whole rows is the sole limit on drawing: the green row shows
    // down to y 89, while the blue one is still left out.
    list.noScissor = 1;
    list.Render(0, 0, kWidth, kHeight, 0, 0);
    EXPECT_EQ(Pixel(20, 75), GREEN & 0xFFFFFF) << "without the scissor the half row shows whole";
    EXPECT_EQ(Pixel(20, 95), 0u) << "a row outside the list is skipped";

    ClearScreen();
    list.noScissor = 0;
    list.backgroundColour = BLUE;
    list.Render(0, 0, kWidth, kHeight, 0, 0);
    EXPECT_EQ(Pixel(60, 20), BLUE & 0xFFFFFF) << "the background beside the rows";
}

TEST_F(ListTest, AHiddenRowKeepsItsPlace) {
    // countHidden changes the content height, not the placement: in both modes the hidden row
    // keeps y 50 to 89 and the blue row starts at 90.
    for (const int countHidden : {0, 1}) {
        ClearScreen();
        List list(10, 10, 60, 150);
        list.countHidden = countHidden;
        list.AddRow(Row(40, 40, RED));
        auto hidden = Row(40, 40, GREEN);
        hidden->visible = 0;
        list.AddRow(hidden);
        list.AddRow(Row(40, 40, BLUE));
        list.Render(0, 0, kWidth, kHeight, 0, 0);
        EXPECT_EQ(Pixel(20, 70), 0u) << "count hidden " << countHidden
                                     << ": the hidden row's place stays empty";
        EXPECT_EQ(Pixel(20, 100), BLUE & 0xFFFFFF) << "count hidden " << countHidden;
    }
}

TEST_F(ListTest, TheBarMovesTheRowsAndIsDrawnOnlyWhenTheContentOverflows) {
    List list(10, 10, 60, 60);
    list.AddRow(Row(40, 30, RED));
    auto bar = AddBar(list);
    // The height is set before the value because the value is stored as a thumb position, which
    // depends on the bar's length.
    bar->SetHeight(60);
    list.Render(0, 0, kWidth, kHeight, 0, 0);
    EXPECT_EQ(Pixel(65, 20), 0u) << "no bar while the rows fit";

    list.AddRow(Row(40, 30, GREEN));
    list.AddRow(Row(40, 30, BLUE));
    // Three rows make 90 pixels in a list of 60, so value 100 scrolls by 30. The red row leaves at
    // the top, green lands on y 10 to 39 and blue on 40 to 69.
    bar->SetValue(100);
    ClearScreen();
    list.Render(0, 0, kWidth, kHeight, 0, 0);
    EXPECT_EQ(Pixel(65, 20), TRACK & 0xFFFFFF) << "the bar at the list's right";
    EXPECT_EQ(Pixel(20, 15), GREEN & 0xFFFFFF) << "scrolled down by 30";
    EXPECT_EQ(Pixel(20, 55), BLUE & 0xFFFFFF);
}

TEST_F(ListTest, ABottomUpListPutsTheLastRowAtTheBottom) {
    List list(10, 10, 60, 100);
    // Rows are stacked up from the list's lower edge at y 110: the last one added takes 80 to 109,
    // the one before it 50 to 79, and the space left over is at the top.
    list.SetBottomUp(1);
    list.AddRow(Row(40, 30, RED));
    list.AddRow(Row(40, 30, GREEN));
    list.Render(0, 0, kWidth, kHeight, 0, 0);
    EXPECT_EQ(Pixel(20, 105), GREEN & 0xFFFFFF);
    EXPECT_EQ(Pixel(20, 75), RED & 0xFFFFFF);
    EXPECT_EQ(Pixel(20, 45), 0u);

    // The bar is created after SetBottomUp, so it has to pick up the reversed range on creation.
    // The offset is 0 in any case, as 60 pixels of rows fit into 100.
    auto bar = AddBar(list);
    EXPECT_FLOAT_EQ(bar->minimum, 100.0f) << "a bottom-up list's bar runs from 100 to 0";
    EXPECT_EQ(list.GetScrollOffset(), 0);
}

TEST_F(ListTest, AClickGoesToTheRowUnderThePointer) {
    List list(10, 10, 60, 100);
    // With this spacing the first row covers y 10 to 29, the gap 30 to 39 and the second row 40 to
    // 59.
    list.spacing = 10;
    auto first = std::make_shared<Probe>(&log, "first", 5, 0, 50, 20);
    auto second = std::make_shared<Probe>(&log, "second", 5, 0, 50, 20);
    second->takeButtons = 1;
    list.AddRow(first);
    list.AddRow(second);

    EXPECT_EQ(list.OnMouseButton(&At(20, 45, 1), 0, 0, kWidth, kHeight, 3, 4), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"first:button", "second:button", "second:button"}))
        << "every row is cleared first, then the row under the pointer gets it";
    // The probe keeps its latest call. The origin passed is the list's x, without the row's own 5,
    // and the y where the row was placed; then come the row's size and the caller's last two
    // arguments unchanged.
    EXPECT_EQ(second->button, (Probe::Call{10, 40, 50, 20, 3, 4}));

    log.clear();
    // In a gap inside the list even the clearing pass is skipped, so the log stays empty.
    EXPECT_EQ(list.OnMouseButton(&At(20, 35, 1), 0, 0, kWidth, kHeight, 0, 0), 0) << "between the rows";
    EXPECT_TRUE(log.empty());

    // Outside the list the rows get just the clearing call, with an all-zero rectangle. The result
    // is the last row's answer, here 1 because second takes buttons.
    EXPECT_EQ(list.OnMouseButton(&At(100, 35, 1), 0, 0, kWidth, kHeight, 3, 4), 1) << "outside: the last row";
    EXPECT_EQ(second->button, (Probe::Call{0, 0, 0, 0, 3, 4}));

    log.clear();
    // Moves follow the same two passes as clicks: all rows are cleared, then the row under the
    // pointer is called with its real rectangle.
    list.OnMouseMove(&At(20, 15, 0), 0, 0, kWidth, kHeight, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"first:move", "second:move", "first:move"}));
    EXPECT_EQ(first->move, (Probe::Call{10, 10, 50, 20, 0, 0}));
    log.clear();
    list.OnMouseMove(&At(20, 35, 0), 0, 0, kWidth, kHeight, 0, 0);
    EXPECT_TRUE(log.empty()) << "inside but over no row";
}

TEST_F(ListTest, TheWheelGoesToTheRowsThenMovesTheThumb) {
    List list(10, 10, 60, 100);
    auto row = std::make_shared<Probe>(&log, "row", 0, 0, 50, 300);
    list.AddRow(row);
    auto bar = AddBar(list);
    // Starting half way leaves room for the largest moves in the table, so no case is cut short by
    // an end of the track.
    bar->SetValue(50);
    const int start = bar->thumbY;
    // One wheel step moves the thumb 16 pixels, and positive steps move it up, so -2 gives +32. A
    // row that takes the wheel keeps the bar still, unless scrollFirst lets the bar act before the
    // rows are asked. Outside the list, unlike with clicks, no row is called.
    const struct {
        const char* what;
        int x, rowTakes, scrollFirst, steps;
        int result, thumbMove;
        bool rowAsked;
    } cases[] = {
        {"no row takes it: one step up", 20, 0, 0, 1, 1, -16, true},
        {"two steps down", 20, 0, 0, -2, 1, 32, true},
        {"a row takes it", 20, 1, 0, 1, 1, 0, true},
        {"the bar first", 20, 1, 1, 1, 1, -16, false},
        {"outside the list", 100, 0, 0, 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        // Thumb moves add up, so each case starts again from the same position.
        bar->thumbY = start;
        row->takeWheel = c.rowTakes;
        list.scrollFirst = c.scrollFirst;
        log.clear();
        hub->mouse->wheelSteps = static_cast<int16_t>(c.steps);
        EXPECT_EQ(list.OnMouseWheel(&At(c.x, 20, 8), 0, 0, kWidth, kHeight, 0, 0), c.result) << c.what;
        EXPECT_EQ(bar->thumbY - start, c.thumbMove) << c.what;
        EXPECT_EQ(!log.empty(), c.rowAsked) << c.what;
    }
}

TEST_F(ListTest, TheScrollValueFollowsTheThumb) {
    // Half the thumb, in integer division, comes off the length: 105 - 11 / 2 = 100.
    Scroll bar(0, 0, 10, 105); // usable length 100
    bar.thumbHeight = 11;
    // Values above the maximum stop at the end of the track, and -1 also goes to the end rather
    // than to the start.
    const struct {
        int set;
        int thumb, value;
    } cases[] = {{0, 0, 0}, {50, 50, 50}, {100, 100, 100}, {150, 100, 100}, {-1, 100, 100}, {33, 33, 33}};
    for (const auto& c : cases) {
        bar.SetValue(c.set);
        EXPECT_EQ(bar.thumbY, c.thumb) << c.set;
        EXPECT_EQ(bar.GetValue(), c.value) << c.set;
    }

    // A range that does not start at 0 maps back to the same value.
    bar.minimum = 20.0f;
    bar.maximum = 40.0f;
    // (30 - 20) / (40 - 20) * 100 puts the thumb at 50, and 20 + 50 / 100 * 20 gives 30 again.
    bar.SetValue(30);
    EXPECT_EQ(bar.thumbY, 50);
    EXPECT_EQ(bar.GetValue(), 30);
}

TEST_F(ListTest, ABarWithNoLengthOrAnEmptyRangeStaysAtItsMinimum) {
    // Usable lengths are 5 - 5 = 0, 2 - 5 = -3 and 100. The first two would break the division by
    // length in GetValue, the last the division by range in SetValue.
    const struct {
        const char* what;
        int height;
        float minimum, maximum;
    } cases[] = {
        {"no length", 5, 0.0f, 100.0f},
        {"shorter than its thumb", 2, 0.0f, 100.0f},
        {"an empty range", 105, 50.0f, 50.0f},
    };
    for (const auto& c : cases) {
        Scroll bar(0, 0, 10, c.height);
        bar.thumbHeight = 11;
        bar.minimum = c.minimum;
        bar.maximum = c.maximum;
        // A leftover thumb position must not leak into the value, and SetValue has to bring it
        // back to 0.
        bar.thumbY = 40;
        EXPECT_EQ(bar.GetValue(), int(c.minimum)) << c.what;
        bar.SetValue(int(c.minimum));
        EXPECT_EQ(bar.thumbY, 0) << c.what;
        EXPECT_EQ(bar.GetValue(), int(c.minimum)) << c.what;
    }
}

// Each image has one colour, so a pixel tells which layer is on top: track lowest, then fill, then
// thumb. The fill ends at the thumb's position plus half its size, 40 + 5 = 45 vertically and 40 +
// 4 = 44 horizontally.
TEST_F(ListTest, TheBarDrawsItsFillToTheThumbsMiddleAndTheThumbAcrossTheTrack) {
    constexpr uint32_t FILL = 0xFF00C0C0, THUMB = 0xFFC0C000;
    WritePng("track.png", 110, 110, [](int, int) { return TRACK; });
    WritePng("fill.png", 110, 110, [](int, int) { return FILL; });
    WritePng("thumb.png", 8, 11, [](int, int) { return THUMB; });
    struct Spot {
        int x, y;
        uint32_t colour;
        const char* what;
    };
    const struct {
        const char* what;
        int vertical, x, y, width, height;
        std::vector<Spot> spots;
    } bars[] = {
        // Drawn at (25, 15); thumb y 40 (usable length 100): fill down to 45, thumb at x 26..33.
        {"vertical",
         1,
         20,
         10,
         10,
         105,
         {{25, 15, FILL, "fill from the top"},
          {25, 59, FILL, "fill down to the thumb's middle"},
          {25, 60, TRACK, "track below it"},
          {26, 55, THUMB, "thumb's top left"},
          {33, 65, THUMB, "thumb's bottom right"},
          {34, 55, FILL, "right of the thumb"},
          {30, 66, TRACK, "under the thumb"}}},
        // Drawn at (25, 15); thumb x 40 (usable length 101): fill 44 wide, thumb at x 65..72 and
        // y 15..25.
        {"horizontal",
         0,
         20,
         10,
         105,
         10,
         {{25, 20, FILL, "fill from the left"},
          {73, 20, TRACK, "track beyond the thumb"},
          {65, 15, THUMB, "thumb's top left"},
          {72, 25, THUMB, "thumb's bottom right, centred across the bar"},
          {64, 20, FILL, "left of the thumb"}}},
    };
    for (const auto& b : bars) {
        ClearScreen();
        Scroll bar(b.x, b.y, b.width, b.height);
        // The direction and thumb size come before SetValue, which needs them to work out the
        // usable length along the chosen axis.
        bar.vertical = b.vertical;
        bar.thumbWidth = 8;
        bar.thumbHeight = 11;
        bar.trackImage = UI::ImageLoader::Load("track.png");
        bar.fillImage = UI::ImageLoader::Load("fill.png");
        bar.thumbImage = UI::ImageLoader::Load("thumb.png");
        // Stops the test here, since the pixel checks mean nothing if an image failed to load.
        ASSERT_TRUE(bar.trackImage && bar.fillImage && bar.thumbImage);
        bar.SetValue(40);
        bar.Render(5, 5, kWidth, kHeight, 0, 0);
        for (const Spot& p : b.spots)
            EXPECT_EQ(Pixel(p.x, p.y), p.colour & 0xFFFFFF) << b.what << ": " << p.what;
        bar.visible = 0;
        ClearScreen();
        bar.Render(5, 5, kWidth, kHeight, 0, 0);
        EXPECT_EQ(CountLit(0, 0, kWidth, kHeight), 0) << b.what << ": a hidden bar draws nothing";
        bar.Release();
    }
}

TEST_F(ListTest, TheThumbIsDraggedWithinTheTrack) {
    Scroll bar(100, 10, 10, 105);
    bar.thumbHeight = 11;
    EXPECT_EQ(bar.OnMouseButton(&At(150, 50, 1), 0, 0, kWidth, kHeight, 0, 0), 0) << "beside the bar";
    EXPECT_EQ(bar.OnMouseButton(&At(105, 50, 1), 0, 0, kWidth, kHeight, 0, 0), 1);
    EXPECT_EQ(bar.dragging, 1);
    // The thumb's middle follows the pointer: 65 - 10 (the bar's top) - 5 (half the thumb) = 50.
    // Positions beyond either end are held at 0 and 100.
    const struct { int y, thumb; } moves[] = {{65, 50}, {0, 0}, {500, 100}};
    for (const auto& m : moves) {
        bar.OnMouseMove(&At(105, m.y, 0), 0, 0, kWidth, kHeight, 0, 0);
        EXPECT_EQ(bar.thumbY, m.thumb) << m.y;
    }
    EXPECT_EQ(bar.OnMouseButton(&At(300, 300, 2), 0, 0, kWidth, kHeight, 0, 0), 1) << "a release anywhere";
    EXPECT_EQ(bar.dragging, 0);
    // After the release this move would put the thumb at 15 if the drag were still on; it stays at
    // 100.
    bar.OnMouseMove(&At(105, 30, 0), 0, 0, kWidth, kHeight, 0, 0);
    EXPECT_EQ(bar.thumbY, 100);
    EXPECT_EQ(bar.OnMouseButton(&At(105, 50, 4), 0, 0, kWidth, kHeight, 0, 0), 0) << "a right release";
}

} // namespace
