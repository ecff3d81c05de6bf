/*
 * Tests the ring of chat lines through AddChatLine and AddChatLineEx: reuse of old slots, the cut
 * of long text, the view's scroll and the write count's wrap. The fixture copies the ring and its
 * three view values on construction, SetUp clears the live ones, and TearDown writes the copies
 * back. The colour lookup touches none of that state, so its test stands outside the fixture.
 */
#include "net/chat_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

class ChatLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&ChatLogRing, 0, sizeof ChatLogRing);
        ChatShowCounter = ChatHistoryScroll = ChatMode = 0;
    }
    void TearDown() override {
        ChatLogRing = *saved_;
        ChatShowCounter = show_;
        ChatHistoryScroll = scroll_;
        ChatMode = mode_;
    }
    // The index must not be negative, since the remainder would then be negative too.
    static std::string Line(int index) { return ChatLogRing.lines[index % CHAT_LOG_LINES].text; }

  private:
    // Member initialisers run before SetUp, so this copy holds the ring as it was before the
    // clearing.
    std::unique_ptr<smCHAT_LOG_RING> saved_ = std::make_unique<smCHAT_LOG_RING>(ChatLogRing);
    int show_ = ChatShowCounter, scroll_ = ChatHistoryScroll, mode_ = ChatMode;
};

TEST_F(ChatLogTest, TheSixtyFifthLineOverwritesTheFirst) {
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ(AddChatLineEx(("line " + std::to_string(i)).c_str(), i % 7), i + 1);
    EXPECT_EQ(ChatLogRing.writeCount, 65);
    EXPECT_EQ(Line(0), "line 64");
    EXPECT_EQ(ChatLogRing.lines[0].type, 64 % 7);
    EXPECT_EQ(Line(1), "line 1");
    // The 66th line has index 65, and 65 % 64 puts it in slot 1.
    EXPECT_EQ(AddChatLine("system"), 66);
    EXPECT_EQ(ChatLogRing.lines[1].type, CHAT_LINE_SYSTEM);
}

TEST_F(ChatLogTest, ANewLineShowsTheLogAndKeepsAScrolledViewOnItsLines) {
    struct Case {
        int scroll, after;
    } cases[] = {{0, 0}, {5, 6}, {32, 33}};
    for (const Case& c : cases) {
        ChatHistoryScroll = c.scroll;
        ChatShowCounter = 3;
        AddChatLine("x");
        EXPECT_EQ(ChatHistoryScroll, c.after);
        EXPECT_EQ(ChatShowCounter, CHAT_SHOW_STEPS);
    }
}

TEST_F(ChatLogTest, LongLinesAreCutAt255BytesAtAWholeCharacter) {
    const std::string a255(255, 'a');
    // A character is kept whole or dropped: 254 + 2 and 253 + 3 both make 256 bytes, one too many,
    // while 251 + 4 is exactly 255.
    struct Case {
        const char* name;
        std::string text;
        std::string stored;
    } cases[] = {
        {"Fits", a255, a255},
        {"OneOver", a255 + "b", a255},
        {"FarOver", std::string(4000, 'q'), std::string(255, 'q')},
        {"TwoByteCharacterAtTheEdge", std::string(254, 'a') + "\xC3\xA9", std::string(254, 'a')},
        {"ThreeByteCharacterAtTheEdge", std::string(253, 'a') + "\xED\x95\x9C" + "tail",
         std::string(253, 'a')},
        {"FourByteCharacterThatFits", std::string(251, 'a') + "\xF0\x9F\x8C\x8A" + "x",
         std::string(251, 'a') + "\xF0\x9F\x8C\x8A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = AddChatLineEx(c.text.c_str(), CHAT_LINE_SERVER_2);
        EXPECT_EQ(Line(n - 1), c.stored);
    }
    AddChatLine(nullptr);
    EXPECT_EQ(Line(ChatLogRing.writeCount - 1), "");
}

TEST_F(ChatLogTest, TheWriteCountKeepsItsSlotPastItsLargestValue) {
    // 2147483647 % 64 is 63, so the next line must land in slot 0 although the count has turned
    // negative.
    ChatLogRing.writeCount = 2147483647;
    AddChatLine("last before the wrap");
    AddChatLine("first after it");
    EXPECT_EQ(ChatLogRing.writeCount, -2147483647);
    EXPECT_STREQ(ChatLogRing.lines[63].text, "last before the wrap");
    EXPECT_STREQ(ChatLogRing.lines[0].text, "first after it");
}

TEST_F(ChatLogTest, ChoosingATabShowsItFromItsNewestLine) {
    ChatHistoryScroll = 12;
    EXPECT_EQ(SetChatLogFilter(3), 1);
    EXPECT_EQ(ChatMode, 3);
    EXPECT_EQ(ChatHistoryScroll, 0);
}

TEST(ChatLineColourTest, EachTypeHasItsColour) {
    // Types 7 and -1 have no colour of their own and share that of 128 and 256.
    struct Case {
        int type;
        DWORD colour;
    } cases[] = {{0, 0x006080FF},   {1, 0x00FFBE96},   {2, 0x00FFBE96}, {3, 0x00FFA0E6},
                 {4, 0x0000FFC8},   {5, 0x0050FFFF},   {6, 0x00FFFFC8}, {9, 0x008080C8},
                 {128, 0x00C0FFFF}, {256, 0x00C0FFFF}, {7, 0x00C0FFFF}, {-1, 0x00C0FFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(GetChatLineColour(c.type), c.colour) << c.type;
}

} // namespace
