// The item grid: its accept and refuse rules, where items are placed (centred, first free cell, the
// cell under the pointer), taking them out into the hand or the bag with the weight and room
// checks, its events, its mouse buttons, the tooltip of the item pointed at, and the items given
// back when the grid is cleared.
#include "hub_input_fixture.h"
#include "widget_fixture.h"

#include "effects/particle_fixture.h"

#include "base/shell_state.h"
#include "interface/interface_services.h"
#include "interface/message_box.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "support/guards.h"
#include "units/unit.h"
#include "widgets/input_objects.h"
#include "widgets/item_box.h"
#include "widgets/item_info_box.h"
#include "widgets/relic.h"
#include "widgets/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// Builds a record that is in use, by default 44 x 66 pixels, which is 2 x 3 cells of 22 pixels.
// The code goes into both itemCode and info.code because the tests read the first on an emptied
// source and the second on records in the grid, the hand or the bag.
sITEM GridItem(uint32_t code, int w = 44, int h = 66) {
    sITEM item = {};
    item.itemCode = code;
    item.info.code = code;
    item.inUse = 1;
    item.pixelWidth = w;
    item.pixelHeight = h;
    // With the fixture's limit of 100, a carried weight of 95 plus this 5 just reaches the limit,
    // which is the edge the weight test works on.
    item.info.weight = 5;
    return item;
}

// Calls the grid's methods directly, without the hub's input path. The guards are members, so they
// are constructed before SetUp wipes the globals they are bound to.
class ItemBoxTest : public widget_test::WidgetFixture {
  protected:
    ScopedBytes<decltype(InventoryWindow::page1)> page1{InventoryWindow::page1};
    ScopedBytes<decltype(InventoryWindow::page2)> page2{InventoryWindow::page2};
    ScopedBytes<sITEM> held{HeldItem};
    ScopedBytes<decltype(EquipSlotTable)> equip{EquipSlotTable};
    ScopedBytes<decltype(MessageRows)> messageRows{MessageRows};
    ScopedBytes<decltype(ItemDefTable)> defs{ItemDefTable};
    ScopedBytes<sITEMINFO> tooltip{ItemInfoWindow::tooltipInfo};
    ScopedValue<int32_t> cursor{MouseCursorKind, 1};
    ScopedValue<int32_t> shownPage{InventoryWindow::shownPage, 0};
    ScopedValue<int32_t> inventoryOpen{InventoryWindow::isOpen, 0};
    ScopedValue<smUNITINFO*> info{PlayerInfo};
    // PlayerInfo points into this unit while a test runs, so it has to be a member rather than a
    // local of SetUp.
    smUNIT player{};
    std::vector<std::string> events;

    void SetUp() override {
        WidgetFixture::SetUp();
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(InventoryWindow::page2, 0, sizeof InventoryWindow::page2);
        std::memset(MessageRows, 0, sizeof MessageRows);
        // A zero itemIndex names no bag slot, since the index counts from one; after this nothing
        // is worn.
        std::memset(EquipSlotTable, 0, sizeof EquipSlotTable);
        HeldItem = {};
        PlayerInfo = &player.smCharInfo;
        player.smCharInfo.weightLimit = 100;
    }
    // The four events of a grid, each noting its name and the event item's code.
    void Listen(UI::ItemBox& grid) {
        // The inner function reads grid.eventItem when the event fires, not when it is registered,
        // so the note shows the item of that moment. It holds references to the grid and the
        // fixture, and both must outlive the events.
        auto note = [this, &grid](const char* name) {
            return UIEventRegistry::Register([this, &grid, name](const UIEventArgs&) {
                events.push_back(std::string(name) + ":" +
                                 (grid.eventItem ? std::to_string(grid.eventItem->info.code) : "none"));
            });
        };
        grid.refusedEvent = note("refused");
        grid.acceptedEvent = note("accepted");
        grid.placedEvent = note("placed");
        grid.removedEvent = note("removed");
    }
    // Counts by info.code among slots in use; without the inUse test the code left in an emptied
    // slot could be counted. The page passed in must have INVENTORY_PAGE_SLOTS records.
    static int CountIn(const sITEM* page, uint32_t code) {
        int n = 0;
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            if (page[i].inUse && page[i].info.code == code) ++n;
        return n;
    }
};

