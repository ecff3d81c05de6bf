/*
 * Drives UI::Text and UI::TextWindow directly and checks what comes back: strings and counters
 * through their fields, drawing through the pixels of the fixture's headless screen. The drawing
 * tests give text, name, shadow and outline pure primary colours, so the extent of one channel,
 * measured by Where, tells which part lies where. Where scans the whole screen, so ClearScreen has
 * to come between two drawings that are measured separately. The mouse tests feed the hub's mouse,
 * set by At, to a widget and count the events it fires through handlers registered in
 * UIEventRegistry.
 */
#include "widget_fixture.h"

#include "engine/dx/font_manager.h"
#include "widgets/group.h"
#include "widgets/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>

namespace {

using UI::Text;
using UI::TextWindow;

// Opaque and one channel each, so the channel tests below can tell parts apart where they touch or
// overlap.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

struct Bounds {
    // The inverted start values let the first matching pixel set all four edges. With no match
    // they stay as they are and mean nothing, so count has to be looked at before the edges are
    // trusted. Both ends are inclusive.
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN, count = 0;
};

class TextTest : public widget_test::WidgetFixture {
  protected:
    // Pixels of a text in the texts' default font.
    int Width(const char* s) {
        // Expected wrap and name widths are measured with this font, so they agree with the
        // widgets only while it equals the default of Text.
        const int font = hub->font->GetFontIndex("Tahoma", 14, 0, 0, 0);
        return hub->font->GetTextWidth(font, s, int(std::strlen(s)));
    }
    // Where the pixels that pass the test lie.
    Bounds Where(const std::function<bool(uint32_t)>& test) {
        Bounds b;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (test(Pixel(x, y))) {
                    b.minX = std::min(b.minX, x);
                    b.maxX = std::max(b.maxX, x);
                    b.minY = std::min(b.minY, y);
                    b.maxY = std::max(b.maxY, y);
                    ++b.count;
                }
        return b;
    }
    // Pixel has already dropped the alpha, leaving 0xRRGGBB: for 0xFF8000, R gives 255, G 128 and
    // B 0.
    static int R(uint32_t p) { return int(p >> 16 & 0xFF); }
    static int G(uint32_t p) { return int(p >> 8 & 0xFF); }
    static int B(uint32_t p) { return int(p & 0xFF); }
    // Any trace of a colour (antialiased edges included), and pixels of one colour only.
    static bool AnyRed(uint32_t p) { return R(p) > 0; }
    static bool AnyBlue(uint32_t p) { return B(p) > 0; }
    static bool AnyGreen(uint32_t p) { return G(p) > 0; }
    // Edges blended into the black background still pass, as 0x400000 does, while black itself
    // fails.
    static bool OnlyRed(uint32_t p) { return R(p) > 0 && G(p) == 0 && B(p) == 0; }
    static bool OnlyGreen(uint32_t p) { return G(p) > 0 && R(p) == 0 && B(p) == 0; }
    // Black is left out because it is the background, whose channels are equal too.
    static bool Grey(uint32_t p) { return p != 0 && R(p) == G(p) && G(p) == B(p); }
    // Fills the hub's one mouse object and returns it, so a later call overwrites the position and
    // kind of the earlier one.
    CMouse& At(int x, int y, int kind) {
        hub->mouse->x = x;
        hub->mouse->y = y;
        hub->mouse->kind = kind;
        return *hub->mouse;
    }
};

TEST_F(TextTest, LayoutBreaksWhereTheRunningWidthReachesTheWrapWidth) {
    const int x = Width("x");
    const int e = Width("é");
    // The line feed case below relies on this: the feed must add nothing to the running width.
    ASSERT_EQ(Width("\n"), 0) << "a line feed measures nothing";
    ASSERT_GT(x, 0);
    ASSERT_GT(e, 0);
    // A character that brings the running width up to the wrap width starts a new line, and the
    // count restarts with it. At 10 * x, nine characters fit and the tenth moves down, so 25
    // become 9 + 9 + 7. A feed already in the text leaves the count running: five before it and
    // four after make nine, so the next character breaks although its line is short. The first
    // character never gets a break before it, however narrow the wrap.
    const struct {
        const char* what;
        int wrap;
        std::string text, laidOut;
    } cases[] = {
        {"the 10th and 19th character start lines", 10 * x, std::string(25, 'x'),
         std::string(9, 'x') + "\n" + std::string(9, 'x') + "\n" + std::string(7, 'x')},
        {"narrower than one character: one per line", x / 2, "xyz", "x\ny\nz"},
        {"exactly one character wide", x, "xx", "x\nx"},
        {"no wrap width", -1, "xxxx", "xxxx"},
        {"a two-byte character is never cut", e + e / 2, "ééé", "é\né\né"},
        {"a line feed in the text does not restart the count", 10 * x, "xxxxx\nxxxxxx", "xxxxx\nxxxx\nxx"},
    };
    for (const auto& c : cases) {
        Text text(0, 0, 200, 100);
        // Has to be set before SetText, which writes the line feeds into the text while storing
        // it.
        text.wrapWidth = c.wrap;
        text.SetText(c.text);
        EXPECT_EQ(text.text, c.laidOut) << c.what;
    }
}

TEST_F(TextTest, NameModeSplitsAtTheFirstColon) {
    Text text(0, 0, 200, 20);
    // Also needed before SetText, where the split takes place. The colon stays with the name and
    // the blank after it with the text.
    text.nameMode = 1;
    text.SetText(std::string("Ann: hi: there"));
    EXPECT_EQ(text.name, "Ann:");
    EXPECT_EQ(text.text, " hi: there");
    EXPECT_EQ(text.nameWidth, Width("Ann:"));
    // The name shares the first line, so its width is added to that of " one"; the line "two" adds
    // nothing here.
    text.SetText(std::string("Ann: one\ntwo"));
    EXPECT_EQ(text.GetTextWidth(), Width("Ann:") + Width(" one"));
    // The same object is used again to show that a text without a colon clears the earlier name.
    text.SetText(std::string("no colon"));
    EXPECT_EQ(text.name, "");
    EXPECT_EQ(text.text, "no colon");
}

TEST_F(TextTest, LinesAreCountedByLineFeeds) {
    const struct {
        std::string text;
        // One more than the number of feeds, so a trailing feed opens a further line: "a\nb\n" has
        // two feeds and three lines. The empty text is the exception with 0.
        int lines;
    } cases[] = {{"", 0}, {"a", 1}, {"a\nb", 2}, {"a\nb\n", 3}, {"\n", 2}};
    for (const auto& c : cases) {
        Text text(0, 0, 10, 10);
        text.SetText(c.text);
        EXPECT_EQ(text.GetLineCount(), c.lines) << c.text;
    }
}

TEST_F(TextTest, FormatsOnlyCheckedLiteralsAndTakesDataAsItStands) {
    Text text(0, 0, 10, 10);
    text.SetText("%d of %s", 3, "five");
    EXPECT_EQ(text.text, "3 of five");
    // Passed as a std::string, this is stored unchanged. Read as a format, %s and %n would ask for
    // arguments that nobody passed.
    const std::string fromServer = "100%s %n";
    text.SetText(fromServer);
    EXPECT_EQ(text.text, fromServer);
}

TEST_F(TextTest, AFormattedTextIsCutAtTheBoundAndEndsAtItsFirstZero) {
    // The bound includes the terminating zero, so this is the longest text that fits. In the last
    // case the digits of 42 fall past it and are lost.
    const std::string longest(Text::kFormatSize - 1, 'a');
    // The explicit template arguments, even the empty <>, make the call choose the formatting
    // template over any plain overload.
    const struct {
        std::function<void(Text&)> set;
        std::string want;
    } cases[] = {
        {[](Text& t) { t.SetText<int, int, int>("%02d:%02d:%02d", 1, 2, 3); }, "01:02:03"},
        {[](Text& t) { t.SetText<int>("+%d", -7); }, "+-7"},
        {[](Text& t) { t.SetText<>("no conversions"); }, "no conversions"},
        {[](Text& t) { t.SetText<const char*>("%s", ""); }, ""},
        // A zero byte formatted ends the text there.
        {[](Text& t) { t.SetText<const char*, char, const char*>("%s%c%s", "ab", '\0', "cd"); }, "ab"},
        // Exactly the bound less the terminator, and past it: the text is cut there.
        {[&](Text& t) { t.SetText<const char*>("%s", longest.c_str()); }, longest},
        {[&](Text& t) { t.SetText<const char*, int>("%s%d", longest.c_str(), 42); }, longest},
    };
    for (const auto& c : cases) {
        Text text(0, 0, 10, 10);
        // A stale value, so that a SetText which left the text alone would fail, even where the
        // result should be empty.
        text.text = "before";
        c.set(text);
        // The size is compared as well because a std::string can hold bytes after a zero. The
        // messages are limited to 40 bytes, as the longest texts fill the whole bound.
        EXPECT_EQ(text.text.size(), c.want.size()) << c.want.substr(0, 40);
        EXPECT_TRUE(text.text == c.want) << c.want.substr(0, 40);
    }
}

TEST_F(TextTest, ShadowAndOutlineSitAroundTheText) {
    Text text(std::string("Hello"), Base::Rect{0, 0, 100, 20}, 0, kRed);
    text.shadow = 1;
    text.shadowColour = kBlue;
    text.shadowOffset = 3;
    text.Render(20, 30, 160, 120, 0, 0);
    const Bounds red = Where(AnyRed), blue = Where(AnyBlue);
    ASSERT_GT(red.count, 10);
    ASSERT_GT(blue.count, 0);
    // The shadow is the red shape moved by 3 both ways, so it sticks out by 3 at the right and
    // bottom.
    EXPECT_EQ(blue.maxX, red.maxX + 3);
    EXPECT_EQ(blue.maxY, red.maxY + 3);
    EXPECT_GE(red.minX, 20);
    EXPECT_GE(red.minY, 30);

    // The shadow takes precedence; without it the outline is a one-pixel ring.
    ClearScreen();
    text.shadow = 0;
    text.outlineColour = kBlue;
    text.Render(20, 30, 160, 120, 0, 0);
    const Bounds red2 = Where(AnyRed), ring = Where(AnyBlue);
    EXPECT_EQ(ring.minX, red2.minX - 1);
    EXPECT_EQ(ring.maxX, red2.maxX + 1);
    EXPECT_EQ(ring.minY, red2.minY - 1);
    EXPECT_EQ(ring.maxY, red2.maxY + 1);

    // The default shadow colour.
    ClearScreen();
    text.outlineColour = 0;
    text.shadow = 1;
    // This value is expected to select the default shadow colour instead of drawing white. The
    // mask below removes the alpha, which Pixel never returns.
    text.shadowColour = 0xFFFFFFFF;
    text.Render(20, 30, 160, 120, 0, 0);
    EXPECT_GT(CountColour(0, 0, kWidth, kHeight, Text::kDefaultShadowColour & 0xFFFFFF), 0);
}

TEST_F(TextTest, NameModeDrawsTheNameInItsColourAndLaterLinesFromTheLeft) {
    Text text(0, 0, 150, 60);
    text.nameMode = 1;
    text.colour = kRed;
    text.nameColour = kGreen;
    text.SetText(std::string("Ann: hi\nWWW"));
    text.Render(10, 10, 160, 120, 0, 0);
    const Bounds name = Where(AnyGreen), body = Where(AnyRed);
    ASSERT_GT(name.count, 0);
    ASSERT_GT(body.count, 0);
    // Two pixels of slack over the measured width.
    EXPECT_LT(name.maxX, 10 + Width("Ann:") + 2);
    const int lineHeight = text.GetLineHeight();
    ASSERT_GT(lineHeight, 0);
    // The second line starts at the text's own left edge, a line lower.
    int secondLineLeft = INT_MAX;
    // Looks at the rows of the second line alone. If they hold no red, the value stays INT_MAX and
    // the check below fails, so a missing line is noticed too.
    for (int y = 10 + lineHeight; y < 10 + 2 * lineHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (AnyRed(Pixel(x, y))) secondLineLeft = std::min(secondLineLeft, x);
    EXPECT_LT(secondLineLeft, 10 + Width("Ann:"));

    // Without a name nothing is drawn while enabled, grey when disabled.
    ClearScreen();
    text.SetText(std::string("no name here"));
    text.Render(10, 10, 160, 120, 0, 0);
    EXPECT_EQ(CountLit(0, 0, kWidth, kHeight), 0);
    // The check above found the screen still black, so no clearing is needed before this drawing.
    text.disabled = 1;
    text.Render(10, 10, 160, 120, 0, 0);
    const Bounds grey = Where(Grey);
    EXPECT_EQ(grey.count, CountLit(0, 0, kWidth, kHeight));
    EXPECT_GT(grey.count, 0);
}

TEST_F(TextTest, HoverColourAppliesOnlyWhenSetAndEnabled) {
    // A hover colour of 0 means none and leaves the text red. Being disabled wins over a hover
    // colour that is set.
    const struct {
        uint32_t hoverColour;
        int disabled;
        bool (*expected)(uint32_t);
    } cases[] = {{kGreen, 0, &TextTest::OnlyGreen}, {0, 0, &TextTest::OnlyRed}, {kGreen, 1, &TextTest::Grey}};
    for (const auto& c : cases) {
        ClearScreen();
        Text text(std::string("Hover"), Base::Rect{0, 0, 100, 20}, 0, kRed);
        text.hovered = 1;
        text.hoverColour = c.hoverColour;
        text.disabled = c.disabled;
        text.Render(5, 5, 160, 120, 0, 0);
        // Equal counts mean that no lit pixel has another hue; requiring more than 0 keeps an
        // undrawn text from passing as 0 == 0.
        const int lit = CountLit(0, 0, kWidth, kHeight);
        EXPECT_GT(lit, 0);
        EXPECT_EQ(Where(c.expected).count, lit) << std::hex << c.hoverColour << " disabled " << c.disabled;
    }
}

TEST_F(TextTest, ClicksToggleFireAndReportTaken) {
    int fired = 0;
    const int event = UIEventRegistry::Register([&](const UIEventArgs&) { ++fired; });
    auto group = std::make_shared<UI::Group>();
    // Inputs first, then the expected results; -1 stands for no event and for no selection. With
    // the parent at 10, the text's own 5 and a width of 40, the text covers x from 15 to 55
    // inclusive, so 55 is taken and 56 is not.
    const struct {
        const char* what;
        int toggle, inGroup, clickEvent, disabled, kind, x;
        int taken, fired, selected, groupSelected;
    } cases[] = {
        {"toggle in a group, no event", 1, 1, -1, 0, 1, 15, 1, 0, 1, 4},
        {"toggle without a group flips", 1, 0, event, 0, 1, 15, 1, 1, 1, -1},
        {"plain text with an event", 0, 0, event, 0, 1, 15, 1, 1, 0, -1},
        {"plain text without an event", 0, 0, -1, 0, 1, 15, 0, 0, 0, -1},
        {"disabled", 0, 0, event, 1, 1, 15, 0, 0, 0, -1},
        {"another button", 0, 0, event, 0, 3, 15, 0, 0, 0, -1},
        {"right edge included", 0, 0, event, 0, 1, 10 + 5 + 40, 1, 1, 0, -1},
        {"past the right edge", 0, 0, event, 0, 1, 10 + 5 + 41, 0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        Text text(5, 5, 40, 10);
        text.SetID(4);
        text.toggle = c.toggle;
        if (c.inGroup) text.group = group;
        // The group is shared by the cases, so the selection made by the first would otherwise
        // show up in the later ones.
        group->selectedId = -1;
        text.clickEvent = c.clickEvent;
        text.disabled = c.disabled;
        fired = 0;
        EXPECT_EQ(text.OnMouseButton(&At(c.x, 20, c.kind), 10, 10, 160, 120, 0, 0), c.taken) << c.what;
        EXPECT_EQ(fired, c.fired) << c.what;
        EXPECT_EQ(text.selected, c.selected) << c.what;
        EXPECT_EQ(group->selectedId, c.groupSelected) << c.what;
    }
}

TEST_F(TextTest, TheHoverEventFiresOnEnteringOnly) {
    int fired = 0;
    Text text(5, 5, 40, 10);
    text.hoverEvent = UIEventRegistry::Register([&](const UIEventArgs&) { ++fired; });
    // The text covers x from 5 to 45. The moves go outside, in, within, out and in again, so the
    // count rises at the second and the fifth.
    const int xs[] = {0, 20, 30, 100, 20};
    const int expected[] = {0, 1, 1, 1, 2};
    for (size_t i = 0; i < std::size(xs); ++i) {
        text.OnMouseMove(&At(xs[i], 10, 0), 0, 0, 160, 120, 0, 0);
        EXPECT_EQ(fired, expected[i]) << "move " << i;
    }
}

TEST_F(TextTest, TextWindowReadsAtMostItsLimitAndReplacesKeys) {
    WriteGameFile("long.txt", std::string(9000, 'a'));
    // The length is given because the constructor would otherwise stop at the zero: 6 bytes, the
    // zero and 5 more make 12.
    WriteGameFile("zero.txt", std::string("before\0after", 12));
    TextWindow window(0, 0, 150, 100);
    window.LoadFile("long.txt");
    EXPECT_EQ(window.text.size(), size_t(TextWindow::kFileLimit));
    window.LoadFile("zero.txt");
    EXPECT_EQ(window.text, "before");
    // A file that can't be found empties the text instead of keeping the previous one.
    window.LoadFile("missing.txt");
    EXPECT_EQ(window.text, "");

    window.text = "Hi {name}, {name} waits at {place}.";
    window.SetReplacement("{name}", "Ann");
    window.SetReplacement("{place}", "the gate");
    // Setting a key again overwrites its value, so two entries remain. In the displayed text one
    // occurrence of a key is replaced, and the second {name} stays.
    window.SetReplacement("{name}", "Bo");
    EXPECT_EQ(window.replacements.size(), 2u);
    EXPECT_EQ(window.GetDisplayText(), "Hi Bo, {name} waits at the gate.");

    window.SetFont("Tahoma", 14, 0, 0, 0, 0xFFFFFFFF);
    window.Render(5, 5, 0, 0, 0, 0);
    const Bounds lit = Where([](uint32_t p) { return p != 0; });
    EXPECT_GT(lit.count, 0);
    EXPECT_GE(lit.minX, 5);
    // The window ends before column 155, which leaves five columns of the screen where an overrun
    // would show.
    EXPECT_LT(lit.maxX, 5 + 150);
    EXPECT_GT(lit.maxY, 5 + window.GetTextHeight() / 2) << "wrapped onto more than one line";
    window.Release();
    EXPECT_TRUE(window.replacements.empty());
}

} // namespace
