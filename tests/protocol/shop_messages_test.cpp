#include "protocol/shop_messages.h"
#include "protocol/window_signals.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

Bytes WordBytes(int32_t v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}
Bytes BytesAt(const Bytes& m, size_t offset, size_t n = 4) {
    return Bytes(m.begin() + static_cast<std::ptrdiff_t>(offset),
                 m.begin() + static_cast<std::ptrdiff_t>(offset + n));
}

// A list: 32-byte head (size, code, kind at +8, count at +12), the packed blocks from +32 back to
// back; a block that would bring the list to 8192 bytes is left out, a smaller one after it is not.
TEST(ShopMessagesLayoutTest, AShopListAppendsItsBlocksBelowTheLimit) {
    std::vector<uint8_t> m(SHOP_LIST_LIMIT);
    int size = BeginShopList(m.data(), SHOP_LIST_DEFENCE);
    const uint8_t a[3] = {1, 2, 3}, b[2] = {4, 5};
    EXPECT_EQ(AppendShopListItem(m.data(), &size, a, 3), 1);
    EXPECT_EQ(AppendShopListItem(m.data(), &size, b, 2), 1);
    const Bytes got(m.begin(), m.begin() + size);
    const Bytes expected = {37, 0, 0, 0, 0x54, 0, 0x47, 0x48, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0,
                            0,  0, 0, 0, 0,    0, 0,    0,    0, 0, 0, 0, 0, 1, 2, 3, 4, 5};
    EXPECT_EQ(got, expected);

    std::vector<uint8_t> big(SHOP_LIST_LIMIT - SHOP_LIST_HEAD_SIZE);
    size = BeginShopList(m.data(), SHOP_LIST_ATTACK);
    EXPECT_EQ(AppendShopListItem(m.data(), &size, big.data(), static_cast<int>(big.size())), 0)
        << "8192 bytes is not below the limit";
    EXPECT_EQ(AppendShopListItem(m.data(), &size, big.data(), static_cast<int>(big.size()) - 1), 1);
    EXPECT_EQ(size, SHOP_LIST_LIMIT - 1);
    sSHOP_LIST_HEAD head;
    std::memcpy(&head, m.data(), sizeof head);
    EXPECT_EQ(head.head.size, SHOP_LIST_LIMIT - 1);
    EXPECT_EQ(head.count, 1);
    EXPECT_EQ(head.kind, SHOP_LIST_ATTACK);
}

// The purchase: 800 bytes, the whole 788-byte slot at +8 (its attribute block's code at +288,
// price at +328), the count at +796; the refusal is the same with the price no gold covers.
TEST(ShopMessagesLayoutTest, APurchaseAndItsRefusalPlaceEveryField) {
    sITEM item{};
    item.itemCode = 0x04010100;
    item.info.code = 0x04010100;
    item.info.price = 25;
    const Bytes buy = BytesOf(MakeShopBuy(item, 7));
    ASSERT_EQ(buy.size(), 800u);
    EXPECT_EQ(BytesAt(buy, 0), WordBytes(800));
    EXPECT_EQ(BytesAt(buy, 4), WordBytes(static_cast<int32_t>(0x50320210)));
    EXPECT_EQ(BytesAt(buy, 8), WordBytes(0x04010100));
    EXPECT_EQ(BytesAt(buy, 288), WordBytes(0x04010100));
    EXPECT_EQ(BytesAt(buy, 328), WordBytes(25));
    EXPECT_EQ(BytesAt(buy, 796), WordBytes(7));
    sSHOP_BUY request;
    ASSERT_TRUE(ReadMessage(buy.data(), static_cast<int>(buy.size()), &request));
    const Bytes refused = BytesOf(MakeShopBuyRefusal(request));
    EXPECT_EQ(BytesAt(refused, 328), WordBytes(0x7FFFFFFF));
    Bytes rest = refused;
    std::memcpy(rest.data() + 328, buy.data() + 328, 4);
    EXPECT_EQ(rest, buy) << "nothing else of the request changes";
}

// The sale: 568 bytes, the block at +8, the count at +540, the gold before at +544; the reply: 24
// bytes, serial +8, code +12, checksum +16, gold +20.
TEST(ShopMessagesLayoutTest, ASaleAndItsReplyPlaceEveryField) {
    sITEMINFO info{};
    info.serial = 0x1111;
    info.checksum = 0x2222;
    info.code = 0x01010100;
    const Bytes sell = BytesOf(MakeShopSell(info, 3, 900));
    ASSERT_EQ(sell.size(), 568u);
    EXPECT_EQ(BytesAt(sell, 0), WordBytes(568));
    EXPECT_EQ(BytesAt(sell, 4), WordBytes(static_cast<int32_t>(0x50320212)));
    EXPECT_EQ(BytesAt(sell, 12), WordBytes(0x1111));
    EXPECT_EQ(BytesAt(sell, 24), WordBytes(0x2222));
    EXPECT_EQ(BytesAt(sell, 32), WordBytes(0x01010100));
    EXPECT_EQ(BytesAt(sell, 540), WordBytes(3));
    EXPECT_EQ(BytesAt(sell, 544), WordBytes(900));
    EXPECT_EQ(BytesAt(sell, 548, 20), Bytes(20, 0));
    const Bytes expected = {24, 0, 0, 0, 0x12, 0x02, 0x32, 0x50, 0x11, 0x11, 0, 0,
                            0,  1, 1, 1, 0x22, 0x22, 0,    0,    0x2C, 0x01, 0, 0};
    EXPECT_EQ(BytesOf(MakeShopSellReply(info, 300)), expected);
}

// The window signal: value +8, window id +12, parameter +16.
TEST(ShopMessagesLayoutTest, TheWindowSignalNamesItsWindowAtTwelve) {
    const Bytes expected = {24, 0, 0, 0, 0x24, 0, 0x47, 0x48, 5, 0, 0, 0,
                            14, 0, 0, 0, 6,    0, 0,    0,    0, 0, 0, 0};
    EXPECT_EQ(BytesOf(MakeOpenWindow(14, 5, 6)), expected);
}

} // namespace
