// The inventory window driven as the interface drives it: the mouse position of the frame, the
// left button and the keys; what ends on the mouse, on the pages, on the belt and worn.
#include "items_fixture.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "engine/model.h"
#include "items/box_item_links.h"
#include "items/inventory_window.h"
#include "items/stat_bonus.h"
#include "support/stat_recalc_guard.h"
#include "win32.h"

#include <memory>

namespace items_test {
namespace {

class WindowTest : public ItemsTest {
  protected:
    testing_support::StatRecalcGuard stats;
    ScopedBytes<sINVENTORY_WINDOW_STATE> window{InventoryWindowState};
    ScopedValue<int> mouseX{FrameMouseX, -100};
    ScopedValue<int> mouseY{FrameMouseY, -100};
    ScopedBytes<decltype(KeyDownTable)> keys{KeyDownTable};
    ScopedValue<sUSING_ITEM*> using_{PlayerUsingItem, nullptr};
    ScopedBytes<sSHOP_REGISTER_ITEM> register_{ShopRegisterItem};
    ScopedBytes<decltype(PersonalShopWindow::prices)> prices{PersonalShopWindow::prices};

    void SetUp() override {
        ItemsTest::SetUp();
        InventoryWindowState = {};
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        InventoryWindow::ApplyClassTable();
        // The held item follows the pointer (the item window's step) over the inventory.
        pointer.SetStep(
            testing_support::InterfaceStep{"MessageBoxWindow", "ItemInfoWindow", "InventoryWindow"});
    }
    void Click(int x, int y) { pointer.Click(x, y); }
    // The held item put down with its top left corner at (x, y).
    void DropAt(int x, int y) { Click(x + HeldItem.pixelWidth / 2, y + HeldItem.pixelHeight / 2); }
    static sITEM Iconed(const sITEM& item) {
        sITEM copy = item;
        copy.image = 1;
        return copy;
    }
};

TEST_F(WindowTest, AnItemIsHitOnlyStrictlyInsideIt) {
    Put(0, Make(AXE), 100, 450); // 44 x 88
    struct Case {
        int x, y;
        int slot;
    } cases[] = {
        {100, 480, -1}, {101, 480, 0}, {143, 480, 0}, {144, 480, -1},
        {120, 450, -1}, {120, 451, 0}, {120, 537, 0}, {120, 538, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InventorySlotAt(c.x, c.y), c.slot) << c.x << "," << c.y;
}

TEST_F(WindowTest, AnItemIsPickedUpAndPutDownInTheBag) {
    Put(0, Iconed(Make(AXE, 10)), 23, 436);
    Click(40, 470);
    ASSERT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(HeldItem.info.serial, 10);
    EXPECT_EQ(InventoryWindow::page1[0].inUse, 0);
    DropAt(23 + 5 * BAG_CELL, 436);
    EXPECT_EQ(HeldItem.inUse, 0);
    const sITEM* placed = BySerial(10);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->x, 23 + 5 * BAG_CELL);
    EXPECT_EQ(placed->y, 436);
}

// The notice itself, on the Data link, is tested with the item-use actions
// (tests/items/item_use_actions_test.cpp); here the take flag that lets it go out once.
TEST_F(WindowTest, AnItemOutOfTheOpenWarehouseIsReportedOnceWhenItLands) {
    ScopedValue<int> open{WarehouseWindow::isOpen};
    ScopedValue<int> taken{WarehouseWindow::fromWarehouse};
    struct Case {
        const char* what;
        int open, fromWarehouse;
        int flagAfter;
    };
    const Case cases[] = {
        {"taken from the open warehouse", 1, 1, 0},
        {"from the bag while the warehouse is open", 1, 0, 0},
        {"warehouse closed", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WarehouseWindow::isOpen = c.open;
        WarehouseWindow::fromWarehouse = c.fromWarehouse;
        HeldItem = Iconed(Make(AXE, 40));
        DropAt(23 + 5 * BAG_CELL, 436);
        ASSERT_EQ(HeldItem.inUse, 0) << "placed";
        EXPECT_EQ(WarehouseWindow::fromWarehouse, c.flagAfter);
        if (sITEM* placed = BySerial(40)) FreeCarriedItem(placed);
    }
}

TEST_F(WindowTest, AHeldItemCoveringTwoBagItemsStaysOnTheMouse) {
    Put(0, Make(RING, 20), 23 + 4 * BAG_CELL, 436);
    Put(1, Make(RING, 21), 23 + 4 * BAG_CELL, 436 + BAG_CELL);
    HeldItem = Make(AXE, 22);
    DropAt(23 + 4 * BAG_CELL, 436);
    EXPECT_EQ(InventoryWindowState.dropArea, DROP_REFUSED);
    EXPECT_EQ(HeldItem.inUse, 1) << "not placed, not lost";
    EXPECT_EQ(InUse(InventoryWindow::page1), 2);
}

TEST_F(WindowTest, AWeaponIsWornAndATwoHandedOneTakesBothHands) {
    HeldItem = Make(AXE, 30);
    const int32_t* right = EquipSlotTable[0].rect;
    DropAt(right[0] + 10, right[1] + 10);
    ASSERT_NE(WornItem(1), nullptr);
    EXPECT_EQ(WornItem(1)->info.serial, 30);
    EXPECT_EQ(HeldItem.inUse, 0);
    // A shield in the other hand, then a two-handed claw onto the axe: the axe comes onto the
    // mouse, the shield goes to the bag and the claw holds both hands.
    Put(5, Make(SHIELD, 31), EquipSlotTable[1].rect[0] + 10, EquipSlotTable[1].rect[1] + 20, 2);
    HeldItem = Make(CLAW, 32);
    DropAt(right[0] + 10, right[1] + 20);
    ASSERT_NE(WornItem(1), nullptr);
    EXPECT_EQ(WornItem(1)->info.serial, 32);
    ASSERT_NE(WornItem(2), nullptr);
    EXPECT_EQ(WornItem(2)->info.serial, 0) << "the claw's left-hand copy";
    EXPECT_EQ(HeldItem.info.serial, 30);
    const sITEM* shield = BySerial(31);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->equipPos, 0) << "in the bag";
}

TEST_F(WindowTest, PickingUpAWornTwoHandedWeaponTakesItsModelOffTheHand) {
    HeldItem = Iconed(Make(CLAW, 40));
    const int32_t* right = EquipSlotTable[0].rect;
    DropAt(right[0] + 10, right[1] + 20);
    ASSERT_NE(WornItem(1), nullptr);
    ASSERT_NE(WornItem(2), nullptr) << "the left-hand copy";
    // The player's right hand shows the claw.
    auto unit = std::make_unique<smUNIT>();
    smMESH bone{};
    unit->smCharInfo.kind = UNIT_KIND_PLAYER;
    unit->smCharInfo.classCode = 1;
    unit->rightHand.bone = &bone;
    unit->rightHand.itemCode = static_cast<int>(CLAW);
    PlayerUnit = unit.get();
    Click((right[0] + right[2]) / 2, (right[1] + right[3]) / 2);
    PlayerUnit = nullptr;
    EXPECT_EQ(HeldItem.info.serial, 40);
    EXPECT_EQ(WornItem(1), nullptr);
    EXPECT_EQ(WornItem(2), nullptr);
    EXPECT_EQ(unit->rightHand.itemCode, 0) << "the model left the hand";
}

TEST_F(WindowTest, ShiftAndABeltKeyFillTheBeltFromTheStackUnderTheMouse) {
    WearPotionStorage(20);
    InventoryWindow::RecalcCharacterStats(0);
    ASSERT_EQ(player.potionCapacity, 20);
    struct Case {
        int beltBefore; // -1 empty
        int stack;
        int beltAfter, stackAfter; // -1: the stack is gone
    } cases[] = {{18, 5, 20, 3}, {-1, 30, 20, 10}, {-1, 7, 7, -1}, {20, 4, 20, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beltBefore);
        while (sITEM* belt = WornItem(11))
            FreeCarriedItem(belt);
        InventoryWindow::page1[41] = {};
        if (c.beltBefore >= 0) Put(40, Potion(LIFE_POTION, c.beltBefore, 50), 500, 567, 11);
        sITEM& stack = Put(41, Potion(LIFE_POTION, c.stack, 51), 23, 436);
        HoveredItemSlot = 42;
        KeyDownTable[VK_SHIFT] = 1;
        InventoryWindow::KeyDown('1');
        KeyDownTable[VK_SHIFT] = 0;
        ASSERT_NE(WornItem(11), nullptr);
        EXPECT_EQ(WornItem(11)->info.count, c.beltAfter);
        if (c.stackAfter < 0) {
            EXPECT_EQ(stack.inUse, 0);
        } else {
            EXPECT_EQ(stack.info.count, c.stackAfter);
        }
    }
}

// Under the pointer, an item of the bag is hovered (its box shown) only while the bag is open; a
// belt potion, which stays on the screen, always.
TEST_F(WindowTest, AClosedBagsItemsAreNotHovered) {
    const sITEM& axe = Put(0, Iconed(Make(AXE, 70)), BagOriginX, BagOriginY);
    const sITEM& belt = Put(1, Iconed(Potion(LIFE_POTION, 3, 71)), 500, 567, 11);
    struct Case {
        int open;
        const sITEM* item;
        int hovered;
    } cases[] = {{1, &axe, 1}, {0, &axe, 0}, {1, &belt, 2}, {0, &belt, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.open << ", slot " << (c.item == &axe ? 0 : 1));
        InventoryWindow::isOpen = c.open;
        pointer.MoveTo(c.item->x + c.item->pixelWidth / 2, c.item->y + c.item->pixelHeight / 2);
        EXPECT_EQ(HoveredItemSlot, c.hovered);
        EXPECT_EQ(InventoryWindowState.dropArea == DROP_HOVER, c.hovered != 0);
    }
}

TEST_F(WindowTest, AWornItemIsNotTakenOffWhileOverweight) {
    Put(0, Iconed(Make(ARMOUR, 60)), 655, 440, 3);
    player.weightLimit = 100;
    player.weight = 101;
    ASSERT_EQ(PickUpItem(680, 490, 1), 1);
    EXPECT_EQ(OpenMessage(), 1);
    EXPECT_EQ(HeldItem.inUse, 0);
    EXPECT_EQ(WornItem(3), &InventoryWindow::page1[0]);
}

// The pointer finds each button of the panel strictly inside its rectangle, never on an edge;
// the weapon set buttons are not found in the costume view.
TEST_F(WindowTest, EachButtonIsFoundStrictlyInsideItsRectangle) {
    ScopedValue<int32_t> costume{InventoryWindow::costumeView, 0};
    const struct {
        int left, top, right, bottom;
    } buttons[] = {
        {26, 572, 48, 591},   {48, 572, 70, 591},   {519, 514, 538, 533}, {541, 514, 560, 533},
        {266, 572, 288, 591}, {302, 467, 321, 486}, {120, 572, 140, 591}, {70, 572, 92, 591},
        {98, 572, 120, 591},  {497, 514, 516, 533}, {525, 535, 555, 552},
    };
    for (int b = 0; b < 11; ++b) {
        const auto& r = buttons[b];
        const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
        const struct {
            int x, y;
            bool found;
        } points[] = {
            {r.left + 1, r.top + 1, true}, {r.right - 1, r.bottom - 1, true},
            {r.left, midY, false},         {r.right, midY, false},
            {midX, r.top, false},          {midX, r.bottom, false},
        };
        for (const auto& p : points) {
            pointer.MoveTo(p.x, p.y);
            EXPECT_EQ(InventoryWindowState.hoveredButton == b + 1, p.found)
                << "button " << b + 1 << " at " << p.x << "," << p.y;
        }
    }
    InventoryWindow::costumeView = 1;
    for (int b : {2, 3}) {
        pointer.MoveTo(buttons[b].left + 1, buttons[b].top + 1);
        EXPECT_EQ(InventoryWindowState.hoveredButton, 0) << "button " << b + 1 << " in the costume view";
    }
}

// In a 1024 x 768 window the panel is drawn 168 pixels lower: its close button answers where it is
// drawn, and nothing of it answers at its 800 x 600 place, which shows the world there.
TEST_F(WindowTest, InALargerWindowTheCloseButtonAnswersWhereItIsDrawn) {
    ScopedValue<int> width{WinSizeX, 1024};
    ScopedValue<int> height{WinSizeY, 768};
    InventoryWindow::isOpen = 1;
    pointer.MoveTo(277, 581 + 168);
    EXPECT_EQ(InventoryWindowState.hoveredButton, 5);
    pointer.MoveTo(277, 581);
    EXPECT_EQ(InventoryWindowState.hoveredButton, 0);
    pointer.Click(277, 581 + 168);
    EXPECT_EQ(InventoryWindow::isOpen, 0);
}

TEST_F(WindowTest, ThePageAndWeaponSetButtonsAndTheSwapLock) {
    const int32_t* page2 = InventoryButtons[1];
    Click(page2[0] + 5, page2[1] + 5);
    EXPECT_EQ(InventoryWindow::shownPage, 1);
    EXPECT_GT(InventoryWindow::swapLock, 0);
    // Within the lock a held item is not put down.
    HeldItem = Make(RING, 70);
    DropAt(23, 436);
    EXPECT_EQ(HeldItem.inUse, 1);
    HeldItem = sITEM{};
    const int32_t* set2 = InventoryButtons[3];
    Click(set2[0] + 5, set2[1] + 5);
    EXPECT_EQ(InventoryWindow::weaponSet, 1) << "swapped by the step's update after the press";
    // In the costume view the set buttons do nothing.
    InventoryWindow::costumeView = 1;
    const int32_t* set1 = InventoryButtons[2];
    Click(set1[0] + 5, set1[1] + 5);
    pointer.Step();
    EXPECT_EQ(InventoryWindow::weaponSet, 1);
}

TEST_F(WindowTest, TheCostumeViewPicksTheCostumeOnTheBodyRectangle) {
    const int32_t* body = EquipSlotTable[2].rect;
    Put(0, Iconed(Make(ARMOUR, 80)), body[0], body[1], 3);
    Put(1, Iconed(Make(ROBE, 81)), body[0], body[1], 14);
    struct Case {
        int view;
        int32_t serial;
    } cases[] = {{1, 81}, {0, 80}};
    for (const Case& c : cases) {
        InventoryWindow::costumeView = c.view;
        const int slot = InventorySlotAt(body[0] + 20, body[1] + 20);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(InventoryWindow::page1[slot].info.serial, c.serial) << "view " << c.view;
    }
}

// The step's counters: each lock ends after its own number of steps, the hold lock follows the
// held item, the orb glow turns a frame every 9 steps and the laid puzzle's glow runs 0..82 and back.
TEST_F(WindowTest, TheStepCountsDownTheLocksAndTurnsTheGlows) {
    ScopedValue<int32_t> puzzle{PuzzleComplete, 0};
    ScopedValue<int32_t> swap{InventoryWindow::swapLock, 0};
    sINVENTORY_WINDOW_STATE& s = InventoryWindowState;
    s.summonLock = 70;
    s.useQueued = 50;
    s.giftLock = 140;
    InventoryWindow::swapLock = 70;
    struct Case {
        const char* what;
        const int32_t* lock;
        int steps;
    } cases[] = {
        {"use queued", &s.useQueued, 50},
        {"summon", &s.summonLock, 70},
        {"page swap", &InventoryWindow::swapLock, 70},
        {"gift", &s.giftLock, 140},
    };
    for (int step = 1; step <= 140; ++step) {
        InventoryWindow::Main();
        for (const Case& c : cases) {
            if (step == c.steps - 1) EXPECT_EQ(*c.lock, 1) << c.what << " one step before its end";
            if (step == c.steps) EXPECT_EQ(*c.lock, 0) << c.what;
        }
    }

    HeldItem = Make(RUNE, 1);
    InventoryWindow::Main();
    EXPECT_EQ(s.holdLock, 70) << "set while an item is on the mouse";
    HeldItem = sITEM{};
    for (int i = 0; i < 69; ++i)
        InventoryWindow::Main();
    EXPECT_EQ(s.holdLock, 1);
    InventoryWindow::Main();
    EXPECT_EQ(s.holdLock, 0);

    s.orbFrame = s.orbFrameSteps = 0;
    for (int i = 0; i < 8; ++i)
        InventoryWindow::Main();
    EXPECT_EQ(s.orbFrame, 0);
    InventoryWindow::Main();
    EXPECT_EQ(s.orbFrame, 1) << "a frame every 9 steps";
    for (int i = 0; i < 9 * 7; ++i)
        InventoryWindow::Main();
    EXPECT_EQ(s.orbFrame, 0) << "eight frames";

    PuzzleComplete = 1;
    s.puzzleGlow = s.puzzleGlowSteps = s.puzzleGlowFalling = 0;
    int highest = 0;
    for (int i = 0; i < 3 * 82; ++i) {
        InventoryWindow::Main();
        highest = std::max(highest, static_cast<int>(s.puzzleGlow));
    }
    EXPECT_EQ(s.puzzleGlow, 82) << "one every 3 steps";
    for (int i = 0; i < 3 * 82; ++i) {
        InventoryWindow::Main();
        highest = std::max(highest, static_cast<int>(s.puzzleGlow));
    }
    EXPECT_EQ(s.puzzleGlow, 0) << "and back";
    EXPECT_EQ(highest, 82);
}

// The costume wing follows the costume view, one transition a step: a wing costume put on is
// due to be shown; the view turned on shows it (the display up to date), turned off takes it away
// (due again), and turned on shows it once more.
TEST_F(WindowTest, TheWingFollowsTheCostumeViewOnAndOffAndOnAgain) {
    ScopedValue<int32_t> costume{InventoryWindow::costumeView, 0};
    ScopedValue<int32_t> worn{InventoryWindow::wingCostumeWorn, 0};
    ScopedValue<int32_t> current{InventoryWindow::wingDisplayCurrent, 1};
    sITEM wing = Make(0x02065200, 4100);
    ASSERT_EQ(InventoryWindow::AddItem(&wing, 0), 1);
    ASSERT_NE(WornItem(14), nullptr) << "a costume goes to its position";
    const int32_t* button = InventoryButtons[9];
    const int buttonX = (button[0] + button[2]) / 2, buttonY = (button[1] + button[3]) / 2;
    struct Case {
        const char* what;
        bool click; // button 10 pressed before the step
        int view, worn, current;
    } cases[] = {
        {"put on, view off", false, 0, 1, 0},       {"view on", true, 1, 0, 1},
        {"view on, a step later", false, 1, 0, 1},  {"view off", true, 0, 1, 0},
        {"view off, a step later", false, 0, 1, 0}, {"view on again", true, 1, 0, 1},
    };
    for (const Case& c : cases) {
        if (c.click)
            Click(buttonX, buttonY);
        else
            pointer.Step();
        EXPECT_EQ(InventoryWindow::costumeView, c.view) << c.what;
        EXPECT_EQ(InventoryWindow::wingCostumeWorn, c.worn) << c.what;
        EXPECT_EQ(InventoryWindow::wingDisplayCurrent, c.current) << c.what;
    }
}

TEST_F(WindowTest, OnlyTheListedCostumeCodesShowAWing) {
    struct Case {
        uint32_t code;
        int effect;
    } cases[] = {
        {0x02065200, 0x09010006},
        {0x02065500, 0x09010006},
        {0x02075300, 0x09010006},
        {0x02066500, 0x09010004},
        {0x02076800, 0x09010004},
        {0x02066900, 0x09010005},
        {0x02076C00, 0x09010005},
        {0x02065100, 0},
        {0x02065600, 0},
        {0x02066D00, 0},
        {0x02085200, 0},
        {0x03065200, 0},
        // Between two listed codes: the low byte set past the last one of a range.
        {0x02065501, 0},
        {0x020655FF, 0},
        {0x02076C01, 0},
        {0x020668FF, 0},
        // Inside a range but not one of its codes (they go in steps of 0x100).
        {0x02065201, 0},
        {0x020667FF, 0},
        {0x02076A80, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CostumeWingEffect(c.code), c.effect) << std::hex << c.code;
}

TEST_F(WindowTest, ABeltPotionPutDownIsNoLongerRememberedAsTheHeldStacksSource) {
    WearPotionStorage(20);
    InventoryWindow::RecalcCharacterStats(0);
    Put(40, Iconed(Potion(LIFE_POTION, 6, 50)), 500, 567, 11);
    Click(510, 575);
    ASSERT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(InventoryWindowState.heldBeltSource, 11);
    DropAt(23, 436);
    ASSERT_EQ(HeldItem.inUse, 0);
    EXPECT_EQ(InventoryWindowState.heldBeltSource, 0) << "the stack lies in the bag now";

    // The belt filled again from that stack: with nothing held, no box counts the belt stack as
    // the held one.
    const sITEM* bagStack = BySerial(50);
    ASSERT_NE(bagStack, nullptr);
    HoveredItemSlot = static_cast<int>(bagStack - InventoryWindow::page1) + 1;
    KeyDownTable[VK_SHIFT] = 1;
    InventoryWindow::KeyDown('1');
    KeyDownTable[VK_SHIFT] = 0;
    ASSERT_NE(WornItem(11), nullptr);
    EXPECT_EQ(RememberedBeltStack(), nullptr);
    EXPECT_EQ(HeldItemView().inUse, 0);

    // A split asked while overweight is of the clicked bag stack, whatever an earlier pick left.
    Put(41, Iconed(Potion(LIFE_POTION, 9, 51)), 23, 436);
    InventoryWindowState.heldBeltSource = 11;
    player.weightLimit = 100;
    player.weight = 101;
    ASSERT_EQ(PickUpItem(35, 450, 1), 1);
    EXPECT_EQ(RememberedBeltStack(), nullptr);
    EXPECT_EQ(HeldItemView().inUse, 0);
}

// "E" shows the other bag page unless the window is busy: within the second after a swap the key
// does nothing, after it the key swaps back.
TEST_F(WindowTest, TheEKeyShowsTheOtherPageUnlessTheWindowIsBusy) {
    ScopedValue<int32_t> lock{InventoryWindow::swapLock, 0};
    const auto pressE = [] {
        KeyDownTable['E'] = 1; // as the window procedure marks the key
        InventoryWindow::KeyDown();
        KeyDownTable['E'] = 0;
        RefreshKeyLatches();
    };
    ASSERT_EQ(InventoryWindow::shownPage, 0);
    pressE();
    EXPECT_EQ(InventoryWindow::shownPage, 1);
    pressE();
    EXPECT_EQ(InventoryWindow::shownPage, 1) << "busy for a second after the swap";
    for (int step = 0; step < 70; ++step)
        InventoryWindow::Main();
    pressE();
    EXPECT_EQ(InventoryWindow::shownPage, 0);
}

} // namespace
} // namespace items_test
