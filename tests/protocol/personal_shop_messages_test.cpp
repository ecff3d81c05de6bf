#include "protocol/personal_shop_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The asks: the sign's hash at +8 and its owner at +12; the contents' owner at +8 and the viewer
// at +16.
TEST(PersonalShopLayoutTest, PacksTheAsksByteForByte) {
    EXPECT_EQ(BytesOf(MakePersonalShopSignAsk(0x0C, 0x0A0B)),
              (Bytes{24,   0, 0, 0, 0xC0, 0x8A, 0x47, 0x48, 0x0B, 0x0A, 0, 0,
                     0x0C, 0, 0, 0, 0,    0,    0,    0,    0,    0,    0, 0}));
    EXPECT_EQ(
        BytesOf(MakePersonalShopViewAsk(0x0C, 0x0D)),
        (Bytes{24, 0, 0, 0, 0xA0, 0x8A, 0x47, 0x48, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0x0D, 0, 0, 0, 0, 0, 0, 0}));
}

// The sign: 272 bytes, the owner at +12, the title from +16, zero-filled and always ended.
TEST(PersonalShopLayoutTest, PacksTheSignWithItsTitleEnded) {
    Bytes expected(PSHOP_TITLE_SIZE, 0);
    expected[0] = 0x10, expected[1] = 0x01, expected[4] = 0xC0, expected[5] = 0x8A, expected[6] = 0x47,
    expected[7] = 0x48, expected[12] = 7;
    expected[16] = 'P', expected[17] = 'o', expected[18] = 't';
    EXPECT_EQ(BytesOf(MakePersonalShopSign(7, "Pot")), expected);
    const std::string longTitle(400, 'x');
    const sPSHOP_SIGN sign = MakePersonalShopSign(7, longTitle.c_str());
    EXPECT_EQ(sign.title[PSHOP_TITLE_TEXT - 2], 'x');
    EXPECT_EQ(sign.title[PSHOP_TITLE_TEXT - 1], 0);
}

} // namespace

namespace {

// The purchase: 68 bytes, the receiver at +8, the sender at +16 and the record from +24: code,
// checksum, serial, count, price, step and buyer, word by word.
TEST(PersonalShopLayoutTest, PacksThePurchaseByteForByte) {
    sPERSONAL_SHOP_PURCHASE p{};
    p.code = 0x01010100;
    p.checksum = 0x0A;
    p.serial = 0x0B;
    p.count = 3;
    p.price = 0x0190;
    p.step = PSHOP_BUY_REQUEST;
    p.buyerId = 0x4D;
    Bytes expected(PSHOP_BUY_SIZE, 0);
    const Bytes head = {0x44, 0, 0, 0, 0xD0, 0x8A, 0x47, 0x48, 0x0C, 0,    0,    0, 0,    0, 0,    0, 0x4D, 0,
                        0,    0, 0, 0, 0,    0,    0x00, 0x01, 0x01, 0x01, 0x0A, 0, 0,    0, 0x0B, 0, 0,    0,
                        3,    0, 0, 0, 0x90, 1,    0,    0,    1,    0,    0,    0, 0x4D, 0, 0,    0};
    std::copy(head.begin(), head.end(), expected.begin());
    EXPECT_EQ(BytesOf(MakePersonalShopPurchase(0x0C, 0x4D, p)), expected);
}

} // namespace
