// Title lines and the centred banner: pushing, trimming and dropping repeats, the slide and the
// dimming, ten-second lives through the hub's one-second ticks, and the banner's frame, place and
// time on the screen.
#include "widget_fixture.h"

#include "interface/message_box.h"
#include "support/guards.h"
#include "widgets/title_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Without alpha, to compare equal to what Pixel returns.
constexpr uint32_t FRAME_GOLD = 0xDCB45A; // the banner frame's edge lines

// The banner's process-wide text and end put back after the test.
class BannerGuard {
  public:
    BannerGuard() : text_(TitleBannerText), end_(TitleBannerEnd) {}
    // The banner text is a bare pointer, and one test aims it at a local buffer, so putting the
    // old pointer back also keeps it from outliving that buffer.
    ~BannerGuard() {
        TitleBannerText = text_;
        TitleBannerEnd = end_;
    }
    // A copy would write the saved values back a second time.
    BannerGuard(const BannerGuard&) = delete;
    BannerGuard& operator=(const BannerGuard&) = delete;

  private:
    const char* text_;
    uint32_t end_;
};

class TitleBoxTest : public widget_test::WidgetFixture {
  protected:
    // Banner time moves only when a test advances this clock, which makes the checks at 1999 and
    // 2000 milliseconds exact.
    testing_support::ScopedManualClock clock;
    BannerGuard banner;
    // Borrowed from the hub, so a test that replaces the world has to fetch it again.
    TitleBox* titles = nullptr;

    // Set in the constructor because the base SetUp reads it before it builds the world.
    TitleBoxTest() { withSamples = true; }
    void SetUp() override {
        WidgetFixture::SetUp();
        titles = hub->titleBox;
        // With no remainder from earlier frames, an Update of 1000 ms gives exactly one tick.
        // HubGuard restores the old value afterwards.
        GameCoreTickAccumulator = 0.0;
    }
    // In list order, which is newest first.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const TitleEntry& line : titles->lines)
            texts.push_back(line.text);
        return texts;
    }
};

TEST_F(TitleBoxTest, KeepsTheThreeNewestLinesTrimmedAndWithoutRepeats) {
    // The steps build on one another. A repeat is dropped and does not move to the front, an empty
    // text changes nothing, and a fourth line pushes out the oldest.
    const struct {
        const char* added;
        std::vector<std::string> shown;
    } steps[] = {
        {"Arena opens", {"Arena opens"}},
        {"  Gate closes\t", {"Gate closes", "Arena opens"}},
        {"Arena opens", {"Gate closes", "Arena opens"}},
        {"", {"Gate closes", "Arena opens"}},
        {"Boss awake", {"Boss awake", "Gate closes", "Arena opens"}},
        {"Victory", {"Victory", "Boss awake", "Gate closes"}},
    };
    for (const auto& s : steps) {
        titles->AddText(s.added);
        EXPECT_EQ(Texts(), s.shown) << "after " << s.added;
    }
    titles->AddText(nullptr);
    EXPECT_EQ(titles->lines.size(), 3u);
    EXPECT_EQ(titles->lines.front().y, TitleBox::TEXT_Y);
}

TEST_F(TitleBoxTest, AddsARowOfTheMessageTable) {
    // Both rows are blanked for the test and restored at its end, so the strcpy below leaves no
    // trace in the table.
    testing_support::ScopedValue<sMESSAGE_ROW> third(MessageRows[3], sMESSAGE_ROW{});
    testing_support::ScopedValue<sMESSAGE_ROW> fourth(MessageRows[4], sMESSAGE_ROW{});
    std::strcpy(MessageRows[3].text, "  Not enough gold ");
    titles->AddMessage(3);
    titles->AddMessage(4); // an empty row
    // This and the next call try the first index outside the table at either end.
    titles->AddMessage(-1);
    titles->AddMessage(MESSAGE_ROWS);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Not enough gold"});
    EXPECT_EQ(titles->lines.front().y, TitleBox::MESSAGE_Y);
}

