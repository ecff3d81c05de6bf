#include "protocol/item_delivery.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

int32_t DeliveryWordAt(const Bytes& m, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, m.data() + offset, 4);
    return v;
}

sITEMINFO DeliverySample() {
    sITEMINFO item{};
    item.serial = 0x11;
    item.checksum = 0x22;
    item.code = 0x05010100;
    item.reserved204 = 750;
    return item;
}

// The pick-up: 28 bytes, a zero word, then x, y, z and the ground item's id.
TEST(ItemDeliveryLayoutTest, ThePickUpPlacesEveryWord) {
    const Bytes expected = {28, 0, 0,    0,    0x52, 0,    0x47, 0x48, 0, 0, 0,    0, 0x0A, 0,
                            0,  0, 0xEC, 0xFF, 0xFF, 0xFF, 30,   0,    0, 0, 0x2B, 2, 0,    0};
    EXPECT_EQ(BytesOf(MakePickUpRequest(10, -20, 30, 555)), expected);
}

// The delivery: 568 bytes, the block at +8 (its serial at +12, checksum +24, code +32, gold word
// +212); a gold grant adds the clock at +544, the checksum at +548 and the check at +552.
TEST(ItemDeliveryLayoutTest, TheDeliveryAndTheGoldGrantPlaceEveryWord) {
    const Bytes plain = BytesOf(MakeItemDelivery(DeliverySample()));
    ASSERT_EQ(plain.size(), 568u);
    EXPECT_EQ(DeliveryWordAt(plain, 0), 568);
    EXPECT_EQ(static_cast<uint32_t>(DeliveryWordAt(plain, 4)), 0x48470052u);
    EXPECT_EQ(DeliveryWordAt(plain, 12), 0x11);
    EXPECT_EQ(DeliveryWordAt(plain, 24), 0x22);
    EXPECT_EQ(static_cast<uint32_t>(DeliveryWordAt(plain, 32)), 0x05010100u);
    EXPECT_EQ(DeliveryWordAt(plain, 212), 750);
    EXPECT_EQ(Bytes(plain.begin() + 540, plain.end()), Bytes(28, 0));

    const Bytes grant = BytesOf(MakeGoldGrantDelivery(DeliverySample(), 0x12345, 0x777));
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 544, grant.begin()));
    EXPECT_EQ(DeliveryWordAt(grant, 544), 0x12345);
    EXPECT_EQ(DeliveryWordAt(grant, 548), 0x22);
    EXPECT_EQ(DeliveryWordAt(grant, 552), 0x777);
    EXPECT_EQ(Bytes(grant.begin() + 556, grant.end()), Bytes(12, 0));
}

// The receipt: 40 bytes, the identity, the check, then the delivery's words at +556, +552, +560,
// +564 in this order.
TEST(ItemDeliveryLayoutTest, TheReceiptCarriesTheIdentityAndTheSwappedTail) {
    sITEM_DELIVERY delivery = MakeItemDelivery(DeliverySample());
    for (int i = 0; i < 4; ++i)
        delivery.tail[i] = 0x40 + i;
    const Bytes expected = {40,   0, 0, 0, 0x5A, 0, 0x47, 0x48, 0x11, 0, 0, 0, 0,    1, 1, 5, 0x22, 0, 0, 0,
                            0x99, 0, 0, 0, 0x41, 0, 0,    0,    0x40, 0, 0, 0, 0x42, 0, 0, 0, 0x43, 0, 0, 0};
    EXPECT_EQ(BytesOf(MakeItemReceipt(delivery, 0x99)), expected);
}

// An event NPC's talk: 16 bytes, the help kind at +8, the talk number at +12.
TEST(ItemDeliveryLayoutTest, TheEventTalkCarriesTheHelpKindAndTheTalk) {
    const Bytes expected = {16, 0, 0, 0, 0x5D, 0, 0x47, 0x48, 2, 0, 0, 0, 39, 0, 0, 0};
    EXPECT_EQ(BytesOf(MakeNpcEventTalk(2, 39)), expected);
}

} // namespace