// A rule is group, type and value: group 1 accepts, group 2 refuses. Without rules an item passes;
// otherwise it needs a matching accept rule and no matching refuse rule. For 0x02010100, type 2
// compares the top byte, type 3 the top two bytes and type 1 the whole code.
TEST_F(ItemBoxTest, RulesAcceptWhatAnAcceptRuleMatchesAndNoRefuseRuleDoes) {
    InventoryWindow::page1[2] = GridItem(0x02010100);
    // The index counts from one, so 3 marks page1[2] as worn.
    EquipSlotTable[0].itemIndex = 3;
    // Has the same contents as the worn page1[2]. What tells the two apart for the worn rule is
    // which record is passed, not its code.
    sITEM loose = GridItem(0x02010100);
    sITEM quest = GridItem(0x07010100);
    quest.info.specialKind = 7;
    sITEM kindThree = GridItem(0x07020100);
    kindThree.info.specialKind = 3;
    sITEM aged = GridItem(0x01010100);
    aged.info.specialKind = 2;
    struct Case {
        const char* name;
        std::vector<UI::ItemBoxRule> rules;
        // A pointer to the record itself: a copy of page1[2] would no longer be the worn one.
        const sITEM* item;
        int accepted;
    } cases[] = {
        {"no rules take anything", {}, &loose, 1},
        {"only refuse rules take nothing", {{2, 1, 0x03010100}}, &loose, 0},
        {"same category", {{1, 2, 0x02000000}}, &loose, 1},
        {"another category", {{1, 2, 0x03000000}}, &loose, 0},
        {"same category and kind", {{1, 3, 0x02010000}}, &loose, 1},
        {"the code", {{1, 1, 0x02010100}}, &loose, 1},
        {"accepted then refused by code", {{1, 2, 0x02000000}, {2, 1, 0x02010100}}, &loose, 0},
        {"a quest item", {{1, 4, 0}}, &quest, 1},
        {"an item of kind 3", {{1, 4, 0}}, &kindThree, 1},
        {"not a quest item", {{1, 4, 0}}, &loose, 0},
        {"an aged item", {{1, 5, 0}}, &aged, 1},
        {"never", {{1, 6, 0}}, &loose, 0},
        {"worn", {{1, 7, 1}}, &InventoryWindow::page1[2], 1},
        {"not worn, asked worn", {{1, 7, 1}}, &loose, 0},
        {"not worn", {{1, 7, 0}}, &loose, 1},
        {"worn, asked not worn", {{1, 7, 0}}, &InventoryWindow::page1[2], 0},
        {"a seventh rule of another value", {{1, 7, 5}}, &loose, 0},
    };
    for (const Case& c : cases) {
        // AddRule adds to the rules already there, so each case needs a grid of its own.
        UI::ItemBox grid(0, 0, 4, 6);
        for (const UI::ItemBoxRule& r : c.rules)
            grid.AddRule(r.group, r.type, r.value);
        EXPECT_EQ(grid.CheckRules(c.item), c.accepted) << c.name;
    }
}

// A new grid has a capacity of 1 and centres its item: (4 x 22 - 44) / 2 = 22 and (6 x 22 - 66) /
// 2 = 33. The stored place counts from the grid's corner, so the origin of 100, 100 does not show
// in it.
TEST_F(ItemBoxTest, ASingleItemSitsCentredAndASecondIsNotTaken) {
    UI::ItemBox grid(0, 0, 4, 6);
    Listen(grid);
    sITEM first = GridItem(0x02010100);
    // The arguments after the item are the grid's screen origin and the drop point; a drop point
    // of 0, 0 means there is none.
    ASSERT_EQ(grid.PlaceItem(&first, 100, 100, 0, 0), 1);
    EXPECT_EQ(grid.items[0]->x, 22);
    EXPECT_EQ(grid.items[0]->y, 33);
    EXPECT_EQ(first.inUse, 0);
    EXPECT_EQ(first.itemCode, 0u) << "the source is emptied entirely";
    sITEM second = GridItem(0x02010200);
    EXPECT_EQ(grid.PlaceItem(&second, 100, 100, 0, 0), 0);
    EXPECT_EQ(second.inUse, 1);
    // The accepted event reports the rules, not the room: the second item fires it although the
    // full grid then leaves it with its owner, and no placed event follows.
    const std::vector<std::string> expected = {"accepted:" + std::to_string(0x02010100),
                                               "placed:" + std::to_string(0x02010100),
                                               "accepted:" + std::to_string(0x02010200)};
    EXPECT_EQ(events, expected);
}

