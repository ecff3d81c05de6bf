// The item information window: the rows' codes at start, the refusal lists, the shown item and
// the class of a job mask.
#include "items_fixture.h"

#include "base/input_state.h"
#include "gamedata/job_table.h"

#include <initializer_list>

namespace items_test {
namespace {

class ItemInfoWindowTest : public ItemsTest {
  protected:
    ScopedBytes<sITEM> shown{ItemInfoWindow::shownItem};
    ScopedValue<sITEM*> shownPointer{ItemInfoWindow::shownItemPointer};
    ScopedValue<int32_t> cursorMode{ShopCursorMode, 0};
};

TEST_F(ItemInfoWindowTest, TheStartGivesEveryRowItsCodeAndCountsTheRefusalLists) {
    ItemDefTable[5].info.code = 0;
    ItemInfoWindow::Init();
    for (const sITEM& row : ItemDefTable)
        ASSERT_EQ(row.info.code, row.itemCode) << row.shortCode;
    for (const sITEM_REFUSAL_LIST* list : {&SaleRefusalList, &ThrowRefusalList, &TradeRefusalList}) {
        EXPECT_EQ(list->codeCount, 2);
        EXPECT_EQ(list->familyCount, 0);
        EXPECT_EQ(list->kindCount, 1);
    }
    sITEM item = Make(0x07010700, 1);
    EXPECT_TRUE(IsRefusedBy(TradeRefusalList, item.info));
    item = Make(RUNE, 2);
    EXPECT_FALSE(IsRefusedBy(SaleRefusalList, item.info));
    item.info.specialKind = 7;
    EXPECT_TRUE(IsRefusedBy(SaleRefusalList, item.info));
}

TEST_F(ItemInfoWindowTest, TheShownItemIsACopy) {
    sITEM item = Make(AXE, 3);
    EXPECT_EQ(ItemInfoWindow::SetShownItem(&item), 1);
    item.info.serial = 4;
    ASSERT_EQ(ItemInfoWindow::shownItemPointer, &ItemInfoWindow::shownItem);
    EXPECT_EQ(ItemInfoWindow::shownItem.info.serial, 3);
    ItemInfoWindow::SetShownItem(nullptr);
    EXPECT_EQ(ItemInfoWindow::shownItemPointer, nullptr);
    EXPECT_EQ(ItemInfoWindow::shownItem.info.code, 0u);
    EXPECT_EQ(ItemInfoWindow::CanShow(&item), 1);
    EXPECT_EQ(ItemInfoWindow::CanShow(nullptr), 1);
}

// A mask of several classes names the class of the last job sharing a bit with it. A mend: a job's
// own code names that job's class, where the shared bits named another for 29 of the 55 codes.
TEST_F(ItemInfoWindowTest, TheClassOfAMaskIsItsJobsOrThatOfTheLastJobSharingABit) {
    struct Case {
        int32_t mask;
        int classNumber;
    } cases[] = {
        {JOB_CODE_ARCHER, 3},
        {JOB_CODE_ARCHER | 0x20000000, 5}, // an archer's and an atalanta's bit: the later row's
        {0x1 | 0x8, 9}, // a mechanician's and an archer's: the last row sharing a bit is 0x5005
        {0x1, 2},       // the mechanician's own code, held by later codes too
        {0x5, 9},       // the assassin's, made of two others
        {0x50000, 10},  // the shaman's, made of the knight's and the priestess's
        {0x5005, 9},
        {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemInfoWindow::ClassOfMask(c.mask), c.classNumber) << std::hex << c.mask;
    // Every job's code names its own class; a mask that is no job's code, the last row sharing a bit.
    for (const sJOB_DATA& job : JobTable) {
        if (!job.jobCode) break;
        EXPECT_EQ(ItemInfoWindow::ClassOfMask(job.jobCode), job.classNumber) << job.name;
    }
    for (int32_t mask : {0x3, 0x7, 0x7FFFFFFF}) {
        int last = 0;
        for (const sJOB_DATA& job : JobTable) {
            if (!job.jobCode) break;
            if (job.jobCode & mask) last = job.classNumber;
        }
        EXPECT_EQ(ItemInfoWindow::ClassOfMask(mask), last) << std::hex << mask;
    }
}

TEST_F(ItemInfoWindowTest, ADefinitionIsTheFirstRowOfItsCode) {
    ItemDefTable[7].itemCode = ItemDefTable[3].itemCode;
    ItemDefTable[9].itemCode = 0;
    EXPECT_EQ(ItemInfoWindow::FindItemDef(ItemDefTable[3].itemCode), &ItemDefTable[3]) << "a code twice";
    // 0 finds an empty row of the table, not nothing.
    const sITEM* empty = ItemInfoWindow::FindItemDef(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->itemCode, 0u);
    EXPECT_LE(empty, &ItemDefTable[9]);
    EXPECT_EQ(ItemInfoWindow::FindItemDef(0xFFFFFFFFu), nullptr) << "past the last row";
}

TEST_F(ItemInfoWindowTest, EachStepTheHeldItemFollowsThePointer) {
    testing_support::ScopedValue<int> mouseX{MousePosX, 400}, mouseY{MousePosY, 300};
    HeldItem = Make(AXE, 5); // 44 x 88
    ItemInfoWindow::tooltipMode = ItemInfoWindow::socketViewShown = 1;
    ItemInfoWindow::Main();
    EXPECT_EQ(ItemInfoWindow::tooltipMode, 0);
    EXPECT_EQ(ItemInfoWindow::socketViewShown, 0);
    EXPECT_EQ(HeldItem.x, 400 - 22);
    EXPECT_EQ(HeldItem.y, 300 - 44);
    MessageBoxWindow::boxOpen = 1;
    MousePosX = 10;
    ItemInfoWindow::Main();
    EXPECT_EQ(HeldItem.x, 400 - 22) << "a box waits: the item stays";
    MessageBoxWindow::boxOpen = 0;
    pointer.SetStep(testing_support::InterfaceStep{"ItemInfoWindow"});
    pointer.RightClick(10, 10);
    EXPECT_EQ(ShopCursorMode, 0) << "an item is held";
    HeldItem.inUse = 0;
    pointer.RightClick(10, 10);
    EXPECT_EQ(ShopCursorMode, 1);
}

TEST_F(ItemInfoWindowTest, TheItemPickedForTheOwnShopFollowsThePointerUntilDroppedOrLetGo) {
    testing_support::ScopedBytes<sSHOP_REGISTER_ITEM> record{ShopRegisterItem};
    testing_support::ScopedValue<int> mouseX{MousePosX, 200}, mouseY{MousePosY, 150};
    ShopRegisterItem.item = Make(RUNE, 6); // 22 x 22
    struct Case {
        const char* what;
        int inUse, picking, x;
    } cases[] = {
        {"the button is down", 1, 1, 200 - 11},
        {"the button was let go: it still stands at the mouse", 1, 0, 200 - 11},
        {"nothing picked", 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShopRegisterItem.item.inUse = c.inUse;
        ShopRegisterItem.picking = c.picking;
        ShopRegisterItem.item.x = ShopRegisterItem.item.y = 5;
        ItemInfoWindow::Main();
        EXPECT_EQ(ShopRegisterItem.item.x, c.x);
        EXPECT_EQ(ShopRegisterItem.item.y, c.x == 5 ? 5 : 150 - 11);
    }
}

} // namespace
} // namespace items_test
