#include "protocol/chat_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using net_test::Bytes;

Bytes ChatBytes(uint32_t code, const char* text) {
    uint8_t m[CHAT_LINE_MAX_SIZE];
    const int size = MakeChatLine(m, code, text);
    return Bytes(m, m + size);
}

Bytes NoticeBytes(int kind, int32_t unit, const char* text, uint32_t code = MSG_NOTICE_TEXT) {
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    std::memset(m, 0xEE, sizeof m); // what the builder leaves unwritten shows
    const int size = MakeNoticeText(m, code, kind, unit, text);
    return Bytes(m, m + size);
}

// A line: its size (text + 9), the code, the text and its zero.
TEST(ChatMessagesLayoutTest, PacksALineByteForByte) {
    EXPECT_EQ(ChatBytes(MSG_CHAT, "/:Ana hi"),
              (Bytes{17, 0, 0, 0, 0x01, 0x10, 0x47, 0x48, '/', ':', 'A', 'n', 'a', ' ', 'h', 'i', 0}));
    EXPECT_EQ(ChatBytes(MSG_CHAT_WHISPER_ALL, ""), (Bytes{9, 0, 0, 0, 0x15, 0x10, 0x47, 0x48, 0}));
}

// A notice: its size (text + 32), the code, the kind at +8, the unit at +12, the text from +16,
// its zero and the 15 bytes after it zero. The message box's text has the same layout.
TEST(ChatMessagesLayoutTest, PacksANoticeByteForByte) {
    const Bytes tail(15, 0);
    Bytes expected = {40, 0, 0, 0,   0x05, 0x10, 0x47, 0x48, 1,   0,   0,   0, 2,
                      1,  0, 0, 'T', 'o',  '>',  ' ',  'A',  ':', ' ', 'b', 0};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(NoticeBytes(1, 0x0102, "To> A: b"), expected);
    Bytes box = {33, 0, 0, 0, 0x00, 0x81, 0x47, 0x48, 3, 0, 0, 0, 0, 0, 0, 0, 'x', 0};
    box.insert(box.end(), tail.begin(), tail.end());
    EXPECT_EQ(NoticeBytes(3, 0, "x", MSG_MESSAGE_TEXT), box);
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    EXPECT_EQ(MakeNoticeText(m, MSG_NOTICE_TEXT, 0, 0, nullptr), 0) << "no text, no message";
}

// A text past the limit is cut before the sequence the limit falls in, never inside it.
TEST(ChatMessagesLayoutTest, CutsLongTextsAtAWholeCharacter) {
    struct Case {
        std::string text;
        size_t kept;
    } cases[] = {
        {std::string(300, 'a'), CHAT_TEXT_MAX},
        {std::string(254, 'a') + "\xC3\xAA" + "tail", 254},
        {std::string(253, 'a') + "\xC3\xAA" + "tail", 255},
        {std::string(254, 'a') + "a", 255},
    };
    for (const Case& c : cases) {
        const Bytes line = ChatBytes(MSG_CHAT, c.text.c_str());
        EXPECT_EQ(line.size(), CHAT_MESSAGE_HEADER + c.kept + 1) << c.text.size();
        EXPECT_EQ(line.back(), 0);
        const Bytes notice = NoticeBytes(4, 0, c.text.c_str());
        EXPECT_EQ(notice.size(), NOTICE_TEXT_SIZE_EXTRA + c.kept);
    }
}

TEST(ChatMessagesLayoutTest, ReadsOnlyATextThatEndsInsideTheMessage) {
    char text[CHAT_TEXT_MAX + 1];
    const Bytes good = ChatBytes(MSG_CHAT, "hello");
    ASSERT_TRUE(ReadChatLine(good.data(), static_cast<int>(good.size()), text, sizeof text));
    EXPECT_STREQ(text, "hello");
    // The zero cut off, or a text past the limit: refused.
    EXPECT_FALSE(ReadChatLine(good.data(), static_cast<int>(good.size()) - 1, text, sizeof text));
    Bytes longer = net_test::Message(MSG_CHAT, CHAT_MESSAGE_HEADER + CHAT_TEXT_MAX + 2);
    std::fill(longer.begin() + CHAT_MESSAGE_HEADER, longer.end() - 1, 'a');
    EXPECT_FALSE(ReadChatLine(longer.data(), static_cast<int>(longer.size()), text, sizeof text));
    EXPECT_FALSE(ReadChatLine(good.data(), 8, text, sizeof text));
}

} // namespace
