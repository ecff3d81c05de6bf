#include "protocol/gift_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The gift claim: 24 bytes, the typed key's hash at +8, the gift's item code at +12.
TEST(GiftMessagesLayoutTest, PacksTheClaimByteForByte) {
    const Bytes expected = {0x18, 0,    0,    0,    0x80, 0x8A, 0x47, 0x48, 0x44, 0x33, 0x22, 0x11,
                            0x00, 0x01, 0x01, 0x05, 0,    0,    0,    0,    0,    0,    0,    0};
    EXPECT_EQ(BytesOf(MakeInputBoxAnswer(0x11223344, 0x05010100)), expected);
}

// The answer: the listed gift's name at +8, its text at +40, code, amount and two values from +168,
// two more words at +184, the item flag at +192, the count at +196, the item record from +200.
TEST(GiftMessagesLayoutTest, PlacesEveryFieldOfTheAnswer) {
    sGIFT_ANSWER a = MakeMessage<sGIFT_ANSWER>(MSG_INPUT_BOX_ANSWER);
    std::strcpy(a.itemName, "N");
    std::strcpy(a.text, "T");
    a.nextCode = 0x05010200;
    a.nextValue = 90;
    a.nextExtra[0] = 1;
    a.nextExtra[1] = 2;
    a.following[0] = 3;
    a.following[1] = 4;
    a.hasItem = 1;
    a.count = 50;
    a.item.serial = 0x77;
    const Bytes m = BytesOf(a);
    ASSERT_EQ(m.size(), 732u);
    struct Field {
        size_t offset;
        Bytes bytes;
    } fields[] = {
        {0, {0xDC, 0x02, 0, 0}}, {4, {0x80, 0x8A, 0x47, 0x48}}, {8, {'N', 0, 0, 0}}, {40, {'T', 0, 0, 0}},
        {168, {0, 2, 1, 5}},     {172, {90, 0, 0, 0}},          {176, {1, 0, 0, 0}}, {180, {2, 0, 0, 0}},
        {184, {3, 0, 0, 0}},     {188, {4, 0, 0, 0}},           {192, {1, 0, 0, 0}}, {196, {50, 0, 0, 0}},
        {204, {0x77, 0, 0, 0}},
    };
    for (const Field& f : fields)
        EXPECT_EQ(Bytes(m.begin() + static_cast<std::ptrdiff_t>(f.offset),
                        m.begin() + static_cast<std::ptrdiff_t>(f.offset) + 4),
                  f.bytes)
            << f.offset;
}

} // namespace