TEST_F(ItemBoxTest, ItemsFillTheFirstFreeCellsRowByRow) {
    UI::ItemBox grid(0, 0, 4, 6);
    // A capacity above 1 changes from centring to searching for free cells. Ten is more than can
    // fit, so the cells set the limit here: four items of 2 x 3 cells use up the 24 cells.
    grid.capacity = 10;
    struct Spot {
        int x, y;
    } spots[] = {{0, 0}, {44, 0}, {0, 66}, {44, 66}};
    for (const Spot& s : spots) {
        sITEM item = GridItem(0x02010100);
        ASSERT_EQ(grid.PlaceItem(&item, 50, 60, 0, 0), 1);
        EXPECT_EQ(grid.items.back()->x, s.x);
        EXPECT_EQ(grid.items.back()->y, s.y);
        EXPECT_EQ(item.inUse, 0);
    }
    sITEM more = GridItem(0x02010100);
    EXPECT_EQ(grid.PlaceItem(&more, 50, 60, 0, 0), 0) << "the grid is full";
    // A single-cell item is turned away too, so no cell is left over between the large ones.
    sITEM small = GridItem(0x02010100, 22, 22);
    EXPECT_EQ(grid.PlaceItem(&small, 50, 60, 0, 0), 0);
}

TEST_F(ItemBoxTest, AnItemOnePixelWiderThanItsCellLeavesTheNextCellFree) {
    UI::ItemBox grid(0, 0, 4, 6);
    grid.capacity = 10;
    // The item covers pixel columns 0 to 22 and so reaches one pixel into the cell that starts at
    // 22. A strict overlap test would send the next item to x = 44.
    sITEM wide = GridItem(0x02010100, 23, 22);
    ASSERT_EQ(grid.PlaceItem(&wide, 50, 60, 0, 0), 1);
    sITEM next = GridItem(0x02010200, 22, 22);
    ASSERT_EQ(grid.PlaceItem(&next, 50, 60, 0, 0), 1);
    EXPECT_EQ(grid.items.back()->x, 22) << "the overlap test forgives the last pixel column";
    EXPECT_EQ(grid.items.back()->y, 0);
}

TEST_F(ItemBoxTest, ADropPointPlacesTheItemInTheCellUnderIt) {
    UI::ItemBox grid(0, 0, 4, 6);
    grid.capacity = 10;
    sITEM item = GridItem(0x02010100, 22, 22);
    // Measured from the origin 50, 60 the drop point is 70, 30. Whole cells of 22 give column 3
    // and row 1, so the item lands at 66, 22.
    ASSERT_EQ(grid.PlaceItem(&item, 50, 60, 50 + 70, 60 + 30), 1);
    EXPECT_EQ(grid.items.back()->x, 66);
    EXPECT_EQ(grid.items.back()->y, 22);
    // A drop on a taken cell fails outright; the grid does not fall back to the first free cell,
    // though many are free.
    sITEM again = GridItem(0x02010100, 22, 22);
    EXPECT_EQ(grid.PlaceItem(&again, 50, 60, 50 + 70, 60 + 30), 0) << "that cell is taken";
    // From column 3 the item would end at 66 + 44 = 110, past the grid's 88 pixels, and from row 4
    // at 88 + 66 = 154, past 132.
    sITEM large = GridItem(0x02010100, 44, 66);
    EXPECT_EQ(grid.PlaceItem(&large, 50, 60, 50 + 80, 60 + 100), 0) << "it would stick out of the grid";
}

