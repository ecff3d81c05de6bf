// Moving items between the inventory's places: bag pages and weapon sets, the exchange with the
// held item, the belt's overflow and what is never thrown.
#include "items_fixture.h"

namespace items_test {
namespace {

// The tests tell items apart by serial number, so a move is checked by reading which serial lies
// in which slot afterwards. Page 1 is laid out with Put (slot, item, position and, for a worn
// item, its worn position), while the spare page is written directly. SwapPage takes 1 or 2 for
// the bag pages and 3 or 4 for the weapon sets; EquipFromHeld exchanges the held item with the one
// HoveredItemSlot names.
class SwapTest : public ItemsTest {};

// Both pages are packed as they change places, so slot numbers are not kept. Runes 1 and 3 leave
// slots 0 and 2 and land in slots 0 and 1 of page 2; rings 5 and 6 leave slots 0 and 79 and fill
// slots 0 and 2 of page 1, stepping over the worn axe in slot 1.
TEST_F(SwapTest, TheBagPagesChangePlacesAndWornItemsStay) {
    Put(0, Make(RUNE, 1), 23, 436);
    Put(1, Make(AXE, 2), 585, 436, 1);
    Put(2, Make(RUNE, 3), 45, 436);
    Put(90, Make(0x07010100, 4), 23, 436); // a quest slot stays
    InventoryWindow::page2[0] = Make(RING, 5);
    InventoryWindow::page2[79] = Make(RING, 6);
    InventoryWindow::page2[80] = Make(SHIELD, 7); // the spare set stays
    InventoryWindow::page2[80].equipPos = 2;

    EXPECT_EQ(InventoryWindow::SwapPage(2), 1);
    EXPECT_EQ(InventoryWindow::shownPage, 1);
    EXPECT_EQ(InventoryWindow::displayValues[0], 2);
    // The lock is set by SwapPage but does not stop it: the later SwapPage(1) still swaps although
    // no step has counted the 70 down.
    EXPECT_EQ(InventoryWindow::swapLock, 70);
    EXPECT_EQ(InventoryWindow::page1[0].info.serial, 5) << "the first free slots take the other page";
    EXPECT_EQ(InventoryWindow::page1[1].info.serial, 2) << "the worn axe stays";
    EXPECT_EQ(InventoryWindow::page1[2].info.serial, 6);
    EXPECT_EQ(InventoryWindow::page1[90].info.serial, 4);
    EXPECT_EQ(InventoryWindow::page2[0].info.serial, 1);
    EXPECT_EQ(InventoryWindow::page2[1].info.serial, 3);
    EXPECT_EQ(InventoryWindow::page2[79].inUse, 0);
    EXPECT_EQ(InventoryWindow::page2[80].info.serial, 7);
    // The table holds the slot number plus one, so the axe in page1[1] reads 2. A swap that moved
    // worn items would leave this index pointing at the wrong record.
    EXPECT_EQ(EquipSlotTable[0].itemIndex, 2);

    EXPECT_EQ(InventoryWindow::SwapPage(2), 1);
    EXPECT_EQ(InventoryWindow::page1[0].info.serial, 5) << "the page shown is not swapped again";
    EXPECT_EQ(InventoryWindow::SwapPage(1), 1);
    EXPECT_EQ(InventoryWindow::shownPage, 0);
    EXPECT_EQ(InventoryWindow::page2[0].info.serial, 5);
    EXPECT_EQ(InventoryWindow::page2[1].info.serial, 6);
    // Seven items were laid out; the sum over both pages shows that two swaps neither lost nor
    // doubled one.
    EXPECT_EQ(InUse(InventoryWindow::page1) + InUse(InventoryWindow::page2), 7);
}

// Slots 80 and 81 of the second page hold the set not in use. The worn axe and shield go there
// while the spare claw comes in, and SwapPage(3) undoes the exchange exactly.
TEST_F(SwapTest, TheWeaponSetsChangeHands) {
    Put(0, Make(AXE, 1), 585, 445, 1);
    Put(1, Make(SHIELD, 2), 733, 456, 2);
    InventoryWindow::page2[80] = Make(CLAW, 3);
    InventoryWindow::page2[80].equipPos = 1;
    EXPECT_EQ(InventoryWindow::SwapPage(4), 1);
    EXPECT_EQ(InventoryWindow::weaponSet, 1);
    EXPECT_EQ(InventoryWindow::displayValues[1], 4);
    EXPECT_EQ(InventoryWindow::page2[80].info.serial, 1);
    EXPECT_EQ(InventoryWindow::page2[81].info.serial, 2);
    const sITEM* weapon = WornItem(1);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->info.serial, 3);
    // The spare set had nothing for the left hand, and the swap puts no copy of the claw there,
    // unlike an exchange with the held item.
    EXPECT_EQ(WornItem(2), nullptr);
    EXPECT_EQ(InventoryWindow::SwapPage(3), 1);
    EXPECT_EQ(WornItem(1)->info.serial, 1);
    EXPECT_EQ(WornItem(2)->info.serial, 2);
    EXPECT_EQ(InventoryWindow::page2[80].info.serial, 3);
}

TEST_F(SwapTest, ASpareTwoHandedWeaponBesideAnotherItemCannotBeWorn) {
    InventoryWindow::page2[80] = Make(CLAW, 3);
    InventoryWindow::page2[80].equipPos = 1;
    InventoryWindow::page2[81] = Make(SHIELD, 4);
    InventoryWindow::page2[81].equipPos = 2;
    InventoryWindow::SwapPage(4);
    EXPECT_EQ(WornItem(1), nullptr);
    EXPECT_EQ(WornItem(2), nullptr);
    // Page 1 stays empty, so neither spare slipped into the bag as a way out.
    EXPECT_EQ(InUse(InventoryWindow::page1), 0);
}

// A spare from the record that names no hand, or that finds no free slot, stays on the spare
// page instead of being marked outside the table or overwritten by the next swap.
TEST_F(SwapTest, ASpareThatCannotBeWornStaysOnTheSparePage) {
    InventoryWindow::page2[80] = Make(AXE, 3);
    InventoryWindow::page2[80].equipPos = 0;
    InventoryWindow::page2[81] = Make(SHIELD, 4);
    InventoryWindow::page2[81].equipPos = 2;
    EXPECT_EQ(InventoryWindow::SwapPage(4), 1);
    // One unwearable spare does not hold up the other: the axe without a hand stays in slot 80
    // while the shield from slot 81 is worn.
    EXPECT_EQ(InventoryWindow::page2[80].info.serial, 3);
    EXPECT_EQ(InventoryWindow::page2[80].inUse, 1);
    ASSERT_NE(WornItem(2), nullptr);
    EXPECT_EQ(WornItem(2)->info.serial, 4);
    EXPECT_EQ(WornItem(1), nullptr);

    // Page 1 full: the spare shield cannot come in.
    InventoryWindow::SwapPage(3);
    // What counts here is the number of free records, not room in the bag, so the fillers can all
    // share one place far outside the window. Their serials start at 100 and cannot be mistaken
    // for spares 3 and 4.
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
        if (!InventoryWindow::page1[i].inUse) Put(i, Make(RUNE, 100 + i), 10000, 436);
    EXPECT_EQ(InventoryWindow::SwapPage(4), 1);
    int spares = 0;
    // Either order in the two slots is accepted, since the swaps before may have put the shield
    // into the slot it did not start in.
    for (int i = 80; i <= 81; ++i)
        spares += InventoryWindow::page2[i].inUse &&
                  (InventoryWindow::page2[i].info.serial == 3 || InventoryWindow::page2[i].info.serial == 4);
    EXPECT_EQ(spares, 2) << "both spares are still on the spare page";
}

// A result of 1 does not mean that the pages were swapped: three of the four cases return 1 and
// still leave page 1 as it was. Only the open shop gives 0.
TEST_F(SwapTest, SwapsAreRefusedOrPutOff) {
    Put(0, Make(RUNE, 1), 23, 436);
    InventoryWindow::page2[0] = Make(RING, 2);
    struct Case {
        const char* what;
        void (*set)();
        int result;
    } cases[] = {
        {"a personal shop is open", [] { PersonalShopWindow::isOpen = 1; }, 0},
        {"the quest view is on", [] { QuestViewOn = 1; }, 1},
        {"the warehouse is open with an item held",
         [] {
             WarehouseWindow::isOpen = 1;
             HeldItem.inUse = 1;
         },
         1},
        {"a premium help box is open", [] { HelpBoxWindow::slots[3].type = HELP_BOX_PREMIUM; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The guards live for one pass of the loop and also set the shop and warehouse to closed,
        // so each case meets its own obstacle alone. QuestViewOn has no guard here because
        // SwapPage itself clears it, as checked below.
        testing_support::ScopedValue<int32_t> shop{PersonalShopWindow::isOpen, 0};
        testing_support::ScopedValue<int> warehouse{WarehouseWindow::isOpen, 0};
        testing_support::ScopedBytes<sITEM> held{HeldItem};
        testing_support::ScopedBytes<decltype(HelpBoxWindow::slots)> help{HelpBoxWindow::slots};
        c.set();
        InventoryWindow::swapLock = 0;
        EXPECT_EQ(InventoryWindow::SwapPage(2), c.result);
        EXPECT_EQ(InventoryWindow::swapLock, 70) << "every call starts the lock";
        EXPECT_EQ(InventoryWindow::shownPage, 0);
        EXPECT_EQ(InventoryWindow::page1[0].info.serial, 1);
        EXPECT_EQ(QuestViewOn, 0) << "the call switches the quest view off";
    }
}

TEST_F(SwapTest, TheHeldItemIsExchangedWithTheOneUnderTheMouse) {
    Put(4, Make(SHIELD, 1), 733, 456, 2);
    HeldItem = Make(SHIELD, 2);
    HeldItem.targetX = 733;
    HeldItem.targetY = 456;
    HeldItem.equipPos = 2;
    HeldItem.x = 700;
    HeldItem.y = 400;
    // HoveredItemSlot is the slot number plus one, with 0 for nothing, so 5 names the shield in
    // slot 4.
    HoveredItemSlot = 5;
    EXPECT_EQ(EquipFromHeld(&HeldItem), 1);
    EXPECT_EQ(WornItem(2)->info.serial, 2);
    EXPECT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(HeldItem.info.serial, 1);
    EXPECT_EQ(HeldItem.x, 700) << "the taken item is where the held one was";
    EXPECT_EQ(ExchangeSavedItem.info.serial, 0) << "the exchange is over";
    // The incoming shield has to be given another record. Code that keeps a pointer to the old
    // worn slot would not find the new item there.
    EXPECT_NE(WornItem(2), &InventoryWindow::page1[4]) << "the slot it left was not taken";
}

TEST_F(SwapTest, ATwoHandedWeaponExchangedIntoAHandSendsTheOtherHandToTheBag) {
    Put(0, Make(AXE, 1), 585, 445, 1);
    Put(1, Make(SHIELD, 2), 733, 456, 2);
    HeldItem = Make(CLAW, 3);
    HeldItem.targetX = 585;
    HeldItem.targetY = 456;
    HeldItem.equipPos = 1;
    HoveredItemSlot = 1;
    EXPECT_EQ(EquipFromHeld(&HeldItem), 1);
    EXPECT_EQ(HeldItem.info.serial, 1) << "the axe comes onto the mouse";
    ASSERT_NE(WornItem(1), nullptr);
    EXPECT_EQ(WornItem(1)->info.serial, 3);
    ASSERT_NE(WornItem(2), nullptr);
    // Serial 0 marks the copy, which only keeps the second hand occupied; the real weapon with
    // serial 3 is in position 1.
    EXPECT_EQ(WornItem(2)->info.serial, 0) << "the claw's copy in the left hand";
    const sITEM* shield = BySerial(2);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->equipPos, 0) << "the shield went to the bag";
}

// The other hand's item goes to the bag or to the ground; one that may not be thrown, with the
// bag full, keeps the exchange from happening rather than vanish.
TEST_F(SwapTest, AnOtherHandItemThatCanGoNowhereKeepsTheExchangeFromHappening) {
    struct Case {
        uint32_t rightHand;
        bool bagFull;
        int result;
    } cases[] = {{0x01014300, true, 0}, {0x01014300, false, 1}, {AXE, true, 1}};
    for (const Case& c : cases) {
        testing_support::InventoryGuard fresh;
        // EquipFromHeld returns 0 with the window closed, which would make the refused case pass
        // for the wrong reason.
        InventoryWindow::isOpen = 1;
        Put(0, Make(c.rightHand, 1), 585, 445, 1);
        Put(1, Make(SHIELD, 2), 733, 456, 2);
        // One rune to a cell, 12 columns by 6 rows of 22 pixels: i = 13 gives x = 45, y = 458. All
        // 72 cells are covered, so no item fits.
        if (c.bagFull)
            for (int i = 0; i < 72; ++i)
                Put(10 + i, Make(RUNE, 100 + i), 23 + 22 * (i % 12), 436 + 22 * (i / 12));
        HeldItem = Make(CLAW, 3);
        HeldItem.targetX = 733;
        HeldItem.targetY = 456;
        HeldItem.equipPos = 2;
        HoveredItemSlot = 2;
        EXPECT_EQ(EquipFromHeld(&HeldItem), c.result) << std::hex << c.rightHand << " " << c.bagFull;
        if (c.result) {
            EXPECT_EQ(HeldItem.info.serial, 2) << "the shield comes onto the mouse";
            continue;
        }
        EXPECT_EQ(HeldItem.info.serial, 3) << "the claw stays on the mouse";
        ASSERT_NE(WornItem(1), nullptr);
        EXPECT_EQ(WornItem(1)->info.serial, 1);
        ASSERT_NE(WornItem(2), nullptr);
        EXPECT_EQ(WornItem(2)->info.serial, 2);
        EXPECT_EQ(OpenMessage(), 0);
    }
}

// Each condition is tried alone: first slot 0 hovered, meaning nothing, then a real item under the
// mouse with the window closed. Both leave the held item and the bag item where they were.
TEST_F(SwapTest, NothingIsExchangedWithTheWindowClosedOrNothingUnderTheMouse) {
    HeldItem = Make(RUNE, 1);
    HoveredItemSlot = 0;
    EXPECT_EQ(EquipFromHeld(&HeldItem), 0);
    Put(0, Make(RUNE, 2), 23, 436);
    HoveredItemSlot = 1;
    InventoryWindow::isOpen = 0;
    EXPECT_EQ(EquipFromHeld(&HeldItem), 0);
    EXPECT_EQ(HeldItem.info.serial, 1);
    EXPECT_EQ(InventoryWindow::page1[0].inUse, 1);
}

// With a capacity of 20, the stack of 25 is cut to 20 and 5 go to the bag; the stack of exactly 20
// is left whole.
TEST_F(SwapTest, ABeltStackAboveTheCapacityGivesTheRestToTheBag) {
    WearPotionStorage(20);
    Put(0, Potion(LIFE_POTION, 25, 1), 505, 567, 11);
    Put(1, Potion(MANA_POTION, 20, 2), 531, 567, 12);
    SplitBeltOverflow();
    EXPECT_EQ(WornItem(11)->info.count, 20);
    EXPECT_EQ(WornItem(12)->info.count, 20);
    // Counts are summed over items not worn, so the check holds however the rest is divided into
    // stacks.
    int inBag = 0;
    for (const sITEM& item : InventoryWindow::page1)
        if (item.inUse && !item.equipPos) inBag += item.info.count;
    EXPECT_EQ(inBag, 5);
}

// The same rune may be thrown with serial 5 and special kind 0, but not with serial 0 or kind 7.
// Codes within one group can differ too: 0x080F0200 is held back while 0x080F1300 is not.
TEST_F(SwapTest, WhatIsNeverThrown) {
    struct Case {
        uint32_t code;
        int32_t serial;
        int specialKind;
        int never;
    } cases[] = {
        {RUNE, 5, 0, 0},       {RUNE, 0, 0, 1},       {RUNE, 5, 7, 1},       {0x08040100, 5, 0, 1},
        {0x07010700, 5, 0, 1}, {0x07010800, 5, 0, 1}, {0x080B0100, 5, 0, 1}, {0x080C0100, 5, 0, 1},
        {0x080F0200, 5, 0, 1}, {0x080F1300, 5, 0, 0}, {0x080F1400, 5, 0, 0}, {0x08100100, 5, 0, 1},
        {0x08110100, 5, 0, 1}, {0x01014300, 5, 0, 1}, {0x02062F00, 5, 0, 1}, {0x01010100, 5, 0, 0},
    };
    for (const Case& c : cases) {
        sITEM item = Make(c.code, c.serial);
        item.info.serial = c.serial;
        item.info.specialKind = c.specialKind;
        EXPECT_EQ(IsNeverThrown(&item), c.never) << std::hex << c.code;
        if (c.never) {
            // The second argument forces the throw past an open window, but not past this rule.
            EXPECT_EQ(ThrowItem(&item, 1), 0) << std::hex << c.code;
        }
    }
    // An open item window keeps everything in hand unless the throw is forced.
    sITEM rune = Make(RUNE, 5);
    CraftWindow::isOpen = 1;
    // This rune matches the first case above, which may be thrown, so the refusal comes from the
    // open window alone.
    EXPECT_EQ(ThrowItem(&rune, 0), 0);
    EXPECT_EQ(rune.inUse, 1);
}

} // namespace
} // namespace items_test
