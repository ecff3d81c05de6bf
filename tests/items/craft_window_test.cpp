// The craft and aging windows: what they take and refuse, the alchemy fees, the rune ranges, the
// stone plans, the requests they fill and the answers they show.
#include "effects/master/crafting_effects.h"
#include "effects/master/effect_master.h"
#include "effects/master/older_effects.h"
#include "engine/materials.h"
#include "items/process_outcomes.h"
#include "messages/process_requests.h"
#include "items/process_windows.h"
#include "items/trade_family.h"
#include "items/item_process_record.h"
#include "items_fixture.h"
#include "net/message_families.h"
#include "world/char_record.h"
#include "support/crafting_guard.h"

#include <string>
#include <vector>

namespace items_test {
namespace {

// The low word is added to this base; its high byte gives the kind, so SHELTOM | 0x0300 is kind 3.
constexpr uint32_t SHELTOM = 0x02350000;

// Shared ground for the craft and aging windows, which keep their state in globals. A test fills
// the slots directly or through PlaceHeldItem, calls the window's functions, and for an answer
// builds a record with Answer and passes it to RecvItemMessage. In both windows slot 0 holds the
// item and the slots from 1 on hold the materials; slot 14 takes a charm.
class ProcessWindowsTest : public ItemsTest {
  protected:
    ScopedBytes<decltype(CraftWindow::items)> craftItems{CraftWindow::items};
    ScopedBytes<decltype(CraftWindow::backup)> craftBackup{CraftWindow::backup};
    ScopedBytes<decltype(AgingWindow::items)> agingItems{AgingWindow::items};
    ScopedBytes<decltype(AgingWindow::backup)> agingBackup{AgingWindow::backup};
    ScopedBytes<decltype(AgingWindow::stonePlan)> plan{AgingWindow::stonePlan};
    ScopedValue<int32_t> placed{AgingWindow::placedStones, 0};
    ScopedValue<int32_t> ready{AgingWindow::agingReady, 0};
    ScopedValue<int32_t> freeAging{AgingWindow::freeAging, 0};
    ScopedValue<int32_t> alchemy{CraftWindow::alchemyForm, 0};
    ScopedValue<int32_t> alchemyFee{CraftWindow::alchemyFee, 0};
    ScopedValue<int32_t> runeReady{CraftWindow::runeRecipeReady, 0};
    // SendRequest refuses while this is set, and an answer clears it. A test that sends twice
    // without an answer in between has to clear it by hand.
    ScopedValue<int32_t> pending{ItemRequestPending, 0};
    // Starts at 0, so the first request a test sends carries number 1 in its step field.
    ScopedValue<int32_t> number{ProcessRequestNumber, 0};
    ScopedBytes<sTRADE_FAMILY_STATE> family{TradeFamily};
    ScopedBytes<sITEM_PROCESS_RECORD> craftRequest{CraftRequest};
    ScopedBytes<sITEM_PROCESS_RECORD> agingRequest{AgingRequest};
    ScopedBytes<sITEM> held{HeldItem};

