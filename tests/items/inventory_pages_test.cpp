// Taking items into the inventory: the bag's first-fit search, the potion belt, the equipment
// positions, the modes of AddItem and the room check.
#include "items_fixture.h"

#include "items/inventory_stacks.h"
#include "support/guards.h"

#include <initializer_list>

namespace items_test {
namespace {

class InventoryPagesTest : public ItemsTest {
  protected:
    // A carried-only item of any size.
    static sITEM Box(int width, int height, int32_t serial) {
        sITEM item = Make(RUNE, serial);
        item.pixelWidth = width;
        item.pixelHeight = height;
        return item;
    }
};

TEST_F(InventoryPagesTest, QuestItemsAreFiledIntoTheQuestGridColumnByColumn) {
    ScopedValue<int32_t> view{QuestViewOn, 0};
    struct Case {
        int viewOn;
        int x, y; // where the second item lands
    } cases[] = {{1, 23 + 11, 436 + 44 + 11}, {0, 23 + QUEST_VIEW_SHIFT + 11, 436 + 44 + 11}};
    for (const Case& c : cases) {
        testing_support::InventoryGuard each;
        QuestViewOn = c.viewOn;
        sITEM first = Make(RUNE, 300);
        first.info.itemFlag = ITEM_FLAG_QUEST;
        sITEM second = first;
        second.info.serial = 301;
        ASSERT_EQ(FileQuestItem(&first), 1);
        // The first lies in the first cell, unshifted: it still takes its cell in the shifted grid.
        InventoryWindow::page1[INVENTORY_QUEST_FIRST].x = 23 + 11;
        ASSERT_EQ(FileQuestItem(&second), 1);
        const sITEM& filed = InventoryWindow::page1[INVENTORY_QUEST_FIRST + 1];
        EXPECT_EQ(filed.info.serial, 301);
        EXPECT_EQ(filed.x, c.x) << "centred in the cell below";
        EXPECT_EQ(filed.y, c.y);
    }
    sITEM plain = Make(RUNE, 302);
    EXPECT_EQ(FileQuestItem(&plain), 0) << "only quest items";
}

// The quest grid is six cells wide: with the first five columns full, the item goes to the sixth;
// with all six full, nowhere.
TEST_F(InventoryPagesTest, TheQuestGridHasSixColumnsOfThreeCells) {
    ScopedValue<int32_t> view{QuestViewOn, 1};
    struct Case {
        int fullColumns;
        int filed, x, y;
    } cases[] = {{5, 1, 23 + 5 * 44 + 11, 436 + 11}, {6, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullColumns);
        testing_support::InventoryGuard each;
        QuestViewOn = 1;
        for (int column = 0; column < c.fullColumns; ++column) {
            sITEM& tall = InventoryWindow::page1[INVENTORY_QUEST_FIRST + column];
            tall = Make(RUNE, 400 + column);
            tall.info.itemFlag = ITEM_FLAG_QUEST;
            tall.pixelWidth = 44;
            tall.pixelHeight = 132;
            tall.x = 23 + column * 44;
            tall.y = 436;
        }
        sITEM item = Make(RUNE, 500);
        item.info.itemFlag = ITEM_FLAG_QUEST;
        ASSERT_EQ(FileQuestItem(&item), c.filed);
        if (!c.filed) continue;
        const sITEM& filed = InventoryWindow::page1[INVENTORY_QUEST_FIRST + c.fullColumns];
        EXPECT_EQ(filed.info.serial, 500);
        EXPECT_EQ(filed.x, c.x);
        EXPECT_EQ(filed.y, c.y);
    }
}

TEST_F(InventoryPagesTest, TheBagIsFilledColumnByColumnFromTheTopLeft) {
    const struct { int x, y; } expected[] = {{23, 436}, {23, 502}, {67, 436}, {67, 502}, {111, 436}};
    for (int i = 0; i < 5; ++i) {
        sITEM item = Box(44, 66, 100 + i);
        ASSERT_EQ(AddToBag(&item), 1) << i;
        const sITEM* placed = BySerial(100 + i);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->x, expected[i].x) << i;
        EXPECT_EQ(placed->y, expected[i].y) << i;
        EXPECT_EQ(placed->equipPos, 0);
        EXPECT_EQ(item.inUse, 0) << "the source is freed";
    }
}

TEST_F(InventoryPagesTest, TheSearchIsStrictAtEdgesAndKnowsTheGridsSize) {
    Put(0, Box(44, 44, 1), 23, 436);
    struct Case {
        int width, height;
        int found, x, y;
    } cases[] = {
        {22, 22, 1, 23, 480},                         // touching the lower edge does not overlap
        {44, 44, 1, 23, 480},  {22, 132, 1, 67, 436}, // a whole column: the first free one
        {264, 22, 1, 23, 480},                        // the whole width fits under the item
        {286, 22, 0, 0, 0},                           // wider than the grid
        {22, 154, 0, 0, 0},                           // taller than the grid
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        EXPECT_EQ(FindFirstFitSpot(InventoryWindow::page1, c.width, c.height, &x, &y), c.found)
            << c.width << "x" << c.height;
        if (!c.found) continue;
        EXPECT_EQ(x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(y, c.y) << c.width << "x" << c.height;
    }
    // An item hidden by the quest view takes no room.
    InventoryWindow::page1[0].x += QUEST_VIEW_SHIFT;
    int x = 0, y = 0;
    EXPECT_EQ(FindFirstFitSpot(InventoryWindow::page1, 264, 132, &x, &y), 1);
}

// A spot that touches an item's left or top edge is free: the search takes it before the spots
// further down or right.
TEST_F(InventoryPagesTest, ASpotTouchingAnItemsLeftOrTopEdgeIsFree) {
    struct Case {
        const char* what;
        int itemX, itemY; // a 22 x 22 item
        int width, height;
        int x, y; // the spot found
    } cases[] = {
        {"left of an item", 45, 436, 22, 22, 23, 436},
        {"above an item", 23, 458, 22, 22, 23, 436},
        {"a wide one left of an item", 67, 436, 44, 44, 23, 436},
        {"a tall one above an item", 23, 480, 44, 44, 23, 436},
    };
    for (const Case& c : cases) {
        testing_support::InventoryGuard each;
        Put(0, Box(22, 22, 1), c.itemX, c.itemY);
        int x = 0, y = 0;
        ASSERT_EQ(FindFirstFitSpot(InventoryWindow::page1, c.width, c.height, &x, &y), 1) << c.what;
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
    }
}

TEST_F(InventoryPagesTest, PotionsGoOntoTheBeltUpToTheCapacity) {
    struct Case {
        const char* what;
        int beltCount; // -1: the first belt position is empty
        uint32_t beltCode;
        int count;
        int firstAfter, secondAfter; // counts at belt positions 11 and 12 (-1 empty)
        int inBag;                   // potions of the code in the bag
    } cases[] = {
        {"30 into an empty belt", -1, 0, 30, 20, -1, 10},
        {"5 onto 18", 18, LIFE_POTION, 5, 20, -1, 3},
        {"5 onto 10", 10, LIFE_POTION, 5, 15, -1, 0},
        {"a full stack is passed over", 20, LIFE_POTION, 7, 20, 7, 0},
        // The recomputation after the placing splits the old stack's overflow off as well.
        {"a stack above the capacity sends all to the bag", 25, LIFE_POTION, 4, 20, -1, 9},
        {"another code: the next position", 3, MANA_POTION, 6, 3, 6, 0},
        {"a negative count takes nothing from a stack", 10, LIFE_POTION, -5, 10, -1, 0},
        {"a negative count lays an empty stack", -1, 0, -5, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::InventoryGuard each;
        WearPotionStorage(20);
        if (c.beltCount >= 0) Put(50, Potion(c.beltCode, c.beltCount, 77), 505, 567, 11);
        sITEM potion = Potion(LIFE_POTION, c.count, 88);
        ASSERT_EQ(InventoryWindow::AddItem(&potion, 0), 1);
        const sITEM* first = WornItem(11);
        const sITEM* second = WornItem(12);
        EXPECT_EQ(first ? first->info.count : -1, c.firstAfter);
        EXPECT_EQ(second ? second->info.count : -1, c.secondAfter);
        int inBag = 0;
        for (const sITEM& item : InventoryWindow::page1)
            if (item.inUse && !item.equipPos && item.info.code == LIFE_POTION) inBag += item.info.count;
        EXPECT_EQ(inBag, c.inBag);
    }
}

TEST_F(InventoryPagesTest, ABagStackTakesTheWholeCountOfItsCode) {
    Put(3, Potion(LIFE_POTION, 40, 5), 23, 436);
    sITEM more = Potion(LIFE_POTION, 70, 6);
    EXPECT_EQ(AddToBag(&more), 1);
    EXPECT_EQ(InventoryWindow::page1[3].info.count, 110);
    EXPECT_EQ(InUse(InventoryWindow::page1), 1);
    EXPECT_EQ(player.weight, 110) << "a potion weighs its count";
    sITEM negative = Potion(LIFE_POTION, -30, 7);
    EXPECT_EQ(AddToBag(&negative), 1);
    EXPECT_EQ(InventoryWindow::page1[3].info.count, 110) << "a negative count takes nothing away";
}

// The server's copy of the pages has no inventory window: the potion goes in as an item of its
// own, and the stack keeps its count.
TEST_F(InventoryPagesTest, WithoutTheInventoryWindowsHooksAPotionIsNotStacked) {
    testing_support::ScopedValue hooks(InventoryStackHooks, sINVENTORY_STACK_HOOKS{});
    Put(3, Potion(LIFE_POTION, 40, 5), 23, 436);
    sITEM more = Potion(LIFE_POTION, 70, 6);
    EXPECT_EQ(AddToBag(&more), 1);
    EXPECT_EQ(InventoryWindow::page1[3].info.count, 40);
    EXPECT_EQ(InUse(InventoryWindow::page1), 2);
}

TEST_F(InventoryPagesTest, EquipmentTakesTheFirstFreePositionThatFits) {
    struct Step {
        uint32_t code;
        int wornAt; // 0: into the bag
    } steps[] = {{RING, 5},   {RING, 6},   {RING, 0},   {EARRING, 15}, {EARRING, 16},
                 {ARMOUR, 3}, {ARMOUR, 0}, {SHIELD, 2}, {AXE, 1},      {RUNE, 0}};
    int32_t serial = 300;
    for (const Step& s : steps) {
        sITEM item = Make(s.code, ++serial);
        ASSERT_EQ(InventoryWindow::AddItem(&item, 0), 1) << std::hex << s.code;
        const sITEM* placed = BySerial(serial);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->equipPos, s.wornAt) << std::hex << s.code;
        if (!s.wornAt) continue;
        const sEQUIP_SLOT& row = EquipSlotTable[s.wornAt - 1];
        EXPECT_EQ(&InventoryWindow::page1[row.itemIndex - 1], placed);
        // Centred in the position's rectangle.
        EXPECT_EQ(placed->x, row.rect[0] + (row.rect[2] - row.rect[0] - placed->pixelWidth) / 2);
        EXPECT_EQ(placed->y, row.rect[1] + (row.rect[3] - row.rect[1] - placed->pixelHeight) / 2);
    }
}

TEST_F(InventoryPagesTest, ATwoHandedWeaponTakesBothHandsOrTheBag) {
    sITEM claw = Make(CLAW, 11);
    ASSERT_EQ(InventoryWindow::AddItem(&claw, 0), 1);
    sITEM* weapon = WornItem(1);
    sITEM* copy = WornItem(2);
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(weapon->info.serial, 11);
    EXPECT_EQ(copy->info.serial, 0) << "the left hand holds a copy without identity";
    EXPECT_EQ(copy->itemCode, 0u);
    EXPECT_EQ(copy->info.code, CLAW);
    EXPECT_EQ(copy->slotMask, 6);
    EXPECT_EQ(InventoryWindow::CountItems(CLAW, 0), 1) << "the copy is not counted";

    // With a hand taken, a second one stays in the bag.
    sITEM second = Make(CLAW, 12);
    ASSERT_EQ(InventoryWindow::AddItem(&second, 0), 1);
    EXPECT_EQ(BySerial(12)->equipPos, 0);

    // So does one the player may not use, even with both hands free.
    testing_support::InventoryGuard fresh;
    sITEM unusable = Make(CLAW, 13);
    unusable.info.cannotUse = 1;
    ASSERT_EQ(InventoryWindow::AddItem(&unusable, 0), 1);
    EXPECT_EQ(BySerial(13)->equipPos, 0);
    EXPECT_EQ(WornItem(1), nullptr);
}

TEST_F(InventoryPagesTest, TheModesOfAddItem) {
    // Mode 0 checks the weight; an upgraded quest weapon passes it.
    player.weight = 990;
    sITEM heavy = Make(RUNE, 21, 20);
    EXPECT_EQ(InventoryWindow::AddItem(&heavy, 0), 0);
    EXPECT_EQ(OpenMessage(), 1);
    EXPECT_EQ(InUse(InventoryWindow::page1), 0);
    heavy.info.specialKind = 7;
    EXPECT_EQ(InventoryWindow::AddItem(&heavy, 0), 1);
    player.weight = 990;
    sITEM other = Make(RUNE, 22, 20);
    EXPECT_EQ(InventoryWindow::AddItem(&other, 1), 1) << "other modes skip the weight";

    // Mode 2 lays the item at the bag's far columns and says so.
    testing_support::InventoryGuard fresh;
    sITEM gift = Make(RUNE, 23);
    std::strcpy(gift.info.name, "Rune");
    gift.equipPos = 9; // whatever the caller left there
    EXPECT_EQ(InventoryWindow::AddItem(&gift, 2), 1);
    const sITEM* placed = BySerial(23);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->x, 23 + 176);
    EXPECT_EQ(placed->y, 436);
    EXPECT_EQ(placed->equipPos, 0);
    EXPECT_EQ(OpenMessage(), MESSAGE_FREE_ROW);
    EXPECT_STREQ(MessageRows[MESSAGE_FREE_ROW].text,
                 "Rune Nh\xc3\xa2\xcc\xa3n \xc4\x91\xc6\xb0\xc6\xa1\xcc\xa3"
                 "c mo\xcc\x81n \xc4\x91\xc3\xb4\xcc\x80 ");

    // Mode 3 says so and places as usual.
    std::memset(MessageRows, 0, sizeof MessageRows);
    sITEM third = Make(RUNE, 24);
    std::strcpy(third.info.name, "Stone");
    EXPECT_EQ(InventoryWindow::AddItem(&third, 3), 1);
    EXPECT_EQ(BySerial(24)->x, 23);
    EXPECT_STREQ(MessageRows[MESSAGE_FREE_ROW].text,
                 "Stone Nh\xc3\xa2\xcc\xa3n \xc4\x91\xc6\xb0\xc6\xa1\xcc\xa3"
                 "c mo\xcc\x81n \xc4\x91\xc3\xb4\xcc\x80 ");
}

TEST_F(InventoryPagesTest, NoRoomShowsRowZero) {
    Put(0, Box(264, 132, 1), 23, 436);
    sITEM item = Make(RUNE, 2);
    EXPECT_EQ(InventoryWindow::AddItem(&item, 0), 0);
    EXPECT_EQ(OpenMessage(), 0);
    EXPECT_EQ(item.inUse, 1) << "the caller keeps it";
    // A page without a free slot refuses as well.
    testing_support::InventoryGuard fresh;
    for (sITEM& slot : InventoryWindow::page1)
        slot.inUse = 1;
    sITEM belt = Potion(LIFE_POTION, 3);
    EXPECT_EQ(PlaceItem(&belt, 1), 0);
}

TEST_F(InventoryPagesTest, PlaceItemChecksTheWindowAndThePosition) {
    InventoryWindow::isOpen = 0;
    sITEM item = Make(RUNE, 31);
    item.targetX = 23;
    item.targetY = 436;
    EXPECT_EQ(PlaceItem(&item, 0), 0) << "the window is closed";
    sITEM potion = Potion(LIFE_POTION, 3, 32);
    potion.targetX = 505;
    potion.targetY = 567;
    potion.equipPos = 12;
    EXPECT_EQ(PlaceItem(&potion, 0), 1) << "the belt is reached with the window closed";
    EXPECT_EQ(EquipSlotTable[11].itemIndex, 1);
    EXPECT_EQ(PlaceItem(&item, 1), 1);
    // A position that the table does not have is refused, not written past the table.
    sITEM odd = Make(RUNE, 33);
    for (int pos : {-1, 17, 1000}) {
        odd.equipPos = pos;
        EXPECT_EQ(PlaceItem(&odd, 1), 0) << pos;
    }
    EXPECT_EQ(BySerial(33), nullptr);
}

TEST_F(InventoryPagesTest, AnItemPlacedOutsideTheWindowIsTakenInAgain) {
    sITEM item = Make(RUNE, 41);
    item.targetX = 5;
    item.targetY = 20;
    EXPECT_EQ(PlaceItem(&item, 1), 1);
    const sITEM* placed = BySerial(41);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->x, 23);
    EXPECT_EQ(placed->y, 436);
    EXPECT_EQ(InUse(InventoryWindow::page1), 1);
}

