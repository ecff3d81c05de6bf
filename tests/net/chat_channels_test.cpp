// The chat channels: which channels a line type reaches, the rows a channel draw makes (order,
// wrapping, limits, scroll), the recent lines and the wrap cut.
#include "net/chat_channels.h"
#include "net/chat_test_globals.h"

#include "d3dx9.h"
#include "engine/draw_2d.h"
#include "support/recording_font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The recording font with the colour a line is given and the lines without their shadows.
class RowFont final : public testing_support::TextRecordingFont {
  public:
    // The colour DrawFontText hands the font for a 0x00BBGGRR colour.
    D3DCOLOR Colour(DWORD bgr) {
        // Draws an empty text to read back the colour it is recorded with, then takes the row out
        // again, so that calls between checks leave the row count and the pairs in Lines()
        // unchanged.
        DrawFontText(this, 0, 0, "", 0, bgr);
        const D3DCOLOR c = rows.back().colour;
        rows.pop_back();
        return c;
    }
    // The rows drawn in the line's own colour (every second draw; the first is the shadow).
    std::vector<Row> Lines() const {
        std::vector<Row> lines;
        // Rows 0 and 1 are the shadow and text of the first line drawn, 2 and 3 of the second; a
        // draw without its shadow would shift every later pair.
        for (size_t i = 1; i < rows.size(); i += 2)
            lines.push_back(rows[i]);
        return lines;
    }
};

class ChatChannelsTest : public ::testing::Test {
  protected:
    // Also called inside case loops to start from empty rings. It leaves font_.rows alone, so a
    // loop that draws has to clear the recorder itself.
    void SetUp() override {
        std::memset(&ChatChannelRings, 0, sizeof ChatChannelRings);
        std::memset(&ChatLogRing, 0, sizeof ChatLogRing);
        ChatMode = 0;
        ChatHistoryScroll = 0;
    }
    // Walks up to the running count and folds the index into the ring. The last entry is the
    // newest line even after a wrap, while the first ones then show newer lines that took over
    // their slots.
    std::vector<std::string> Channel(int channel) const {
        std::vector<std::string> texts;
        for (int i = 0; i < ChatChannelRings.count[channel]; ++i)
            texts.push_back(ChatChannelRings.lines[channel][i % CHAT_CHANNEL_LINES].text);
        return texts;
    }

    ChatGlobalsGuard chat_;
    std::unique_ptr<ScopedBytes<sCHAT_CHANNEL_RINGS>> rings_ =
        std::make_unique<ScopedBytes<sCHAT_CHANNEL_RINGS>>(ChatChannelRings);
    ScopedValue<int> page_{ChatHistoryLines};
    RowFont font_;
};

TEST_F(ChatChannelsTest, EachLineTypeReachesItsChannels) {
    struct Case {
        int type;
        std::vector<int> channels;
    };
    // Types 1, 4, 5 and 6 reach channel 0 and one more, 9 goes to channel 5 alone, and 12, 128 and
    // 256 stay in channel 0. The other types here reach channels 0 to 4 but not 5.
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4}},
        {1, {0, 4}},
        {2, {0, 1, 2, 3, 4}},
        {3, {0, 1, 2, 3, 4}},
        {4, {0, 2}},
        {5, {0, 1}},
        {6, {0, 3}},
        {7, {0, 1, 2, 3, 4}},
        {8, {0, 1, 2, 3, 4}},
        {9, {5}},
        {12, {0}},
        {128, {0}},
        {256, {0}},
        {-3, {0, 1, 2, 3, 4}}, // below 10 as the general types are
    };
    for (const Case& c : cases) {
        SetUp();
        const std::string text = "type " + std::to_string(c.type);
        AddChatLineEx(text.c_str(), c.type);
        // The result tells whether lines were copied: 1 for the new line here, 0 for the second
        // split below, which must not copy it again.
        EXPECT_EQ(SplitChatChannels(), 1);
        for (int channel = 0; channel < CHAT_CHANNELS; ++channel) {
            const bool expected =
                std::find(c.channels.begin(), c.channels.end(), channel) != c.channels.end();
            EXPECT_EQ(Channel(channel),
                      expected ? std::vector<std::string>{text} : std::vector<std::string>{})
                << text << " in channel " << channel;
        }
        EXPECT_EQ(SplitChatChannels(), 0) << "nothing new";
    }
}