    void SetUp() override {
        ItemsTest::SetUp();
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        std::memset(static_cast<void*>(AgingWindow::items), 0, sizeof AgingWindow::items);
        std::memset(static_cast<void*>(CraftWindow::backup), 0, sizeof CraftWindow::backup);
        std::memset(static_cast<void*>(AgingWindow::backup), 0, sizeof AgingWindow::backup);
        std::memset(AgingWindow::stonePlan, 0, sizeof AgingWindow::stonePlan);
        TradeFamily = {};
        HeldItem = {};
    }
    // The size is set to one 22-pixel cell, which position tests such as PickUp and FitHeldItem
    // work with.
    static sITEM Stone(uint32_t low, int32_t serial = 3000) {
        sITEM item = Make(SHELTOM | low, serial);
        item.pixelWidth = item.pixelHeight = 22;
        return item;
    }
    static void ClearMessages() { std::memset(MessageRows, 0, sizeof MessageRows); }
    // For a mix the kind field carries the table row and result 1 means success. For aging the
    // result runs from 0 to 5, and 0 is the one that returns no item.
    static std::vector<uint8_t> Answer(uint32_t code, int32_t kind, int32_t result, const sITEMINFO& info) {
        // Zeroed first, so fields that no argument sets reach the receiver as 0.
        sITEM_PROCESS_RECORD record = {};
        record.size = ITEM_PROCESS_RECORD_SIZE;
        record.code = code;
        record.kind = kind;
        record.result = result;
        record.item.info = info;
        std::vector<uint8_t> bytes(sizeof record);
        std::memcpy(bytes.data(), &record, sizeof record);
        return bytes;
    }
};

TEST_F(ProcessWindowsTest, TheAlchemyFeeSumsThePlacedSheltomsOfEitherSeries) {
    struct Case {
        const char* what;
        std::vector<uint32_t> lows;
        int32_t fee;
    } cases[] = {
        {"none", {}, 0},
        {"kind 1", {0x0100}, 200},
        {"kinds 1, 2 and 14", {0x0100, 0x0200, 0x0E00}, 200 + 500 + 80000},
        {"the second series counts as its kind", {0x1500, 0x2A00, 0x3200}, 200 + 5000 + 80000},
        {"a low word of neither series adds nothing", {0x1A00, 0x0F00}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case with fewer stones than the one before would otherwise still count the old ones.
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        for (size_t i = 0; i < c.lows.size(); ++i)
            CraftWindow::items[1 + i] = Stone(c.lows[i]);
        // The sum is both returned and stored in TradeFamily.currentFee. For kinds 1, 2 and 14 it
        // is 200 + 500 + 80000 = 80700.
        EXPECT_EQ(CraftWindow::RecalcAlchemyFee(), c.fee);
        EXPECT_EQ(TradeFamily.currentFee, c.fee);
    }
    // A material that is no sheltom adds nothing.
    CraftWindow::items[5] = Make(RUNE);
    // The two stones of the last case still lie in slots 1 and 2. They belong to neither series
    // and the rune is no sheltom, so the sum stays 0.
    EXPECT_EQ(CraftWindow::RecalcAlchemyFee(), 0);
}

TEST_F(ProcessWindowsTest, TheAlchemyFeeRisesWithEachSheltomAndATakeRecomputesIt) {
    CraftWindow::alchemyForm = 1;
    for (int i = 0; i < 3; ++i) {
        // Kinds 1, 2 and 3 in turn, with serials 3000 to 3002. The expected fee is 200 + 500 +
        // 1000 = 1700.
        HeldItem = Stone(0x0100 * (i + 1), 3000 + i);
        ASSERT_EQ(CraftWindow::PlaceHeldItem(&HeldItem), 1);
        EXPECT_EQ(HeldItem.inUse, 0);
    }
    EXPECT_EQ(CraftWindow::alchemyFee, 200 + 500 + 1000);
    // Taking the second closes the gap and lowers the fee.
    CraftWindow::items[2].x = 240;
    CraftWindow::items[2].y = 200;
    // The stone covers 22 pixels from 240, 200, so 250, 210 falls inside it. The call returns 3
    // for the stone in slot 2, and 1700 loses that stone's 500.
    ASSERT_EQ(CraftWindow::PickUp(250, 210, 1), 3);
    EXPECT_EQ(CraftWindow::alchemyFee, 200 + 1000);
    EXPECT_EQ(CraftWindow::items[2].info.code, SHELTOM | 0x0300u) << "the third moved down";
}

TEST_F(ProcessWindowsTest, ARuneGoesInOnlyForAnItemOfItsLevelRange) {
    struct Case {
        const char* what;
        uint32_t rune;
        // Set on the item in slot 0; the rune is matched against this level. With rune 2, level 39
        // fails, 40 passes and 80 fails again, while at level 100 both rune 2 and rune 3 pass.
        int32_t reqLevel;
        bool item;
        int placed;
    } cases[] = {
        {"level 39 is below the range", 0x03070200, 39, true, 0},
        {"level 40 starts it", 0x03070200, 40, true, 1},
        {"level 80 ends past it", 0x03070200, 80, true, 0},
        {"level 100 takes rune 2", 0x03070200, 100, true, 1},
        {"level 100 takes rune 3", 0x03070300, 100, true, 1},
        {"level 100 and rune 5 do not match", 0x03070500, 100, true, 0},
        {"no item: the place itself takes it", 0x03070300, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearMessages();
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        if (c.item) {
            CraftWindow::items[0] = Make(AXE);
            CraftWindow::items[0].info.reqLevel = c.reqLevel;
        }
        HeldItem = Make(c.rune, 4000);
        EXPECT_EQ(CraftWindow::PlaceHeldItem(&HeldItem), c.placed);
        // Message 63 and the placing exclude each other: a refused rune shows the message, and an
        // accepted one lies in slot 1 without it.
        EXPECT_EQ(MessageRows[63].open != 0, c.placed == 0);
        EXPECT_EQ(CraftWindow::items[1].inUse != 0, c.placed == 1);
    }
    // A click with a rune and no item shows the level message before anything is placed.
    ClearMessages();
    std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
    HeldItem = Make(0x03070300, 4000);
    // The cursor state already allows placing, so the refusal must come from the missing item.
    // PlaceHeldItem called directly accepts the same rune, because this condition belongs to the
    // click.
    TradeFamily.cursorState = CURSOR_PLACE;
    EXPECT_EQ(CraftWindow::ClickHeldItem(&HeldItem), 0);
    EXPECT_EQ(MessageRows[63].open, 1);
}

TEST_F(ProcessWindowsTest, WhatTheCraftWindowTakesFromTheHandByFormAndPlace) {
    // Fixes the slide offset of the window, since the held item's positions below are plain screen
    // numbers.
    ScopedValue<int> slide{WindowSlideOffsets[4].offset, 384};
    enum Place { BOX, GRID, CHARM_CELL };
    // Each row is judged twice, by FitHeldItem through the cursor state and by ClickHeldItem
    // through the slot and message. The two can disagree: the mixed item gets CURSOR_PLACE from
    // the fit, yet the click places nothing and shows message 4.
    const struct {
        const char* what;
        uint32_t code;
        int alchemy;
        Place at;
        int16_t originMark;
        int32_t specialKind;
        int32_t price;
        int64_t money;
        int state; // after the fit
        int slot;  // where the click puts it, -1 nowhere
        int message;
    } cases[] = {
        {"an item the item slot allows", 0x08040300, 0, BOX, 0, 0, 0, 100000, CURSOR_PLACE, 0, -1},
        {"an item of the same run it refuses", 0x08040100, 0, BOX, 0, 0, 0, 100000, CURSOR_REFUSED, -1, -1},
        {"fit, but refused by the click", 0x08040700, 0, BOX, 0, 0, 0, 100000, CURSOR_PLACE, -1, -1},
        {"a costume only the click refuses", 0x02012F00, 0, BOX, 0, 0, 0, 100000, CURSOR_PLACE, -1, -1},
        {"a copied item", AXE, 0, BOX, 1, 0, 0, 100000, CURSOR_REFUSED, -1, -1},
        {"a gift item", AXE, 0, BOX, 2, 0, 0, 100000, CURSOR_PLACE, 0, -1},
        {"a mixed item", AXE, 0, BOX, 0, 2, 0, 100000, CURSOR_PLACE, -1, 4},
        {"an item beyond the gold", AXE, 0, BOX, 0, 0, 200000, 100000, CURSOR_NO_GOLD, -1, 3},
        {"a gift sheltom", SHELTOM | 0x0100, 0, GRID, 2, 0, 0, 100000, CURSOR_REFUSED, -1, -1},
        {"a copied sheltom", SHELTOM | 0x0100, 0, GRID, 1, 0, 0, 100000, CURSOR_PLACE, 1, -1},
        {"a second-series sheltom in mixing", SHELTOM | 0x1500, 0, GRID, 0, 0, 0, 100000, CURSOR_REFUSED, -1,
         -1},
        {"a second-series sheltom in alchemy", SHELTOM | 0x1500, 1, GRID, 0, 0, 0, 100000, CURSOR_PLACE, 1,
         -1},
        {"a kind 14 sheltom in alchemy", SHELTOM | 0x0E00, 1, GRID, 0, 0, 0, 100000, CURSOR_REFUSED, -1, -1},
        {"an alchemy fee beyond the gold", SHELTOM | 0x0D00, 1, GRID, 0, 0, 0, 50000, CURSOR_NO_GOLD, -1, 3},
        {"an item in alchemy", AXE, 1, BOX, 0, 0, 0, 100000, CURSOR_NONE, -1, -1},
        // The fit takes the charm over its cell; the click refuses its family all the same.
        {"the craft charm over its cell", 0x080B6A00, 0, CHARM_CELL, 0, 0, 0, 100000, CURSOR_PLACE, -1, -1},
        {"another charm over the craft charm's cell", 0x080B0A00, 0, CHARM_CELL, 0, 0, 0, 100000, CURSOR_NONE,
         -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        ClearMessages();
        CraftWindow::alchemyForm = c.alchemy;
        // The fee of the stones already placed counts towards the gold limit, so it must not carry
        // over from the row before.
        CraftWindow::alchemyFee = 0;
        // ClickHeldItem relies on the state that the fit leaves, so a stale CURSOR_PLACE from the
        // previous row must not remain.
        TradeFamily.cursorState = CURSOR_NONE;
        player.money = c.money;
        HeldItem = Make(c.code, 70);
        // An item made without a size gets one cell, so that centring it on the target gives it a
        // real extent.
        if (!HeldItem.pixelWidth) HeldItem.pixelWidth = HeldItem.pixelHeight = 22;
        HeldItem.info.originMark = c.originMark;
        HeldItem.info.specialKind = c.specialKind;
        HeldItem.info.price = c.price;
        // Over the middle of the item box, or over the grid's first cell.
        const int cx = c.at == BOX ? 90 : c.at == GRID ? 229 : CHARM_CELL_X + 11;
        // The vertical centre is counted from TRADE_FAMILY_Y0, the horizontal one from the
        // screen's left edge.
        const int cy = TRADE_FAMILY_Y0 + (c.at == BOX ? 236 : c.at == GRID ? 204 : CHARM_A_CELL_Y + 11);
        // Position is the top left corner, so half the size is taken off the centre. A 22-pixel
        // item over the box gets x = 90 - 11 = 79.
        HeldItem.x = cx - HeldItem.pixelWidth / 2;
        HeldItem.y = cy - HeldItem.pixelHeight / 2;
        // The fit must run before the click: it sets cursorState, and a state other than
        // CURSOR_PLACE keeps the click from placing anything. With price 200000 and gold 100000 it
        // gives CURSOR_NO_GOLD, and the click answers with message 3.
        CraftWindow::FitHeldItem(&HeldItem);
        EXPECT_EQ(TradeFamily.cursorState, c.state);
        CraftWindow::ClickHeldItem(&HeldItem);
        // Looks at slots 0 to 14, so an item that landed in a wrong slot fails as well. With
        // c.slot at -1 all of them must be empty.
        for (int slot = 0; slot < 15; ++slot)
            EXPECT_EQ(CraftWindow::items[slot].inUse != 0, slot == c.slot) << "slot " << slot;
        for (int message : {3, 4})
            EXPECT_EQ(MessageRows[message].open != 0, message == c.message) << "message " << message;
    }
}

TEST_F(ProcessWindowsTest, ARuneRecipeIsReadyOnlyWithExactlyItsNeededRunes) {
    struct Case {
        const char* what;
        std::vector<uint32_t> materials;
        int ready;
    } cases[] = {
        {"two of rune 1", {0x03070100, 0x03070100}, 1},
        {"three of rune 1", {0x03070100, 0x03070100, 0x03070100}, 0},
        {"four of rune 2", {0x03070200, 0x03070200, 0x03070200, 0x03070200}, 1},
        {"rune 1 twice beside a sheltom", {0x03070100, 0x03070100, SHELTOM | 0x0100}, 0},
        {"one of each", {0x03070100, 0x03070400}, 0},
        {"eight of rune 3", std::vector<uint32_t>(8, 0x03070300), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        // Cleared so that a ready result of the previous case cannot stand in for this one.
        CraftWindow::runeRecipeReady = 0;
        for (size_t i = 0; i < c.materials.size(); ++i)
            CraftWindow::items[1 + i] = Make(c.materials[i], 100 + static_cast<int>(i));
        // The match is exact in both directions. Two of rune 1 are a recipe, three are not, and a
        // sheltom beside the two spoils it. The return value and runeRecipeReady must agree, since
        // SendRequest later reads the stored flag.
        EXPECT_EQ(CraftWindow::CheckRuneRecipe(), c.ready);
        EXPECT_EQ(CraftWindow::runeRecipeReady, c.ready);
    }
}

TEST_F(ProcessWindowsTest, TheCraftRequestCarriesTheFormTheItemTheKeysAndTheNumber) {
    CraftWindow::items[0] = Make(AXE, 11);
    CraftWindow::items[0].info.price = 5000;
    CraftWindow::items[1] = Stone(0x0300, 21);
    CraftWindow::items[2] = Stone(0x0400, 22);
    // Slot 14 holds the charm. It travels apart from the materials and is read back with
    // GetCharmKeys.
    CraftWindow::items[14] = Make(0x080B6A00, 31);
    ASSERT_EQ(CraftWindow::SendRequest(), 1);
    EXPECT_EQ(ItemRequestPending, 1);
    EXPECT_EQ(CraftWindow::SendRequest(), 0) << "refused while busy";
    EXPECT_EQ(CraftRequest.item.info.code, AXE);
    EXPECT_EQ(CraftRequest.price, 5000);
    EXPECT_EQ(CraftRequest.kind, 0);
    // Request index 0 belongs to slot 1, because slot 0 is sent as the item itself. Serial 22 from
    // slot 2 is therefore found at index 1, and the empty slot 3 gives code 0 at index 2.
    EXPECT_EQ(CraftRequest.codes[0], SHELTOM | 0x0300u);
    EXPECT_EQ(CraftRequest.serials[1], 22);
    EXPECT_EQ(CraftRequest.codes[2], 0u);
    int32_t charm[3];
    GetCharmKeys(&CraftRequest, 0, charm);
    EXPECT_EQ(static_cast<uint32_t>(charm[0]), 0x080B6A00u);
    EXPECT_EQ(charm[1], 31);
    // The first accepted request has number 1. The refused call above used up no number, which is
    // why the next accepted one carries 2.
    EXPECT_EQ(CraftRequest.step, 1);
    EXPECT_EQ(CraftWindow::backup[1].info.serial, 21) << "the slots are kept for the answer";

    // The alchemy form sends sheltoms alone under the item code 1000; a rune recipe is kind 2000.
    ItemRequestPending = 0;
    std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
    CraftWindow::alchemyForm = 1;
    CraftWindow::items[1] = Stone(0x0200);
    // The stone was written straight into the slot, past PlaceHeldItem, so the fee has to be
    // summed here. Kind 2 gives the 500 that the request carries as its price.
    CraftWindow::RecalcAlchemyFee();
    CraftWindow::runeRecipeReady = 1;
    ASSERT_EQ(CraftWindow::SendRequest(), 1);
    EXPECT_EQ(CraftRequest.item.itemCode, 1000u);
    EXPECT_EQ(CraftRequest.price, 500);
    EXPECT_EQ(CraftRequest.kind, 2000);
    // Sending uses the flag up, so a later request is not marked as a rune recipe again by
    // accident.
    EXPECT_EQ(CraftWindow::runeRecipeReady, 0);
    EXPECT_EQ(CraftRequest.step, 2);
}

TEST_F(ProcessWindowsTest, AResultTextIsCutAtTheLastLineEndThatFits) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
        // The expected height follows from the shown lines: one line gives 2 + 2 = 4, three lines
        // give 2 x 3 + 2 = 8, and an empty text still gives 2.
        int boxRows; // two 16-pixel tiles a line and two more
    } cases[] = {
        {"short", "Critical +1%\r", "Critical +1%\r", 4},
        {"two lines", "a\rb\r", "a\rb\r", 6},
        {"a last line without its end", "a\rb\rc", "a\rb\rc", 8},
        {"too long: whole lines only", std::string(100, 'x') + "\r" + std::string(100, 'y') + "\r",
         std::string(100, 'x') + "\r", 4},
        {"too long without a line end", std::string(200, 'z'), "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char row[MIX_TEXT_SIZE] = {};
        // At most 255 bytes are copied into the zeroed row, so it keeps a terminator. The row
        // without one is tried separately below.
        std::memcpy(row, c.text.data(), std::min(c.text.size(), sizeof row - 1));
        SetResultText(row, MIX_TEXT_SIZE);
        EXPECT_EQ(std::string(TradeFamily.resultText), c.shown);
        // The last byte of the box stays a terminator, whatever the length of the input.
        EXPECT_EQ(TradeFamily.resultText[sizeof TradeFamily.resultText - 1], '\0');
        EXPECT_EQ(TradeFamily.resultTiles[0], 14);
        EXPECT_EQ(TradeFamily.resultTiles[1], c.boxRows);
    }
    // A full 256-byte row with no terminator stays inside the box.
    char full[MIX_TEXT_SIZE];
    std::memset(full, 'q', sizeof full);
    // The one line end sits at index 60, so the cut keeps indexes 0 to 60, which is 61 characters.
    // The 195 bytes after it have no line end and are dropped.
    full[60] = '\r';
    SetResultText(full, MIX_TEXT_SIZE);
    EXPECT_EQ(std::strlen(TradeFamily.resultText), 61u);
}

TEST_F(ProcessWindowsTest, AMixAnswerAddsTheItemTakesTheFeeAndDeletesWhatWasSent) {
    struct Case {
        const char* what;
        // The row is sent in the record's kind field. Row 9999 lies past the table and must still
        // count as a success, with the item added and the mix flag set.
        int32_t result, row;
        bool open;
        int message;
        int32_t moneyAfter;
        bool mixFlag, stillOpen;
    } cases[] = {
        {"a success with a row of the table", 1, 5, true, -1, 100000 - 1000, true, true},
        {"a success with a row past the table", 1, 9999, true, -1, 100000 - 1000, true, true},
        {"a failure returns the item and closes", 0, 0, true, 8, 100000 - 1000, false, false},
        {"an answer for a closed window only ends the busy state", 1, 5, false, -1, 100000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearMessages();
        // Emptied so that serials 11 and 77 found later must come from this case's answer.
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        player.money = 100000;
        TradeFamily = {};
        CraftWindow::isOpen = c.open ? 1 : 0;
        CraftWindow::items[0] = Make(AXE, 11);
        // In a mix the item's price is the fee, so an applied answer leaves 100000 - 1000 = 99000.
        CraftWindow::items[0].info.price = 1000;
        CraftWindow::items[1] = Stone(0x0100, 21);
        // Sending comes before the answer because it fills the backup slots and sets
        // ItemRequestPending, both of which the answer works on.
        ASSERT_EQ(CraftWindow::SendRequest(), 1);
        // A copy of the material still in the bag goes with the answer.
        Put(0, CraftWindow::items[1], 300, 300);
        sITEMINFO made = CraftWindow::items[0].info;
        made.serial = 77;
        // The copied checksum belongs to serial 11, so it is computed again for the new serial 77.
        made.checksum = GetItemChecksum(&made, 77);
        const auto answer = Answer(MSG_CRAFT_OPEN, c.row, c.result, made);
        EXPECT_EQ(RecvItemMessage(nullptr, answer.data(), static_cast<int>(answer.size())), 1);
        // The busy state ends even when the window was closed meanwhile; otherwise no further
        // request could go out.
        EXPECT_EQ(ItemRequestPending, 0);
        EXPECT_EQ(MessageRows[8].open != 0, c.message == 8);
        EXPECT_EQ(player.money, c.moneyAfter);
        EXPECT_EQ(TradeFamily.resultFlags[RESULT_MIX] != 0, c.mixFlag);
        EXPECT_EQ(CraftWindow::isOpen != 0, c.stillOpen);
        // For a closed window the answer is not applied and the gold stays at 100000, so the bag
        // has nothing to compare.
        if (!c.open) continue;
        EXPECT_EQ(BySerial(21), nullptr) << "the sent material is gone from the bag";
        // On failure serial 11 returns although the record carries 77, so the item comes from what
        // the window kept and not from the answer.
        EXPECT_NE(BySerial(c.result ? 77 : 11), nullptr) << "the made item, or the item back";
        EXPECT_EQ(CraftWindow::items[0].inUse, 0);
    }
}

TEST_F(ProcessWindowsTest, ItemsThatCannotBeAged) {
    // Sets just the code and leaves the rest 0, so the first table judges items by code alone.
    auto item = [](uint32_t code) {
        sITEMINFO info = {};
        info.code = code;
        return info;
    };
    struct Case {
        const char* what;
        sITEMINFO info;
        bool agable;
    } cases[] = {
        {"a weapon", item(AXE), true},
        {"an armour", item(ARMOUR), true},
        {"the single ring 0x03050100", item(0x03050100), true},
        {"a potion", item(LIFE_POTION), false},
        {"a ring of another code", item(0x03050200), false},
        {"a costume", item(0x02013000), false},
        {"a weapon a trade refuses", item(0x01014400), false},
        {"a costume of the robe family", item(0x02056300), false},
        {"a costume of the robe family, 0x02054700", item(0x02054700), false},
        {"boots of the refused run", item(0x02023000), false},
        {"armlets of the refused run", item(0x03022F00), false},
        {"a charm", item(0x080B0A00), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsAgableItem(c.info), c.agable);
    }
    // Each entry changes one field of AXE, which the table above accepts, so the refusal is due to
    // that field. Level 25 is the first level without a stone plan.
    struct Mark {
        const char* what;
        void (*set)(sITEMINFO&);
    } marks[] = {
        {"aging level 25", [](sITEMINFO& i) { i.agingLevel = 25; }},
        {"maturing", [](sITEMINFO& i) { i.maturingState = 1; }},
        {"unique", [](sITEMINFO& i) { i.unique = 1; }},
        {"a gift", [](sITEMINFO& i) { i.originMark = 2; }},
        {"mixed", [](sITEMINFO& i) { i.specialKind = 1; }},
        {"never processed", [](sITEMINFO& i) { i.specialKind = 3; }},
    };
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.what);
        sITEMINFO info = item(AXE);
        m.set(info);
        EXPECT_FALSE(IsAgableItem(info));
    }
}

TEST_F(ProcessWindowsTest, TheStonePlanFollowsTheLevelAndAgingIsReadyWhenItIsFilled) {
    // The plan of every aging level, the twelve cells left to right, top to bottom.
    const int plans[25][12] = {
        {3, 3, 4, 4, 5, 0, 0, 0, 0, 0, 0, 0},
        {3, 3, 4, 4, 5, 5, 0, 0, 0, 0, 0, 0},
        {3, 3, 4, 4, 5, 5, 6, 0, 0, 0, 0, 0},
        {3, 3, 4, 4, 5, 5, 6, 6, 0, 0, 0, 0},
        {3, 3, 4, 4, 5, 5, 6, 6, 7, 0, 0, 0},
        {3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 0, 0},
        {3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 0},
        {3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8},
        {4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 0},
        {4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9},
        {5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 0},
        {5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10},
        {6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 0},
        {6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11},
        {7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 0},
        {7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12},
        {8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 0},
        {8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13},
        {9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 0},
        {9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14},
        {10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 0},
        {10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15},
        {11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 0},
        {11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16},
        {12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 0},
    };
    for (int level = 0; level < 25; ++level) {
        SCOPED_TRACE(level);
        // The number of filled cells is the number of stones needed: 5 at level 0, rising to 12 at
        // level 7, then 11 or 12.
        int stones = 0;
        for (int kind : plans[level])
            stones += kind ? 1 : 0;
        std::memset(static_cast<void*>(AgingWindow::items), 0, sizeof AgingWindow::items);
        // Both counters must be 0 before the next item goes in, or the stones of the previous
        // level would count towards this plan.
        AgingWindow::placedStones = AgingWindow::agingReady = 0;
        HeldItem = Make(AXE, 50);
        HeldItem.info.agingLevel = static_cast<int16_t>(level);
        // Placing the item is what fills stonePlan from its aging level, so the stones below can
        // be chosen only afterwards.
        ASSERT_EQ(AgingWindow::PlaceHeldItem(&HeldItem, 0), 1);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(AgingWindow::stonePlan[i], plans[level][i]) << "cell " << i;
        for (int s = 0; s < stones; ++s) {
            EXPECT_EQ(AgingWindow::agingReady, 0) << "before stone " << s + 1;
            // Stones go in by the order of the plan. Level 0 asks for 3, 3, 4, 4, 5, which makes
            // the low words 0x0300, 0x0300, 0x0400, 0x0400 and 0x0500. The window must not be
            // ready before the fifth.
            HeldItem = Stone(0x0100 * static_cast<uint32_t>(AgingWindow::stonePlan[s]), 60 + s);
            ASSERT_EQ(AgingWindow::PlaceHeldItem(&HeldItem, 0), 1);
        }
        EXPECT_EQ(AgingWindow::agingReady, 1);
    }
    // Plans exist for levels 0 to 24; a level on either side gives null, so a caller has to test
    // the pointer before reading cells.
    EXPECT_EQ(AgingStonePlan(25), nullptr);
    EXPECT_EQ(AgingStonePlan(-1), nullptr);
}

TEST_F(ProcessWindowsTest, AnItemThatCannotBeAgedShowsStateSevenAndMessageElevenOnTheClick) {
    ScopedValue<int> slide{WindowSlideOffsets[4].offset, 384};
    HeldItem = Make(AXE, 50);
    HeldItem.info.maturingState = 1;
    HeldItem.pixelWidth = 44;
    HeldItem.pixelHeight = 88;
    // Centres the 44 x 88 item on the box at 90, 236 below TRADE_FAMILY_Y0, so the corner is at x
    // 68 and 192 below it.
    HeldItem.x = 90 - 22;
    HeldItem.y = TRADE_FAMILY_Y0 + 236 - 44;
    // A result of 1 does not mean the item may be placed: it is returned here together with
    // CURSOR_NEVER. The cursor state has to be read for that.
    ASSERT_EQ(AgingWindow::FitHeldItem(&HeldItem), 1);
    EXPECT_EQ(TradeFamily.cursorState, CURSOR_NEVER);
    EXPECT_EQ(AgingWindow::ClickHeldItem(&HeldItem), 0);
    EXPECT_EQ(MessageRows[11].open, 1);
    // The same item ages when the gold covers the fee, not when it does not.
    HeldItem.info.maturingState = 0;
    HeldItem.info.price = 100000;
    HeldItem.info.agingLevel = 3; // (3 + 1) x 100000 / 2 = 200000
    AgingWindow::FitHeldItem(&HeldItem);
    EXPECT_EQ(TradeFamily.cursorState, CURSOR_NO_GOLD);
    // With free aging the same item passes, though its fee of 200000 is twice the player's gold.
    AgingWindow::freeAging = 1;
    AgingWindow::FitHeldItem(&HeldItem);
    EXPECT_EQ(TradeFamily.cursorState, CURSOR_PLACE);
    // A charm held over the item box instead of its own cell is an item that cannot be aged.
    ClearMessages();
    HeldItem = Make(0x080B0A00, 51);
    HeldItem.pixelWidth = HeldItem.pixelHeight = 22;
    HeldItem.x = 90 - 11;
    HeldItem.y = TRADE_FAMILY_Y0 + 236 - 11;
    ASSERT_EQ(AgingWindow::FitHeldItem(&HeldItem), 1);
    EXPECT_EQ(TradeFamily.cursorState, CURSOR_NEVER);
    EXPECT_EQ(AgingWindow::ClickHeldItem(&HeldItem), 0);
    EXPECT_EQ(MessageRows[11].open, 1);
}

TEST_F(ProcessWindowsTest, EachAgingResultShowsItsMessageAndClosesTheWindow) {
    struct Case {
        int32_t result;
        int message;
        // Whether the item sent back in the record ends up in the bag. Result 0 puts none there; 1
        // to 5 do, each with its own message.
        bool itemBack;
    } cases[] = {{0, 14, false}, {1, 21, true}, {2, 22, true}, {3, 23, true}, {4, 24, true}, {5, 128, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        ClearMessages();
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        AgingWindow::isOpen = 1;
        // Leaves the fee out of this test, which is about messages and items.
        AgingWindow::freeAging = 1;
        HeldItem = Make(AXE, 50);
        ASSERT_EQ(AgingWindow::PlaceHeldItem(&HeldItem, 0), 1);
        AgingWindow::items[1] = Stone(0x0300, 61);
        ASSERT_EQ(AgingWindow::SendRequest(), 1);
        EXPECT_EQ(AgingRequest.item.info.serial, 50);
        EXPECT_EQ(AgingRequest.codes[0], SHELTOM | 0x0300u);
        // A copy of the stone lies in the bag as well, so the answer has something to delete when
        // it clears what the request used.
        Put(3, AgingWindow::items[1], 300, 300);
        sITEMINFO made = AgingWindow::items[0].info;
        made.serial = 99;
        made.checksum = GetItemChecksum(&made, 99);
        const auto answer = Answer(MSG_ITEM_PROCESS, 0, c.result, made);
        EXPECT_EQ(RecvItemMessage(nullptr, answer.data(), static_cast<int>(answer.size())), 1);
        EXPECT_EQ(MessageRows[c.message].open, 1);
        // Aging returns the item as the record describes it, under serial 99. A failed mix, by
        // contrast, returns the item kept by the window.
        EXPECT_EQ(BySerial(99) != nullptr, c.itemBack);
        EXPECT_EQ(BySerial(61), nullptr) << "the stone's copy is gone";
        EXPECT_EQ(AgingWindow::isOpen, 0);
        EXPECT_EQ(ItemRequestPending, 0);
        // The plan is cleared along with the window, so the next item does not start with the
        // cells of this one.
        EXPECT_EQ(AgingWindow::stonePlan[0], 0);
    }
}

TEST_F(ProcessWindowsTest, TheAgingFeeIsTakenWithTheRequest) {
    AgingWindow::isOpen = 1;
    HeldItem = Make(AXE, 50);
    HeldItem.info.price = 1000;
    HeldItem.info.agingLevel = 4;
    ASSERT_EQ(AgingWindow::PlaceHeldItem(&HeldItem, 0), 1);
    ASSERT_EQ(AgingWindow::SendRequest(), 1);
    // The fee is (4 + 1) x 1000 / 2 = 2500, by the same formula as in the click test.
    EXPECT_EQ(AgingRequest.price, 2500);
    // The gold is already lower here although no answer has arrived. A mix differs: its fee goes
    // when the answer is applied.
    EXPECT_LE(player.money, 100000 - 2500);
}

TEST_F(ProcessWindowsTest, TheMakingMaterialsCoverARecipeExactly) {
    struct Case {
        const char* what;
        uint32_t stone;
        int count;
        int ready;
    } cases[] = {
        {"nine of the first", 0x09020100, 9, 1},
        {"eight of the first", 0x09020100, 8, 0},
        {"seven of the second", 0x09020200, 7, 1},
        {"ten of the first", 0x09020100, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(static_cast<void*>(AgingWindow::items), 0, sizeof AgingWindow::items);
        // The item in slot 0 selects the recipe; the stones in the slots after it are counted
        // against it.
        AgingWindow::items[0] = Make(0x09010100, 1);
        for (int i = 0; i < c.count; ++i)
            AgingWindow::items[1 + i] = Make(c.stone, 10 + i);
        // Too many stones fail just as too few do: nine of the first kind are ready, eight and ten
        // are not. The stored agingReady must follow the return value both ways.
        EXPECT_EQ(AgingWindow::CheckMakeRecipe(), c.ready);
        EXPECT_EQ(AgingWindow::agingReady, c.ready);
    }
}

TEST_F(ProcessWindowsTest, AMixStartsItsSequenceAndAWindowClosedMidwaySendsNothing) {
    ScopedValue<int> slide{WindowSlideOffsets[4].offset, 384};
    for (bool closeMidway : {false, true}) {
        SCOPED_TRACE(closeMidway ? "closed midway" : "left open");
        // Made anew in each pass, so effects of the first mix do not run on into the second.
        testing_support::ScopedCraftingEffects crafting;
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        // The loop below takes a non-zero step as the sign that the request went out, so the
        // number left by an earlier request has to be wiped.
        std::memset(static_cast<void*>(&CraftRequest), 0, sizeof CraftRequest);
        TradeFamily = {};
        CraftWindow::isOpen = 1;
        CraftWindow::items[0] = Make(AXE, 11);
        CraftWindow::items[0].x = 70;
        CraftWindow::items[0].y = 200;
        CraftWindow::items[1] = Stone(0x0100, 21);
        CraftWindow::items[1].x = 220;
        CraftWindow::items[1].y = 150;
        ASSERT_EQ(CraftWindow::Start(), 1);
        EXPECT_EQ(TradeFamily.requestLock, 1) << "a mix holds the mixing lock";
        // The request is filled by the animation, not by Start, so the steps run until it appears.
        // The limit of 600 ends the closed case, where it does not come.
        for (int step = 0; step < 600 && !CraftRequest.step; ++step) {
            // Step 10 is after the start and before the request, so the sequence itself has to
            // notice that the window is gone.
            if (closeMidway && step == 10) CraftWindow::isOpen = 0;
            UpdateInterfaceParticles();
            StepProcessAnimation();
        }
        if (closeMidway) {
            EXPECT_EQ(CraftRequest.step, 0) << "no request went out";
            EXPECT_EQ(ItemRequestPending, 0);
            // The animation moves the materials, so an aborted mix has to put them back at their
            // old place.
            EXPECT_EQ(CraftWindow::items[1].x, 220) << "the material lies where it lay";
        } else {
            EXPECT_EQ(CraftRequest.step, ProcessRequestNumber);
            EXPECT_EQ(CraftRequest.codes[0], SHELTOM | 0x0100u);
            EXPECT_EQ(ItemRequestPending, 1);
            // No answer arrives in this test, so the busy mark is removed by hand before the pass
            // that closes the window and expects it to be 0.
            ItemRequestPending = 0;
        }
    }
}

TEST_F(ProcessWindowsTest, AMixThatCannotStartSaysSoOnlyWhenTheItemOrTheMaterialsAreMissing) {
    // An item of another special kind (4: never stored) may lie in the window; with materials
    // beside it the start does nothing and says nothing.
    // A charm in its slot stops a mix with message 91.
    const struct {
        bool item;
        int32_t specialKind;
        bool material;
        // Stands for message 4. The charm row leaves it false because that refusal has message 91
        // of its own.
        bool message;
        bool charm = false;
    } cases[] = {
        {false, 0, true, true}, {true, 0, false, true},       {false, 0, false, true},
        {true, 4, true, false}, {true, 0, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " kind " << c.specialKind << " " << c.material);
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        ClearMessages();
        if (c.item) {
            CraftWindow::items[0] = Make(AXE, 11);
            CraftWindow::items[0].info.specialKind = c.specialKind;
        }
        if (c.material) CraftWindow::items[1] = Stone(0x0100, 21);
        if (c.charm) CraftWindow::items[14] = Make(0x080B6A00, 31);
        EXPECT_EQ(CraftWindow::Start(), 0);
        EXPECT_EQ(MessageRows[4].open != 0, c.message);
        EXPECT_EQ(MessageRows[91].open != 0, c.charm);
        // A refused start must not leave the animation lock set, whichever reason stopped it.
        EXPECT_EQ(TradeFamily.animLock, 0);
    }
}

// The aging cancel is refused with message 70 while a stone or charm A lies in the window; charm B
// alone does not hold it.
TEST_F(ProcessWindowsTest, TheAgingCancelWaitsForTheStonesAndCharmA) {
    ScopedValue<int32_t> open{AgingWindow::isOpen, 1};
    const struct {
        int slot;
        uint32_t code;
        bool refused;
    } cases[] = {{1, SHELTOM | 0x0300, true}, {14, 0x080B0A00, true}, {15, 0x08111000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        std::memset(static_cast<void*>(AgingWindow::items), 0, sizeof AgingWindow::items);
        ClearMessages();
        // A cancel that goes through closes the window, so it is opened again for each row.
        AgingWindow::isOpen = 1;
        AgingWindow::items[c.slot] = Make(c.code, 40 + c.slot);
        AgingWindow::items[c.slot].pixelWidth = AgingWindow::items[c.slot].pixelHeight = 22;
        // Return value, message and open state have to agree: a refusal gives 0 with message 70
        // and keeps the window open, while charm B in slot 15 lets the cancel return 1 and close
        // it.
        EXPECT_EQ(AgingWindow::Cancel(), c.refused ? 0 : 1);
        EXPECT_EQ(MessageRows[70].open != 0, c.refused);
        EXPECT_EQ(AgingWindow::isOpen, c.refused ? 1 : 0);
    }
}

TEST_F(ProcessWindowsTest, InitEmptiesTheCraftSlotsThePriceListAndTheWarehouseAndRegistersTheTwoButtons) {
    ScopedBytes<decltype(ManufacturePriceList)> prices{ManufacturePriceList};
    ScopedValue<int32_t> recipes{ManufactureWindow::recipesHeld, 1};
    ScopedValue<int32_t> origin{ItemWindowOriginY, 0};
    // Stored gold carries an offset, so this stands for 5000 in the warehouse. After Init
    // GetWarehouseGold must give 0, which the raw field alone would not show.
    ScopedValue<int32_t> storedGold{WarehouseWindow::block.gold, WAREHOUSE_MONEY_OFFSET + 5000};
    ScopedValue<int16_t> storedWeight{WarehouseWindow::block.weightUsed, 40};
    // The buttons go into a material set of the test's own.
    ScopedValue<smMTRL_SET*> images{ImageMaterials};
    ScopedValue<smMTRL*> imageArray{ImageMaterialArray};
    smMTRL_SET set(16);
    ImageMaterials = &set;
    ImageMaterialArray = set.materials;
    // Slots 0 and 14, the item and the charm, are filled so that the reset must cover more than
    // the material cells between them.
    CraftWindow::items[0] = Make(0x01010100, 5);
    CraftWindow::items[14] = Make(0x080B6A00, 6);
    CraftRequest.size = ITEM_PROCESS_RECORD_SIZE;
    ManufacturePriceList[0].code = 0x01011000;
    TradeFamily.resultFlags[RESULT_MIX] = 1;
    // Everything set above is non-empty on purpose; a field that Init skipped would keep its value
    // and fail below.
    ASSERT_EQ(TradeWindow::Init(), 1);
    EXPECT_EQ(CraftWindow::items[0].inUse, 0);
    EXPECT_EQ(CraftWindow::items[14].inUse, 0);
    EXPECT_EQ(CraftRequest.size, 0);
    EXPECT_EQ(ManufacturePriceList[0].code, 0);
    EXPECT_EQ(ManufactureWindow::recipesHeld, 0) << "the list is asked for again on the next open";
    EXPECT_EQ(TradeFamily.resultFlags[RESULT_MIX], 0);
    EXPECT_EQ(ItemWindowOriginY, TRADE_FAMILY_Y0);
    EXPECT_EQ(GetWarehouseGold(), 0) << "no warehouse block yet";
    EXPECT_EQ(WarehouseWindow::block.weightUsed, 0);
    // The indexes start at 0, so 0 is a valid image. The two must also differ, or both buttons
    // would draw the same material.
    EXPECT_GE(TradeFamily.buttonImages[0], 0);
    EXPECT_GE(TradeFamily.buttonImages[1], 0);
    EXPECT_NE(TradeFamily.buttonImages[0], TradeFamily.buttonImages[1]);
}

} // namespace
} // namespace items_test
