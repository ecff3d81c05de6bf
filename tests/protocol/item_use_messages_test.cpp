/*
 * Pins the bytes of the item use, item text, box selection and survey request messages. For the
 * text and the box selection it also reads the built message back and tries the limits on both
 * sides: the maker refuses input that doesn't fit, and the reader refuses a short message or
 * contents that break the layout's rules.
 */
#include "protocol/item_use_messages.h"
#include "gamedata/item_info.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// 24 bytes: the item's serial at +8, its code at +12, its checksum at +16, its count word at +20.
TEST(ItemUseLayoutTest, PacksTheItemUsedByteForByte) {
    sITEMINFO item = {};
    item.serial = 0x01020304;
    item.code = 0x04010100;
    item.checksum = 0x0A0B0C0D;
    item.count = 17;
    const Bytes expected = {0x18, 0, 0, 0, 0x5B, 0,    0x47, 0x48, 4,  3, 2, 1,
                            0,    1, 1, 4, 0x0D, 0x0C, 0x0B, 0x0A, 17, 0, 0, 0};
    EXPECT_EQ(BytesOf(MakeItemUsed(item)), expected);
}

// 272 bytes: zero at +8..15, the text from +16 with its terminator; a longer text makes none.
TEST(ItemUseLayoutTest, PacksTheItemTextAndReadsItBack) {
    sITEM_TEXT m;
    ASSERT_TRUE(MakeItemText("ab", &m));
    Bytes expected(ITEM_TEXT_SIZE, 0);
    expected[0] = 0x10;
    expected[1] = 0x01;
    expected[4] = 0x08;
    expected[5] = 0x60;
    expected[6] = 0x32;
    expected[7] = 0x50;
    expected[16] = 'a';
    expected[17] = 'b';
    EXPECT_EQ(BytesOf(m), expected);
    char text[8];
    EXPECT_TRUE(ReadItemText(&m, ITEM_TEXT_SIZE, text, sizeof text));
    EXPECT_STREQ(text, "ab");
    EXPECT_FALSE(ReadItemText(&m, ITEM_TEXT_SIZE - 1, text, sizeof text)) << "short";

    const std::string longest(ITEM_TEXT_MAX, 'x');
    EXPECT_TRUE(MakeItemText(longest.c_str(), &m));
    EXPECT_FALSE(MakeItemText((longest + "y").c_str(), &m));
    char whole[ITEM_TEXT_MAX + 1];
    // This still finds the longest text although the call before it failed, so a refused text must
    // leave the message as it was.
    EXPECT_TRUE(ReadItemText(&m, ITEM_TEXT_SIZE, whole, sizeof whole));
    EXPECT_EQ(std::string(whole), longest);
    // This overwrites the terminator, the last byte of the field. The reader has to refuse, since
    // a string copy would run past the message.
    m.text[ITEM_TEXT_MAX] = 'x';
    EXPECT_FALSE(ReadItemText(&m, ITEM_TEXT_SIZE, whole, sizeof whole)) << "no terminator";
}

// 36 bytes: the length at +8, the kind at +12, zero at +16..23, the data from +24.
TEST(ItemUseLayoutTest, PacksTheBoxSelectionAndChecksItsLength) {
    sBOX_SELECTION m;
    ASSERT_TRUE(MakeBoxSelection(5, 3, "abc", &m));
    const Bytes expected = {0x24, 0, 0, 0, 0x70, 0x0A, 0x32, 0x50, 3,   0, 0, 0, 5, 0, 0, 0, 0, 0,
                            0,    0, 0, 0, 0,    0,    'a',  'b',  'c', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(BytesOf(m), expected);
    sBOX_SELECTION read;
    EXPECT_TRUE(ReadBoxSelection(&m, TEXT_BOX_SIZE, &read));
    EXPECT_EQ(BytesOf(read), expected);

    struct Case {
        int length;
        bool made;
    } cases[] = {{0, true}, {12, true}, {13, false}, {-1, false}};
    // The data field holds 12 bytes, from +24 to +35. The source string has 13 characters, so
    // length 13 is refused for the field's size and not for lack of data.
    for (const Case& c : cases)
        EXPECT_EQ(MakeBoxSelection(1, c.length, "abcdefghijklm", &m), c.made) << c.length;
    EXPECT_FALSE(MakeBoxSelection(1, 2, nullptr, &m)) << "no data for a length";

    // The loop above has reused m, so it is built again to have zeros after its three data bytes.
    ASSERT_TRUE(MakeBoxSelection(5, 3, "abc", &m));
    EXPECT_FALSE(ReadBoxSelection(&m, TEXT_BOX_SIZE - 1, &read)) << "short";
    m.data[3] = 'd';
    EXPECT_FALSE(ReadBoxSelection(&m, TEXT_BOX_SIZE, &read)) << "data past its length";
    // Clearing the stray byte leaves the length of 13 as the reason for the next refusal.
    m.data[3] = 0;
    m.length = 13;
    EXPECT_FALSE(ReadBoxSelection(&m, TEXT_BOX_SIZE, &read)) << "more than the message holds";
}

// The server's survey request under the box code: 16 bytes, the answered value at +8, the kind at
// +12.
TEST(ItemUseLayoutTest, PacksTheSurveyRequest) {
    // The arguments come as kind, then value, but the value lies first in the message: 1 at +8 and
    // 3 at +12.
    const Bytes expected = {16, 0, 0, 0, 0x70, 0x0A, 0x32, 0x50, 1, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(BytesOf(MakeSurveyRequest(3, 1)), expected);
}

} // namespace