// TakeItem measures the point from the origin it is given and does not add the grid's own 10, 10.
// With origin 0, 0 the centred item covers 22 to 65 across and 33 to 98 down, so 30, 40 hits it
// and 0, 0 misses.
TEST_F(ItemBoxTest, TakingOutChecksTheWeightAndTheRoomAndFiresTheRemovedEvent) {
    UI::ItemBox grid(10, 10, 4, 6);
    Listen(grid);
    sITEM item = GridItem(0x02010100);
    grid.PlaceItem(&item, 0, 0, 0, 0);
    events.clear();
    // 95 + 5 = 100 equals the limit and is already too heavy. The call still returns 1, so the
    // result does not tell whether an item left the grid; the tests look at the items instead.
    player.smCharInfo.weight = 95;
    EXPECT_EQ(grid.TakeItem(30, 40, 0, 0, 0), 1);
    EXPECT_EQ(MessageRows[1].open, 1) << "too heavy";
    EXPECT_EQ(grid.items.size(), 1u);
    EXPECT_TRUE(events.empty());

    player.smCharInfo.weight = 0;
    EXPECT_EQ(grid.TakeItem(0, 0, 0, 0, 0), 1) << "a point beside the item takes nothing";
    EXPECT_EQ(grid.items.size(), 1u);
    // Starts from a value that is neither 0 nor 1, so the change to 0 on taking the item into the
    // hand can be seen.
    MouseCursorKind = 5;
    EXPECT_EQ(grid.TakeItem(30, 40, 0, 0, 0), 1);
    EXPECT_TRUE(grid.items.empty());
    EXPECT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(HeldItem.info.code, 0x02010100u);
    EXPECT_EQ(MouseCursorKind, 0);
    EXPECT_EQ(events, std::vector<std::string>{"removed:" + std::to_string(0x02010100)});

    // Empties the hand, so that the last check can show the bag route leaving it alone.
    HeldItem.inUse = 0;
    sITEM next = GridItem(0x02010300);
    grid.PlaceItem(&next, 0, 0, 0, 0);
    // A last argument of 1 sends the item to the bag instead of the hand.
    EXPECT_EQ(grid.TakeItem(30, 40, 0, 0, 1), 1);
    EXPECT_TRUE(grid.items.empty());
    EXPECT_EQ(CountIn(InventoryWindow::page1, 0x02010300), 1);
    EXPECT_EQ(HeldItem.inUse, 0);
}

// A bag full of items has no room: message 0, and the item stays in the grid.
TEST_F(ItemBoxTest, TakingOutIntoAFullBagShowsTheNoRoomMessage) {
    UI::ItemBox grid(0, 0, 4, 6);
    sITEM item = GridItem(0x02010300);
    grid.PlaceItem(&item, 0, 0, 0, 0);
    // Setting inUse is enough to take up the room; the slots' codes and sizes stay zero.
    for (sITEM& slot : InventoryWindow::page1)
        slot.inUse = 1;
    EXPECT_EQ(grid.TakeItem(30, 40, 0, 0, 1), 1);
    EXPECT_EQ(MessageRows[0].open, 1);
    EXPECT_EQ(grid.items.size(), 1u);
}

// A potion stack passes the grid's weight check by its weight, but the bag weighs it by its count
// and refuses it: the item stays in the grid rather than being freed (mend).
TEST_F(ItemBoxTest, AnItemTheBagRefusesAfterTheChecksStaysInTheGrid) {
    UI::ItemBox grid(0, 0, 4, 6);
    Listen(grid);
    sITEM potion = GridItem(0x04010100, 22, 22);
    potion.info.weight = 1;
    // By its weight the stack counts 1, below the limit of 40 set further down; by its count it is
    // 50, above it. That lets the grid's check pass and the bag's fail.
    potion.info.count = 50;
    grid.PlaceItem(&potion, 0, 0, 0, 0);
    events.clear();
    player.smCharInfo.weightLimit = 40;
    // The 22 x 22 potion is centred at 33, 55, so 44, 66 is its middle.
    EXPECT_EQ(grid.TakeItem(44, 66, 0, 0, 1), 1);
    ASSERT_EQ(grid.items.size(), 1u);
    // The record has to be in use again after the refusal, or the item would sit in the grid as an
    // empty entry.
    EXPECT_EQ(grid.items[0]->inUse, 1);
    EXPECT_EQ(CountIn(InventoryWindow::page1, 0x04010100), 0);
    EXPECT_TRUE(events.empty());
}

