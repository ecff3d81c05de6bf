// The item-use actions beside the inventory: the event exchanges' checks and requests, the wing
// exchange with its steps, the puzzle handed in, the slot search, the held item released outside
// the windows and the right click's offer to the smelting window.
#include "items_fixture.h"

#include "base/input_state.h"
#include "win32.h"
#include "interface/quest_box_links.h"
#include "items/box_item_links.h"
#include "items/item_services.h"
#include "items/item_process_record.h"
#include "items/inventory_window.h"
#include "items/item_use.h"
#include "items/shop_window.h"
#include "items/trade_family.h"
#include "skills/skill_services.h"
#include "support/temp_dir.h"

#include <string>
#include <vector>

namespace items_test {
namespace {

// Runs the item actions by direct calls or simulated clicks and reads the results from the global
// state they share. The exchange tests fill the bag pages, call a check and look at CraftRequest,
// the message, the help page and PendingHelpResult, which carries the wing check's answer on to
// the question asked when the help box closes. The window tests watch an item leave the bag and
// arrive in a window's own items array. The release tests start from HeldItem and end with it on
// the mouse, in the bag or waiting in SaleAwaitingAnswer. Because this state outlives a case, the
// loops clear what the next case reads.
constexpr uint32_t HORN = 0x08040200, NINE_HALF = 0x08040300, TAIL_HALF = 0x08040400;
constexpr uint32_t CANDY = 0x08013400;
// Wing numbers 1 to 5 each name an exchange step; number 6 lies beyond them and has nothing to be
// exchanged for.
constexpr uint32_t METAL_WING = 0x08030100, EXTREME_WING = 0x08030600;
// Each step takes two neighbouring crystals: 1 and 2 with no wing carried, 2 and 3 for the metal
// wing.
constexpr uint32_t CRYSTAL_1 = 0x08020100, CRYSTAL_2 = 0x08020200, CRYSTAL_3 = 0x08020300;

// Holds a guard for each global these actions change, so a test cannot pass its state on to the
// next. gameDir is declared first and therefore destroyed last, after the other guards of this
// class.
class ItemActionsTest : public ItemsTest {
  protected:
    testing_support::ScopedGameDir gameDir;
    ScopedBytes<sITEM_PROCESS_RECORD> request{CraftRequest};
    ScopedValue<int32_t> pendingHelp{PendingHelpResult, WING_HELP_NONE};
    ScopedValue<int32_t> puzzle{PuzzleComplete, 0};
    ScopedBytes<decltype(EventCollectionSlots)> slots{EventCollectionSlots};
    ScopedValue<int32_t> statusOpen{CharStatusWindow::isOpen, 0};
    ScopedValue<int32_t> skillOpen{SkillWindow::bOpen, 0};
    ScopedValue<int32_t> npcShopOpen{ShopWindow::isOpen, 0};
    ScopedValue<int32_t> viewedShopOpen{PersonalShopViewWindow::isOpen, 0};
    ScopedBytes<sMAIN_BAR_STATE> bar{MainBarState};
    ScopedBytes<sITEM> held{HeldItem};

