// The NPC shop without a server: the tax, the page layout and its arrows, the purchase checks and
// the echo's payment, the sale caps, the sale answer, the buttons and the per-frame step; and the
// repair cursor of the inventory's click.
#include "items/shop_window.h"

#include "base/input_state.h"
#include "base/missing_files.h"
#include "clan/castle_tax.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "interface/interface_states.h"
#include "items/inventory_window.h"
#include "items/items_fixture.h"
#include "skills/skill_services.h"
#include "support/recording_font.h"
#include "support/temp_dir.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace items_test {
namespace {

// The tests drive the shop through its globals, which the fixture guards and sets to a known
// start. Receive signs item blocks and hands them to OpenShopFromList, which fills the lists and
// lays out the shown page; HoverAt and ClickHere then act on that page as the player would. A
// purchase runs from the click through the amount box to a pending request, and money moves when
// OnShopBuyReply handles the echo. Sales likewise split into SellItemToShop, which checks, and
// OnShopSellReply, which pays. Blocks have to be signed again after a change, since the checksum
// covers their contents.
class ShopWindowTest : public ItemsTest {
  protected:
    // Holds two lists side by side: the attack half from index 0 and the defence half from
    // SHOP_HALF_ITEMS.
    ScopedBytes<decltype(ShopWindow::items)> lists{ShopWindow::items};
    // The page laid out for display, filled from the current tab's list; hovering and buying work
    // on these items.
    ScopedBytes<decltype(ShopWindow::shown)> shown{ShopWindow::shown};
    ScopedValue<int32_t> open{ShopWindow::isOpen, 0};
    ScopedValue<int32_t> tab{ShopTab, SHOP_TAB_ATTACK};
    // Where the next page begins in the list: after a full page of eight it is 8.
    ScopedValue<int32_t> pageStart{ShopPageStart, 0};
    ScopedValue<int32_t> arrow{ShopArrowState, 0};
    ScopedValue<int32_t> byList{ShopOpenedByList, 0};
    // Set when one list of an attack and defence pair has come and the other is still awaited.
    ScopedValue<int32_t> pair{ShopPairPending, 0};
    ScopedValue<int32_t> hoverButton{ShopHoverButton, 0};
    // Counts from 1, so shown[0] is 1 and 0 means that nothing is hovered.
    ScopedValue<int32_t> hoverItem{ShopHoverItem, 0};
    ScopedValue<int32_t> hoverPrice{ShopHoverPrice, 0};
    ScopedBytes<decltype(ShopHoverRect)> hoverRect{ShopHoverRect};
    ScopedValue<int32_t> selected{ShopSelectedItem, 0};
    // Set while a purchase waits for its echo; Main also ends it after a number of steps.
    ScopedValue<int32_t> pending{ShopPurchasePending, 0};
    ScopedValue<int32_t> anim{ShopAnimCounter, 0};
    ScopedValue<int32_t> cursor{ShopCursorMode, SHOP_CURSOR_NORMAL};
    // The item an open amount box is about, as a pointer into the shown page.
    ScopedValue<sITEM*> boxTarget{ShopBoxTarget, nullptr};
    // No tax by default, so the tests that do not set a rate see plain prices.
    ScopedValue<int32_t> tax{CastleTax::percent, 0};
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    ScopedValue<int> mouseX{FrameMouseX, 0};
    ScopedValue<int> mouseY{FrameMouseY, 0};
    ScopedBytes<sPORTRAIT_STATE> portrait{PortraitState};
    ScopedValue<int32_t> statusOpen{CharStatusWindow::isOpen, 0};
    ScopedValue<decltype(SkillWindow::bOpen)> skillOpen{SkillWindow::bOpen, 0};
    ScopedValue<int32_t> viewedShopOpen{PersonalShopViewWindow::isOpen, 0};

    void SetUp() override {
        ItemsTest::SetUp();
        std::memset(static_cast<void*>(ShopWindow::items), 0, sizeof ShopWindow::items);
        std::memset(static_cast<void*>(ShopWindow::shown), 0, sizeof ShopWindow::shown);
        WindowSlideOffsets[2].offset = SHOP_SLIDE_FULL; // the window at its nominal place
        // Main closes a shop that a list opened once this mark is 0, so without it the first step
        // would shut the window under test.
        PortraitState.npcMark = 1;                      // the player talks to the shop keeper
    }