TEST_F(InventoryPagesTest, RoomIsCheckedOnATrialPage) {
    sITEM gold = {};
    gold.info.code = ITEM_CODE_GOLD;
    sITEM armour = {};
    armour.info.code = ARMOUR; // 66 x 88 by its row
    EXPECT_EQ(InventoryWindow::CheckRoomForItem(&armour), 1);
    // Twelve columns less two: a 66-pixel item does not fit any more.
    Put(0, Box(220, 132, 1), 23, 436);
    EXPECT_EQ(InventoryWindow::CheckRoomForItem(&armour), 0);
    EXPECT_EQ(InventoryWindow::CheckRoomForItem(&gold), 1) << "gold and experience always fit";
    sITEM rune = {};
    rune.info.code = RUNE;
    EXPECT_EQ(InventoryWindow::CheckRoomForItem(&rune), 1);
    EXPECT_EQ(InUse(InventoryWindow::page1), 1) << "the bag itself is not touched";
}

TEST_F(InventoryPagesTest, BagSpotsOfTheOtherPageAndAroundAnItem) {
    // An item of page 2 outside the bag is given a spot of page 2.
    sITEM& spare = InventoryWindow::page2[4];
    spare = Make(RUNE, 51);
    spare.x = spare.y = 0;
    InventoryWindow::page2[0] = Box(22, 22, 52);
    InventoryWindow::page2[0].x = 23;
    InventoryWindow::page2[0].y = 436;
    EXPECT_EQ(FindFreeBagSpotOnPage(&spare, 2), 1);
    EXPECT_EQ(spare.x, 23);
    EXPECT_EQ(spare.y, 458);

    // A worn item leaves its position; a bag item that overlaps another moves; one that does
    // not stays.
    sITEM& ring = Put(0, Make(RING, 53), 357, 439, 5);
    EXPECT_EQ(FindBagSpotAvoiding(&ring, 1), 1);
    EXPECT_EQ(ring.equipPos, 0);
    EXPECT_EQ(EquipSlotTable[4].itemIndex, 0);
    EXPECT_EQ(ring.x, 23);
    sITEM& lying = Put(1, Make(RUNE, 54), 23, 436);
    EXPECT_EQ(FindBagSpotAvoiding(&lying, 1), 0) << "only the ignored slot lies under it";
    EXPECT_EQ(FindBagSpotAvoiding(&lying, 0), 1);
    EXPECT_EQ(lying.y, 458);
}

} // namespace
} // namespace items_test
