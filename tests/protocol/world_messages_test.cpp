#include "protocol/world_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The small messages of the world, each 24 to 40 bytes, as their readers take them: the warp (z at
// +8, the field at +12, x at +16), the removal of a ground item (x at +12, y at +16, z at +20, where
// the item's row has them), the death report (own id, killer, own kind), the effect at a place or
// unit (first, kind, second, third, the sender at +28), the own position (field, x, y, z, then life
// and its most as 16-bit values), the client flag (+12) and the appearance (seconds, mode, flag).
TEST(WorldMessagesLayoutTest, PacksTheSmallMessagesByteForByte) {
    struct Case {
        const char* name;
        Bytes bytes, expected;
    } cases[] = {
        {"warp", BytesOf(MakeWarpField(0x0100, 0x0200, 9)), {0x18, 0, 0, 0, 0x40, 0, 0x47, 0x48, 0, 2, 0, 0,
                                                             9,    0, 0, 0, 0,    1, 0,    0,    0, 0, 0, 0}},
        {"ground item gone",
         BytesOf(MakeGroundItemGone(0x0A00, 0x0B00, 0x0C00)),
         {0x1C, 0, 0, 0,    0x51, 0, 0x47, 0x48, 0, 0, 0, 0, 0, 0x0A,
          0,    0, 0, 0x0B, 0,    0, 0,    0x0C, 0, 0, 0, 0, 0, 0}},
        {"killed by a player",
         BytesOf(MakeKilledByPlayer(0x11, 0x22, 128)),
         {0x18, 0, 0, 0, 0x59, 0, 0x47, 0x48, 0x11, 0, 0, 0, 0x22, 0, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0}},
        {"effect at",
         BytesOf(MakeEffectAt(EFFECT_AT_FIREWORKS, 2836, -1, 3, 0x4242)),
         {0x28, 0, 0, 0, 0x5C, 0, 0x47, 0x48, 0x14, 0x0B, 0, 0, 0x60, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
          3,    0, 0, 0, 0,    0, 0,    0,    0x42, 0x42, 0, 0, 0,    0, 0, 0, 0,    0,    0,    0}},
        {"player position",
         BytesOf(MakePlayerPosition(-1, 1, 2, 3, 480, 500)),
         {0x1C, 0, 0, 0, 0x02, 0x10, 0x47, 0x48, 0xFF, 0xFF, 0xFF, 0xFF, 1,    0,
          0,    0, 2, 0, 0,    0,    3,    0,    0,    0,    0xE0, 0x01, 0xF4, 0x01}},
        {"client flag",
         BytesOf(MakeClientFlag(0x01020304)),
         {0x18, 0, 0, 0, 0x30, 0x20, 0x32, 0x50, 0, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"appearance",
         BytesOf(MakeAppearance(10800, 3, 1)),
         {0x18, 0, 0, 0, 0x70, 0x20, 0x32, 0x50, 0x30, 0x2A, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, c.expected) << c.name;
}

// The ground items: a 16-byte header (the kind at +8, the count at +12), then 96-byte rows (the
// in-use word, the item code at +8, x, y, z from +12, the name at +24, two values at +88 and +92);
// the message is as long as its rows, and holds 16 at most.
TEST(WorldMessagesLayoutTest, PacksTheGroundItemListAsLongAsItsRows) {
    sGROUND_ITEMS list = MakeGroundItems(1);
    EXPECT_EQ(list.head.size, 16);
    sGROUND_ITEM_ROW row{};
    row.inUse = 1;
    row.itemCode = 0x01010100;
    row.x = 0x0100;
    row.y = 0x0200;
    row.z = 0x0300;
    std::strcpy(row.name, "Axe");
    row.value2 = 5;
    row.value1 = 7;
    ASSERT_TRUE(AddGroundItemRow(&list, row));
    ASSERT_EQ(list.head.size, 112);
    const Bytes m = BytesOf(list);
    const Bytes head = {0x70, 0, 0, 0, 0x50, 0, 0x47, 0x48, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(Bytes(m.begin(), m.begin() + 16), head);
    const Bytes rowStart = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1,   1,   0,   1,
                            0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 'A', 'x', 'e', 0};
    EXPECT_EQ(Bytes(m.begin() + 16, m.begin() + 16 + 28), rowStart);
    EXPECT_EQ(Bytes(m.begin() + 16 + 88, m.begin() + 16 + 96), (Bytes{5, 0, 0, 0, 7, 0, 0, 0}));
    for (int i = 1; i < GROUND_ITEMS_ROW_MAX; ++i)
        ASSERT_TRUE(AddGroundItemRow(&list, row)) << i;
    EXPECT_FALSE(AddGroundItemRow(&list, row)) << "sixteen rows at most";
    EXPECT_EQ(list.head.size, 16 + 16 * 96);
}

// The clan notice page: the count of entries at +8, the address after them; a message of no
// entries is at least 17 bytes, so that its reader finds the address inside it.
TEST(WorldMessagesLayoutTest, PacksTheClanNoticeAddressAfterItsEntries) {
    const sCLAN_NOTICE_URL m = MakeClanNoticeUrl("http://x/n");
    ASSERT_EQ(m.head.size, 12 + 10 + 1);
    const Bytes b = BytesOf(m);
    const Bytes expected = {0x17, 0,   0,   0,   0x36, 0,   0x47, 0x48, 0,   0,   0, 0,
                            'h',  't', 't', 'p', ':',  '/', '/',  'x',  '/', 'n', 0};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + m.head.size), expected);
    EXPECT_EQ(MakeClanNoticeUrl("a").head.size, CLAN_NOTICE_MIN_SIZE);
    EXPECT_EQ(ClanNoticeUrlOffset(2), 12 + 72);
    const std::string longUrl(400, 'u');
    const sCLAN_NOTICE_URL cut = MakeClanNoticeUrl(longUrl.c_str());
    EXPECT_EQ(cut.head.size, 12 + 256);
    EXPECT_EQ(cut.url[255], 0);
}

} // namespace