    static sITEMINFO Block(uint32_t code, int price, int32_t serial) {
        sITEM item = Make(code, serial);
        item.info.price = price;
        // The price was changed after Make built the item, so the checksum is worked out again
        // over the final contents and the serial.
        item.info.checksum = GetItemChecksum(&item.info, serial);
        return item.info;
    }
    // A received list of n items of the code.
    static int Receive(uint32_t code, int n, int kind) {
        // Prices start at 100 and serials at 500 and rise by one, so a test can tell which item it
        // sees: the ninth costs 108.
        std::vector<sITEMINFO> blocks;
        for (int i = 0; i < n; ++i)
            blocks.push_back(Block(code, 100 + i, 500 + i));
        // Returns 1 when the list is taken and 0 when it is refused. Kind 1 fills the attack half,
        // 2 the defence half and 3 is a list on its own.
        return OpenShopFromList(blocks.data(), n, kind);
    }
    static int ShownCount() {
        int n = 0;
        for (const sITEM& item : ShopWindow::shown)
            n += item.inUse != 0;
        return n;
    }
    // The shop's bought item: a rune, which only the bag takes.
    static sITEM ShopRune(int price) {
        sITEM item = Make(RUNE, 3000);
        item.info.price = price;
        item.info.checksum = GetItemChecksum(&item.info, item.info.serial);
        return item;
    }
    // Fills the bag with runes, so that nothing more fits.
    static void FillBag() {
        // One rune goes into each bag cell, row by row, with slot and serial rising together so
        // that no two runes share a serial.
        int slot = 0;
        for (int r = 0; r < BAG_HEIGHT / BAG_CELL; ++r)
            for (int c = 0; c < BAG_WIDTH / BAG_CELL; ++c, ++slot)
                Put(slot, Make(RUNE, 4000 + slot), BagOriginX + c * BAG_CELL, BagOriginY + r * BAG_CELL);
    }
    // Moves the mouse to a point of the window (x relative to its left edge) and runs its step.
    void HoverAt(int x, int y) {
        // The step is limited to the message boxes and the shop, so no other window can take the
        // pointer. Adding ShopLeft() keeps the tests' x values relative to the window.
        pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "ShopWindow"});
        pointer.MoveTo(ShopLeft() + x, y);
    }
    // A press and release where the mouse is.
    void ClickHere() {
        // Acts on whatever the last HoverAt left under the pointer, so a move has to come first.
        pointer.Press();
        pointer.Release();
    }
};

TEST_F(ShopWindowTest, TheTaxIsAddedToEveryPrice) {
    // The tax is rounded down: 10% of 995 is 99.5, which adds 99 and gives 1094, and 10% of 9 adds
    // nothing. At 2,000,000,000 a 3% tax still fits in 32 bits, while 10% would make 2,200,000,000
    // and is held at 2147483647.
    struct Case {
        int percent, price, withTax;
    } cases[] = {{10, 995, 1094},
                 {10, 0, 0},
                 {0, 500, 500},
                 {25, 1000, 1250},
                 {10, 9, 9},
                 {3, 2000000000, 2060000000},
                 {10, 2000000000, 2147483647}};
    for (const Case& c : cases) {
        CastleTax::percent = c.percent;
        EXPECT_EQ(ShopWindow::PriceWithTax(c.price), c.withTax) << c.percent << "% of " << c.price;
    }
    CastleTax::percent = 10;
    // An item of 1000 costs 1100 with the tax, so 1099 is one short and 1100 is just enough.
    struct Money {
        int money, affordable;
    } money[] = {{1099, 0}, {1100, 1}, {5000, 1}};
    for (const Money& m : money) {
        player.money = m.money;
        EXPECT_EQ(ShopWindow::CanAfford(1000), m.affordable) << m.money;
    }
}

TEST_F(ShopWindowTest, APairOfListsFillsBothAndTheFirstClearsThem) {
    // The lists of a pair may come in either order. The defence list goes to the second half and
    // the shop still opens on the attack tab, which is empty so far.
    ASSERT_EQ(Receive(AXE, 2, 2), 1) << "a defence list arriving first";
    EXPECT_EQ(ShopTab, SHOP_TAB_ATTACK);
    EXPECT_EQ(ShopPairPending, 1);
    EXPECT_TRUE(ShopWindow::items[SHOP_HALF_ITEMS].inUse);
    EXPECT_EQ(ShownCount(), 0) << "tab 1 shows the empty attack list";
    EXPECT_EQ(ShopWindow::isOpen, 1);
    EXPECT_EQ(ShopOpenedByList, 1);
    // The missing half arrives, so the pair is complete, nothing more is awaited and the page
    // fills with its three axes.
    Receive(AXE, 3, 1);
    EXPECT_EQ(ShopPairPending, 0);
    EXPECT_TRUE(ShopWindow::items[SHOP_HALF_ITEMS + 1].inUse) << "the second list keeps the first";
    EXPECT_EQ(ShownCount(), 3);
    // With no pair pending, a list starts the shop afresh, so the defence items from before must
    // be gone.
    Receive(AXE, 1, 3);
    EXPECT_FALSE(ShopWindow::items[SHOP_HALF_ITEMS].inUse) << "a new list clears both";
    EXPECT_EQ(ShopTab, SHOP_TAB_SINGLE);
    EXPECT_EQ(ShopPairPending, 0);
}

TEST_F(ShopWindowTest, AListIsRefusedWhileAHelpBoxIsOpen) {
    // A non-zero type marks the slot as an open help box. The refusal comes before anything is
    // stored, so the lists and the open flag keep their values.
    HelpBoxWindow::slots[0].type = 1;
    EXPECT_EQ(Receive(AXE, 2, 1), 0);
    EXPECT_EQ(ShopWindow::isOpen, 0);
    EXPECT_FALSE(ShopWindow::items[0].inUse);
}

