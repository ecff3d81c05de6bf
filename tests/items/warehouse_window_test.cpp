// The warehouse window's moves on its pages: where a held item may go, the swap, the twins that
// stay put, the full page, taking items out, the stored gold, and the inventory put back when the
// window closes without saving.
#include "items_fixture.h"

#include "items/premium_item_times.h"
#include "items/trade_family.h"
#include "messages/game_save.h"
#include "net/message_codes.h"
#include "messages/warehouse_messages.h"
#include "support/message_bytes.h"
#include "support/warehouse_guard.h"
#include "world/char_record.h"

#include <cstdint>

namespace items_test {
namespace {

// Screen y of the top grid row. A cell is 22 pixels square, so a point in row r has its top edge
// at GRID_TOP + 22 * r; Store and Hold must use the same formula for their cells to line up.
constexpr int GRID_TOP = TRADE_FAMILY_Y0 + 136;

class WarehouseWindowTest : public ItemsTest {
  protected:
    testing_support::WarehouseGuard warehouse;
    testing_support::ScopedBytes<sTRADE_FAMILY_STATE> family{TradeFamily};
    testing_support::ScopedBytes<sITEM> held{HeldItem};

    // The base SetUp runs first, then the window's globals get their starting values. The window
    // is marked open directly, without a server message, so tests about opening have to clear
    // isOpen again. The gold word starts at the offset and not at 0 because the stored amount is
    // the word less the offset: this is a warehouse holding 0 gold.
    void SetUp() override {
        ItemsTest::SetUp();
        std::memset(static_cast<void*>(&HeldItem), 0, sizeof HeldItem);
        TradeFamily = {};
        WarehouseWindow::isOpen = 1;
        WarehouseWindow::block.weightCapacity = WAREHOUSE_WEIGHT_CAPACITY;
        WarehouseWindow::block.gold = WAREHOUSE_MONEY_OFFSET;
    }
    static int Left() { return TradeWindowLeft(); }
    // A stored item at grid cell (column, row) of the page.
    static sITEM& Store(int page, int slot, const sITEM& item, int column, int row) {
        sITEM& at = WarehouseWindow::items[page][slot];
        at = item;
        at.x = Left() + 21 + 22 * column;
        at.y = GRID_TOP + 22 * row;
        return at;
    }
    // The item held with its top left corner over grid cell (column, row).
    static void Hold(const sITEM& item, int column, int row) {
        HeldItem = item;
        HeldItem.x = Left() + 21 + 22 * column;
        HeldItem.y = GRID_TOP + 22 * row;
    }
    // Counts over the whole slot array, hidden slots included, so an item that landed outside the
    // shown slots would be noticed too.
    static int Used(int page) {
        int n = 0;
        for (int i = 0; i < WAREHOUSE_PAGE_SLOTS; ++i)
            n += WarehouseWindow::items[page][i].inUse != 0;
        return n;
    }
    // The server's empty warehouse in one part: the window opens as it does at a keeper.
    static void OpenEmpty() {
        // The same 288 goes into the message size and into the word at offset 16, so the two have
        // to be changed together.
        net_test::Bytes m = net_test::Message(MSG_WAREHOUSE_DATA, WAREHOUSE_PART_HEADER + 288 + 200);
        net_test::Put(m, 16, 288);
        ReceiveWarehousePart(m.data(), static_cast<int>(m.size()));
    }
};

// The stored armour covers columns 0 to 2 and rows 0 to 3, and the stored rune sits at (3, 2). A
// held armour at (1, 1) covers columns 1 to 3 and rows 1 to 4, so it touches both and has no
// single item to swap with. A held rune at (1, 1) touches the armour alone.
TEST_F(WarehouseWindowTest, TheHeldItemIsPlacedSwappedOrRefusedByWhatItCovers) {
    const sITEM armour = Make(ARMOUR, 3001); // 66 x 88: three columns, four rows
    const sITEM rune = Make(RUNE, 3002);     // 22 x 22
    const sITEM plate = Make(ARMOUR, 3003);  // a twin of the stored armour below
    struct Case {
        const char* name;
        uint32_t code;
        int column, row;
        bool twinOnPage;
        // The overlap counts slots from one: the armour in slot 0 reads as 1, and 0 means that no
        // slot is reported. Being refused does not fix the value, since the row with two items
        // reports 1 and the row with a twin reports 0.
        int state, overlap;
    } cases[] = {
        {"a free cell", RUNE, 8, 8, false, CURSOR_PLACE, 0},
        {"one stored item under it", RUNE, 1, 1, false, CURSOR_SWAP, 1},
        {"two stored items under it", ARMOUR, 1, 1, false, CURSOR_REFUSED, 1},
        {"an item with a twin on the page", RUNE, 1, 1, true, CURSOR_REFUSED, 0},
        {"a kind the warehouse never takes", 0x09010100, 8, 8, false, CURSOR_REFUSED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the whole array before a row, so the twin stored for one row cannot cause a
        // refusal in the next.
        std::memset(static_cast<void*>(WarehouseWindow::items), 0, sizeof WarehouseWindow::items);
        Store(0, 0, armour, 0, 0);
        Store(0, 1, rune, 3, 2);
        // The twin belongs to the covered armour, not to the held rune. At columns 5 to 7 and rows
        // 4 to 7 it lies away from the cursor, so it matters through its identity and not through
        // its place.
        if (c.twinOnPage) Store(0, 2, armour, 5, 4);
        sITEM item = Make(c.code, 3100);
        if (c.code == ARMOUR) item = plate;
        Hold(item, c.column, c.row);
        WarehouseWindow::FitHeldItem(&HeldItem);
        EXPECT_EQ(TradeFamily.cursorState, c.state);
        EXPECT_EQ(TradeFamily.overlapSlot, c.overlap);
    }
}

TEST_F(WarehouseWindowTest, ASwapStoresTheHeldItemAndTakesTheCoveredOne) {
    Store(0, 0, Make(AXE, 3201, 30), 0, 0);
    Hold(Make(RUNE, 3202, 5), 1, 1);
    // Set by hand to stand for an item picked up from the bag; the swap has to clear it again.
    WarehouseWindow::fromInventory = 1;
    WarehouseWindow::FitHeldItem(&HeldItem);
    // The checks below describe the outcome of a swap, so the test stops here if the position was
    // judged in another way.
    ASSERT_EQ(TradeFamily.cursorState, CURSOR_SWAP);
    EXPECT_EQ(WarehouseWindow::PutHeldItem(&HeldItem), 1);
    EXPECT_EQ(HeldItem.info.serial, 3201) << "the axe is on the mouse";
    // Slot 0 can be the first free slot because the axe is out of it when the rune is stored. Had
    // the rune been stored first, it would be in slot 1.
    EXPECT_EQ(WarehouseWindow::items[0][0].info.serial, 3202) << "the rune took the first free slot";
    // The rune keeps the place where it was held, column 1, and does not take over the axe's
    // corner at column 0.
    EXPECT_EQ(WarehouseWindow::items[0][0].x, Left() + 21 + 22);
    // Only the rune's weight of 5 is left; the axe's 30 went with it to the mouse.
    EXPECT_EQ(WarehouseWindow::block.weightUsed, 5);
    EXPECT_EQ(WarehouseWindow::warehouseChanged, 1);
    EXPECT_EQ(WarehouseWindow::fromInventory, 0) << "the bag's item was reported";
    EXPECT_EQ(WarehouseWindow::fromWarehouse, 1) << "the axe lands in the bag as a take";
}

TEST_F(WarehouseWindowTest, PotionsAndTooMuchWeightAreRefusedWithTheirMessages) {
    struct Case {
        const char* name;
        sITEM item;
        // The weight row starts at the capacity less 39 and adds an axe of 40, which is one unit
        // too many.
        int used, message;
    } cases[] = {
        {"a potion", Potion(LIFE_POTION, 5), 0, 7},
        {"past the capacity", Make(AXE, 3301, 40), WAREHOUSE_WEIGHT_CAPACITY - 39, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the message rows, so OpenMessage cannot return the message of the previous row.
        std::memset(MessageRows, 0, sizeof MessageRows);
        WarehouseWindow::block.weightUsed = static_cast<int16_t>(c.used);
        Hold(c.item, 8, 8);
        // Leaves SLOT_POTION on the potion alone, so the axe row is refused for its weight and not
        // for its kind.
        if (c.item.slotMask != SLOT_POTION) HeldItem.slotMask = 0;
        // PutHeldItem returns 1 for these refusals just as it does for a completed swap. The
        // result does not tell whether the item moved, so the message, the held item and the slot
        // count are checked instead.
        EXPECT_EQ(WarehouseWindow::PutHeldItem(&HeldItem), 1);
        EXPECT_EQ(OpenMessage(), c.message);
        EXPECT_EQ(HeldItem.inUse, 1) << "nothing moves";
        EXPECT_EQ(Used(0), 0);
    }
}

TEST_F(WarehouseWindowTest, The82ndItemOfAPageFindsNoSlot) {
    // Fills the shown slots of page 0, nine runes to a row, with a different serial in each slot
    // so that no twins come into play.
    for (int i = 0; i < WAREHOUSE_SHOWN_SLOTS; ++i)
        Store(0, i, Make(RUNE, 4000 + i), i % 9, i / 9);
    Hold(Make(RUNE, 4100), 0, 0);
    // On failure the held item stays on the mouse; on success, further down, the call clears
    // HeldItem itself.
    EXPECT_EQ(WarehouseWindow::PlaceInFirstFree(&HeldItem), 0);
    EXPECT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(WarehouseWindow::items[0][WAREHOUSE_SHOWN_SLOTS].inUse, 0) << "the hidden slots stay unused";
    // The search covers the current page alone: a full page 0 does not spill over into page 1, and
    // the same call succeeds once the page is turned.
    WarehouseWindow::page = 1;
    EXPECT_EQ(WarehouseWindow::PlaceInFirstFree(&HeldItem), 1);
    EXPECT_EQ(WarehouseWindow::items[1][0].info.serial, 4100);
    EXPECT_EQ(HeldItem.inUse, 0);
}

TEST_F(WarehouseWindowTest, TakingOutNeedsBagRoomAndNoTwin) {
    const sITEM axe = Make(AXE, 5001, 30);
    Store(0, 0, axe, 0, 0);
    Store(0, 1, Make(RUNE, 5002, 2), 5, 0);
    Store(0, 2, Make(RUNE, 5002, 2), 7, 0); // the same rune twice
    // Click points a few pixels inside the items, 10 from the axe's corner and 5 from that of the
    // rune in column 5.
    const int axeX = Left() + 21 + 10, axeY = GRID_TOP + 10;
    const int runeX = Left() + 21 + 22 * 5 + 5, runeY = GRID_TOP + 5;

    EXPECT_EQ(WarehouseWindow::PickUp(runeX, runeY, 1), 0);
    EXPECT_EQ(HeldItem.inUse, 0) << "a twin stays";
    // The clicked rune is in slot 1 and its twin in slot 2; the mark of 3 matches the twin's slot
    // counted from one.
    EXPECT_EQ(WarehouseWindow::duplicateMarks[0], 3);

    // A bag with no room left for a 44 x 88 item: axes wherever one still fits.
    sITEM probe{};
    probe.pixelWidth = 44;
    probe.pixelHeight = 88;
    // The loop condition does part of the work: each successful FindFreeBagSpot writes the next
    // free place into probe.targetX and targetY, which Put then uses. The order of search and Put
    // must stay.
    for (int slot = 0; slot < INVENTORY_BAG_SLOTS && InventoryWindow::FindFreeBagSpot(&probe); ++slot)
        Put(slot, Make(AXE, 6000 + slot), probe.targetX, probe.targetY);
    // The loop also ends when the slots run out, so this makes sure that it is the space that is
    // gone.
    ASSERT_EQ(InventoryWindow::FindFreeBagSpot(&probe), 0);
    EXPECT_EQ(WarehouseWindow::PickUp(axeX, axeY, 1), 0);
    EXPECT_EQ(OpenMessage(), 0);
    EXPECT_EQ(HeldItem.inUse, 0);
    // With the bag emptied, the same click succeeds, which shows that the missing room was what
    // stopped it before.
    std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);

    EXPECT_EQ(WarehouseWindow::PickUp(axeX, axeY, 1), 1);
    EXPECT_EQ(HeldItem.info.serial, 5001);
    EXPECT_EQ(WarehouseWindow::items[0][0].inUse, 0);
    EXPECT_EQ(WarehouseWindow::fromWarehouse, 1);
    EXPECT_EQ(WarehouseWindow::warehouseChanged, 1);
    // The two runes of weight 2 remain.
    EXPECT_EQ(WarehouseWindow::block.weightUsed, 4);
}

TEST_F(WarehouseWindowTest, OpeningDropsThePagesDuplicates) {
    WarehouseWindow::isOpen = 0;
    Store(0, 3, Make(RUNE, 5101), 0, 0);
    Store(0, 7, Make(RUNE, 5101), 2, 0);
    Store(0, 9, Make(RUNE, 5102), 4, 0);
    // Slots 3 and 7 share serial 5101. The lower slot keeps its item and the higher one is
    // emptied, while 5102 in slot 9 has no twin and stays.
    EXPECT_EQ(RemovePageDuplicates(), 1);
    EXPECT_EQ(WarehouseWindow::items[0][3].inUse, 1);
    EXPECT_EQ(WarehouseWindow::items[0][7].inUse, 0);
    EXPECT_EQ(WarehouseWindow::items[0][9].inUse, 1);
}

TEST_F(WarehouseWindowTest, ATabTurnsToItsPageOnlyWithThatManyExtraPages) {
    ScopedBytes<sPREMIUM_STATE> premium{PremiumState};
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    struct Case {
        const char* name;
        // Where a click should do nothing, pageBefore differs from the page of the tab aimed at,
        // so a wrongly accepted click would show. Page n needs at least n extra pages: the last
        // tab, page 4, opens with 4 and not with 3.
        int extra, pageBefore, x, y; // x from the window's left, y from the family's origin
        int pageAfter;
    } cases[] = {
        {"the first tab", 2, 2, 233, 250, 0},
        {"the second tab past the first's right edge", 1, 0, 251, 250, 1},
        {"the last tab's right edge", 4, 0, 334, 250, 4},
        {"the last tab without a fourth extra page", 3, 1, 330, 250, 1},
        {"the second tab without extra pages", 0, 0, 260, 250, 0},
        {"past the last tab", 4, 1, 335, 250, 1},
        {"above the tab row", 4, 1, 300, 241, 1},
        {"the tab row's bottom line", 4, 1, 280, 264, 2},
        {"left of the first tab", 4, 3, 227, 250, 3},
    };
    pointer.SetStep(testing_support::InterfaceStep{"TradeWindow"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(&PremiumState, 0, sizeof PremiumState);
        if (c.extra) {
            // One extra page gives kind 18 and four give 21. With none, the slot stays zeroed.
            PremiumState.slots[0].kind = 18 + c.extra - 1; // the page extension of c.extra pages
            PremiumState.slots[0].active = 1;
        }
        WarehouseWindow::page = c.pageBefore;
        pointer.Click(Left() + c.x, TRADE_FAMILY_Y0 + c.y);
        EXPECT_EQ(WarehouseWindow::page, c.pageAfter);
    }
}

TEST_F(WarehouseWindowTest, TheGoldButtonAsksHowMuchToTakeOut) {
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    struct Case {
        const char* name;
        // Both corners belong to the button: x runs from 231 to 251 and y from 213 to 233, and the
        // other four points lie one pixel outside.
        int x, y; // x from the window's left, y from the family's origin
        bool asks;
    } cases[] = {
        {"top left corner", 231, 213, true}, {"bottom right corner", 251, 233, true},
        {"left of it", 230, 220, false},     {"right of it", 252, 220, false},
        {"above it", 240, 212, false},       {"below it", 240, 234, false},
    };
    pointer.SetStep(testing_support::InterfaceStep{"TradeWindow"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxWindow::CloseAmountBoxes(); // the box a row before opened is answered
        pointer.Click(Left() + c.x, TRADE_FAMILY_Y0 + c.y);
        EXPECT_EQ(AmountBoxes[7].open != 0, c.asks);
        if (c.asks) {
            // The texts are compared byte for byte, so the same words in another Unicode
            // composition would not match.
            EXPECT_STREQ(AmountBoxes[7].line1, "Bao nhi\xC3\xAAu va\xCC\x80ng");
        }
    }
}

TEST_F(WarehouseWindowTest, StoredGoldMovesIn64BitsAndNeverPastWhatAWordHolds) {
    struct Case {
        const char* name;
        // The word is the stored amount plus the offset. With 100 stored, taking 500 must fail
        // even where the word itself would stay positive, so the limit is the amount and not the
        // word. INT32_MAX - 10 plus 11 is one past the largest word.
        int32_t word;
        int64_t change;
        int result;
        int32_t after;
    } cases[] = {
        {"in", WAREHOUSE_MONEY_OFFSET, 500, 1, 500},
        {"out", WAREHOUSE_MONEY_OFFSET + 700, -700, 1, 0},
        {"past the word", INT32_MAX - 10, 11, 0, INT32_MAX - 10 - WAREHOUSE_MONEY_OFFSET},
        {"more than stored", WAREHOUSE_MONEY_OFFSET, -2024, 0, 0},
        {"more than stored, less than the offset", WAREHOUSE_MONEY_OFFSET + 100, -500, 0, 100},
        // A word of 0 is a warehouse never given money: the first deposit shows and can come out.
        {"into a warehouse never given money", 0, 500, 1, 500},
        {"out of a warehouse never given money", 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarehouseWindow::block.gold = c.word;
        WarehouseWindow::warehouseChanged = 0;
        EXPECT_EQ(ChangeWarehouseGold(c.change), c.result);
        EXPECT_EQ(GetWarehouseGold(), c.after);
        // The changed flag follows the result, so a refused change leaves nothing to save.
        EXPECT_EQ(WarehouseWindow::warehouseChanged, c.result);
    }
}

TEST_F(WarehouseWindowTest, AWarehouseThatCannotBeSavedPutsTheBagBack) {
    Put(4, Make(AXE, 7001), 0, 0);
    // The copy has to be made before the axe moves, because it is what Close puts back into slot
    // 4.
    BackupInventory();
    Store(0, 0, InventoryWindow::page1[4], 0, 0);
    InventoryWindow::page1[4] = sITEM{};
    player.money = 100000;
    WarehouseWindow::warehouseChanged = 1;
    WarehouseTotals = {1, 2}; // the gold no longer adds up: the save refuses
    EXPECT_EQ(WarehouseWindow::Close(), 0);
    EXPECT_EQ(OpenMessage(), 10);
    EXPECT_EQ(InventoryWindow::page1[4].info.serial, 7001);
    EXPECT_EQ(WarehouseWindow::isOpen, 0);
    // The copy is gone after the close, so a later close cannot put an old bag back over a newer
    // one.
    EXPECT_EQ(WarehouseWindow::inventoryBackup, nullptr);
}

TEST_F(WarehouseWindowTest, TheCloseGuardPutsTheBagBackAfterAnEarlierButtonClose) {
    // SetUp marked the window open. Clearing that makes the checks on isOpen below prove that the
    // received message opened it.
    WarehouseWindow::isOpen = 0;
    // First opening, closed with the button: nothing to put back.
    OpenEmpty();
    ASSERT_EQ(WarehouseWindow::isOpen, 1);
    // The guard has to run once while the window is open to notice the opening; its later call
    // then finds the window closed. It returns 0 after a close with the button and 1 when it puts
    // the bag back.
    WarehouseCloseGuard();
    EXPECT_EQ(WarehouseWindow::Close(), 1);
    EXPECT_EQ(WarehouseCloseGuard(), 0);
    EXPECT_EQ(WarehouseWindow::closedByButton, 1);

    // Second opening: an item goes in, then another window replaces the warehouse.
    Put(6, Make(AXE, 7101), 0, 0);
    OpenEmpty();
    ASSERT_EQ(WarehouseWindow::isOpen, 1);
    // Opening again must clear the mark of the earlier button close, or the guard would take the
    // next close for one that was already dealt with.
    EXPECT_EQ(WarehouseWindow::closedByButton, 0);
    WarehouseCloseGuard();
    Store(0, 0, InventoryWindow::page1[6], 0, 0);
    InventoryWindow::page1[6] = sITEM{};
    InterfaceMainBar::OpenWindow(12, 0, 0); // the item-reset window closes the warehouse
    EXPECT_EQ(WarehouseWindow::isOpen, 0);
    EXPECT_EQ(WarehouseCloseGuard(), 1);
    EXPECT_EQ(InventoryWindow::page1[6].info.serial, 7101) << "the move was never sent: undone";
    // The noted opening is used up by the undo.
    EXPECT_EQ(WarehouseWindow::openSeen, 0);
}

} // namespace
} // namespace items_test