// The removed event's handler still finds the item in the grid, flagged out of use; it is freed
// after the handler, even when the handler emptied the grid itself.
TEST_F(ItemBoxTest, TheRemovedEventSeesTheItemStillInTheGrid) {
    // With room for four, the two items lie side by side at x = 0 and x = 44, so the points 10, 10
    // and 54, 10 choose between them.
    UI::ItemBox grid(0, 0, 4, 6);
    grid.capacity = 4;
    for (uint32_t code : {0x02010100u, 0x02010200u}) {
        sITEM item = GridItem(code);
        grid.PlaceItem(&item, 0, 0, 0, 0);
    }
    std::vector<std::string> seen;
    bool clear = false;
    grid.removedEvent = UIEventRegistry::Register([&](const UIEventArgs&) {
        // Notes the number of items and the in-use flag at the time of the event: "2:0" means the
        // item is still counted but already flagged out.
        seen.push_back(std::to_string(grid.items.size()) + ":" + std::to_string(grid.eventItem->inUse));
        // Empties the list while TakeItem is still at work on it, so TakeItem cannot rely on its
        // place in the list after the event.
        if (clear) grid.ClearItems();
    });
    grid.TakeItem(10, 10, 0, 0, 0);
    EXPECT_EQ(seen, std::vector<std::string>{"2:0"});
    EXPECT_EQ(grid.eventItem, nullptr) << "the freed record is not left behind in the event item (mend)";
    ASSERT_EQ(grid.items.size(), 1u);
    EXPECT_EQ(grid.items[0]->info.code, 0x02010200u);
    HeldItem = {};
    clear = true;
    grid.TakeItem(54, 10, 0, 0, 0);
    EXPECT_TRUE(grid.items.empty());
    // The hand has its own copy, which outlives the clearing of the grid by the handler.
    EXPECT_EQ(HeldItem.info.code, 0x02010200u);
}

// The grid covers 10 to 97 across and 20 to 151 down. Kind 1 places the held item or takes one
// into the hand, kind 3 takes one into the bag, and kind 2 is passed on with 0. A result of 1
// means the click was used up, even when nothing moved.
TEST_F(ItemBoxTest, MouseButtonsPlaceTheHeldItemOrTakeOneOut) {
    UI::ItemBox grid(10, 20, 4, 6);
    grid.capacity = 4;
    CMouse& mouse = *hub->mouse;
    mouse.kind = 1;
    mouse.x = 40;
    mouse.y = 50;
    EXPECT_EQ(grid.OnMouseButton(&mouse, 0, 0, kWidth, kHeight, 0, 0), 1)
        << "an empty cell still takes the click";
    HeldItem = GridItem(0x02010100);
    EXPECT_EQ(grid.OnMouseButton(&mouse, 0, 0, kWidth, kHeight, 0, 0), 1);
    EXPECT_EQ(grid.items.size(), 1u);
    EXPECT_EQ(HeldItem.inUse, 0);
    EXPECT_EQ(MouseCursorKind, 1);
    mouse.x = 200;
    EXPECT_EQ(grid.OnMouseButton(&mouse, 0, 0, kWidth, kHeight, 0, 0), 0) << "outside the grid";
    // The lock is tested with the pointer back over the item, so the 0 comes from the lock and not
    // from the place.
    grid.locked = 1;
    mouse.x = 40;
    EXPECT_EQ(grid.OnMouseButton(&mouse, 0, 0, kWidth, kHeight, 0, 0), 0) << "locked";
    grid.locked = 0;
    mouse.kind = 3;
    EXPECT_EQ(grid.OnMouseButton(&mouse, 0, 0, kWidth, kHeight, 0, 0), 1);
    EXPECT_TRUE(grid.items.empty()) << "the right button takes it into the bag";
    EXPECT_EQ(CountIn(InventoryWindow::page1, 0x02010100), 1);
    mouse.kind = 2;
    EXPECT_EQ(grid.OnMouseButton(&mouse, 0, 0, kWidth, kHeight, 0, 0), 0);
}