TEST_F(ShopWindowTest, AnItemThatDoesNotFitEndsThePageAndTheArrowsPage) {
    // 44 x 88 axes: four across and two down fill the 9 x 9 grid.
    Receive(AXE, 10, 1);
    // An axe takes 2 x 4 cells, so 9 / 2 = 4 fit across and 9 / 4 = 2 down, and the ninth finds no
    // room.
    EXPECT_EQ(ShownCount(), 8);
    EXPECT_EQ(ShopPageStart, 8);
    for (const sITEM& item : ShopWindow::shown) {
        // Slots past the last laid out item are empty and have no position to check.
        if (!item.inUse) continue;
        EXPECT_GE(item.x, SHOP_GRID_LEFT);
        EXPECT_LE(item.x + item.pixelWidth, SHOP_GRID_RIGHT);
        EXPECT_LE(item.y + item.pixelHeight, SHOP_GRID_BOTTOM);
    }
    // Buttons are numbered from 1, with 0 for none, so a button's rectangle is at its number less
    // one.
    const sSHOP_RECT& right = ShopButtonRects[SHOP_BUTTON_RIGHT - 1];
    // One pixel inside the corner, because a point on the edge does not count as over the button.
    HoverAt(right.x1 + 1, right.y1 + 1);
    ASSERT_EQ(ShopHoverButton, SHOP_BUTTON_RIGHT);
    ClickHere();
    EXPECT_EQ(ShopArrowState, 1);
    EXPECT_EQ(ShownCount(), 2) << "items 9 and 10";
    // The second page begins with the ninth item, index 8, whose price is 100 + 8.
    EXPECT_EQ(ShopWindow::shown[0].info.price, 108);
    EXPECT_EQ(ShopPageStart, 8) << "a page only partly filled keeps the start";
    const sSHOP_RECT& left = ShopButtonRects[SHOP_BUTTON_LEFT - 1];
    // The opposite corner this time, again one pixel inside, so both ends of a rectangle are
    // covered.
    HoverAt(left.x2 - 1, left.y2 - 1);
    ClickHere();
    EXPECT_EQ(ShopArrowState, 0);
    EXPECT_EQ(ShownCount(), 8);
}

// Eight axes leave the last row and the last column free; the runes after them fill exactly those
// cells, columns first, up to the grid's right and bottom edges, and the first that finds none
// ends the page.
TEST_F(ShopWindowTest, TheLastColumnAndRowOfTheGridTakeItems) {
    std::vector<sITEMINFO> blocks;
    // The list is filled to its half's full size, so the page ends for want of room and not for
    // want of items.
    for (int i = 0; i < SHOP_HALF_ITEMS; ++i)
        blocks.push_back(Block(i < 8 ? AXE : RUNE, 100 + i, 500 + i));
    OpenShopFromList(blocks.data(), SHOP_HALF_ITEMS, 3);
    // Eight axes, then 8 runes in the last row below them, then 9 in the last column including the
    // corner: 8 + 8 + 9 = 25.
    EXPECT_EQ(ShownCount(), 25);
    EXPECT_EQ(ShopPageStart, 25);
    // Rune 15 ends the row at 21 + 7 x 22 = 175. The next opens the last column at 21 + 8 x 22 =
    // 197, y 86, and rune 24 closes it at 86 + 8 x 22 = 262.
    struct Place {
        int index, x, y;
    } places[] = {{8, 21, 262}, {15, 175, 262}, {16, 197, 86}, {24, 197, 262}};
    for (const Place& p : places) {
        EXPECT_EQ(ShopWindow::shown[p.index].x, p.x) << p.index;
        EXPECT_EQ(ShopWindow::shown[p.index].y, p.y) << p.index;
    }
}

TEST_F(ShopWindowTest, ButtonsSetTheCursorAndAClickElsewhereResetsIt) {
    Receive(RUNE, 1, 1);
    // The repair button appears twice because the tab matters: on the single list's tab, 3, it
    // leaves the plain cursor.
    struct Case {
        int button;
        int tab;
        int cursor;
    } cases[] = {
        {SHOP_BUTTON_SELL, 1, SHOP_CURSOR_SELL},     {SHOP_BUTTON_BUY, 1, SHOP_CURSOR_BUY},
        {SHOP_BUTTON_REPAIR, 1, SHOP_CURSOR_REPAIR}, {SHOP_BUTTON_REPAIR, 3, SHOP_CURSOR_NORMAL},
        {SHOP_BUTTON_NONE, 1, SHOP_CURSOR_NORMAL},
    };
    for (const Case& c : cases) {
        ShopTab = c.tab;
        // Starts from the plain cursor, so a mode found after the click was set by that click and
        // not by the previous case.
        ShopCursorMode = SHOP_CURSOR_NORMAL;
        // SHOP_BUTTON_NONE is 0 and has no rectangle, so the pointer goes to a spot away from the
        // buttons instead of reading index -1.
        if (c.button) {
            const sSHOP_RECT& r = ShopButtonRects[c.button - 1];
            HoverAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
        } else {
            HoverAt(300, 400);
        }
        // Checked before the click, so a wrong hover is reported as such and not as a wrong
        // cursor.
        ASSERT_EQ(ShopHoverButton, c.button);
        ClickHere();
        EXPECT_EQ(ShopCursorMode, c.cursor) << "button " << c.button << " on tab " << c.tab;
    }
    // A point on a button's edge is outside it.
    const sSHOP_RECT& sell = ShopButtonRects[SHOP_BUTTON_SELL - 1];
    // x1 itself must not count, so the left bound is a strict comparison; y is in the middle so
    // that x alone decides.
    HoverAt(sell.x1, (sell.y1 + sell.y2) / 2);
    EXPECT_EQ(ShopHoverButton, SHOP_BUTTON_NONE);
}