TEST_F(ChatChannelsTest, LinesTheLogOverwroteBeforeASplitAreNotCopiedTwice) {
    for (int i = 0; i < 70; ++i)
        AddChatLineEx(("line " + std::to_string(i)).c_str(), CHAT_LINE_QUEST);
    SplitChatChannels();
    const std::vector<std::string> quest = Channel(5);
    ASSERT_EQ(quest.size(), 64u);
    EXPECT_EQ(quest.front(), "line 6");
    EXPECT_EQ(quest.back(), "line 69");
}

// A new game empties the log: its lines reach the channels from the first, after the last game's
// lines, as many or fewer than those were.
TEST_F(ChatChannelsTest, TheLinesOfANewGameReachTheChannelsAfterTheLogWasEmptied) {
    // One old line is fewer than the two new ones, 5 are more, 64 fill the log and 70 overflow it,
    // so the new lines must be found whichever way the counts compare.
    for (const int before : {1, 5, 64, 70}) {
        SetUp();
        for (int i = 0; i < before; ++i)
            AddChatLineEx(("old " + std::to_string(i)).c_str(), CHAT_LINE_SYSTEM);
        SplitChatChannels();
        // Read back instead of using before: of 70 lines just 64 are left to copy.
        const int kept = ChatChannelRings.count[0];
        EmptyChatLog(); // the game's start
        AddChatLineEx("new 0", CHAT_LINE_OWN);
        AddChatLineEx("new 1", CHAT_LINE_OWN);
        EXPECT_EQ(SplitChatChannels(), 1) << before;
        const std::vector<std::string> all = Channel(0);
        ASSERT_EQ(ChatChannelRings.count[0], kept + 2) << before;
        EXPECT_EQ(all[all.size() - 2], "new 0") << before;
        EXPECT_EQ(all.back(), "new 1") << before;
        EXPECT_EQ(SplitChatChannels(), 0) << "nothing new, " << before;
    }
}

TEST_F(ChatChannelsTest, AChannelIsDrawnNewestFirstUpwardsWithItsShadow) {
    AddChatLineEx("older", CHAT_LINE_CLAN);
    AddChatLineEx("newer", CHAT_LINE_SYSTEM);
    ChatMode = 1;
    // No split comes first: the draw itself moves the log's new lines into the channels. The
    // position, 100 and 400, is that of the bottom row.
    EXPECT_EQ(DrawChatLines(&font_, 100, 400, 60, 10), 1);
    ASSERT_EQ(font_.rows.size(), 4u);
    const D3DCOLOR shadow = font_.Colour(CHAT_SHADOW_COLOUR);
    EXPECT_EQ(font_.rows[0].text, "newer");
    // The shadow lies one pixel left of and above the text and is drawn first, so that the text
    // covers it.
    EXPECT_EQ(font_.rows[0].x, 99);
    EXPECT_EQ(font_.rows[0].y, 399);
    EXPECT_EQ(font_.rows[0].colour, shadow);
    EXPECT_EQ(font_.rows[1].x, 100);
    EXPECT_EQ(font_.rows[1].y, 400);
    EXPECT_EQ(font_.rows[1].colour, font_.Colour(GetChatLineColour(CHAT_LINE_SYSTEM)));
    EXPECT_EQ(font_.rows[3].text, "older");
    EXPECT_EQ(font_.rows[3].y, 400 - CHAT_ROW_HEIGHT);
    EXPECT_EQ(font_.rows[3].colour, font_.Colour(GetChatLineColour(CHAT_LINE_CLAN)));
    EXPECT_EQ(ChatHistoryLines, 2);
}