// Clearing frees the grid's records and gives nothing back: the owner, told of every placed and
// removed item, does that.
TEST_F(ItemBoxTest, ClearingOrReleasingTheGridFreesItsItems) {
    UI::ItemBox grid(0, 0, 4, 6);
    grid.capacity = 4;
    for (uint32_t code : {0x02010100u, 0x02010200u}) {
        sITEM item = GridItem(code);
        grid.PlaceItem(&item, 0, 0, 0, 0);
    }
    grid.ClearItems();
    EXPECT_TRUE(grid.items.empty());
    EXPECT_EQ(CountIn(InventoryWindow::page1, 0x02010100), 0);
    EXPECT_EQ(HeldItem.inUse, 0);

    sITEM item = GridItem(0x02010300);
    grid.PlaceItem(&item, 0, 0, 0, 0);
    // An accept rule of type 6 matches nothing, so it is added after the item has been placed.
    grid.AddRule(1, 6, 0);
    // Moved away from the defaults so that the reset to 4 x 6 by Release can be seen; the capacity
    // of 4 set above serves the same end.
    grid.columns = 2;
    grid.rows = 3;
    grid.Release();
    EXPECT_TRUE(grid.items.empty());
    EXPECT_EQ(CountIn(InventoryWindow::page1, 0x02010300), 0);
    EXPECT_TRUE(grid.rules.empty());
    EXPECT_EQ(grid.capacity, 1);
    EXPECT_EQ(grid.columns, 4);
    EXPECT_EQ(grid.rows, 6);
}

TEST_F(ItemBoxTest, TheItemUnderThePointerShowsItsTooltip) {
    UI::ItemBox grid(10, 20, 4, 6);
    sITEM item = GridItem(0x02010100);
    std::strcpy(item.info.name, "Grid Shield");
    grid.PlaceItem(&item, 0, 0, 0, 0);
    hub->mouse->x = 5;
    hub->mouse->y = 5;
    grid.Render(0, 0, kWidth, kHeight, 0, 0);
    EXPECT_EQ(ItemInfoWindow::tooltipInfo.code, 0u);
    // Grid place plus item place plus 5 pixels: a point just inside the centred item's corner.
    hub->mouse->x = 10 + 22 + 5;
    hub->mouse->y = 20 + 33 + 5;
    grid.Render(0, 0, kWidth, kHeight, 0, 0);
    EXPECT_EQ(ItemInfoWindow::tooltipInfo.code, 0x02010100u);
    EXPECT_EQ(hub->itemInfoBox->item.x, 10 + 22) << "the tooltip has the item's screen position";
    EXPECT_EQ(grid.items[0]->x, 22) << "and the grid keeps its own";
}

// A grid in a window of the hub, worked with the player's pointer: every press comes through the
// game window's messages and the hub's step, with the pointer moved over the grid first.
class ItemBoxInputTest : public widget_test::HubInputFixture {
  protected:
    // The window's place on the screen and the grid's place in the window. Their sums, LEFT = 110
    // and TOP = 100, are the grid's corner in the screen coordinates the clicks use.
    static constexpr int WINDOW_X = 100, WINDOW_Y = 80, GRID_X = 10, GRID_Y = 20;
    static constexpr int LEFT = WINDOW_X + GRID_X, TOP = WINDOW_Y + GRID_Y;
    ScopedBytes<decltype(InventoryWindow::page1)> page1{InventoryWindow::page1};
    ScopedBytes<decltype(InventoryWindow::page2)> page2{InventoryWindow::page2};
    ScopedBytes<sITEM> held{HeldItem};
    ScopedBytes<decltype(EquipSlotTable)> equip{EquipSlotTable};
    ScopedBytes<decltype(MessageRows)> messageRows{MessageRows};
    ScopedBytes<sITEMINFO> tooltip{ItemInfoWindow::tooltipInfo};
    ScopedValue<int32_t> tooltipMode{ItemInfoWindow::tooltipMode, 0};
    ScopedValue<int32_t> cursor{MouseCursorKind, 1};
    ScopedValue<int32_t> inventoryOpen{InventoryWindow::isOpen, 0};
    ScopedValue<smUNITINFO*> info{PlayerInfo};
    particle_test::ScopedImageMaterials images{16};
    smUNIT player{};
    std::shared_ptr<UI::Window> window;
    std::shared_ptr<UI::ItemBox> grid;