TEST_F(ShopWindowTest, TheExitClosesTheShopAndTheNextClickClearsItsLists) {
    Receive(AXE, 2, 1);
    const sSHOP_RECT& exit = ShopButtonRects[SHOP_BUTTON_EXIT - 1];
    HoverAt(exit.x1 + 2, exit.y1 + 2);
    // One press and release is enough to close the window and to empty both the stored list and
    // the shown page.
    ClickHere();
    EXPECT_EQ(ShopWindow::isOpen, 0);
    EXPECT_FALSE(ShopWindow::items[0].inUse);
    EXPECT_EQ(ShownCount(), 0);
}

TEST_F(ShopWindowTest, AShopAListOpenedClosesWithTheConversation) {
    Receive(AXE, 1, 1);
    // The inventory is opened too, because the end of the conversation is expected to close it
    // along with the shop.
    InventoryWindow::isOpen = 1;
    PortraitState.npcMark = 1;
    // With the mark still set, a step must leave the shop open; this separates the mark's effect
    // from that of merely running Main.
    ShopWindow::Main();
    EXPECT_EQ(ShopWindow::isOpen, 1);
    PortraitState.npcMark = 0;
    // The mark is gone, so this step closes both windows and forgets that a list opened the shop,
    // which leaves nothing for a later step to close.
    ShopWindow::Main();
    EXPECT_EQ(ShopWindow::isOpen, 0);
    EXPECT_EQ(InventoryWindow::isOpen, 0);
    EXPECT_EQ(ShopOpenedByList, 0);
}

TEST_F(ShopWindowTest, APendingPurchaseEndsAfter700Frames) {
    PortraitState.npcMark = 1;
    ShopPurchasePending = 1;
    // Exactly SHOP_ANIM_WRAP steps still keep the purchase waiting; the next one ends it and takes
    // the counter back to 0.
    for (int i = 0; i < SHOP_ANIM_WRAP; ++i)
        ShopWindow::Main();
    EXPECT_EQ(ShopPurchasePending, 1);
    ShopWindow::Main();
    EXPECT_EQ(ShopPurchasePending, 0);
    EXPECT_EQ(ShopAnimCounter, 0);
}

TEST_F(ShopWindowTest, HoveringAnItemShowsItsPriceAndCells) {
    Receive(AXE, 1, 1);
    const sITEM& axe = ShopWindow::shown[0];
    HoverAt(axe.x + 1, axe.y + 1);
    EXPECT_EQ(ShopHoverItem, 1);
    EXPECT_EQ(ShopHoverPrice, 100);
    // Elements 2 and 3 hold the size in cells, not pixels: a 44 x 88 axe covers 2 x 4.
    EXPECT_EQ(ShopHoverRect[2], axe.pixelWidth / SHOP_CELL);
    EXPECT_EQ(ShopHoverRect[3], axe.pixelHeight / SHOP_CELL);
    // Same height as before but on the left edge itself, so the change in x alone ends the hover.
    HoverAt(axe.x, axe.y + 1);
    EXPECT_EQ(ShopHoverItem, 0) << "the left edge is outside";
}

// A hovered item with a socket is handed to the socket view; one without leaves the view off.
TEST_F(ShopWindowTest, HoveringASocketedItemShowsItsSockets) {
    sITEMINFO blocks[2] = {Block(AXE, 100, 500), Block(AXE, 101, 501)};
    blocks[1].socketState[0] = 1;
    // The socket was added after Block had signed the item, so its checksum no longer matched and
    // is worked out anew.
    blocks[1].checksum = GetItemChecksum(&blocks[1], blocks[1].serial);
    ASSERT_EQ(OpenShopFromList(blocks, 2, 1), 1);
    ASSERT_EQ(ShownCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const sITEM& item = ShopWindow::shown[i];
        // Clears what the previous hover left, so the view's state comes from this item alone.
        ItemInfoWindow::SetShownItem(nullptr);
        ItemInfoWindow::socketViewShown = 0;
        HoverAt(item.x + 1, item.y + 1);
        ASSERT_EQ(ShopHoverItem, i + 1);
        // The axes are laid out so that index and expectation agree: item 0 has no socket and
        // leaves 0, item 1 has one and gives 1.
        EXPECT_EQ(ItemInfoWindow::socketViewShown, i);
        if (i == 1) {
            ASSERT_NE(ItemInfoWindow::shownItemPointer, nullptr);
            // Compares serials rather than addresses, so the check holds whether the view points
            // at the shown item or at a copy of it.
            EXPECT_EQ(ItemInfoWindow::shownItemPointer->info.serial, item.info.serial);
        }
    }
}