TEST_F(TitleBoxTest, ANewLineSlidesDownAndPushesTheOlderOnesDownAndDimsThem) {
    titles->AddText("First");
    // AddText leaves the line at its final height. Even a step of no time then moves it to the top
    // edge, where the slide begins.
    titles->Animate(0.0f);
    EXPECT_EQ(titles->lines.front().y, 0) << "it starts at the top edge";
    int previous = 0;
    for (int step = 0; step < 6; ++step) {
        titles->Animate(100.0f);
        EXPECT_GE(titles->lines.front().y, previous);
        previous = titles->lines.front().y;
    }
    titles->Animate(100.0f);
    EXPECT_EQ(titles->lines.front().y, TitleBox::TEXT_Y);
    EXPECT_EQ(titles->lines.front().moving, 0);

    // The eight steps that follow add up to 800 ms, enough for the slide to finish.
    titles->AddText("Second");
    for (int step = 0; step < 8; ++step)
        titles->Animate(100.0f);
    const TitleEntry& older = *std::next(titles->lines.begin());
    EXPECT_EQ(older.y, TitleBox::TEXT_Y + TitleBox::LINE_STEP) << "one line lower";
    EXPECT_EQ(titles->lines.front().y, TitleBox::TEXT_Y);

    titles->AddText("Third");
    // Render is what sets drawnAlpha, so it has to run before the values are read. They follow the
    // rank in the list: the third line has not been animated at all.
    titles->Render();
    const std::vector<int> alphas = {255, 127, 70};
    int i = 0;
    for (const TitleEntry& line : titles->lines)
        EXPECT_EQ(line.drawnAlpha, alphas[i++]);
}

TEST_F(TitleBoxTest, LinesAreDrawnCentredInGoldOverTheirShadowAndDimmedBehindTheNewest) {
    // The old world has to go first. Its destructor puts back the device, screen size and
    // hub-related globals it saved, and would overwrite those of a new world that was built before
    // it went.
    world.reset();
    world = std::make_unique<widget_test::WidgetWorld>(320, 300);
    hub = world->hub;
    titles = hub->titleBox;
    // Added oldest first, so "First" ends up on top, with "Second" and "Third" below it. Each line
    // finishes its slide before the next comes.
    for (const char* text : {"Third", "Second", "First"}) {
        titles->AddText(text);
        for (int step = 0; step < 8; ++step)
            titles->Animate(100.0f);
    }
    // Over mid grey both the black shadow and the strength of a dimmed line can be measured; on
    // black the shadow would vanish.
    world->ClearScreen(0xFF808080);
    titles->Render();
    // Where the pixels of a band of rows that pass a test lie.
    struct Span {
        int minX = 1 << 30, maxX = -1, maxY = -1, count = 0;
    };
    // The bottom row is excluded. Without a match, count is 0 and the edges keep their start
    // values.
    const auto span = [&](int top, int bottom, const std::function<bool(uint32_t)>& test) {
        Span s;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 320; ++x)
                if (test(world->Pixel(x, y))) {
                    s.minX = std::min(s.minX, x);
                    s.maxX = std::max(s.maxX, x);
                    s.maxY = std::max(s.maxY, y);
                    ++s.count;
                }
        return s;
    };
    const auto gold = [](uint32_t p) { return p == 0xFFB932; };
    const int y0 = TitleBox::TEXT_Y, y1 = y0 + TitleBox::LINE_STEP, y2 = y1 + TitleBox::LINE_STEP;
    const Span text = span(y0, y0 + 24, gold);
    ASSERT_GT(text.count, 10) << "the newest line in its own colour at full alpha";
    // Fully lit pixels only: antialiased edges may leave a few pixels out on one side.
    EXPECT_NEAR(text.minX + text.maxX, 320, 8) << "centred across the screen";
    // The band is two rows taller than the one for the text, because the shadow reaches two rows
    // lower.
    const Span shade = span(y0, y0 + 26, [](uint32_t p) { return p == 0; });
    ASSERT_GT(shade.count, 0) << "a black shadow at full alpha";
    EXPECT_EQ(shade.maxY, text.maxY + 2) << "two pixels down";
    EXPECT_NEAR(shade.minX, text.minX, 1) << "not moved sideways";

    // Over grey 128, red shows as 128 + 127 x alpha / 255: 191 at alpha 127, 163 at alpha 70.
    const auto reddest = [&](int top) {
        // Untouched grey gives 128, so a line that was not drawn misses both expected values. The
        // first three rows are skipped to keep remnants of the line above out of the maximum.
        int most = 0;
        for (int y = top + 3; y < top + 24; ++y)
            for (int x = 0; x < 320; ++x)
                most = std::max(most, int(world->Pixel(x, y) >> 16));
        return most;
    };
    EXPECT_EQ(span(y1 + 3, y2, gold).count, 0) << "the second line is dimmed";
    EXPECT_NEAR(reddest(y1), 191, 3);
    EXPECT_NEAR(reddest(y2), 163, 3);
}