TEST_F(ChatChannelsTest, ALongLineTakesTwoRowsWithItsBeginningAbove) {
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> rows; // bottom-up
    };
    // In the second case 11 bytes exceed 10 and the cut falls at 9, leaving "jk" for the bottom
    // row. In the third the two-byte character ends at byte 8, so the cut is 8 and "xyz" goes
    // below.
    const Case cases[] = {
        {"abcdefghij", 10, {"abcdefghij"}},                  // as long as the width: one row
        {"abcdefghijk", 10, {"jk", "abcdefghi"}},            // one byte more: wrapped
        {"abcdef\xC3\xB4xyz", 8, {"xyz", "abcdef\xC3\xB4"}}, // never inside a character
    };
    for (const Case& c : cases) {
        SetUp();
        font_.rows.clear();
        AddChatLineEx(c.text.c_str(), CHAT_LINE_SYSTEM);
        DrawChatLines(&font_, 0, 200, c.width, 10);
        const std::vector<RowFont::Row> lines = font_.Lines();
        ASSERT_EQ(lines.size(), c.rows.size()) << c.text;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.rows[i]) << c.text;
            EXPECT_EQ(lines[i].y, 200 - CHAT_ROW_HEIGHT * static_cast<int>(i)) << c.text;
        }
    }
}

TEST_F(ChatChannelsTest, TheRowLimitAndTheScrollBoundTheDraw) {
    for (int i = 0; i < 40; ++i)
        AddChatLineEx(("line " + std::to_string(i)).c_str(), CHAT_LINE_SYSTEM);
    AddChatLineEx("a long line that wraps", CHAT_LINE_SYSTEM);
    struct Case {
        int scroll, limit;
        size_t rows;
        const char* first; // the bottom row
        int pageLines;
    };
    const Case cases[] = {
        {0, 1, 1, "hat wraps", 1},  // the limit stops before the wrapped line's head
        {0, 5, 5, "hat wraps", 4},  //
        {40, 100, 9, "line 8", 9},  // a scroll above 32 draws as 32, the oldest lines
        {-4, 2, 2, "hat wraps", 1}, // a negative scroll is 0
    };
    for (const Case& c : cases) {
        font_.rows.clear();
        ChatHistoryScroll = c.scroll;
        DrawChatLines(&font_, 0, 300, 14, c.limit);
        const std::vector<RowFont::Row> lines = font_.Lines();
        ASSERT_EQ(lines.size(), c.rows) << "scroll " << c.scroll << " limit " << c.limit;
        EXPECT_EQ(lines[0].text, c.first) << "scroll " << c.scroll;
        EXPECT_EQ(ChatHistoryLines, c.pageLines) << "scroll " << c.scroll;
    }
}

TEST_F(ChatChannelsTest, ChannelsOutsideTheSixAreBounded) {
    AddChatLineEx("general", CHAT_LINE_SYSTEM);
    AddChatLineEx("quest", CHAT_LINE_QUEST);
    struct Case {
        int mode;
        const char* drawn;
        int after;
    };
    // Channel 0 holds no quest line and channel 5 no system line, so the single line drawn tells
    // which channel was used. The bounded mode is also written back to ChatMode.
    const Case cases[] = {{-2, "general", 0}, {5, "quest", 5}, {6, "quest", 5}, {1000, "quest", 5}};
    for (const Case& c : cases) {
        font_.rows.clear();
        ChatMode = c.mode;
        DrawChatLines(&font_, 0, 0, 100, 10);
        ASSERT_EQ(font_.Lines().size(), 1u) << c.mode;
        EXPECT_EQ(font_.Lines()[0].text, c.drawn) << c.mode;
        EXPECT_EQ(ChatMode, c.after);
    }
}