    void SetUp() override {
        ItemsTest::SetUp();
        // Each help page contains just its own name, so the first line shown tells which file was
        // opened.
        for (const char* name : {"M_Wing_a", "M_Wing_b", "S_Wing_a", "S_Wing_b", "E_wing_a", "Puzzle"})
            gameDir.dir().write(std::string("image/Dovarada/Quest/") + name + ".sin",
                                std::string(name) + "\n");
        CraftRequest = sITEM_PROCESS_RECORD{};
    }
    // A carried 22 x 22 item of the code in a slot of a page, in the bag's first row.
    static sITEM& Carry(uint32_t code, int slot, bool secondPage = false, int32_t serial = 0) {
        // Writes the slot directly, past the bag's own placing rules, so nothing checks for
        // overlap.
        sITEM& at = (secondPage ? InventoryWindow::page2 : InventoryWindow::page1)[slot];
        at = sITEM{};
        at.inUse = 1;
        at.itemCode = code;
        at.info.code = code;
        // The serial and checksum follow from the slot, which lets a test tell whose record was
        // copied: slot 40 has checksum 7040. A serial argument of 0 means the default, 100 + slot.
        at.info.serial = serial ? serial : 100 + slot;
        at.info.checksum = 7000 + slot;
        at.pixelWidth = at.pixelHeight = 22;
        // The place wraps every 12 slots on the same row, so slots 0 and 12 lie on top of each
        // other. Tests that need a filled bag set x and y again themselves.
        at.x = 23 + 22 * (slot % 12);
        at.y = 436;
        return at;
    }
    // The help page of type 6 open, or "" for none.
    static std::string EventHelpPage() {
        // A page that is open without a first line gives "?", which keeps it apart from no page at
        // all.
        for (const sHELP_BOX_SLOT& s : HelpBoxWindow::slots)
            if (s.type == 6) return s.lineCount && s.lines[0] ? std::string(s.lines[0]) : std::string("?");
        return "";
    }
    // Gives the lowest open kind, or -1 with the text left untouched.
    static int OpenConfirm(std::string* text = nullptr) {
        for (int kind = 0; kind < CONFIRM_KINDS; ++kind) {
            if (!ConfirmBoxes[kind].open) continue;
            if (text) *text = ConfirmBoxes[kind].callerText;
            return kind;
        }
        return -1;
    }
};

// The result counts from 1, so that 0 can mean "not found": slot n of page 1 gives n + 1 and slot
// n of page 2 gives n + 101. The second argument is a special kind, searched for when the code is
// 0.
TEST_F(ItemActionsTest, FindItemSlotPrefersThePageOneItemThenPageTwoAndMatchesKindsSlotBySlot) {
    EXPECT_EQ(InventoryWindow::FindItemSlot(HORN, 0), 0);
    Carry(HORN, 5, true);
    EXPECT_EQ(InventoryWindow::FindItemSlot(HORN, 0), 106) << "page 2 from 101";
    Carry(HORN, 9);
    EXPECT_EQ(InventoryWindow::FindItemSlot(HORN, 0), 10) << "page 1 first";
    // With neither a code nor a kind there is nothing to match, so empty slots, whose code is 0
    // too, must not be found.
    EXPECT_EQ(InventoryWindow::FindItemSlot(0, 0), 0);
    // A code search finishes page 1 before page 2, but a kind search looks at both pages for each
    // slot number. Slot 3 of page 2 therefore wins with 3 + 101 = 104 over slot 4 of page 1.
    Carry(RUNE, 4).info.specialKind = 9;
    Carry(RUNE, 3, true).info.specialKind = 9;
    EXPECT_EQ(InventoryWindow::FindItemSlot(0, 9), 104) << "page-2 slot 3 comes before page-1 slot 4";
}

TEST_F(ItemActionsTest, EventExchangesCheckWeightAndRoomThenTakeTheListedItems) {
    struct Case {
        const char* what;
        int kind;
        int weight;   // carried, of 1000
        bool bagFull; // no 66 x 88 spot
        // Message 1 answers a failed weight check and message 0 a bag without room.
        int message;  // -1 none
        int sent;     // the request is ready
        // Can be 0 in a request that is ready: kind 75 hands in nothing.
        int taken;    // entries with a code
    } cases[] = {
        {"candies with room", 56, 0, false, -1, 1, 7},
        {"candies, carried weight 10 below the capacity", 56, 990, false, 1, 0, 0},
        {"candies with a full bag", 56, 0, true, 0, 0, 0},
        {"the teachers' day takes two", 72, 0, false, -1, 1, 2},
        {"a nine item takes one", 61, 0, false, -1, 1, 1},
        {"kind 75 takes none while weight is free", 75, 999, false, -1, 1, 0},
        {"kind 75 with no free weight", 75, 1000, false, 1, 0, 0},
        {"an unknown kind", 76, 0, false, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(MessageRows, 0, sizeof MessageRows);
        CraftRequest = sITEM_PROCESS_RECORD{};
        for (int i = 0; i < 7; ++i) {
            Carry(CANDY, 40 + i, false, 500 + i);
            // The collection holds slot numbers counted from 1, so slot 40 is entered as 41.
            EventCollectionSlots[i] = 41 + i;
        }
        if (c.bagFull)
            for (int i = 0; i < 12 * 6; ++i) {
                // Fills the first 72 slots and so replaces the candies in slots 40 to 46. That
                // does no harm, as this case must be refused before anything is taken.
                sITEM& cell = Carry(RUNE, i);
                cell.x = 23 + 22 * (i % 12);
                // Carry puts every item on the first row; this spreads the runes over six rows,
                // the last at 436 + 5 x 22 = 546, so that no free spot is left.
                cell.y = 436 + 22 * (i / 12);
            }
        player.weight = c.weight;
        EXPECT_EQ(PrepareEventExchange(c.kind), c.sent);
        EXPECT_EQ(OpenMessage(), c.message);
        int taken = 0;
        for (int i = 0; i < ITEM_PROCESS_KEYS; ++i)
            taken += CraftRequest.codes[i] != 0;
        EXPECT_EQ(taken, c.taken);
        if (c.sent) {
            EXPECT_EQ(CraftRequest.kind, 2);
        }
        if (c.taken) {
            // The first entry must describe the first listed slot in full: slot 40 was given
            // serial 500 and checksum 7000 + 40.
            EXPECT_EQ(CraftRequest.codes[0], CANDY);
            EXPECT_EQ(CraftRequest.serials[0], 500);
            EXPECT_EQ(CraftRequest.checksums[0], 7040);
        }
    }
}

// These kinds look their items up by code instead of taking listed slots, and only page 1 counts.
// The request is reported ready even when nothing was found, so the return value alone does not
// tell whether it holds items.
TEST_F(ItemActionsTest, CodedExchangesGoOutEmptyWhenAnItemIsMissingOrOnPageTwo) {
    Carry(HORN, 3, true);
    player.weight = 1000; // the checks are skipped, not failed
    EXPECT_EQ(PrepareEventExchange(20), 1);
    EXPECT_EQ(CraftRequest.kind, 2);
    EXPECT_EQ(CraftRequest.codes[0], 0u);
    EXPECT_EQ(OpenMessage(), -1);

    player.weight = 0;
    Carry(NINE_HALF, 0);
    Carry(TAIL_HALF, 1);
    EXPECT_EQ(PrepareEventExchange(21), 1);
    EXPECT_EQ(CraftRequest.codes[0], NINE_HALF);
    EXPECT_EQ(CraftRequest.codes[1], TAIL_HALF);
    // The default serial of slot 1, 100 + 1, which shows that the second entry was filled from the
    // second item.
    EXPECT_EQ(CraftRequest.serials[1], 101);
}

// The highest step is chosen by the wing in the bag, then its crystals and gold decide between two
// pages: the one ending in _b when everything is there, the one ending in _a when something is
// missing. Gold equal to the price is enough, as 50000 passes and 49999 does not.
TEST_F(ItemActionsTest, TheWingCheckChoosesTheStepByTheCarriedWing) {
    struct Case {
        const char* what;
        std::vector<uint32_t> carried;
        int32_t gold;
        std::string page;
        // The step's number when all was found: 0 for the metal wing, 1 for the silver one.
        // WING_HELP_NONE means that closing the page must ask nothing.
        int result; // the pending help result
        const char* confirm;
    } cases[] = {
        {"no wing, both crystals", {CRYSTAL_1, CRYSTAL_2}, 50000, "M_Wing_b", 0, "Metal wing"},
        {"no wing, too little gold", {CRYSTAL_1, CRYSTAL_2}, 49999, "M_Wing_a", WING_HELP_NONE, nullptr},
        {"no wing, a crystal missing", {CRYSTAL_1}, 50000, "M_Wing_a", WING_HELP_NONE, nullptr},
        {"metal wing and its crystals",
         {METAL_WING, CRYSTAL_2, CRYSTAL_3},
         100000,
         "S_Wing_b",
         1,
         "Silver wing"},
        {"the last wing carried", {CRYSTAL_1, CRYSTAL_2, EXTREME_WING}, 9999999, "", 0, "Metal wing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(HelpBoxWindow::slots, 0, sizeof HelpBoxWindow::slots);
        // A value no case expects, so a check that left the old result standing would be noticed.
        PendingHelpResult = 77;
        for (size_t i = 0; i < c.carried.size(); ++i)
            Carry(c.carried[i], static_cast<int>(i));
        player.money = c.gold;
        const bool lastWing = c.page.empty();
        EXPECT_EQ(OnWingExchangeCheck(), lastWing ? 0 : 1);
        EXPECT_EQ(EventHelpPage(), c.page);
        EXPECT_EQ(PendingHelpResult, c.result);
        // The name follows from the pending result, so WING_HELP_NONE must give null, not a name.
        // The last wing leaves result 0 and with it the first step's name, although nothing can be
        // exchanged.
        if (c.confirm)
            EXPECT_STREQ(ChosenWingName(), c.confirm);
        else
            EXPECT_EQ(ChosenWingName(), nullptr);
        // The silver step's request holds the wing both as its item and as the first code,
        // followed by the two crystals, so the second crystal stands at index 2.
        if (c.result == 1) {
            EXPECT_EQ(CraftRequest.item.info.code, METAL_WING);
            EXPECT_EQ(CraftRequest.step, 1);
            EXPECT_EQ(CraftRequest.price, 100000);
            EXPECT_EQ(CraftRequest.codes[0], METAL_WING);
            EXPECT_EQ(CraftRequest.codes[2], CRYSTAL_3);
            EXPECT_EQ(CraftRequest.kind, 0);
        }
        if (lastWing) {
            // The case before left a price of 100000 and the loop does not clear the record, so a
            // 0 here shows that the check cleared it.
            EXPECT_EQ(CraftRequest.price, 0) << "nothing is prepared beyond the last wing";
            // 9 is the confirm kind of the wing question. Answering it with no prepared request
            // must do nothing.
            EXPECT_EQ(RunEventExchange(9), 0) << "and nothing goes out";
        }
    }
}

TEST_F(ItemActionsTest, ThePuzzleAsksWhenItsPiecesLieInPlaceElseShowsItsPage) {
    PuzzleComplete = 0;
    // A result left over from a wing check. Were it not reset, closing the puzzle's page would ask
    // about a wing.
    PendingHelpResult = 3;
    EXPECT_EQ(OnEventCollection(2), 1);
    EXPECT_EQ(EventHelpPage(), "Puzzle");
    EXPECT_EQ(PendingHelpResult, WING_HELP_NONE) << "its closing asks for no wing";
    EXPECT_EQ(OpenConfirm(), -1);
    // Removes the page shown by the first half, so the last check proves that the finished puzzle
    // opens only the question.
    std::memset(HelpBoxWindow::slots, 0, sizeof HelpBoxWindow::slots);
    PuzzleComplete = 1;
    EXPECT_EQ(OnEventCollection(2), 1);
    std::string text;
    EXPECT_EQ(OpenConfirm(&text), 17);
    EXPECT_EQ(text, "Completed Puzzle");
    EXPECT_EQ(EventHelpPage(), "");
}

TEST_F(ItemActionsTest, AHeldItemReleasedOutsideStaysWhileAWindowIsOpenOrItIsKept) {
    struct Case {
        const char* what;
        uint32_t code;
        int16_t originMark;
        int y; // the held item's top; 22 high
        // The open flag of a window that keeps the item on the mouse, or null where the item
        // itself or its place is the reason.
        int* window;
    } cases[] = {
        {"the trade window is open", AXE, 0, 100, &TradeWindow::isOpen},
        {"the smelting window is open", AXE, 0, 100, &SmeltingWindow::isOpen},
        {"a gift voucher", 0x08040100, 0, 100, nullptr},
        {"a wing", METAL_WING, 0, 100, nullptr},
        {"a premium item", 0x080B0100, 0, 100, nullptr},
        {"a made item", AXE, 1, 100, nullptr},
        {"over the inventory panel", AXE, 0, 400, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened for this case alone and closed again at the end of the loop; left open, it would
        // be the reason for every later case to pass.
        if (c.window) *c.window = 1;
        HeldItem = Make(c.code, 31);
        HeldItem.info.originMark = c.originMark;
        HeldItem.pixelWidth = HeldItem.pixelHeight = 22;
        HeldItem.y = c.y;
        // 1 means that the release was dealt with, not that the item went anywhere: it is still on
        // the mouse.
        EXPECT_EQ(ReleaseHeldOutside(&HeldItem), 1);
        EXPECT_EQ(HeldItem.inUse, 1) << "still on the mouse";
        EXPECT_EQ(HeldItem.info.code, c.code);
        if (c.window) *c.window = 0;
    }
    HeldItem.inUse = 0;
    EXPECT_EQ(ReleaseHeldOutside(&HeldItem), 0) << "a held record not in use";
}

TEST_F(ItemActionsTest, TheSmeltingWindowIsOfferedOresItsGoldCoversAndTheSheltomItsMaterialAsks) {
    ScopedBytes<decltype(SmeltingWindow::items)> smelting{SmeltingWindow::items};
    ScopedValue<int32_t> pending{ItemRequestPending, 0};
    std::memset(SmeltingWindow::items, 0, sizeof SmeltingWindow::items);
    SmeltingWindow::isOpen = 1;
    constexpr uint32_t ORE = 0x03080100, OTHER_ORE = 0x03080200, CRYSTAL = 0x03090100;

    // The limit itself is refused: 25000 gives the message and 25001 lets the ore in.
    player.money = 25000;
    sITEM& ore = Carry(ORE, 0);
    EXPECT_EQ(OfferToSmeltingWindow(&ore), 0);
    EXPECT_EQ(OpenMessage(), 3) << "an ore needs more than 25,000 gold";
    EXPECT_EQ(ore.inUse, 1);

    std::memset(MessageRows, 0, sizeof MessageRows);
    player.money = 25001;
    OfferToSmeltingWindow(&ore);
    EXPECT_EQ(ore.inUse, 0) << "the ore left the bag";
    EXPECT_EQ(SmeltingWindow::items[0].info.code, ORE);
    // The first material's cell. The next lies one cell of 22 pixels to the right, at 69 + 22 =
    // 91, as checked for the second ore below.
    EXPECT_EQ(SmeltingWindow::items[0].x, TradeWindowLeft() + 69);
    EXPECT_EQ(SmeltingWindow::items[0].y, TRADE_FAMILY_Y0 + 212);

    // The first material fixes the code for the rest, so another ore stays in the bag even though
    // the gold would cover it.
    sITEM& other = Carry(OTHER_ORE, 1);
    OfferToSmeltingWindow(&other);
    EXPECT_EQ(other.inUse, 1) << "only the placed material's code";
    player.money = 50000;
    sITEM& crystal = Carry(CRYSTAL, 2);
    OfferToSmeltingWindow(&crystal);
    EXPECT_EQ(OpenMessage(), 3) << "a crystal needs more than 50,000";

    sITEM& second = Carry(ORE, 3);
    // While a request is pending the offer is ignored and the ore stays where it was; the same
    // call succeeds once the flag is cleared.
    ItemRequestPending = 1;
    OfferToSmeltingWindow(&second);
    EXPECT_EQ(second.inUse, 1) << "busy";
    ItemRequestPending = 0;
    OfferToSmeltingWindow(&second);
    EXPECT_EQ(SmeltingWindow::items[1].info.code, ORE);
    EXPECT_EQ(SmeltingWindow::items[1].x, TradeWindowLeft() + 91);

    const int wanted = SmeltingWindow::SheltomKindFor(ORE);
    // The wrong sheltom below uses the number before the wanted one, which must itself be at least
    // 1 to name a sheltom.
    ASSERT_GT(wanted, 1);
    // Builds the code from the family and the number in the second byte, so number 3 would give
    // 0x02350300.
    sITEM& wrong = Carry(0x02350000 | static_cast<uint32_t>(wanted - 1) << 8, 4);
    OfferToSmeltingWindow(&wrong);
    EXPECT_EQ(wrong.inUse, 1) << "another sheltom";
    sITEM& right = Carry(0x02350000 | static_cast<uint32_t>(wanted) << 8, 5);
    OfferToSmeltingWindow(&right);
    EXPECT_EQ(right.inUse, 0);
    // The sheltom has its own place at index 4, whatever number of materials came before it.
    EXPECT_EQ(SmeltingWindow::items[4].info.code, 0x02350000u | static_cast<uint32_t>(wanted) << 8);
}

TEST_F(ItemActionsTest, TheRightClickOffersTheBagItemToTheOpenManufactureSmeltingOrSocketWindow) {
    ScopedBytes<decltype(ManufactureWindow::items)> manufacture{ManufactureWindow::items};
    ScopedBytes<decltype(SmeltingWindow::items)> smelting{SmeltingWindow::items};
    ScopedBytes<sINVENTORY_WINDOW_STATE> window{InventoryWindowState};
    ScopedValue<int32_t> pending{ItemRequestPending, 0};
    std::memset(ManufactureWindow::items, 0, sizeof ManufactureWindow::items);
    std::memset(SmeltingWindow::items, 0, sizeof SmeltingWindow::items);
    InventoryWindowState = {};
    constexpr uint32_t RECIPE = 0x0A010100, RUNE_TWO = 0x03100200, RUNE_NINE = 0x03100900;
    // Only these two windows are stepped: the click reaches the bag, and the bag passes the item
    // on to the window that is open.
    pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "InventoryWindow"});
    auto click = [this](const sITEM& item) { pointer.RightClick(item.x + 5, item.y + 5); };

    ManufactureWindow::isOpen = 1;
    sITEM& early = Carry(RUNE_TWO, 0);
    click(early);
    EXPECT_EQ(OpenMessage(), 78) << "a rune before any recipe";
    EXPECT_EQ(early.inUse, 1);
    std::memset(MessageRows, 0, sizeof MessageRows);

    // The recipe must come first because it sets the pattern of runes the window accepts. The rune
    // refused above is clicked again later and then goes in.
    sITEM& recipe = Carry(RECIPE, 1);
    click(recipe);
    EXPECT_EQ(recipe.inUse, 0);
    EXPECT_EQ(ManufactureWindow::items[0].info.code, RECIPE);
    EXPECT_EQ(ManufactureWindow::items[0].x, TradeWindowLeft() + 80);

    sITEM& stray = Carry(RUNE_NINE, 2);
    click(stray);
    EXPECT_EQ(stray.inUse, 1) << "not on the recipe's pattern";
    click(early);
    EXPECT_EQ(early.inUse, 0);
    // Index 0 holds the recipe, so the pattern's second cell is index 2. The rune goes to the cell
    // that asks for it, not to the next free index.
    EXPECT_EQ(ManufactureWindow::items[2].info.code, RUNE_TWO) << "the pattern's second cell";

    sITEM& worn = Carry(RUNE_TWO, 3);
    // Any position other than 0 marks the item as worn, and that alone keeps it in place, although
    // its code has just been accepted.
    worn.equipPos = 11;
    click(worn);
    EXPECT_EQ(worn.inUse, 1) << "worn items are not offered";
    // Closed before the smelting window opens, so that the ore has only one window to go to.
    ManufactureWindow::isOpen = 0;

    SmeltingWindow::isOpen = 1;
    player.money = 30000;
    sITEM& ore = Carry(0x03080100, 4);
    click(ore);
    EXPECT_EQ(ore.inUse, 0);
    EXPECT_EQ(SmeltingWindow::items[0].info.code, 0x03080100u);
    SmeltingWindow::isOpen = 0;
}

TEST_F(ItemActionsTest, ARightClickedSheltomGoesToTheFreeCellItsNumberIsAskedAt) {
    ScopedBytes<decltype(AgingWindow::items)> aging{AgingWindow::items};
    ScopedBytes<decltype(AgingWindow::stonePlan)> plan{AgingWindow::stonePlan};
    ScopedValue<int32_t> placed{AgingWindow::placedStones, 0};
    ScopedValue<int32_t> ready{AgingWindow::agingReady, 0};
    ScopedBytes<decltype(CraftWindow::items)> craft{CraftWindow::items};
    ScopedValue<int32_t> alchemyFee{CraftWindow::alchemyFee, 0};
    ScopedValue<int32_t> pending{ItemRequestPending, 0};
    std::memset(AgingWindow::items, 0, sizeof AgingWindow::items);
    std::memset(AgingWindow::stonePlan, 0, sizeof AgingWindow::stonePlan);
    std::memset(CraftWindow::items, 0, sizeof CraftWindow::items);
    constexpr uint32_t SHELTOM_3 = 0x02350300;
    // The top left cell of the sheltom grid; the aging and the craft window share this place.
    const int gridX = TradeWindowLeft() + 218, gridY = TRADE_FAMILY_Y0 + 193;

    AgingWindow::isOpen = 1;
    sITEM& early = Carry(SHELTOM_3, 0);
    EXPECT_EQ(RouteSheltom(&early), 0) << "no item to age yet";
    AgingWindow::items[0] = Make(AXE, 900);
    // The plan gives the sheltom number asked for by each cell, row by row. The grid is three
    // cells wide, so cell 4 is the middle of the second row, 22 pixels right and 22 down from the
    // corner.
    AgingWindow::stonePlan[0] = 2;
    AgingWindow::stonePlan[1] = 3;
    AgingWindow::stonePlan[4] = 3;
    EXPECT_EQ(RouteSheltom(&early), 1);
    EXPECT_EQ(early.inUse, 0);
    // Index 0 is the item being aged and the sheltoms follow in the order they were placed. The
    // cell shows only in x and y: the first sheltom passes over cell 0, which asks for number 2.
    EXPECT_EQ(AgingWindow::items[1].x, gridX + 22) << "the first cell asking for number 3";
    EXPECT_EQ(AgingWindow::items[1].y, gridY);
    sITEM& second = Carry(SHELTOM_3, 1);
    EXPECT_EQ(RouteSheltom(&second), 1);
    EXPECT_EQ(AgingWindow::items[2].x, gridX + 22);
    EXPECT_EQ(AgingWindow::items[2].y, gridY + 22) << "the next free cell of that number";
    sITEM& third = Carry(SHELTOM_3, 2);
    EXPECT_EQ(RouteSheltom(&third), 0) << "no cell left for it";
    EXPECT_EQ(third.inUse, 1);
    // The third sheltom found no cell here; with this window closed the same item can go to the
    // craft window, which has no plan and takes it in its first free cell.
    AgingWindow::isOpen = 0;

    CraftWindow::isOpen = 1;
    EXPECT_EQ(RouteSheltom(&third), 1);
    EXPECT_EQ(third.inUse, 0);
    bool inFirstCell = false;
    // Searches all slots by position, as the test does not fix which index the sheltom takes.
    for (const sITEM& slot : CraftWindow::items)
        inFirstCell = inFirstCell || (slot.inUse && slot.x == gridX && slot.y == gridY);
    EXPECT_TRUE(inFirstCell);
    sITEM& axe = Carry(AXE, 3);
    EXPECT_EQ(RouteSheltom(&axe), 0) << "only sheltoms";
    CraftWindow::isOpen = 0;
}

TEST_F(ItemActionsTest, TheEventHelpBoxClosingAsksForTheWingOnlyWhenTheCheckFoundEverything) {
    Carry(METAL_WING, 0);
    Carry(CRYSTAL_2, 1);
    player.money = 100000;
    OnWingExchangeCheck();
    ASSERT_EQ(PendingHelpResult, WING_HELP_NONE) << "a crystal is missing";
    // 6 is the type of the event help page. The call runs the step that follows the page's
    // closing, and this step reads PendingHelpResult to decide whether to ask.
    RunQuestDialogStep(6);
    EXPECT_EQ(OpenConfirm(), -1);

    Carry(CRYSTAL_3, 2);
    // The check has to run again after the crystal arrives: the answer is stored when the page
    // opens and is not worked out anew when it closes.
    OnWingExchangeCheck();
    ASSERT_EQ(PendingHelpResult, 1);
    RunQuestDialogStep(6);
    std::string text;
    EXPECT_EQ(OpenConfirm(&text), 9);
    EXPECT_EQ(text, "Silver wing");
}

// Any carried code of 0x08030100..0x08030500 names its wing step, a code whose low byte is not 0
// as well: the step's own page then tells that its wing is missing.
TEST_F(ItemActionsTest, EveryCodeOfTheWingRangeNamesItsStep) {
    struct Case {
        // The step is chosen by range but the wing itself is then looked for by its exact code.
        // 0x080301FF is still below 0x08030200 and so names the silver step, yet it does not count
        // as the metal wing.
        uint32_t wing;
        int result;       // the pending help result, with the silver step's crystals and the gold
        const char* page; // the help page shown
    } cases[] = {
        {METAL_WING, 1, "S_Wing_b"},
        {METAL_WING | 0x01, WING_HELP_NONE, "S_Wing_a"},
        {0x080301FF, WING_HELP_NONE, "S_Wing_a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.wing);
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(HelpBoxWindow::slots, 0, sizeof HelpBoxWindow::slots);
        Carry(c.wing, 0);
        Carry(CRYSTAL_2, 1);
        Carry(CRYSTAL_3, 2);
        player.money = 100000;
        OnWingExchangeCheck();
        EXPECT_EQ(PendingHelpResult, c.result);
        EXPECT_EQ(EventHelpPage(), c.page);
        // The record is not cleared between the cases, so a different wing each time shows that
        // the check writes it anew.
        EXPECT_EQ(CraftRequest.item.info.code, c.wing) << "the wing carried names the step";
    }
}

TEST_F(ItemActionsTest, ATwoHandedWeaponHeldOverTheShieldExchangesBothHands) {
    ScopedBytes<sINVENTORY_WINDOW_STATE> window{InventoryWindowState};
    // The slot and the worn position are separate numbers: the axe lies in slot 0 at position 1
    // and the shield in slot 5 at position 2.
    Put(0, Make(AXE, 60), EquipSlotTable[0].rect[0] + 10, EquipSlotTable[0].rect[1] + 10, 1);
    Put(5, Make(SHIELD, 61), EquipSlotTable[1].rect[0] + 10, EquipSlotTable[1].rect[1] + 10, 2);
    HeldItem = Make(CLAW, 62);
    // The case rests on the claw taking both hands; with a one-handed item there would be no
    // second exchange.
    ASSERT_EQ(HeldItem.slotMask, SLOT_TWO_HANDED);
    HeldItem.x = EquipSlotTable[1].rect[0];
    HeldItem.y = EquipSlotTable[1].rect[1];
    EXPECT_EQ(InventoryWindow::DropTargetStep(), 1);
    EXPECT_EQ(InventoryWindowState.dropArea, DROP_EXCHANGE_WORN);
    // Exchange slots count from 1, so the shield in slot 5 is 6 and the axe in slot 0 is 1. The
    // item under the pointer comes first and the other hand's second.
    EXPECT_EQ(InventoryWindowState.exchangeSlot, 6) << "the shield";
    EXPECT_EQ(InventoryWindowState.secondExchangeSlot, 1) << "the right hand's axe";
    EXPECT_EQ(HeldItem.equipPos, 2);
}

TEST_F(ItemActionsTest, AHeldItemReleasedOverTheShopsSaleAreaAsksBeforeSellingARune) {
    ScopedValue<int> mouseX{FrameMouseX}, mouseY{FrameMouseY};
    ShopWindow::isOpen = 1;
    struct Case {
        const char* what;
        uint32_t code;
        // x is measured from the shop's left edge, y from the top of the screen. The area's top
        // edge does not belong to it, as y = 134 asks nothing.
        int x, y;
        int confirm; // the confirm box open, -1 none
    } cases[] = {
        {"a rune over the sale area", RUNE, 100, 200, 13},
        {"a rune beside the sale area", RUNE, 300, 200, -1},
        {"a potion over the sale area", LIFE_POTION, 100, 200, -1},
        {"a rune on the area's top edge", RUNE, 100, 134, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A question left open by the case before would be counted as this case's answer.
        std::memset(ConfirmBoxes, 0, sizeof ConfirmBoxes);
        MessageBoxWindow::boxOpen = 0;
        HeldItem = Make(c.code, 70);
        FrameMouseX = ShopLeft() + c.x;
        FrameMouseY = c.y;
        EXPECT_EQ(ReleaseHeldOutside(&HeldItem), 1);
        EXPECT_EQ(OpenConfirm(), c.confirm);
        // Nothing is sold before the answer; the asked-about item waits off the mouse.
        EXPECT_EQ(HeldItem.inUse, c.confirm < 0) << "on the mouse";
        EXPECT_EQ(SaleAwaitingAnswer.inUse, c.confirm >= 0) << "waiting for the answer";
        // Empties the waiting place, which a rune case leaves filled, so that the next case starts
        // without one.
        SaleAwaitingAnswer = sITEM{};
    }
}

// However the sale question ends, the rune it asks about is had exactly once: in the bag, or on
// the mouse when the bag has no room (no Data link here: no sale request goes out).
TEST_F(ItemActionsTest, TheRuneWaitingForTheSaleAnswerIsNeitherLostNorDoubled) {
    ScopedValue<int> mouseX{FrameMouseX}, mouseY{FrameMouseY};
    ScopedBytes<sITEM> waiting{SaleAwaitingAnswer};
    // With no connection the Yes answer cannot send a sale, so the item has to come back instead
    // of vanishing.
    ScopedValue<smCONNECTION*> data{lpConnData, nullptr};
    ScopedValue<int32_t> boxOpen{MessageBoxWindow::boxOpen, 0};
    ScopedBytes<decltype(ConfirmBoxes)> confirms{ConfirmBoxes};
    ScopedBytes<decltype(AmountBoxes)> amounts{AmountBoxes};
    pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "InventoryWindow"});
    ShopWindow::isOpen = 1;
    // Points inside the two answer buttons, relative to the box's corner.
    constexpr int YES_X = BOX_X + 56, NO_X = BOX_X + 110, ANSWER_Y = BOX_Y + 100;
    enum class End { Yes, No, Escape, AnotherBox };
    struct Case {
        const char* what;
        End end;
        int money;    // the player's gold (level 10: 200,000 may be carried)
        bool bagFull; // no room for it in the bag
        // How many runes must be found in the bag and on the mouse. Together with the waiting item
        // they come to exactly one in every case.
        int inBag, onMouse;
        bool waits;   // the item still waits for the answer
        bool boxLeft; // the question's box still shown
    } cases[] = {
        {"no", End::No, 1000, false, 1, 0, false, false},
        {"no with a full bag", End::No, 1000, true, 0, 1, false, false},
        {"yes over the gold cap", End::Yes, 199999, false, 1, 0, false, false},
        {"yes without a Data link", End::Yes, 1000, false, 1, 0, false, false},
        {"Escape leaves the question open", End::Escape, 1000, false, 0, 0, true, true},
        {"another box opened over the question", End::AnotherBox, 1000, false, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(ConfirmBoxes, 0, sizeof ConfirmBoxes);
        std::memset(MessageRows, 0, sizeof MessageRows);
        MessageBoxWindow::boxOpen = 0;
        SaleAwaitingAnswer = sITEM{};
        if (c.bagFull)
            for (int i = 0; i < 12 * 6; ++i) {
                // The filler is not a rune, or it would be counted as the item that came back. It
                // takes slots 20 to 91, all on page 1.
                sITEM& filler = Carry(HORN, 20 + i);
                filler.x = 23 + 22 * (i % 12);
                filler.y = 436 + 22 * (i / 12);
            }
        player.level = 10;
        player.money = c.money;
        HeldItem = Make(RUNE, 71);
        // With 199999 gold and a limit of 200000, a sale at this price would go over the cap, so
        // that case ends in a refusal.
        HeldItem.salePrice = 5000;
        FrameMouseX = ShopLeft() + 100;
        FrameMouseY = 200;
        ASSERT_EQ(ReleaseHeldOutside(&HeldItem), 1);
        // The rune is off the mouse and the question open before the ending under test begins;
        // otherwise a rune that never left could pass for one returned.
        ASSERT_EQ(OpenConfirm(), 13);
        switch (c.end) {
        case End::Yes:
            pointer.Click(YES_X, ANSWER_Y);
            break;
        case End::No:
            pointer.Click(NO_X, ANSWER_Y);
            break;
        case End::Escape:
            // The key is down for this one call only. It is released before the frame is stepped,
            // so the step shows whether the question survived the key press itself.
            KeyDownTable[VK_ESCAPE] = 1;
            MessageBoxWindow::KeyDown();
            KeyDownTable[VK_ESCAPE] = 0;
            pointer.Step();
            break;
        case End::AnotherBox:
            // The second box takes the place of the question, which can then no longer be
            // answered. The following step has to notice this and give the rune back.
            MessageBoxWindow::OpenConfirmBox(7, "");
            pointer.Step();
            break;
        }
        EXPECT_EQ(InventoryWindow::CountItems(RUNE, 0), c.inBag);
        EXPECT_EQ(HeldItem.inUse && HeldItem.info.code == RUNE, c.onMouse);
        EXPECT_EQ(SaleAwaitingAnswer.inUse, c.waits ? 1 : 0);
        EXPECT_EQ(ConfirmBoxes[13].open, c.boxLeft ? 1 : 0);
        EXPECT_EQ(player.money, c.money) << "nothing was paid";
        // Takes away the rune that the full-bag case leaves on the mouse.
        HeldItem = sITEM{};
    }
}

} // namespace
} // namespace items_test
