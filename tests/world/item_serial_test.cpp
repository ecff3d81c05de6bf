/*
 * Checks how an item record gets its identity and how that identity is used afterwards. Stamping
 * derives a serial from the clock and a shared counter and seals the record with a checksum;
 * verification and comparison then read the same stretches of the 532-byte block. The tests flip
 * single bytes by offset to map those stretches, so they depend on the layout of sITEMINFO. The
 * last test looks items up by code, serial and checksum together, across the bag pages, the hand
 * and the windows that are open.
 */
#include "record_fixture.h"

#include "items/held_item_search.h"
#include "support/guards.h"

namespace {

using namespace record_test;
using testing_support::ScopedManualClock;

class ItemSerialTest : public RecordFixture {};

TEST_F(ItemSerialTest, StampsNewPotionsGoldAndBlankItemsOnly) {
    // The clock moves when told to, so the time read here is the same one StampItemSerial sees and
    // the serial can be predicted exactly.
    ScopedManualClock clock;
    plat::ClockAdvance(5000);
    ItemSerialCounter = 40;
    const DWORD now = GetTickCount();
    struct Case {
        uint32_t code;
        bool stamped;
    } cases[] = {
        {0x04020100, true}, {ITEM_CODE_GOLD, true}, {0, true}, {0x01010100, false}, {ITEM_CODE_EXP, false}};
    // The counter starts at 40 and rises for each case, stamped or not: the potion gets now + 40,
    // the gold now + 41 and the blank record now + 42, while the last two leave their serial alone
    // and still bring the counter to 45.
    for (const Case& c : cases) {
        sITEMINFO info = {};
        info.code = c.code;
        // A recognisable old serial, which must survive where no stamp is due.
        info.serial = 99;
        const int32_t before = ItemSerialCounter;
        EXPECT_EQ(StampItemSerial(&info), 1);
        EXPECT_EQ(ItemSerialCounter, before + 1) << std::hex << c.code;
        if (c.stamped) {
            EXPECT_EQ(info.serial, static_cast<int32_t>(now + before)) << std::hex << c.code;
            EXPECT_EQ(info.buildStamp, ITEM_STAMP_VERSION);
            EXPECT_TRUE(VerifyItemChecksum(&info));
        } else {
            EXPECT_EQ(info.serial, 99) << std::hex << c.code;
            EXPECT_EQ(info.buildStamp, 0);
        }
    }
    // Two potions in the same millisecond, and a skipped stamp between two more.
    sITEMINFO a = {}, b = {}, c = {};
    // The clock stands still, so the counter alone keeps these serials apart. a takes 45, b takes
    // 46, the skip uses up 47 and c takes 48, which gives the differences 1 and 2.
    a.code = b.code = c.code = 0x04010200;
    StampItemSerial(&a);
    StampItemSerial(&b);
    SkipItemSerial();
    StampItemSerial(&c);
    EXPECT_EQ(b.serial - a.serial, 1);
    EXPECT_EQ(c.serial - b.serial, 2);
}

TEST_F(ItemSerialTest, TheChecksumCoversItsStretchesOnly) {
    const sITEM item = MakeItem(0x01020300, "Storm Axe", 4242, 3);
    ASSERT_TRUE(VerifyItemChecksum(&item.info));
    // The serial takes part: the same block under another serial gives another sum.
    EXPECT_NE(GetItemChecksum(&item.info, 4243), item.info.checksum);
    // Many offsets sit on the borders of the stretches: 24 is the first covered byte after the
    // opening gap, 91 the last before the gap of 92 to 99, and 100 the first after it. A stretch
    // shifted by one byte would show here.
    const int covered[] = {24,  28,  59,  60,  64,  76,  91,  100, 104, 116, 120,
                           128, 132, 204, 207, 220, 224, 228, 232, 239, 240, 244,
                           248, 467, 496, 500, 507, 508, 515, 520, 525, 526, 527};
    const int outside[] = {0,  4,   8,   12,  16,  20,  23,  68,  70,  75,  92, 96,
                           99, 208, 212, 219, 468, 470, 495, 516, 519, 528, 531};
    for (int offset : covered) {
        // A fresh copy for each offset, so that one changed byte is tested at a time.
        sITEMINFO changed = item.info;
        reinterpret_cast<uint8_t*>(&changed)[offset] ^= 0x5A;
        EXPECT_FALSE(VerifyItemChecksum(&changed)) << offset;
    }
    for (int offset : outside) {
        sITEMINFO changed = item.info;
        reinterpret_cast<uint8_t*>(&changed)[offset] ^= 0x5A;
        // Bytes 4 to 7 hold the serial and 16 to 19 the checksum. They lie outside the summed
        // stretches, yet changing either upsets verification in another way, so nothing is
        // expected of them here.
        const bool identityWord = (offset >= 4 && offset < 8) || (offset >= 16 && offset < 20);
        if (!identityWord) {
            EXPECT_TRUE(VerifyItemChecksum(&changed)) << offset;
        }
    }
}

// Every byte of the block, one at a time: those outside the listed gaps enter the checksum and the
// comparison, those inside enter neither (the serial and checksum words aside).
TEST_F(ItemSerialTest, EveryByteIsCoveredOrLeftOutAsListed) {
    const sITEM item = MakeItem(0x01020300, "Storm Axe", 4242, 3);
    // Both ends are inclusive: {68, 75} leaves out eight bytes.
    const struct {
        int first, last;
    } gaps[] = {{0, 23}, {68, 75}, {92, 99}, {208, 219}, {468, 495}, {516, 519}, {528, 531}};
    // The loop and the gap list are written for this size. A field added to the record must stop
    // the test here, before the offsets mean something else.
    ASSERT_EQ(sizeof(sITEMINFO), 532u);
    for (int offset = 0; offset < 532; ++offset) {
        if ((offset >= 4 && offset < 8) || (offset >= 16 && offset < 20)) continue;
        bool inGap = false;
        for (const auto& g : gaps)
            inGap = inGap || (offset >= g.first && offset <= g.last);
        sITEMINFO changed = item.info;
        reinterpret_cast<uint8_t*>(&changed)[offset] ^= 0x01;
        // Verification must succeed exactly when the changed byte lies in a gap, and the
        // comparison must then find no difference; elsewhere one byte makes one differing field.
        EXPECT_EQ(VerifyItemChecksum(&changed), inGap) << offset;
        EXPECT_EQ(CompareItemFields(&item.info, &changed), inGap ? 0 : 1) << offset;
    }
}

TEST_F(ItemSerialTest, SameItemComparesIdentityAndTheComparedStretches) {
    const sITEM item = MakeItem(0x01020300, "Storm Axe", 4242, 3);
    struct Case {
        const char* what;
        int offset;
        int differing; // CompareItemFields
        bool same;
    } cases[] = {
        {"unchanged", -1, 0, true},
        {"a byte outside the compared stretches", 470, 0, true},
        {"the stamp version", 8, 0, true},
        {"the name", 30, 1, false},
        {"a word of the 27", 152, 1, false},
        {"the specialisation block", 300, 1, false},
        {"the last compared byte", 527, 1, false},
        {"the serial", 4, 0, false},
        {"the checksum", 16, 0, false},
    };
    for (const Case& c : cases) {
        sITEMINFO other = item.info;
        // The offset -1 stands for no change at all.
        if (c.offset >= 0) reinterpret_cast<uint8_t*>(&other)[c.offset] ^= 0x21;
        EXPECT_EQ(CompareItemFields(&item.info, &other), c.differing) << c.what;
        EXPECT_EQ(IsSameItem(&item.info, &other), c.same) << c.what;
    }
    // Two different fields are touched, so the result is a count of differing fields and not a
    // plain yes or no.
    sITEMINFO twice = item.info;
    twice.name[0] ^= 1;
    twice.attackMin ^= 1;
    EXPECT_EQ(CompareItemFields(&item.info, &twice), 2);
}

TEST_F(ItemSerialTest, FindsAHeldItemByIdentityButNeverAPotion) {
    // The serials run from 11 to 16 and the codes differ as well, so a lookup cannot hit the wrong
    // item by chance.
    InventoryWindow::page1[7] = MakeItem(0x01020300, "Storm Axe", 11, 1);
    InventoryWindow::page2[3] = MakeItem(0x02010100, "Plate", 12, 2);
    InventoryWindow::page2[4] = MakeItem(0x04020100, "Life", 13, 0);
    HeldItem = MakeItem(0x03040100, "Ring", 14, 4);
    TradeWindow::ownOffer[2] = MakeItem(0x03010100, "Amulet", 15, 5);
    CraftWindow::items[0] = MakeItem(0x03020100, "Armlet", 16, 6);
    const sITEM& offer = TradeWindow::ownOffer[2];
    const sITEM& craft = CraftWindow::items[0];
    struct Case {
        const sITEM* item;
        const sITEMINFO* found;
    } always[] = {
        {&InventoryWindow::page1[7], &InventoryWindow::page1[7].info},
        {&InventoryWindow::page2[3], &InventoryWindow::page2[3].info},
        {&HeldItem, &HeldItem.info},
        {&InventoryWindow::page2[4], nullptr}, // a potion
        {&offer, nullptr},                     // the trade window is closed
        {&craft, nullptr},                     // the craft window is closed
    };
    // Each lookup passes the item's own three values, so a null result comes from where the item
    // lies or what kind it is, not from a mismatch. The potion is refused although it lies in the
    // same bag page as the plate that is found.
    for (const Case& c : always)
        EXPECT_EQ(FindItemBySerial(c.item->info.code, c.item->info.serial, c.item->info.checksum), c.found)
            << c.item->info.name;
    // The same two items, untouched, are found once their windows are open.
    TradeWindow::isOpen = 1;
    CraftWindow::isOpen = 1;
    EXPECT_EQ(FindItemBySerial(offer.info.code, offer.info.serial, offer.info.checksum), &offer.info);
    EXPECT_EQ(FindItemBySerial(craft.info.code, craft.info.serial, craft.info.checksum), &craft.info);
    // The aging window's charm B in its last slot (15) is found as well.
    testing_support::ScopedBytes<decltype(AgingWindow::items)> aging{AgingWindow::items};
    // The last slot is used so that a search stopping short of it would fail.
    AgingWindow::items[15] = MakeItem(0x03020200, "Charm", 17, 7);
    const sITEMINFO& charm = AgingWindow::items[15].info;
    EXPECT_EQ(FindItemBySerial(charm.code, charm.serial, charm.checksum), nullptr) << "the window is closed";
    AgingWindow::isOpen = 1;
    EXPECT_EQ(FindItemBySerial(charm.code, charm.serial, charm.checksum), &charm);
    // A wrong checksum or an item no longer in use is not found.
    EXPECT_EQ(FindItemBySerial(0x01020300, 11, InventoryWindow::page1[7].info.checksum + 1), nullptr);
    // The record itself stays whole, with its code, serial and checksum intact; clearing inUse is
    // enough to hide the item that was found above.
    InventoryWindow::page1[7].inUse = 0;
    EXPECT_EQ(FindItemBySerial(0x01020300, 11, InventoryWindow::page1[7].info.checksum), nullptr);
}

} // namespace