TEST_F(ChatChannelsTest, DrawingAnotherChannelKeepsTheSelectionAndTheScroll) {
    for (int i = 0; i < 12; ++i)
        AddChatLineEx(("quest " + std::to_string(i)).c_str(), CHAT_LINE_QUEST);
    struct Case {
        int limit;
        const char* bottom;
    };
    // With 7 rows the scroll of 3 counts and 11 - 3 = 8 is at the bottom; with 6 rows it is
    // ignored.
    const Case cases[] = {{6, "quest 11"}, {7, "quest 8"}}; // a short view always shows the newest
    for (const Case& c : cases) {
        font_.rows.clear();
        ChatMode = 2;
        ChatHistoryScroll = 3;
        EXPECT_EQ(DrawChatChannel(&font_, 0, 0, 100, c.limit, 5), 1);
        EXPECT_EQ(font_.Lines()[0].text, c.bottom) << c.limit;
        EXPECT_EQ(ChatMode, 2);
        EXPECT_EQ(ChatHistoryScroll, 3);
    }
}

TEST_F(ChatChannelsTest, RecentLinesAreDrawnOldestFirstWhileShown) {
    AddChatLineEx("system", CHAT_LINE_SYSTEM);
    AddChatLineEx("server", CHAT_LINE_SERVER_2);
    AddChatLineEx("own", CHAT_LINE_OWN);
    // A counter of 0 hides the lines: the draw returns 0 and records no row.
    ChatShowCounter = 0;
    EXPECT_EQ(DrawRecentChatLines(&font_, 10, 20, 5), 0);
    EXPECT_TRUE(font_.rows.empty());
    ChatShowCounter = 5;
    EXPECT_EQ(DrawRecentChatLines(&font_, 10, 20, 5), 1);
    // Five places from the top: the two before the first line stay empty.
    ASSERT_EQ(font_.rows.size(), 6u);
    EXPECT_EQ(font_.rows[0].x, 11);
    EXPECT_EQ(font_.rows[0].y, 20 + 2 * CHAT_RECENT_HEIGHT + 1);
    EXPECT_EQ(font_.rows[0].colour, font_.Colour(CHAT_SHADOW_COLOUR));
    const std::vector<RowFont::Row> lines = font_.Lines();
    const struct {
        const char* text;
        DWORD colour;
    } expected[] = {{"system", 0x6080FF}, {"server", 0xFF0060}, {"own", 0x80FFFF}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].text, expected[i].text);
        // Three lines in five places start at place 5 - 3 = 2, so the newest ends up in the last
        // place.
        EXPECT_EQ(lines[i].y, 20 + (2 + i) * CHAT_RECENT_HEIGHT);
        EXPECT_EQ(lines[i].colour, font_.Colour(expected[i].colour));
    }
    font_.rows.clear();
    ChatHistoryScroll = 1;
    DrawRecentChatLines(&font_, 10, 20, 1);
    ASSERT_EQ(font_.Lines().size(), 1u);
    EXPECT_EQ(font_.Lines()[0].text, "server");
}

TEST_F(ChatChannelsTest, RecentLinesNeverShowALineTwice) {
    for (int i = 0; i < 70; ++i)
        AddChatLineEx(("line " + std::to_string(i)).c_str(), CHAT_LINE_SYSTEM);
    ChatHistoryScroll = 100; // bounded to 63
    DrawRecentChatLines(&font_, 0, 0, 200);
    const std::vector<RowFont::Row> lines = font_.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "line 6");
    EXPECT_EQ(lines[0].y, 199 * CHAT_RECENT_HEIGHT) << "the rows above it stay empty";
    EXPECT_EQ(ChatHistoryScroll, 63);
}

TEST_F(ChatChannelsTest, TheWrapCut) {
    struct Case {
        const char* text;
        int width;
        int cut;
    };
    // A cut of 0 means that the text fits in one row. Otherwise it is the end of the first whole
    // character past width - 2: byte 5 for "abcdefg" at width 6. At width 1 one character is still
    // taken, so the head is not empty.
    const Case cases[] = {
        {"abcdef", 6, 0},
        {"abcdef", 10, 0},
        {"abcdefg", 6, 5},
        {"abcdefg", 1, 1},
        {"ab\xC3\xB4\xC3\xB4xx", 4, 4}, // stops after the first character past width - 2
        {"a\xE1\xBB\x87\xE1\xBB\x87", 4, 4},
        {"", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetWrapCut(c.text, c.width), c.cut) << c.text << " width " << c.width;
}

} // namespace
} // namespace net_test