    void SetUp() override {
        HubInputFixture::SetUp();
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(InventoryWindow::page2, 0, sizeof InventoryWindow::page2);
        std::memset(MessageRows, 0, sizeof MessageRows);
        std::memset(EquipSlotTable, 0, sizeof EquipSlotTable);
        HeldItem = {};
        PlayerInfo = &player.smCharInfo;
        player.smCharInfo.weightLimit = 100;
        window = std::make_shared<UI::Window>(WINDOW_X, WINDOW_Y, 200, 200);
        window->opaque = 0;
        grid = std::make_shared<UI::ItemBox>(GRID_X, GRID_Y, 4, 6);
        // Above 1, so items go to cells from the top left corner instead of the centre, and the
        // tests can count places from LEFT and TOP.
        grid->capacity = 4;
        window->AddElement(grid);
        // The hub reaches the window through its relic panel; without this no press or frame would
        // get to the grid.
        world->hub->relic->window->window = window;
    }
    void TearDown() override {
        // Resetting the pointers need not destroy the window, because the relic panel was given it
        // too, so it is released explicitly and before the base fixture takes its world down.
        window->Release();
        window.reset();
        grid.reset();
        HubInputFixture::TearDown();
    }
    static int CountIn(const sITEM* page, uint32_t code) {
        int n = 0;
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            if (page[i].inUse && page[i].info.code == code) ++n;
        return n;
    }
};

TEST_F(ItemBoxInputTest, ALeftClickPlacesTheHeldItemAndASecondTakesItBack) {
    Click(LEFT + 5, TOP + 5);
    EXPECT_TRUE(grid->items.empty()) << "a click with nothing held on an empty cell takes nothing out";
    HeldItem = GridItem(0x02010100);
    // The pointer is at 5, 5 in the grid but the item goes to 0, 0: without dropAtPointer a click
    // fills the first free cell.
    Click(LEFT + 5, TOP + 5);
    ASSERT_EQ(grid->items.size(), 1u);
    EXPECT_EQ(grid->items[0]->x, 0);
    EXPECT_EQ(grid->items[0]->y, 0);
    EXPECT_EQ(HeldItem.inUse, 0);
    EXPECT_EQ(MouseCursorKind, 1);
    Click(LEFT + 20, TOP + 30);
    EXPECT_TRUE(grid->items.empty());
    EXPECT_EQ(HeldItem.inUse, 1) << "taken into the hand";
    EXPECT_EQ(HeldItem.info.code, 0x02010100u);
    EXPECT_EQ(MouseCursorKind, 0);
}

TEST_F(ItemBoxInputTest, ADropAtThePointerPlacesTheItemInTheCellUnderIt) {
    // Passes the pointer on as the drop point: 70 / 22 gives column 3 and 30 / 22 row 1, hence 66,
    // 22.
    grid->dropAtPointer = 1;
    HeldItem = GridItem(0x02010100, 22, 22);
    Click(LEFT + 70, TOP + 30);
    ASSERT_EQ(grid->items.size(), 1u);
    EXPECT_EQ(grid->items[0]->x, 66);
    EXPECT_EQ(grid->items[0]->y, 22);
}

TEST_F(ItemBoxInputTest, PressesOutsideTheGridOrOnALockedGridPlaceNothing) {
    // The first two points lie just outside: the grid starts at LEFT, and its last pixel row is
    // TOP + 131. The third point is inside, so there the lock alone turns the item away.
    const struct {
        const char* what;
        int x, y, locked;
    } cases[] = {
        {"left of the grid", LEFT - 1, TOP + 5, 0},
        {"below the grid", LEFT + 5, TOP + 6 * 22 + 1, 0},
        {"a locked grid", LEFT + 5, TOP + 5, 1},
    };
    for (const auto& c : cases) {
        grid->locked = c.locked;
        HeldItem = GridItem(0x02010100);
        Click(c.x, c.y);
        EXPECT_TRUE(grid->items.empty()) << c.what;
        EXPECT_EQ(HeldItem.inUse, 1) << c.what;
    }
}

TEST_F(ItemBoxInputTest, ARightClickTakesTheItemIntoTheBag) {
    HeldItem = GridItem(0x02010100);
    Click(LEFT + 5, TOP + 5);
    ASSERT_EQ(grid->items.size(), 1u);
    pointer.RightClick(LEFT + 20, TOP + 30);
    EXPECT_TRUE(grid->items.empty());
    EXPECT_EQ(CountIn(InventoryWindow::page1, 0x02010100), 1);
    EXPECT_EQ(HeldItem.inUse, 0);
}

