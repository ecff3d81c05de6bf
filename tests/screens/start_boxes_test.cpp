#include "screens/start_boxes.h"

#include "base/process_globals.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedValue;

class StartButtonTest : public ::testing::Test {
  protected:
    ScopedValue<int> latch{StartButtonLatch, 0};
    StartButton button;
    void SetUp() override {
        button.width = 64, button.height = 32;
        button.SetHitRange(0, 0, 64, 32);
        button.x = 100, button.y = 100;
    }
};

// Mouse samples (x, y, button down) and the clicks they must give.
TEST_F(StartButtonTest, APressBelongsToOneButtonAndClicksOnlyWhenReleasedInside) {
    struct Sample {
        int x, y, down;
    };
    struct Case {
        const char* what;
        std::vector<Sample> samples;
        int clicks;
    } cases[] = {
        {"press and release inside",
         {{120, 110, 0}, {120, 110, 1}, {120, 110, 1}, {120, 110, 0}, {120, 110, 0}},
         1},
        {"pressed outside, released inside", {{10, 10, 1}, {120, 110, 1}, {120, 110, 0}, {120, 110, 0}}, 0},
        {"pressed inside, released outside", {{120, 110, 1}, {10, 10, 1}, {10, 10, 0}, {120, 110, 0}}, 0},
        {"border is outside", {{100, 110, 1}, {100, 110, 0}}, 0},
        {"two clicks",
         {{120, 110, 1}, {120, 110, 0}, {120, 110, 0}, {120, 110, 1}, {120, 110, 0}, {120, 110, 0}},
         2},
    };
    for (const Case& c : cases) {
        StartButtonLatch = 0;
        button.pressed = button.state = button.downOutside = 0;
        int clicks = 0;
        for (const Sample& s : c.samples)
            clicks += button.HitTest(s.x, s.y, s.down);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(StartButtonTest, APressHeldOnOneButtonIsNoClickOnAnother) {
    StartButton other = button;
    other.x = 300;
    EXPECT_EQ(button.HitTest(120, 110, 1), 0); // pressed on the first
    EXPECT_EQ(other.HitTest(320, 110, 1), 0);  // dragged onto the second
    EXPECT_EQ(other.HitTest(320, 110, 0), 0);  // released there: the latch clears, no click
    EXPECT_EQ(StartButtonLatch, 0);
}

TEST(StartBoxesTest, ClassTitlesByNumber) {
    EXPECT_STREQ(GetClassTitle(1), "Grand Fighter");
    EXPECT_STREQ(GetClassTitle(11), "Martial Master");
    for (int n : {0, -1, 12, 1000})
        EXPECT_STREQ(GetClassTitle(n), "") << n;
}

std::vector<std::string> Lines(const StartNoticeBox& box, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(box.lines[i]);
    return out;
}

TEST(StartBoxesTest, BalloonTextWrapsAtThirtyColumns) {
    StartNoticeBox box;
    struct Case {
        const char* what;
        std::string text;
        int withMark;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", "hello there", 0, {"hello there"}},
        {"mark blanks", "hi", 1, {"    hi"}},
        {"empty", "", 0, {}},
        // The next line starts with the character after the full one, a blank as well.
        {"blank at the break", std::string(30, 'a') + " bbb", 0, {std::string(30, 'a'), " bbb"}},
        {"word moves on", std::string(26, 'a') + " cccccc", 0, {std::string(26, 'a') + " ", "cccccc"}},
        {"no blank: hyphen", std::string(40, 'x'), 0, {std::string(29, 'x') + "-", std::string(11, 'x')}},
        {"digits are not cut", std::string(35, '7'), 0, {std::string(30, '7'), std::string(5, '7')}},
        // A letter of two bytes across the break takes its word on from the blank before it.
        {"word with a two-byte letter moves on",
         std::string(25, 'a') + " bbb\xC3\xA9" + "c",
         0,
         {std::string(25, 'a') + " ", "bbb\xC3\xA9"
                                      "c"}},
        // The look-back counts characters: five letters of two bytes and the blank before them.
        {"look-back over letters of two bytes",
         std::string(18, 'a') + " " + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" + "dxyz",
         0,
         {std::string(18, 'a') + " ", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                                      "dxyz"}},
    };
    for (const Case& c : cases) {
        const int n = box.WrapBalloonText(c.text.c_str(), c.withMark);
        EXPECT_EQ(n, int(c.lines.size())) << c.what;
        EXPECT_EQ(Lines(box, n), c.lines) << c.what;
    }
}

TEST(StartBoxesTest, BalloonTextStopsAtTwelveLinesAndKeepsCharactersWhole) {
    StartNoticeBox box;
    const std::string longText(30 * 20, 'w');
    EXPECT_EQ(box.WrapBalloonText(longText.c_str(), 0), BALLOON_LINES);
    for (const auto& line : box.lines)
        EXPECT_LT(std::string(line).size(), size_t(BALLOON_LINE_SIZE));

    // A two-byte character across the 30th column goes on to the next line whole.
    const std::string text = std::string(29, 'a') + "\xC3\xA9" + "b";
    ASSERT_EQ(box.WrapBalloonText(text.c_str(), 0), 2);
    EXPECT_EQ(std::string(box.lines[0]), std::string(29, 'a'));
    EXPECT_EQ(std::string(box.lines[1]), "\xC3\xA9"
                                         "b");
}

TEST(StartBoxesTest, LinesAreCutAtTheWidthWithoutSplittingACharacter) {
    struct Case {
        std::string text;
        int start, width, end;
    } cases[] = {
        {"abcdef", 0, 4, 4},
        {"abcdef", 4, 4, 6},
        {"ab\xC3\xA9"
         "cd",
         0, 3, 4}, // a letter of two bytes is one column
        {"ab\xC3\xA9"
         "cd",
         0, 4, 5},
        {"\xE1\xBA\xA1"
         "bc",
         0, 2, 4}, // a letter of three bytes is one column too
        {"a\xCC\x81"
         "bc",
         0, 2, 3},                             // a tone mark of its own is a column of its own
        {"\xEA\xB0\x80\xEB\x82\x98", 0, 3, 3}, // Hangul is two columns: the second does not fit
        {"\xEA\xB0\x80\xEB\x82\x98", 0, 4, 6},
        {"\xEA\xB0\x80", 0, 1, 3}, // wider than the width: alone
        {"a\xE1\xBA", 1, 4, 3},    // a cut-off sequence ends at the text's end
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineEndAtWidth(c.text.c_str(), c.start, int(c.text.size()), c.width), c.end) << c.text;
}

// The texts are kept with their tone marks as characters of their own, as the game's code page
// keeps them: the layout counts them as that code page does, one column a character.
TEST(StartBoxesTest, TextColumnsCountAsTheCodePagesDo) {
    struct Case {
        const char* text;
        int columns;
    } cases[] = {
        {"Không thể kết nối với máy chủ ", 36},
        {"Tiếp tục với nhân vật này?", 31},
        {"Thạch nhân ", 12},
        {"plain", 5},
        {"\xEA\xB0\x80\xEB\x82\x98!", 5}, // two Hangul syllables and a mark
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextColumns(c.text, int(std::strlen(c.text))), c.columns) << c.text;
}

TEST(StartBoxesTest, ANoticeThatWouldCrossTheScreenEdgeIsNotDrawn) {
    ScopedValue<int> width{WinSizeX, 800}, height{WinSizeY, 600};
    StartNoticeBox box;
    struct Case {
        int x, y;
        const char* text;
        int lineWidth;
        int drawn;
    } cases[] = {
        {100, 100, "fits", 0, 1},
        {-1, 100, "left", 0, 0},
        {100, -1, "top", 0, 0},
        {760, 100, "right", 0, 0},
        {100, 570, "bottom", 0, 0},
        {100, 100, "", 0, 0},
        // Rows q = n / w, one more when q is not a multiple of w: at y 550, two rows fit above
        // 600 and three do not.
        {100, 550, "nineteen characters", 10, 1},   // q 1: two rows
        {100, 550, "twenty characters ab", 10, 0},  // q 2: three rows
        {100, 550, "twenty-one characters", 10, 0}, // q 2: three rows
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.DrawTextBox(c.x, c.y, c.text, c.lineWidth, 0, 0), c.drawn) << c.text;
    EXPECT_EQ(box.DrawTextBox(100, 100, "fits", 0, 0, 0), 1);
    EXPECT_EQ(box.lastWidth, (4 / 2) * 12 + 32);
}

TEST(StartBoxesTest, ConfirmBoxAnswersOnceAndCloses) {
    ScopedValue<int> latch{StartButtonLatch, 0};
    ScopedValue<int> width{WinSizeX, 800}, height{WinSizeY, 600};
    StartConfirmBox confirm;
    confirm.ok = confirm.cancel = StartButton{};
    for (StartButton* b : {&confirm.ok, &confirm.cancel}) {
        b->width = 64, b->height = 32;
        b->SetHitRange(0, 0, 64, 32);
    }
    EXPECT_EQ(confirm.Answer(0, 0, 0), 0); // not shown
    confirm.shown = 1;
    confirm.Draw(200, 200, "Question?", 0xFFFFFF);
    const int cx = confirm.cancel.x + 10, cy = confirm.cancel.y + 10;
    EXPECT_EQ(confirm.Answer(cx, cy, 1), 0);
    EXPECT_EQ(confirm.Answer(cx, cy, 0), 2);
    EXPECT_EQ(confirm.shown, 0);
}

} // namespace
