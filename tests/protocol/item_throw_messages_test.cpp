#include "protocol/item_throw_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

int32_t WordAt(const Bytes& m, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, m.data() + offset, 4);
    return v;
}

sITEMINFO Sample() {
    sITEMINFO item{};
    item.serial = 0x11;
    item.checksum = 0x22;
    item.code = 0x01020300;
    item.count = 7;
    item.reserved204 = 450;
    return item;
}

// The notice: 40 bytes, the identity at +8, +12, +16, the two check words at +20 and +24, the gold
// at +28, a zero word, the gold amount word at +36; its refusal clears the identity alone.
TEST(ItemThrowMessagesLayoutTest, TheNoticeAndItsRefusalPlaceEveryWord) {
    const sITEM_THROW_NOTICE notice = MakeItemThrowNotice(Sample(), 900, 0x33, 0x44);
    const Bytes m = BytesOf(notice);
    const Bytes expected = {40,   0, 0, 0, 0x57, 0, 0x47, 0x48, 0x11, 0, 0, 0, 0, 3, 2, 1, 0x22, 0, 0, 0,
                            0x33, 0, 0, 0, 0x44, 0, 0,    0,    0x84, 3, 0, 0, 0, 0, 0, 0, 0xC2, 1, 0, 0};
    EXPECT_EQ(m, expected);
    const Bytes refused = BytesOf(MakeItemThrowRefusal(notice));
    ASSERT_EQ(refused.size(), 40u);
    for (size_t offset : {8u, 12u, 16u})
        EXPECT_EQ(WordAt(refused, offset), 0) << offset;
    EXPECT_TRUE(std::equal(refused.begin() + 20, refused.end(), m.begin() + 20));
}

// The item message: 568 bytes, the block at +8 (its code at +32), the three values at 540..548 and
// 16 zero bytes; the teleport answer: y, x, z, the field and the used item's identity.
TEST(ItemThrowMessagesLayoutTest, TheItemMessageAndTheTeleportAnswerPlaceEveryWord) {
    const Bytes m = BytesOf(MakeItemMessage(MSG_ITEM_DROP, Sample(), 1, 2, 3));
    ASSERT_EQ(m.size(), 568u);
    EXPECT_EQ(WordAt(m, 0), 568);
    EXPECT_EQ(static_cast<uint32_t>(WordAt(m, 4)), 0x50320205u);
    EXPECT_EQ(WordAt(m, 12), 0x11);
    EXPECT_EQ(static_cast<uint32_t>(WordAt(m, 32)), 0x01020300u);
    EXPECT_EQ(WordAt(m, 540), 1);
    EXPECT_EQ(WordAt(m, 544), 2);
    EXPECT_EQ(WordAt(m, 548), 3);
    EXPECT_EQ(Bytes(m.begin() + 552, m.end()), Bytes(16, 0));

    const Bytes t = BytesOf(MakeTeleportItemAnswer(Sample(), 9, 100, 200, 300));
    const Bytes expected = {36, 0, 0, 0, 6, 2, 0x32, 0x50, 200, 0, 0, 0, 100, 0, 0,    0, 0x2C, 1,
                            0,  0, 9, 0, 0, 0, 0x11, 0,    0,   0, 0, 3, 2,   1, 0x22, 0, 0,    0};
    EXPECT_EQ(t, expected);
}

// The throw is the item message's size: the block at +8, the position at 540..548, the answer's
// four words from +552.
TEST(ItemThrowMessagesLayoutTest, TheThrowPlacesThePositionAndTheAnswerWords) {
    sITEM_THROW_MESSAGE t = MakeMessage<sITEM_THROW_MESSAGE>(MSG_ITEM_THROW);
    t.info = Sample();
    t.x = 5;
    t.y = 6;
    t.z = 7;
    t.answer[0] = 8;
    t.answer[3] = 11;
    const Bytes m = BytesOf(t);
    ASSERT_EQ(m.size(), 568u);
    EXPECT_EQ(static_cast<uint32_t>(WordAt(m, 4)), 0x48470053u);
    EXPECT_EQ(WordAt(m, 540), 5);
    EXPECT_EQ(WordAt(m, 548), 7);
    EXPECT_EQ(WordAt(m, 552), 8);
    EXPECT_EQ(WordAt(m, 564), 11);
}

// What a throw uses up: each family's mark, a booster's 100 as its 200, gold dropped as money; the
// same items with another count, and gold thrown back, land.
TEST(ItemThrowMessagesLayoutTest, TheUsedMarksOfEachFamily) {
    struct Case {
        uint32_t code;
        int count;
        int32_t kind;
        bool used;
    };
    const Case cases[] = {
        {0x03060100, 100, 0, true},
        {0x03060100, 1, 0, false},
        {0x08020E00, 100, 0, true},
        {0x080A0400, 100, 0, true},
        {0x080A0400, 200, 0, true},
        {0x080A0400, 300, 0, false},
        {0x080B0C00, 300, 0, true},
        {0x080C0100, 300, 0, true},
        {0x080B0C00, 100, 0, false},
        {0x01010100, 100, 0, false},
        {0x05010100, 0, DROPPED_GOLD_KIND, true},
        {0x05010100, 0, 0, false},
    };
    for (const Case& c : cases) {
        sITEMINFO item{};
        item.code = c.code;
        item.count = c.count;
        item.specialKind = c.kind;
        EXPECT_EQ(IsUsedByThrow(item), c.used) << std::hex << c.code << " " << std::dec << c.count;
    }
}

} // namespace
