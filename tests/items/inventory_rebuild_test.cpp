// The inventory rebuilt from what the character record put into the pages: client parts, marks,
// the dropped items (failed checksums, doubled positions) and the moved ones.
#include "items_fixture.h"

#include "skills/player_skills.h"

#include <initializer_list>

namespace items_test {
namespace {

class RebuildTest : public ItemsTest {
  protected:
    // The rebuild builds the player's skill list again.
    testing_support::ScopedBytes<decltype(PlayerSkillList)> skills_{PlayerSkillList};

    // What the record restores of an item: its attribute block, place and position only.
    static sITEM& Restored(sITEM* page, int slot, uint32_t code, int32_t serial, int x, int y, int pos = 0) {
        sITEM& item = page[slot];
        item = sITEM{};
        item.info.code = code;
        item.info.serial = serial;
        item.info.checksum = GetItemChecksum(&item.info, serial);
        item.x = x;
        item.y = y;
        item.equipPos = pos;
        item.inUse = 1;
        return item;
    }
};

TEST_F(RebuildTest, ItemsTakeTheirClientPartsAndWornOnesTheirMarks) {
    Restored(InventoryWindow::page1, 3, AXE, 1, 585, 445, 1);
    Restored(InventoryWindow::page1, 7, RING, 2, 357, 439, 5);
    Restored(InventoryWindow::page1, 9, RUNE, 3, 45, 458);
    Restored(InventoryWindow::page2, 2, ARMOUR, 4, 23, 436);
    EXPECT_EQ(RebuildFromRecord(), 1);
    const sITEM& axe = InventoryWindow::page1[3];
    EXPECT_EQ(axe.itemCode, AXE);
    EXPECT_EQ(axe.pixelWidth, 44);
    EXPECT_STREQ(axe.shortCode, "WA101");
    EXPECT_EQ(axe.x, 585);
    EXPECT_EQ(axe.info.serial, 1) << "the block is kept";
    EXPECT_EQ(EquipSlotTable[0].itemIndex, 4);
    EXPECT_EQ(EquipSlotTable[4].itemIndex, 8);
    EXPECT_EQ(InventoryWindow::page1[9].itemCode, RUNE);
    EXPECT_EQ(InventoryWindow::page2[2].itemCode, ARMOUR);
    EXPECT_EQ(InventoryWindow::page2[2].pixelWidth, 66);
    EXPECT_EQ(InventoryWindow::displayValues[0], 1) << "an unset page becomes the first";
    EXPECT_EQ(InventoryWindow::displayValues[1], 3);
    EXPECT_EQ(player.weight, 0);
}

TEST_F(RebuildTest, ItemsWhoseChecksumFailsAreDropped) {
    Restored(InventoryWindow::page1, 0, AXE, 1, 585, 445, 1);
    Restored(InventoryWindow::page1, 1, RUNE, 2, 23, 436).info.weight = 9; // changed after stamping
    Restored(InventoryWindow::page1, 2, RING, 3, 45, 436);
    Restored(InventoryWindow::page2, 5, RUNE, 4, 23, 436).info.price = 1;
    Restored(InventoryWindow::page2, 6, RUNE, 5, 45, 436);
    InventoryWindow::page1[0].info.attackMax = 99; // the worn one too
    RebuildFromRecord();
    EXPECT_EQ(InventoryWindow::page1[0].inUse, 0);
    EXPECT_EQ(EquipSlotTable[0].itemIndex, 0) << "its mark goes with it";
    EXPECT_EQ(InventoryWindow::page1[1].inUse, 0);
    EXPECT_EQ(InventoryWindow::page1[2].inUse, 1);
    EXPECT_EQ(InventoryWindow::page2[5].inUse, 0);
    EXPECT_EQ(InventoryWindow::page2[6].inUse, 1);
}

TEST_F(RebuildTest, ADoubledPositionKeepsItsFirstItem) {
    Restored(InventoryWindow::page1, 2, RING, 1, 357, 439, 5);
    Restored(InventoryWindow::page1, 6, RING, 2, 357, 439, 5);
    Restored(InventoryWindow::page1, 8, EARRING, 3, 536, 490, 16);
    Restored(InventoryWindow::page1, 9, EARRING, 4, 536, 490, 16); // position 16 is not checked
    Restored(InventoryWindow::page2, 80, AXE, 5, 585, 445, 1);
    Restored(InventoryWindow::page2, 81, AXE, 6, 585, 445, 1);
    RebuildFromRecord();
    EXPECT_EQ(InventoryWindow::page1[2].inUse, 1);
    EXPECT_EQ(InventoryWindow::page1[6].inUse, 0);
    EXPECT_EQ(EquipSlotTable[4].itemIndex, 3);
    EXPECT_EQ(InventoryWindow::page1[8].inUse, 1);
    EXPECT_EQ(InventoryWindow::page1[9].inUse, 1);
    EXPECT_EQ(EquipSlotTable[15].itemIndex, 9);
    EXPECT_EQ(InventoryWindow::page2[80].inUse, 1);
    EXPECT_EQ(InventoryWindow::page2[81].inUse, 0);
}

TEST_F(RebuildTest, ATwoHandedWeaponKeepsItsCopyAndNothingElseInTheLeftHand) {
    Restored(InventoryWindow::page1, 0, CLAW, 1, 585, 456, 1);
    // The copy as the record keeps it: no serial, no checksum.
    sITEM copy = {};
    copy.info.code = CLAW;
    copy.inUse = 1;
    copy.x = 733;
    copy.y = 456;
    copy.equipPos = 2;
    InventoryWindow::page1[1] = copy;
    RebuildFromRecord();
    ASSERT_NE(WornItem(1), nullptr);
    ASSERT_NE(WornItem(2), nullptr);
    EXPECT_EQ(WornItem(2)->info.serial, 0);

    // A shield beside a two-handed weapon goes; the weapon gets its copy.
    testing_support::InventoryGuard fresh;
    Restored(InventoryWindow::page1, 0, CLAW, 1, 585, 456, 1);
    Restored(InventoryWindow::page1, 1, SHIELD, 2, 733, 456, 2);
    RebuildFromRecord();
    ASSERT_NE(WornItem(2), nullptr);
    EXPECT_EQ(WornItem(2)->info.serial, 0);
    EXPECT_EQ(BySerial(2), nullptr);

    // A copy without its weapon goes.
    testing_support::InventoryGuard alone;
    InventoryWindow::page1[4] = copy;
    RebuildFromRecord();
    EXPECT_EQ(WornItem(2), nullptr);
    EXPECT_EQ(InUse(InventoryWindow::page1), 0);
}

// A spare weapon of the other set lying off the window is moved into the second page's bag; the
// weapon worn in the same hand on the first page keeps its mark.
TEST_F(RebuildTest, ASpareWeaponMovedIntoTheBagLeavesTheWornWeaponsMark) {
    Restored(InventoryWindow::page1, 4, AXE, 1, 585, 445, 1);
    Restored(InventoryWindow::page2, INVENTORY_SPARE_HANDS, AXE, 2, 0, 0, 1);
    RebuildFromRecord();
    EXPECT_EQ(EquipSlotTable[0].itemIndex, 5) << "the worn axe is still worn";
    ASSERT_NE(WornItem(1), nullptr);
    EXPECT_EQ(WornItem(1)->info.serial, 1);
    const sITEM& spare = InventoryWindow::page2[INVENTORY_SPARE_HANDS];
    EXPECT_EQ(spare.inUse, 1);
    EXPECT_EQ(spare.equipPos, 0);
    EXPECT_EQ(spare.y, 436);
}

TEST_F(RebuildTest, ItemsOutsideTheWindowOrOfNoPositionAreMovedIntoTheBag) {
    Restored(InventoryWindow::page1, 0, RUNE, 1, 0, 0);
    Restored(InventoryWindow::page1, 1, RUNE, 2, 900, 436);
    Restored(InventoryWindow::page1, 2, RING, 3, 357, 439, 40); // a position of no table row
    Restored(InventoryWindow::page2, 3, RUNE, 4, 23, 700);
    RebuildFromRecord();
    // Each ends at a bag spot of its own.
    for (int i = 0; i < 3; ++i) {
        const sITEM& item = InventoryWindow::page1[i];
        EXPECT_EQ(item.inUse, 1) << i;
        EXPECT_EQ(item.equipPos, 0) << i;
        EXPECT_GE(item.x, 23) << i;
        EXPECT_LE(item.x + item.pixelWidth, 23 + BAG_WIDTH) << i;
        EXPECT_GE(item.y, 436) << i;
        EXPECT_LE(item.y + item.pixelHeight, 436 + BAG_HEIGHT) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(item.x == InventoryWindow::page1[j].x && item.y == InventoryWindow::page1[j].y)
                << i << j;
    }
    EXPECT_EQ(InventoryWindow::page2[3].y, 436);
    for (const sEQUIP_SLOT& row : EquipSlotTable)
        EXPECT_EQ(row.itemIndex, 0);
}

TEST_F(RebuildTest, AnItemOfNoPositionIsGivenRoomForItsOwnSize) {
    // The record holds no sizes: the spot is searched with the size of the item's row.
    Restored(InventoryWindow::page1, 0, ARMOUR, 1, 23, 436);
    Restored(InventoryWindow::page1, 1, AXE, 2, 585, 445, 40);
    Restored(InventoryWindow::page2, 0, ARMOUR, 3, 23, 436);
    Restored(InventoryWindow::page2, 1, AXE, 4, 585, 445, 40);
    RebuildFromRecord();
    for (const sITEM* page : {InventoryWindow::page1, InventoryWindow::page2}) {
        const sITEM& armour = page[0];
        const sITEM& axe = page[1];
        ASSERT_EQ(axe.inUse, 1);
        EXPECT_EQ(axe.equipPos, 0);
        EXPECT_EQ(axe.pixelWidth, 44);
        EXPECT_FALSE(armour.x - axe.pixelWidth < axe.x && axe.x < armour.x + armour.pixelWidth &&
                     armour.y - axe.pixelHeight < axe.y && axe.y < armour.y + armour.pixelHeight)
            << "the axe at (" << axe.x << ", " << axe.y << ") lies on the armour";
        EXPECT_EQ(axe.x, 89);
        EXPECT_EQ(axe.y, 436);
    }
}

TEST_F(RebuildTest, QuestItemsArePutAwayAndTheHeldItemTakenIn) {
    Restored(InventoryWindow::page1, 5, 0x07010100, 1, 23, 436); // a class quest's item
    Restored(InventoryWindow::page2, 5, 0x07010200, 2, 23, 436);
    HeldItem = sITEM{};
    HeldItem.info.code = RUNE;
    HeldItem.info.serial = 3;
    HeldItem.info.checksum = GetItemChecksum(&HeldItem.info, 3);
    HeldItem.inUse = 1;
    RebuildFromRecord();
    const sITEM& quest = InventoryWindow::page1[INVENTORY_QUEST_FIRST];
    EXPECT_EQ(quest.info.serial, 1);
    EXPECT_EQ(quest.info.itemFlag, ITEM_FLAG_QUEST);
    EXPECT_EQ(quest.x, 23 + QUEST_VIEW_SHIFT) << "hidden outside the quest view";
    EXPECT_EQ(InventoryWindow::page1[INVENTORY_QUEST_FIRST + 1].info.serial, 2);
    EXPECT_EQ(InventoryWindow::page2[5].inUse, 0);
    EXPECT_EQ(HeldItem.inUse, 0);
    const sITEM* held = BySerial(3);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->itemCode, RUNE);
    EXPECT_EQ(QuestViewOn, 0);
}

TEST_F(RebuildTest, AWrappedPuzzlePieceShowsAsThePouch) {
    Restored(InventoryWindow::page1, 0, 0x08060300, 1, 23, 436).info.count = 1;
    Restored(InventoryWindow::page1, 1, 0x08070300, 2, 67, 436).info.count = 2;
    for (int slot : {0, 1}) {
        sITEM& piece = InventoryWindow::page1[slot];
        piece.info.checksum = GetItemChecksum(&piece.info, piece.info.serial);
    }
    RebuildFromRecord();
    EXPECT_EQ(InventoryWindow::page1[0].pixelWidth, 44);
    EXPECT_EQ(InventoryWindow::page1[0].pixelHeight, 44);
    EXPECT_EQ(InventoryWindow::page1[0].itemCode, 0x08060300u);
    EXPECT_EQ(InventoryWindow::page1[1].pixelWidth, 22);
}

TEST_F(RebuildTest, ThePageFlagsFollowTheRecord) {
    struct Case {
        int16_t page, set;
        int shownPage, weaponSet;
    } cases[] = {{0, 0, 0, 0}, {2, 4, 1, 1}, {1, 4, 0, 1}, {2, 3, 1, 0}};
    for (const Case& c : cases) {
        InventoryWindow::displayValues[0] = c.page;
        InventoryWindow::displayValues[1] = c.set;
        SyncPageFlags();
        EXPECT_EQ(InventoryWindow::shownPage, c.shownPage);
        EXPECT_EQ(InventoryWindow::weaponSet, c.weaponSet);
        EXPECT_NE(InventoryWindow::displayValues[0], 0);
        EXPECT_NE(InventoryWindow::displayValues[1], 0);
    }
}

// The rebuild is the reload of the carried items: it builds the skill list of the class the record
// named, as the skill window's own start does.
TEST_F(RebuildTest, TheRebuildBuildsTheSkillListOfThePlayersClass) {
    std::memset(static_cast<void*>(PlayerSkillList), 0, sizeof PlayerSkillList);
    player.classCode = 2;
    EXPECT_EQ(RebuildFromRecord(), 1);
    EXPECT_EQ(PlayerSkillList[1].dwCode, 0x01010001u) << "the mechanician's first skill";
    // Another character's record: a fresh list gets the fighter's skills.
    std::memset(static_cast<void*>(PlayerSkillList), 0, sizeof PlayerSkillList);
    player.classCode = 1;
    RebuildFromRecord();
    EXPECT_EQ(PlayerSkillList[1].dwCode >> 24, 0x02u) << "the fighter's";
}

} // namespace
} // namespace items_test