// The text pass: the money grouped by commas in the lower box, and the hovered item's price with
// its tax as a plain number in the box above it.
TEST_F(ShopWindowTest, TheTextsShowTheMoneyAndTheHoveredPriceWithTax) {
    testing_support::TextRecordingFont font;
    // Just the normal font is recorded, so the two rows counted below are the ones written with
    // it.
    ScopedValue<ID3DXFont*> normal{InterfaceFonts[INTERFACE_FONT_NORMAL], &font};
    CastleTax::percent = 10;
    player.money = 1234567;
    std::vector<sITEMINFO> blocks{Block(AXE, 995, 700)};
    OpenShopFromList(blocks.data(), 1, 1);
    const sITEM& axe = ShopWindow::shown[0];
    // Without a hover there is no price to write, so this has to come before the text pass.
    HoverAt(axe.x + 1, axe.y + 1);
    ASSERT_EQ(ShopHoverItem, 1);
    ShopWindow::DrawText();
    ASSERT_EQ(font.rows.size(), 2u);
    // The money is written first and grouped, while the price below stays ungrouped: 995 with 10%
    // is 1094, not "1,094".
    EXPECT_EQ(font.rows[0].text, "1,234,567");
    EXPECT_GT(font.rows[0].y, 198);
    EXPECT_LT(font.rows[0].y, 222);
    EXPECT_EQ(font.rows[1].text, "1094");
    EXPECT_GT(font.rows[1].y, 168);
    EXPECT_LT(font.rows[1].y, 192);
}

TEST_F(ShopWindowTest, AClickOnAnItemOpensTheQuantityBoxThatBuysIt) {
    // Gear and potions open different amount boxes, number 14 for the axe and number 0 for the
    // potion.
    struct Case {
        uint32_t code;
        int box;
    } cases[] = {{AXE, 14}, {LIFE_POTION, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        std::memset(AmountBoxes, 0, sizeof AmountBoxes);
        // A request still pending from the first case would make the second one's final check pass
        // by itself.
        ShopPurchasePending = 0;
        Receive(c.code, 1, 1);
        sITEM& item = ShopWindow::shown[0];
        HoverAt(item.x + 1, item.y + 1);
        ClickHere();
        ASSERT_EQ(AmountBoxes[c.box].open, 1);
        // The box keeps the address of the item on the page, so that item must stay in place until
        // the box is answered.
        EXPECT_EQ(ShopBoxTarget, &item);
        EXPECT_EQ(ShopSelectedItem, 1);
        // Sets the amount directly instead of typing it; the keys have a test of their own.
        AmountBoxes[c.box].amount = 2;
        MessageBoxWindow::OnAmountOk(c.box);
        EXPECT_EQ(ShopPurchasePending, 1) << "the purchase was asked for";
        // Confirming box 0 clears the target, whereas box 14 keeps it.
        EXPECT_EQ(ShopBoxTarget == nullptr, c.box == 0) << "the potion box forgets its item";
        // Drops the pointer the axe's box kept, since the next list lays new items over the same
        // slots.
        ShopBoxTarget = nullptr;
    }
}

// The potion's count box as the player meets it: a click on the potion opens it, each digit goes
// through the interface's key pass, and the box's text pass writes the question's two lines and the
// count typed so far inside the count field, in the white the dark box is drawn for.
TEST_F(ShopWindowTest, ThePotionsCountBoxShowsItsQuestionAndTheTypedCount) {
    testing_support::TextRecordingFont font;
    ScopedValue<ID3DXFont*> textFont{TextFont, &font};
    ScopedValue<D3DCOLOR> textColour{DefaultTextColor};
    ScopedValue<int32_t> offsets{DrawOffsetFlags, 0};
    ScopedBytes<decltype(KeyDownTable)> keys{KeyDownTable};
    ScopedValue<int32_t> lock{InterfaceInputLock, 0};
    Receive(LIFE_POTION, 1, 1);
    const sITEM& potion = ShopWindow::shown[0];
    HoverAt(potion.x + 1, potion.y + 1);
    ClickHere();
    ASSERT_EQ(AmountBoxes[0].open, 1);
    // The texts are placed relative to the box, so the expected points are too and do not depend
    // on where it opened.
    const int x = AmountBoxes[0].x, y = AmountBoxes[0].y;
    constexpr D3DCOLOR WHITE_TEXT = 0xFFFFFFFF;
    struct Case {
        char key;
        const char* shown;
    } cases[] = {{'1', "1"}, {'2', "12"}};
    // The cases build on each other and cannot be reordered: the box stays open, so '2' after '1'
    // makes "12".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // One key stroke: down, one key pass, up, then the latches are refreshed so that the next
        // digit counts as a new press.
        KeyDownTable[static_cast<unsigned char>(c.key)] = 1;
        InterfaceInput(INPUT_KEYS);
        KeyDownTable[static_cast<unsigned char>(c.key)] = 0;
        RefreshKeyLatches();
        font.rows.clear();
        MessageBoxWindow::DrawText();
        // Two lines of question and one of count; the indexing below relies on there being exactly
        // three rows.
        ASSERT_EQ(font.rows.size(), 3u);
        const testing_support::TextRecordingFont::Row& first = font.rows[0];
        const testing_support::TextRecordingFont::Row& second = font.rows[1];
        const testing_support::TextRecordingFont::Row& count = font.rows[2];
        EXPECT_EQ(first.text, "Bao nhiêu món đồ ");
        EXPECT_EQ(std::make_pair(first.x, first.y), std::make_pair(x + 45, y + 15));
        EXPECT_EQ(second.text, "bạn muốn mua? ");
        EXPECT_EQ(std::make_pair(second.x, second.y), std::make_pair(x + 45, y + 40));
        EXPECT_EQ(count.text, c.shown);
        EXPECT_EQ(count.y, y + 72);
        // Inside the field's 109 pixels from x + 34, left of its arrows at x + 124.
        EXPECT_GT(count.x, x + 34);
        EXPECT_LT(count.x, x + 124);
        for (const testing_support::TextRecordingFont::Row& r : font.rows)
            EXPECT_EQ(r.colour, WHITE_TEXT) << r.text;
    }
}