// A right click over a bag item puts it in the grid. In a 1024 x 768 window the bag is drawn 168
// pixels lower than its 800 x 600 places: the item is found where it is drawn, and nothing at its
// 800 x 600 place, where the world shows.
TEST_F(ItemBoxInputTest, ARightClickOverABagItemWhereItIsDrawnPutsItInTheGrid) {
    const int itemX = 300, itemY = 450; // its place in the 800 x 600 layout
    // The two heights give a shift of 0 and of 168 pixels. The bag item is written anew in each
    // turn, because the click of the turn before moved it into the grid.
    for (const int height : {600, 768}) {
        testing_support::ScopedValue<int> width{WinSizeX, height == 600 ? 800 : 1024};
        testing_support::ScopedValue<int> tall{WinSizeY, height};
        const int lower = height - 600;
        InventoryWindow::isOpen = 1;
        sITEM& bagged = InventoryWindow::page1[0];
        bagged = GridItem(0x02010100, 22, 22);
        bagged.x = itemX;
        bagged.y = itemY;
        // At 600 the two places are the same point, so the click that must find nothing makes
        // sense in the taller window alone.
        if (lower) {
            pointer.RightClick(itemX + 11, itemY + 11);
            EXPECT_TRUE(grid->items.empty()) << "at the 800 x 600 place of a window " << height << " tall";
            // Keeps a failure of the check above from adding to the count below.
            grid->items.clear();
        }
        pointer.RightClick(itemX + 11, itemY + 11 + lower);
        EXPECT_EQ(grid->items.size(), 1u) << "where it is drawn in a window " << height << " tall";
        grid->items.clear();
    }
}

// The grid's items are drawn at their places in the grid, in their size; the one under the pointer
// fills the tooltip.
TEST_F(ItemBoxInputTest, TheItemsAreDrawnAtTheirPlacesAndThePointedOneShowsItsTooltip) {
    // Takes up the first image number, so that the icon's number is above 0, as the next check
    // demands.
    RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
    const int icon = RegisterImage("icon.bmp", nullptr, 0, 0, 0, 4);
    ASSERT_GT(icon, 0);
    sITEM item = GridItem(0x02010100, 44, 66);
    item.image = static_cast<uint32_t>(icon);
    ASSERT_EQ(grid->PlaceItem(&item, LEFT, TOP, 0, 0), 1);
    sITEM second = GridItem(0x02010200, 22, 22);
    second.image = static_cast<uint32_t>(icon);
    ASSERT_EQ(grid->PlaceItem(&second, LEFT, TOP, 0, 0), 1);
    ASSERT_EQ(grid->items[1]->x, 44);
    // Beyond the window's right edge, so the first frame is drawn with nothing pointed at.
    pointer.MoveTo(LEFT + 200, TOP + 150);
    DrawFrame("item_box.png");
    // The grid is 88 pixels wide, so this point lies beside it and gives the colour to compare
    // against.
    const uint32_t background = world->Pixel(LEFT + 100, TOP + 100);
    auto lit = [&](int x, int y, int w, int h) {
        return world->Count(x, y, w, h, [background](uint32_t p) { return p != background; });
    };
    // The counts equal the full areas, so the pictures are stretched to the item's size; the two
    // empty areas below show that they do not spill over.
    EXPECT_EQ(lit(LEFT, TOP, 44, 66), 44 * 66);
    EXPECT_EQ(lit(LEFT + 44, TOP, 22, 22), 22 * 22);
    EXPECT_EQ(lit(LEFT + 44, TOP + 22, 44, 44), 0) << "nothing beside and below the second item";
    EXPECT_EQ(lit(LEFT, TOP + 66, 88, 66), 0);
    EXPECT_EQ(ItemInfoWindow::tooltipInfo.code, 0u);
    pointer.MoveTo(LEFT + 50, TOP + 10);
    DrawFrame("item_box_pointed.png");
    EXPECT_EQ(ItemInfoWindow::tooltipInfo.code, 0x02010200u);
    EXPECT_EQ(world->hub->itemInfoBox->item.x, LEFT + 44) << "the tooltip has the item's screen position";
    EXPECT_EQ(grid->items[1]->x, 44) << "and the grid keeps its own";
}

} // namespace