TEST_F(TitleBoxTest, AFrameThatOvershootsTheSlideLeavesTheLineAtItsPlace) {
    for (float overshoot : {8.0f, 100.0f, 400.0f}) {
        titles->lines.clear();
        titles->AddText("Late frame");
        titles->Animate(0.0f);
        // With the next step this makes 600 ms plus the overshoot, 608 in the first round, so a
        // single frame carries the line past the end of its slide.
        titles->Animate(550.0f);
        titles->Animate(50.0f + overshoot);
        titles->Animate(16.0f);
        EXPECT_EQ(titles->lines.front().y, TitleBox::TEXT_Y) << overshoot;
        EXPECT_EQ(titles->lines.front().moving, 0) << overshoot;
    }
}

TEST_F(TitleBoxTest, LinesLiveTenSeconds) {
    titles->AddText("Short news");
    for (int second = 1; second <= 9; ++second) {
        hub->Update(1000.0f);
        ASSERT_EQ(titles->lines.size(), 1u) << second;
        EXPECT_EQ(titles->lines.front().life, 10 - second);
        // Set from the seventh tick on, when three seconds of life are left.
        EXPECT_EQ(titles->lines.front().ending, second >= 7 ? 1 : 0) << second;
    }
    hub->Update(1000.0f);
    EXPECT_TRUE(titles->lines.empty()) << "gone after the tenth step";
}

TEST_F(TitleBoxTest, TheBannerShowsForItsTimeAndOnlyWithMoreThanThreeBytes) {
    // Without the frame pictures the counts of gold pixels below would say nothing about the
    // banner's timing.
    ASSERT_TRUE(titles->leftImage && titles->centreImage && titles->rightImage);
    // 120 / 6 + 120 / 2 = 80. The banner's 44 rows would reach 124, and the count stops at the
    // screen's last row.
    const int top = kHeight / 6 + kHeight / 2;
    // Draws one frame. A null text with no duration starts nothing new and continues the banner
    // that is running.
    const auto drawn = [&](const char* text, uint32_t duration) {
        ClearScreen();
        titles->ShowBanner(text, duration);
        return CountColour(0, top, kWidth, 44, FRAME_GOLD);
    };
    EXPECT_EQ(drawn("Win", 2000), 0) << "three bytes";
    EXPECT_GT(drawn("Wins", 2000), 20);
    EXPECT_EQ(CountColour(0, top - 5, kWidth, 5, FRAME_GOLD), 0)
        << "the frame's top at a sixth below the middle";
    // One millisecond short of the 2000 given to "Wins", so the banner is still up; the next
    // millisecond ends it.
    plat::ClockAdvance(1999);
    EXPECT_GT(drawn(nullptr, 0), 20) << "kept up by every frame's call";
    plat::ClockAdvance(1);
    EXPECT_EQ(drawn(nullptr, 0), 0) << "over";

    char buffer[32] = "Gates open";
    EXPECT_GT(drawn(buffer, 1000), 20);
    // Changes the text behind the banner's back, while its second is still running.
    std::strcpy(buffer, "ab");
    EXPECT_EQ(TitleBannerText, buffer) << "the banner reads the caller's text, not a copy";
    EXPECT_EQ(drawn(nullptr, 0), 0) << "which now holds too few bytes";
    std::strcpy(buffer, "Gates shut");
    EXPECT_GT(drawn(nullptr, 0), 20);

    ClearScreen();
    titles->DrawCentredBanner("ok");
    // Half the banner's 44 rows above the middle: 60 - 22 = 38.
    const int middle = kHeight / 2 - 22;
    EXPECT_GT(CountColour(0, middle, kWidth, 44, FRAME_GOLD), 10) << "any text, for this frame";
    EXPECT_EQ(CountColour(0, middle - 3, kWidth, 3, FRAME_GOLD), 0);
}

TEST_F(TitleBoxTest, OnA1024By768ScreenTheBannerTopIsAt512) {
    world.reset();
    world = std::make_unique<widget_test::WidgetWorld>(1024, 768);
    hub = world->hub;
    // 768 / 6 + 768 / 2 = 128 + 384 = 512, so the gold edge lies in row 512 and the twelve rows
    // above it stay black.
    hub->titleBox->ShowBanner("Siege begins", 1000);
    EXPECT_GT(world->Count(0, 512, 1024, 1, [](uint32_t p) { return p == FRAME_GOLD; }), 50);
    EXPECT_EQ(world->Count(0, 500, 1024, 12, [](uint32_t p) { return p != 0; }), 0);
}

} // namespace