TEST_F(ShopWindowTest, APurchaseIsCheckedBeforeItIsAsked) {
    CastleTax::percent = 10;
    // Five runes of 1000 with 10% cost 5500, so 5499 is refused. Carrying 990, a weight of 10
    // makes 1000 and passes while 11 makes 1001 and does not; a count of five would have made
    // 1040.
    struct Case {
        const char* name;
        int money, weight, carried, count;
        bool fullBag;
        int message; // -1: asked
    } cases[] = {
        {"money for five with tax", 5500, 10, 0, 5, false, -1},
        {"money short by the tax", 5499, 10, 0, 5, false, 3},
        {"the weight of one counts, whatever the count", 100000, 10, 990, 5, false, -1},
        {"one item too heavy", 100000, 11, 990, 1, false, 1},
        {"no room", 100000, 1, 0, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(MessageRows, 0, sizeof MessageRows);
        // The bag is emptied for each case, so that FillBag alone decides whether there is room.
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        if (c.fullBag) FillBag();
        ShopPurchasePending = 0;
        player.money = c.money;
        player.weight = static_cast<int16_t>(c.carried);
        sITEM rune = ShopRune(1000);
        rune.info.weight = c.weight;
        BuyShopItem(&rune, c.count);
        EXPECT_EQ(OpenMessage(), c.message);
        // A refused purchase must not be left waiting, or the shop would expect an echo for
        // something it never asked for.
        EXPECT_EQ(ShopPurchasePending, c.message < 0 ? 1 : 0);
    }
}

// Mend: an echo the bag has no room for is paid as the server took it, with the tax, and the item
// goes to the hand instead of being let go with the price given back without its tax.
TEST_F(ShopWindowTest, ThePurchaseEchoPaysWithTaxAndKeepsTheItem) {
    CastleTax::percent = 10;
    // Two runes of 1000 with 10% come to 2200. The money is taken even without room in the bag,
    // but with 2199 nothing is paid and nothing is received.
    struct Case {
        const char* name;
        bool fullBag;
        int money, added, moneyAfter;
        int message;
        bool inHand;
    } cases[] = {
        {"placed", false, 10000, 1, 10000 - 2200, -1, false},
        {"no room: paid, and held in the hand", true, 10000, 0, 10000 - 2200, 0, true},
        {"the echo can no longer be paid", false, 2199, 0, 2199, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(MessageRows, 0, sizeof MessageRows);
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        if (c.fullBag) FillBag();
        // Counted after the bag may have been filled, so the later comparison sees just what the
        // echo added.
        const int before = InUse(InventoryWindow::page1);
        player.money = c.money;
        ShopPurchasePending = 1;
        // The hand must be empty to begin with, or a rune kept from the previous case would look
        // like this one's.
        HeldItem = {};
        sITEM rune = ShopRune(1000);
        // The result is 1 only when the item reached the bag; an item that went to the hand was
        // paid for but still gives 0.
        EXPECT_EQ(OnShopBuyReply(&rune, 2), c.added);
        // The echo ends the wait whatever became of the item, so the shop can take another order.
        EXPECT_EQ(ShopPurchasePending, 0);
        EXPECT_EQ(player.money, c.moneyAfter);
        EXPECT_EQ(InUse(InventoryWindow::page1), before + c.added);
        EXPECT_EQ(OpenMessage(), c.message);
        EXPECT_EQ(HeldItem.inUse && HeldItem.info.code == rune.info.code, c.inHand);
    }
}

TEST_F(ShopWindowTest, ABoughtPotionTakesThePurchaseCount) {
    // The block says 1 potion while the echo's count says 7, so the check below shows which of the
    // two is used.
    sITEM potion = Potion(LIFE_POTION, 1, 3100);
    potion.info.price = 10;
    potion.info.checksum = GetItemChecksum(&potion.info, potion.info.serial);
    player.money = 1000;
    ASSERT_EQ(OnShopBuyReply(&potion, 7), 1);
    // Adds up the potions over the whole page, so it does not matter how they were split into
    // stacks.
    int carried = 0;
    for (const sITEM& item : InventoryWindow::page1)
        if (item.inUse && item.info.code == LIFE_POTION) carried += item.info.count;
    EXPECT_EQ(carried, 7);
    // Seven at 10 each, without tax, cost 70 of the 1000.
    EXPECT_EQ(player.money, 930);
}

TEST_F(ShopWindowTest, SalesAreCappedByLevelAndTier) {
    struct Case {
        // 64 bits, because the row for tier 5 holds 5,000,000,000, which a 32-bit integer cannot.
        int64_t value;
        int level, tier;
        int refused;
    } cases[] = {
        {200000, 10, 0, 0},     {200001, 10, 0, 1},    {200001, 10, 4, 1},    {400000, 11, 0, 1},
        {399999, 11, 0, 0},     {9999999, 60, 1, 0},   {10000000, 60, 1, 1},  {49999999, 60, 2, 0},
        {50000000, 60, 2, 1},   {100000000, 80, 3, 1}, {149999999, 90, 4, 0}, {150000000, 90, 4, 1},
        {5000000000, 90, 5, 0}, {2200000, 20, 0, 1},   {2199999, 20, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaleExceedsGoldCap(c.value, c.level, c.tier), c.refused)
            << c.value << " at level " << c.level << " tier " << c.tier;
}

TEST_F(ShopWindowTest, ASaleOverTheCapOrWithoutALinkKeepsTheItem) {
    sITEM& axe = Put(0, Make(AXE, 6100), BagOriginX, BagOriginY);
    axe.salePrice = 5000;
    player.level = 10;
    // The money after the sale is what counts: 196,000 + 5,000 passes the 200,000 allowed at level
    // 10, though neither amount does alone.
    player.money = 196000;
    EXPECT_EQ(SellItemToShop(&axe, 1), 0);
    EXPECT_EQ(OpenMessage(), 13);
    EXPECT_EQ(axe.inUse, 1);
    player.money = 195000; // exactly 200,000 after the sale is allowed
    std::memset(MessageRows, 0, sizeof MessageRows);
    // Also 0, but for another reason: the cap is met, so no message opens, and the item stays
    // because no request left.
    EXPECT_EQ(SellItemToShop(&axe, 1), 0) << "no Data link carried the request";
    EXPECT_EQ(OpenMessage(), -1);
    EXPECT_EQ(axe.inUse, 1);
    // Flipping one bit is enough to make the stored checksum differ from the one worked out from
    // the contents.
    axe.info.checksum ^= 1;
    EXPECT_EQ(SellItemToShop(&axe, 1), 0) << "a block that does not verify is never sold";
}

// An item whose box was never shown in the shop has no sale price yet: the gold cap still counts
// what the shop pays for it.
TEST_F(ShopWindowTest, AnUnpricedSaleIsCappedAtWhatTheShopPays) {
    sITEM& axe = Put(0, Make(AXE, 6150), BagOriginX, BagOriginY);
    axe.info.price = 8000;
    axe.info.checksum = GetItemChecksum(&axe.info, axe.info.serial);
    axe.salePrice = 0;
    int32_t prices[3];
    // Of the three prices, index 1 is what the shop pays, the amount the cap has to use when
    // salePrice is 0.
    CalcItemPrice(&axe, prices);
    // With a payment of 0 the test would say nothing about whether the price had been looked up.
    ASSERT_GT(prices[1], 0);
    player.level = 10;
    // Money and payment together come to 200,001. Had the missing sale price counted as 0, the
    // total would lie within the cap and no message would open.
    player.money = 200000 - prices[1] + 1;
    EXPECT_EQ(SellItemToShop(&axe, 1), 0);
    EXPECT_EQ(OpenMessage(), 13) << "over the cap by one";
    EXPECT_EQ(axe.inUse, 1);
}

TEST_F(ShopWindowTest, TheSaleAnswerPaysOnlyForAnItemNoLongerCarried) {
    const sITEM& axe = Put(0, Make(AXE, 6200), BagOriginX, BagOriginY);
    player.money = 1000;
    // The answer names an axe that is still in the bag, so paying now would leave the player with
    // both the item and the money.
    OnShopSellReply(AXE, axe.info.serial, axe.info.checksum, 700);
    EXPECT_EQ(player.money, 1000) << "still carried";
    // No carried item has this serial, so the sold one counts as gone and its 700 is paid.
    OnShopSellReply(AXE, axe.info.serial + 1, axe.info.checksum, 700);
    EXPECT_EQ(player.money, 1700);
}

TEST_F(ShopWindowTest, SomeSalesAskFirst) {
    // The level rule begins above 40, so 41 asks and 40 does not. Special kind 2 asks where kind 3
    // does not, and 0x01013801 asks while 0x01013800, one less, sells at once.
    struct Case {
        uint32_t code;
        int reqLevel, specialKind;
        int ask;
    } cases[] = {
        {AXE, 10, 0, 0},       {AXE, 41, 0, 1},       {AXE, 40, 2, 1},       {AXE, 40, 3, 0},
        {0x07010300, 1, 0, 1}, {0x08030100, 1, 0, 1}, {0x03100200, 1, 0, 1}, {0x01013801, 1, 0, 1},
        {0x01013800, 1, 0, 0}, {RUNE, 1, 0, 1},       {ARMOUR, 1, 0, 0},
    };
    for (const Case& c : cases) {
        sITEM item = Make(c.code);
        item.info.reqLevel = c.reqLevel;
        item.info.specialKind = c.specialKind;
        EXPECT_EQ(NeedsSellConfirm(&item), c.ask) << std::hex << c.code;
    }
}

// Every family whose sale is asked about first, and the families beside them that are not.
TEST_F(ShopWindowTest, EveryFamilyThatAsksFirstAsks) {
    // The upper 16 bits of a code name its family; all members of these ask, whatever their level.
    const uint32_t asking[] = {0x02350000, 0x07010000, 0x08010000, 0x08020000, 0x08030000, 0x08040000,
                               0x09010000, 0x09020000, 0x03070000, 0x080B0000, 0x080C0000, 0x0A010000,
                               0x0A020000, 0x03080000, 0x03090000, 0x03100000};
    // Mostly the families next to the asking ones, such as 0x0234 and 0x0236 around 0x0235, so
    // that a range drawn too wide would show.
    const uint32_t selling[] = {0x02340000, 0x02360000, 0x07020000, 0x08050000, 0x09030000, 0x03060000,
                                0x080A0000, 0x080D0000, 0x0A030000, 0x03110000, 0x01010000, 0x02010000};
    auto asks = [](uint32_t code) {
        sITEM item = Make(code);
        // A level of 1 keeps the rule for high levels out, so that the family alone decides.
        item.info.reqLevel = 1;
        return NeedsSellConfirm(&item);
    };
    // The added 0x0100 makes an item code within the family without touching the upper 16 bits.
    for (uint32_t family : asking)
        EXPECT_EQ(asks(family | 0x0100), 1) << std::hex << family;
    for (uint32_t family : selling)
        EXPECT_EQ(asks(family | 0x0100), 0) << std::hex << family;
}

TEST_F(ShopWindowTest, RepairingPaysTheCostAndRestoresTheDurability) {
    sITEM& axe = Put(0, Make(AXE, 6300), BagOriginX, BagOriginY);
    axe.image = 1;
    axe.info.price = 8000;
    axe.info.durability = 50;
    axe.info.maxDurability = 100;
    // Taken before the repair, since the cost depends on the durability that the click is about to
    // restore. Here it is (8000 - 5000) / 8 = 375.
    const int cost = ShopRepairCost(&axe);
    // Worth by durability 4000, current worth 5000: the repair is an eighth of the rest.
    EXPECT_EQ(cost, 375);
    player.money = 1000;
    ShopWindow::isOpen = 1;
    ShopCursorMode = SHOP_CURSOR_REPAIR;
    // The repair goes through the inventory's ordinary pick-up call; the open shop and its cursor
    // mode turn the click into a repair.
    PickUpItem(axe.x + 1, axe.y + 1, 1);
    EXPECT_EQ(axe.info.durability, 100);
    EXPECT_EQ(player.money, 1000 - cost);
    EXPECT_EQ(HeldItem.inUse, 0) << "the repair cursor does not pick the item up";
    EXPECT_EQ(axe.inUse, 1);
}

TEST_F(ShopWindowTest, TheSellCursorLeavesPotionsAndUnsignedItems) {
    sITEM& potion = Put(0, Potion(LIFE_POTION, 5, 6400), BagOriginX, BagOriginY);
    sITEM& unsigned_ = Put(1, Make(AXE, 6401), BagOriginX + 44, BagOriginY);
    unsigned_.info.checksum = 0;
    potion.image = unsigned_.image = 1;
    ShopWindow::isOpen = 1;
    ShopCursorMode = SHOP_CURSOR_SELL;
    // Both stay where they are, in use and out of the hand, so the sell cursor neither sells them
    // nor falls back to an ordinary pick-up.
    for (sITEM* item : {&potion, &unsigned_}) {
        PickUpItem(item->x + 1, item->y + 1, 1);
        EXPECT_EQ(item->inUse, 1);
        EXPECT_EQ(HeldItem.inUse, 0) << "nothing is picked up in sell mode";
    }
}

// In a folder without the shop's pictures, each picture the set names is asked for once, under
// its own name, and nothing else: no path is made of a row without a name (mend).
TEST_F(ShopWindowTest, ThePicturesAskedForAreTheNamedOnesAlone) {
    testing_support::ScopedGameDir empty;
    // Forgets the noted files at both ends of the scope, so the count starts from zero and, even
    // if an assertion leaves early, nothing is left for other tests.
    struct Forgotten {
        Forgotten() { ForgetMissingFiles(); }
        ~Forgotten() { ForgetMissingFiles(); }
    } forgotten;
    // Pictures already held would not be asked for again, so they are released first.
    ShopWindow::ReleaseImages();
    // Loading reports 1 although the folder has none of the files; a missing picture is noted and
    // does not stop the set.
    ASSERT_EQ(ShopWindow::LoadImages(), 1);
    // A sample of the set, with two names in subfolders, to show that the folder part of a name is
    // kept in the path.
    const char* const named[] = {"shop-1.bmp",
                                 "title-TabEtc.bmp",
                                 "Trade.bmp",
                                 "TabPackman.bmp",
                                 "CraftItem\\CraftItemMain.bmp",
                                 "Unlock\\ItemUnlockButtonInfo.bmp"};
    for (const char* name : named)
        EXPECT_TRUE(MissingFileNoted("Image", (std::string("Image\\DovArada\\Shopall\\") + name).c_str()))
            << name;
    // Some C libraries print a null string pointer as "(null)", so this is the path that a row
    // without a name would have produced.
    EXPECT_FALSE(MissingFileNoted("Image", "Image\\DovArada\\Shopall\\(null)"));
    // The exact total catches what the sample cannot: a name left out, or one asked for beyond the
    // set.
    EXPECT_EQ(CountMissingFiles(), 57) << "the set names 57 pictures";
    ShopWindow::ReleaseImages();
}

} // namespace
} // namespace items_test
