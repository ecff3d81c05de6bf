#include "protocol/item_notices.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The item notice: 28 bytes, a value at +8, the item's code at +12, its serial and checksum at +16
// and +20.
TEST(ItemNoticesLayoutTest, TheItemNoticePlacesTheCodeAndTheKeys) {
    const Bytes expected = {28, 0, 0,    0, 0x10, 3, 0x32, 0x50, 0, 0, 0, 0, 0, 1,
                            1,  1, 0x11, 0, 0,    0, 0x22, 0,    0, 0, 0, 0, 0, 0};
    EXPECT_EQ(BytesOf(MakeItemNote(0, 0x01010100, 0x11, 0x22)), expected);
}

// The stat bonus: 24 bytes, the value at +8, the flags' low and high halves at +12 and +14 (as
// one word would lie), the shown flag at +20.
TEST(ItemNoticesLayoutTest, TheStatBonusPlacesTheFlagsAsTwoHalves) {
    const Bytes expected = {24, 0, 0, 0, 0, 0x0F, 0x32, 0x50, 0x39, 0x30, 0, 0,
                            4,  0, 2, 0, 0, 0,    0,    0,    1,    0,    0, 0};
    EXPECT_EQ(BytesOf(MakeStatBonus(12345, 0x00020004, 1)), expected);
    const sSTAT_BONUS b = MakeStatBonus(1, -1, 0);
    EXPECT_EQ(b.pair[0], -1);
    EXPECT_EQ(b.pair[1], -1);
}

} // namespace
