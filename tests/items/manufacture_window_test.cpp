// The smelting, manufacture and item reset windows: the sheltom each material asks, the fees,
// the manufacture predictions from the recipe book and the price list, the reset stone's order,
// and their answers.
#include "base/input_state.h"
#include "interface/progress_services.h"
#include "items/item_process_record.h"
#include "items/process_windows.h"
#include "items/trade_family.h"
#include "items_fixture.h"
#include "net/message_families.h"

#include <string>
#include <vector>

namespace items_test {
namespace {

// Exercises the smelting, manufacture and item reset windows through their static functions and
// the global state they share. A test lays items straight into a window's slots or puts one in
// HeldItem, calls the window, and reads the verdict back from TradeFamily.cursorState, the open
// flags in MessageRows, the fee or the slots. FitHeldItem writes the cursor verdict and
// ClickHeldItem acts on it, so tests that skip the fit set CURSOR_PLACE by hand. Request tests
// call SendRequest and then pass a hand-built reply to RecvItemMessage. The guard members are
// constructed before SetUp clears the globals, so they see them as they were.
class ProcessWindowsBTest : public ItemsTest {
  protected:
    ScopedBytes<decltype(SmeltingWindow::items)> smeltItems{SmeltingWindow::items};
    ScopedBytes<decltype(SmeltingWindow::backup)> smeltBackup{SmeltingWindow::backup};
    ScopedBytes<decltype(ManufactureWindow::items)> manuItems{ManufactureWindow::items};
    ScopedBytes<decltype(ManufactureWindow::backup)> manuBackup{ManufactureWindow::backup};
    ScopedBytes<decltype(ItemResetWindow::items)> resetItems{ItemResetWindow::items};
    ScopedBytes<decltype(ItemResetWindow::backup)> resetBackup{ItemResetWindow::backup};
    ScopedBytes<decltype(ManufacturePriceList)> prices{ManufacturePriceList};
    ScopedBytes<sMANUFACTURE_PREDICTION> prediction{ManufactureWindow::prediction};
    ScopedValue<int32_t> smeltFee{SmeltingWindow::fee, 0};
    ScopedValue<int32_t> manuFee{ManufactureWindow::fee, 0};
    ScopedValue<int32_t> expected{ManufactureWindow::expectedCode, 0};
    ScopedValue<int32_t> held{ManufactureWindow::recipesHeld, 0};
    ScopedValue<int32_t> stone{ItemResetWindow::stonePlaced, 0};
    ScopedValue<int32_t> pending{ItemRequestPending, 0};
    ScopedValue<int32_t> number{ProcessRequestNumber, 0};
    ScopedBytes<sTRADE_FAMILY_STATE> family{TradeFamily};
    ScopedBytes<sITEM> heldItem{HeldItem};

    void SetUp() override {
        ItemsTest::SetUp();
        // The slot arrays, price list, TradeFamily and HeldItem are guarded without a start value,
        // unlike the ScopedValue members, so they are emptied here. The cast to void* keeps
        // compilers from warning about clearing class objects bytewise.
        std::memset(static_cast<void*>(SmeltingWindow::items), 0, sizeof SmeltingWindow::items);
        std::memset(static_cast<void*>(ManufactureWindow::items), 0, sizeof ManufactureWindow::items);
        std::memset(static_cast<void*>(ItemResetWindow::items), 0, sizeof ItemResetWindow::items);
        std::memset(static_cast<void*>(ManufacturePriceList), 0, sizeof ManufacturePriceList);
        TradeFamily = {};
        HeldItem = {};
    }
    // Fills one row of the price list. The price is the full price, not the fee: the predictions
    // below expect a third of it for weapons and armour (30000 gives 10000) and half of it for the
    // bonus recipe (4000 gives 2000). snprintf cuts a long name to the field and ends it with a
    // zero.
    static void Price(int row, uint32_t code, int weight, int price, const char* name) {
        ManufacturePriceList[row].code = static_cast<int32_t>(code);
        ManufacturePriceList[row].weight = weight;
        ManufacturePriceList[row].price = price;
        std::snprintf(ManufacturePriceList[row].name, sizeof ManufacturePriceList[row].name, "%s", name);
    }
    // Puts the recipe in slot 0 with serial 1 and the materials in the slots after it with serials
    // 2, 3 and so on. The manufacture window is treated as four slots in these tests, so pass at
    // most three materials; nothing here checks the count.
    static void Lay(uint32_t recipe, const std::vector<uint32_t>& materials) {
        std::memset(static_cast<void*>(ManufactureWindow::items), 0, sizeof ManufactureWindow::items);
        ManufactureWindow::items[0] = Make(recipe, 1);
        for (size_t i = 0; i < materials.size(); ++i)
            ManufactureWindow::items[1 + i] = Make(materials[i], 2 + static_cast<int>(i));
    }
};

TEST_F(ProcessWindowsBTest, EachMaterialAsksItsSheltomKindAndItsFee) {
    struct Case {
        uint32_t material;
        // Kind 0 means that no sheltom is asked. It does not mean that the fee is 0: 0x03080900
        // has kind 0 and still costs 25000.
        int kind;
        // The fee goes with the upper half of the code: 0x0308 costs 25000, 0x0309 and 0x0830 cost
        // 50000, and the weapon code at the end costs nothing.
        int32_t fee;
    } cases[] = {
        {0x03080100, 6, 25000}, {0x03080800, 13, 25000}, {0x03090100, 7, 50000},  {0x03090900, 3, 50000},
        {0x03090E00, 5, 50000}, {0x08300100, 9, 50000},  {0x08300700, 15, 50000}, {0x03080900, 0, 25000},
        {0x08300800, 0, 50000}, {0x01010100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.material);
        EXPECT_EQ(SmeltingWindow::SheltomKindFor(c.material), c.kind);
        // Clearing the slots leaves the new material alone in slot 0, so the recalculated fee
        // cannot come from the case before.
        std::memset(static_cast<void*>(SmeltingWindow::items), 0, sizeof SmeltingWindow::items);
        SmeltingWindow::items[0] = Make(c.material);
        EXPECT_EQ(SmeltingWindow::RecalcFee(), c.fee);
    }
}

TEST_F(ProcessWindowsBTest, TheSheltomCellTakesOnlyTheKindTheMaterialAsks) {
    ScopedValue<int> slide{WindowSlideOffsets[4].offset, 384};
    const struct {
        // The second lowest byte of a sheltom's code carries its number: 0x02350600 is number 6
        // and fits kind 6. The second series stands 20 higher, so 0x02351900, number 25, fits kind
        // 5, while 0x02350F00 is simply kind 15.
        uint32_t material, sheltom;
        bool fits;
    } cases[] = {
        {0x03080100, 0x02350600, true},  // ore 1: kind 6
        {0x03080100, 0x02350700, false}, //
        {0x03090900, 0x02350300, true},  // crystal 9: kind 3
        {0x03090900, 0x02350400, false}, //
        {0x03090E00, 0x02351900, true},  // crystal 14: kind 5, of the second series
        {0x08300600, 0x02350E00, true},  // spinel 6: kind 14
        {0x08300700, 0x02350F00, true},  // spinel 7: kind 15, past the fourteen of the second series
        {0x08300700, 0x02350E00, false}, //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.material << " " << c.sheltom);
        std::memset(static_cast<void*>(SmeltingWindow::items), 0, sizeof SmeltingWindow::items);
        SmeltingWindow::items[0] = Make(c.material, 5);
        // The verdict is global and outlives a case. Without this reset a CURSOR_PLACE left by a
        // fitting sheltom could pass for the verdict of the next one.
        TradeFamily.cursorState = CURSOR_NONE;
        HeldItem = Make(c.sheltom, 6);
        HeldItem.pixelWidth = HeldItem.pixelHeight = 22;
        // A 22 x 22 item at this place lies over the sheltom cell, which is slot 4, apart from the
        // cells of the materials.
        HeldItem.x = 240;
        HeldItem.y = TRADE_FAMILY_Y0 + 223;
        SmeltingWindow::FitHeldItem(&HeldItem);
        EXPECT_EQ(TradeFamily.cursorState, c.fits ? CURSOR_PLACE : CURSOR_NONE);
    }
}

TEST_F(ProcessWindowsBTest, AFourthOreIsNeverTakenAndAnotherCodeIsRefused) {
    // Three ores of one code go in, one click at a time. The verdict is set again before each
    // click because the fit step, which would normally produce it, is not run here.
    for (int i = 0; i < 3; ++i) {
        HeldItem = Make(0x03080100, 10 + i);
        TradeFamily.cursorState = CURSOR_PLACE;
        ASSERT_EQ(SmeltingWindow::ClickHeldItem(&HeldItem), 1);
    }
    HeldItem = Make(0x03080100, 20);
    // The cursor says the item may be placed, so the refusal has to come from the click itself,
    // which counts the ores already lying in the window.
    TradeFamily.cursorState = CURSOR_PLACE;
    EXPECT_EQ(SmeltingWindow::ClickHeldItem(&HeldItem), 0);
    // A refused click must leave the item on the mouse; clearing inUse here would lose the
    // player's ore.
    EXPECT_EQ(HeldItem.inUse, 1);
    // An ore of another number, 2 instead of 1, cannot join the ores already placed. Row 77 must
    // be open once this click has been refused.
    HeldItem = Make(0x03080200, 21);
    EXPECT_EQ(SmeltingWindow::ClickHeldItem(&HeldItem), 0);
    EXPECT_EQ(MessageRows[77].open, 1);
    // The matching sheltom (kind 6 for the first ore) takes slot 4; then the ores stay.
    HeldItem = Make(0x02350600, 30);
    TradeFamily.cursorState = CURSOR_PLACE;
    ASSERT_EQ(SmeltingWindow::ClickHeldItem(&HeldItem), 1);
    EXPECT_EQ(SmeltingWindow::items[4].info.serial, 30);
    // The corner is set by hand so that the point (110, 110) surely falls on the first ore,
    // wherever the click had put it. PickUp must then return 0 because of the sheltom in slot 4,
    // and not because it missed.
    SmeltingWindow::items[0].x = 100;
    SmeltingWindow::items[0].y = 100;
    EXPECT_EQ(SmeltingWindow::PickUp(110, 110, 1), 0);
    EXPECT_EQ(MessageRows[75].open, 1);
}

TEST_F(ProcessWindowsBTest, ManufacturePredictionsFollowTheBookAndThePriceList) {
    // The rows stand in no order of code or recipe, so a prediction has to find its row by the
    // code it worked out and take the name and price from there.
    Price(0, 0x01011000, 40, 30000, "Sword three");
    Price(1, 0x010A0F00, 30, 9000, "Wand one");
    Price(2, 0x01071100, 30, 6000, "Bow one");
    Price(3, 0x02011200, 70, 60000, "Armour three");
    Price(4, 0x080E5E00, 1, 4000, "Bonus three");
    Price(5, 0x01020E00, 30, 3300, "Row one entry one");
    Price(6, 0x010B0F00, 30, 6600, "Row one entry ten");
    Price(7, 0x01040F00, 30, 9900, "Row one entry seven");
    Price(8, 0x01090F00, 30, 12000, "Row one entry nine");
    struct Case {
        const char* what;
        // The character's class can change the result for the same materials. Triple 1 gives
        // 0x01020E00 to class 1 but 0x010B0F00 to class 11, and triple 7 gives 0x01040F00 to class
        // 1 but 0x01090F00 to class 10. Triple 5 gives classes 1, 9 and 11 the same wand.
        int classCode;
        uint32_t recipe;
        // The triple number in the case names is read from the series of the three materials in
        // slot order: one of series 0x0311 adds 4, 2 or 1 for the first, second or third place,
        // and one of series 0x0310 adds 0. So 0x0311, 0x0310, 0x0311 is 4 + 0 + 1 = 5, and three
        // of 0x0311 make 7.
        std::vector<uint32_t> materials;
        // Code 0 with fee 0 and an empty name stands for no prediction. That is expected both for
        // materials the recipe does not ask and for a result whose code has no row in the price
        // list.
        int32_t code, fee;
        // The name normally comes from the price row. When the result is left to chance, a fixed
        // text takes its place, although the code and the fee of 20000 still come from the row of
        // 0x02011200.
        std::string name;
    } cases[] = {
        {"weapon 0x0300, runes 3 4 5 of series 0x0310",
         1,
         0x0A010300,
         {0x03100300, 0x03100400, 0x03100500},
         0x01011000,
         10000,
         "Sword three"},
        {"weapon 0x0100, triples 5 and 8",
         1,
         0x0A010100,
         {0x03110100, 0x03100200, 0x03110300},
         0x010A0F00,
         3000,
         "Wand one"},
        {"the same for class 9",
         9,
         0x0A010100,
         {0x03110100, 0x03100200, 0x03110300},
         0x010A0F00,
         3000,
         "Wand one"},
        {"the same for class 11",
         11,
         0x0A010100,
         {0x03110100, 0x03100200, 0x03110300},
         0x010A0F00,
         3000,
         "Wand one"},
        {"weapon 0x0100, triple 1",
         1,
         0x0A010100,
         {0x03100100, 0x03100200, 0x03110300},
         0x01020E00,
         1100,
         "Row one entry one"},
        {"class 11 takes entry 10 for triple 1",
         11,
         0x0A010100,
         {0x03100100, 0x03100200, 0x03110300},
         0x010B0F00,
         2200,
         "Row one entry ten"},
        {"weapon 0x0100, triple 7",
         1,
         0x0A010100,
         {0x03110100, 0x03110200, 0x03110300},
         0x01040F00,
         3300,
         "Row one entry seven"},
        {"class 10 takes entry 9 for triple 7",
         10,
         0x0A010100,
         {0x03110100, 0x03110200, 0x03110300},
         0x01090F00,
         4000,
         "Row one entry nine"},
        {"armour 0x0300, triple 0",
         1,
         0x0A020300,
         {0x03100300, 0x03100400, 0x03100500},
         0x02011200,
         20000,
         "Armour three"},
        {"armour 0x0300, all of the second series: left to chance",
         1,
         0x0A020300,
         {0x03110300, 0x03110400, 0x03110500},
         0x02011200,
         20000,
         "Món đồ ngẫu nhiên"},
        {"bonus recipe, three equal ores of n = 3",
         1,
         0x0A020F00,
         {0x03081700, 0x03081700, 0x03081700},
         0x080E5E00,
         2000,
         "Bonus three"},
        {"wrong runes predict nothing", 1, 0x0A010300, {0x03100100, 0x03100400, 0x03100500}, 0, 0, ""},
        {"a code missing from the price list", 1, 0x0A010200, {0x03100200, 0x03100300, 0x03100400}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Predict takes no arguments: the class comes from the player and the recipe and materials
        // from the window's slots, so both must be set before the call.
        player.classCode = c.classCode;
        Lay(c.recipe, c.materials);
        const sMANUFACTURE_PREDICTION p = ManufactureWindow::Predict();
        EXPECT_EQ(static_cast<uint32_t>(p.code), c.code);
        EXPECT_EQ(p.fee, c.fee);
        // The fee is returned and also kept in the window, and the two must agree. The case order
        // matters here: the bonus case leaves 2000, so the failing case after it shows that the
        // kept fee goes back to 0.
        EXPECT_EQ(ManufactureWindow::fee, c.fee);
        EXPECT_EQ(std::string(p.name), c.name);
    }
}

TEST_F(ProcessWindowsBTest, AMaterialGoesOnlyToThePatternCellThatAsksItsNumber) {
    ScopedValue<int> slide{WindowSlideOffsets[4].offset, 384};
    // The cells lie at (240, 159), (215, 190) and (265, 190); the held material's middle is put
    // over a cell's middle.
    enum { TOP, LEFT, RIGHT };
    // Indexed by TOP, LEFT and RIGHT: the top cell is centred between the two lower ones, 25
    // pixels from each across and 31 above them.
    const int cellX[] = {240, 215, 265}, cellY[] = {159, 190, 190};
    const struct {
        const char* what;
        uint32_t recipe;
        // Materials already in the window. They are laid at the top cell, so the cases that use
        // them aim the held one at the left cell, which is still free.
        std::vector<uint32_t> placed;
        // For the numbered recipe what counts is the material's number, not its series:
        // 0x03100300, 0x03110400 and 0x03080500 are taken as 3, 4 and 5.
        uint32_t material;
        int cell;
        // CURSOR_NONE means that no cell takes the item, and the click then opens row 78.
        // CURSOR_REFUSED is the bonus recipe's answer to an ore it cannot use, either not a bonus
        // ore or different from the one already placed.
        int state;
        // With -1 the message rows are not looked at; it does not assert that they stay closed.
        int message;
    } cases[] = {
        {"recipe 4 asks 3 at the top", 0x0A010400, {}, 0x03100300, TOP, CURSOR_PLACE, -1},
        {"recipe 4 asks 4 on the left", 0x0A010400, {}, 0x03110400, LEFT, CURSOR_PLACE, -1},
        {"recipe 4 asks 5 on the right", 0x0A020400, {}, 0x03080500, RIGHT, CURSOR_PLACE, -1},
        {"4 is not asked on the right", 0x0A010400, {}, 0x03100400, RIGHT, CURSOR_NONE, 78},
        {"no recipe, no cell", 0, {}, 0x03100300, TOP, CURSOR_NONE, 78},
        {"the bonus recipe takes a bonus ore anywhere", 0x0A020F00, {}, 0x03081700, RIGHT, CURSOR_PLACE, -1},
        {"the bonus recipe: the same ore again",
         0x0A020F00,
         {0x03081700},
         0x03081700,
         LEFT,
         CURSOR_PLACE,
         -1},
        {"the bonus recipe: another ore", 0x0A020F00, {0x03081700}, 0x03081800, LEFT, CURSOR_REFUSED, -1},
        {"the bonus recipe: no bonus ore", 0x0A020F00, {}, 0x03080300, TOP, CURSOR_REFUSED, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Row 78 may still be open from an earlier case, so the rows are cleared to make the check
        // below speak for this case alone.
        std::memset(MessageRows, 0, sizeof MessageRows);
        std::memset(static_cast<void*>(ManufactureWindow::items), 0, sizeof ManufactureWindow::items);
        if (c.recipe) ManufactureWindow::items[0] = Make(c.recipe, 1);
        for (size_t i = 0; i < c.placed.size(); ++i) {
            ManufactureWindow::items[1 + i] = Make(c.placed[i], 2 + static_cast<int>(i));
            ManufactureWindow::items[1 + i].x = cellX[TOP];
            ManufactureWindow::items[1 + i].y = cellY[TOP];
        }
        TradeFamily.cursorState = CURSOR_NONE;
        HeldItem = Make(c.material, 9);
        HeldItem.pixelWidth = HeldItem.pixelHeight = 22;
        HeldItem.x = cellX[c.cell];
        HeldItem.y = cellY[c.cell];
        // The fit must run before the click: it leaves the verdict that the click reads. After the
        // click, inUse is 0 exactly when the window has taken the item off the mouse.
        ManufactureWindow::FitHeldItem(&HeldItem);
        EXPECT_EQ(TradeFamily.cursorState, c.state);
        ManufactureWindow::ClickHeldItem(&HeldItem);
        EXPECT_EQ(HeldItem.inUse == 0, c.state == CURSOR_PLACE) << "placed";
        if (c.message >= 0) EXPECT_EQ(MessageRows[c.message].open, 1);
    }
}

TEST_F(ProcessWindowsBTest, RecipeNumbersAndThePriceListFromTheServersList) {
    // From 0x0100 to 0x0B00 the cases give the number held in the upper byte, so 0x0B00 is 11.
    // 0x0D00 and 0x0E00 share number 12, and 0x0F00 is 15. 0x0C00 and 0x1000 are no recipes, and
    // neither is 0x0150, whose lower byte is not zero; these give -1.
    struct Case {
        int low, number;
    } cases[] = {{0x0100, 1},  {0x0400, 4},  {0x0B00, 11}, {0x0C00, -1}, {0x0D00, 12},
                 {0x0E00, 12}, {0x0F00, 15}, {0x1000, -1}, {0x0150, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ManufactureWindow::RecipeNumber(c.low), c.number) << c.low;

    // The list holds parallel arrays of 211 entries with 4 bytes each: codes from byte 24, weights
    // from 868 and prices from 1712, then the names from 2556. The starts follow from the size, as
    // 24 + 4 * 211 = 868 and 868 + 844 = 1712. Row 210 is therefore the last, and its code lies at
    // byte 864.
    std::vector<uint8_t> list(MANUFACTURE_LIST_SIZE, 0);
    auto put = [&](int at, int32_t v) { std::memcpy(list.data() + at, &v, 4); };
    put(24, 0x01011000);
    put(24 + 4 * 210, 0x02011200);
    put(868, 40);
    put(1712, 30000);
    put(1712 + 4 * 210, 60000);
    std::memset(list.data() + 2556, 'N', 40); // a name that fills its 32 bytes and runs on
    // One byte too few must refuse the whole list, and recipesHeld stays 0 so that the window does
    // not count a half-read list as present.
    EXPECT_EQ(ManufactureWindow::SetList(list.data(), static_cast<int>(list.size()) - 1), 0)
        << "a short list";
    EXPECT_EQ(ManufactureWindow::recipesHeld, 0);
    ASSERT_EQ(ManufactureWindow::SetList(list.data(), static_cast<int>(list.size())), 1);
    EXPECT_EQ(ManufactureWindow::recipesHeld, 1);
    EXPECT_EQ(ManufacturePriceList[0].code, 0x01011000);
    EXPECT_EQ(ManufacturePriceList[0].weight, 40);
    EXPECT_EQ(ManufacturePriceList[0].price, 30000);
    // The text in the message has no zero within its 32 bytes. The reader must keep 31 letters and
    // add the end itself, or the name would run on into the next one.
    EXPECT_EQ(std::strlen(ManufacturePriceList[0].name), 31u);
    EXPECT_EQ(ManufacturePriceList[210].code, 0x02011200);
    EXPECT_EQ(ManufacturePriceList[210].price, 60000);
}

TEST_F(ProcessWindowsBTest, TheManufactureRequestAndItsAnswers) {
    Price(0, 0x01011000, 40, 30000, "Sword three");
    Lay(0x0A010300, {0x03100300, 0x03100400, 0x03100500});
    // The request carries the predicted code: SendRequest copies it to expectedCode, so a
    // prediction has to exist before it is called.
    ManufactureWindow::Predict();
    ManufactureWindow::isOpen = 1;
    ASSERT_EQ(ManufactureWindow::SendRequest(), 1);
    EXPECT_EQ(ManufactureWindow::expectedCode, 0x01011000);
    EXPECT_EQ(ProcessRequestNumber, 1);
    // The bonus answer: the text is shown, the bonus bit set, the fee taken and the window closed.
    ScopedValue<int32_t> flags2{QuestRewardFlags2, 0};
    // The bonus answer is 320 bytes long: a head of four integers, the item code at byte 296 and
    // the text from byte 300. The 12 text bytes are copied without their end, and the zeros left
    // in the last 8 bytes supply it.
    std::vector<uint8_t> bonus(300 + 20, 0);
    const int32_t head[4] = {static_cast<int32_t>(bonus.size()), 0x5032600B, 0, 1};
    std::memcpy(bonus.data(), head, sizeof head);
    const uint32_t code = 0x080E5E00;
    std::memcpy(bonus.data() + 296, &code, 4);
    std::memcpy(bonus.data() + 300, "Bonus three\r", 12);
    EXPECT_EQ(RecvItemMessage(nullptr, bonus.data(), static_cast<int>(bonus.size())), 1);
    EXPECT_EQ(std::string(TradeFamily.resultText), "Bonus three\r");
    EXPECT_EQ(QuestRewardFlags2 & 0x8, 0x8);
    // The fee is that of the predicted sword, 30000 / 3 = 10000, although the answer brings a
    // bonus with another code.
    EXPECT_EQ(player.money, 100000 - 10000);
    EXPECT_EQ(ManufactureWindow::isOpen, 0);
    EXPECT_EQ(ItemRequestPending, 0);
    // A failed plain answer for an open window: message 74.
    Lay(0x0A010300, {0x03100300, 0x03100400, 0x03100500});
    ManufactureWindow::Predict();
    ManufactureWindow::isOpen = 1;
    ASSERT_EQ(ManufactureWindow::SendRequest(), 1);
    // The record starts zeroed and its result is never set, which makes this a failed answer; a
    // successful one carries result 1.
    sITEM_PROCESS_RECORD failed = {};
    failed.size = 876;
    failed.code = 0x50326001;
    EXPECT_EQ(RecvItemMessage(nullptr, &failed, 876), 1);
    EXPECT_EQ(MessageRows[74].open, 1);
    EXPECT_EQ(ManufactureWindow::isOpen, 0);
}

TEST_F(ProcessWindowsBTest, TheResetStoneComesAfterTheItemAndHoldsIt) {
    // The stone is offered to an empty window. Even with the cursor set to place, the click
    // refuses it and opens row 87, because there is no item yet for it to work on.
    HeldItem = Make(0x080B6900, 40);
    TradeFamily.cursorState = CURSOR_PLACE;
    EXPECT_EQ(ItemResetWindow::ClickHeldItem(&HeldItem), 0);
    EXPECT_EQ(MessageRows[87].open, 1);
    sITEM aged = Make(AXE, 41);
    aged.info.specialKind = 2;
    HeldItem = aged;
    TradeFamily.cursorState = CURSOR_PLACE;
    ASSERT_EQ(ItemResetWindow::ClickHeldItem(&HeldItem), 1);
    HeldItem = Make(0x080B6900, 40);
    TradeFamily.cursorState = CURSOR_PLACE;
    ASSERT_EQ(ItemResetWindow::ClickHeldItem(&HeldItem), 1);
    EXPECT_EQ(ItemResetWindow::stonePlaced, 1);
    // The item's corner is fixed so that (70, 210) lies 10 pixels inside it. PickUp then finds the
    // item and must refuse it because the stone has been placed.
    ItemResetWindow::items[0].x = 60;
    ItemResetWindow::items[0].y = 200;
    EXPECT_EQ(ItemResetWindow::PickUp(70, 210, 1), 0);
    EXPECT_EQ(MessageRows[86].open, 1);
    // Once the stone lies in the window, cancelling is refused too, with a message row of its own.
    // The way out tested here is the request and its answer.
    EXPECT_EQ(ItemResetWindow::Cancel(), 0);
    EXPECT_EQ(MessageRows[88].open, 1);
    // The answer gives the item back reset and closes the window.
    ItemResetWindow::isOpen = 1;
    ASSERT_EQ(ItemResetWindow::SendRequest(), 1);
    // The reply is 20 bytes followed by the item. The four integers of the head fill 16 of them
    // and the next 4 stay zero.
    std::vector<uint8_t> reply(20 + sizeof(sITEM), 0);
    const int32_t head[4] = {static_cast<int32_t>(reply.size()), 0x50326006, 0, 1};
    std::memcpy(reply.data(), head, sizeof head);
    sITEM back = Make(AXE, 42);
    std::memcpy(reply.data() + 20, &back, sizeof back);
    EXPECT_EQ(RecvItemMessage(nullptr, reply.data(), static_cast<int>(reply.size())), 1);
    EXPECT_EQ(MessageRows[90].open, 1);
    // Serial 42 belongs to the item in the reply, not to the one sent in, which had 41. Finding it
    // shows that the server's item was put into the inventory.
    EXPECT_NE(BySerial(42), nullptr);
    EXPECT_EQ(ItemResetWindow::isOpen, 0);
    EXPECT_EQ(ItemRequestPending, 0);
}

TEST_F(ProcessWindowsBTest, ASmeltingAnswerTakesTheFeeWithoutTaxAndNamesTheItem) {
    for (int i = 0; i < 3; ++i)
        SmeltingWindow::items[i] = Make(0x03080100, 10 + i);
    SmeltingWindow::items[4] = Make(0x02350600, 30);
    // The slots were filled directly, without clicks, so the fee has to be worked out by hand
    // before the request: 25000 for ores.
    SmeltingWindow::RecalcFee();
    SmeltingWindow::isOpen = 1;
    // A second copy of the ore with serial 11 lies in the inventory while the window's own is
    // sent. The answer must remove that copy as well, or the player would keep an ore that has
    // been used up.
    Put(5, SmeltingWindow::items[1], 300, 300);
    ASSERT_EQ(SmeltingWindow::SendRequest(), 1);
    sITEM_PROCESS_RECORD reply = {};
    reply.size = 884;
    reply.code = 0x50325001;
    reply.result = 1;
    reply.item = Make(RING, 77);
    std::snprintf(reply.item.info.name, sizeof reply.item.info.name, "%s", "Smelted ring");
    // The checksum is computed last, over the finished item information. Changing a field after
    // this line would leave the item with a checksum that does not belong to it.
    reply.item.info.checksum = GetItemChecksum(&reply.item.info, 77);
    EXPECT_EQ(RecvItemMessage(nullptr, &reply, 884), 1);
    EXPECT_EQ(std::string(TradeFamily.resultText), "Smelted ring\r");
    EXPECT_EQ(TradeFamily.resultFlags[RESULT_SMELTING], 1);
    // Exactly the ore fee of 25000 leaves the purse of 100000, with nothing added on top.
    EXPECT_EQ(player.money, 100000 - 25000);
    EXPECT_EQ(BySerial(11), nullptr) << "the sent ore's copy is gone";
    EXPECT_EQ(SmeltingWindow::isOpen, 0);
    EXPECT_EQ(SmeltingWindow::fee, 0);
}

} // namespace
} // namespace items_test

namespace items_test {
namespace {

// The verdict of a frame is its own: after the pointer rested on a window's item (the information
// verdict), an item held far from the window that the window has no place for is not put into it
// by a click.
TEST_F(ProcessWindowsBTest, AnItemTheWindowHasNoPlaceForStaysOnTheMouseAfterAHover) {
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    ScopedBytes<decltype(AgingWindow::items)> agingItems{AgingWindow::items};
    ScopedBytes<decltype(AgingWindow::stonePlan)> plan{AgingWindow::stonePlan};
    ScopedValue<int32_t> smelting{SmeltingWindow::isOpen, 0}, manufacture{ManufactureWindow::isOpen, 0},
        aging{AgingWindow::isOpen, 0};
    ScopedValue<int> mouseX{MousePosX, 0}, mouseY{MousePosY, 0};
    // A frame here runs the message box and trade windows, so the verdict comes from the real
    // sequence of fit and click and not from direct calls as in the tests above.
    pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "TradeWindow"});
    constexpr int BOX_X = 90, BOX_Y = TRADE_FAMILY_Y0 + 236, AWAY_X = 600, AWAY_Y = 400;
    const struct {
        const char* what;
        int32_t* open;
        int slide;
        sITEM* slots;
        int slotCount;
        uint32_t inBox; // the item of slot 0, in the item box
        uint32_t held;  // what the window has no place for
    } cases[] = {
        {"manufacture: a rune its recipe does not ask", &ManufactureWindow::isOpen, 11,
         ManufactureWindow::items, 4, 0x0A010400, 0x03100900},
        {"smelting: a sheltom of another kind than the ore asks", &SmeltingWindow::isOpen, 10,
         SmeltingWindow::items, 5, 0x03080100, 0x02350900},
        {"aging: a sheltom the plan does not ask", &AgingWindow::isOpen, 7, AgingWindow::items, 16, AXE,
         0x02350900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One window is open at a time and the other slides are zeroed, so no other window can
        // take the pointer or give the verdict.
        SmeltingWindow::isOpen = ManufactureWindow::isOpen = AgingWindow::isOpen = 0;
        for (sWINDOW_SLIDE& slide : WindowSlideOffsets)
            slide.offset = slide.started = 0;
        *c.open = 1;
        // The entry must point at the same open flag that was just set, with the window slid in
        // and the slide marked as started.
        WindowSlideOffsets[c.slide] = {c.open, 384, 1};
        std::memset(static_cast<void*>(c.slots), 0, sizeof(sITEM) * static_cast<size_t>(c.slotCount));
        std::memset(AgingWindow::stonePlan, 0, sizeof AgingWindow::stonePlan);
        std::memset(MessageRows, 0, sizeof MessageRows);
        TradeFamily = {};
        HeldItem = {};
        sITEM& first = c.slots[0];
        first = Make(c.inBox, 1);
        first.pixelWidth = 44;
        first.pixelHeight = 66;
        // Half of 44 x 66 is taken off so that the item's middle lies on the point where the
        // pointer will rest.
        first.x = BOX_X - 22;
        first.y = BOX_Y - 33;
        if (c.open == &AgingWindow::isOpen) {
            // The plan asks kinds 3, 3, 4, 4 and 5 in its first five cells, so the held sheltom of
            // kind 9 has no place.
            for (int cell = 0; cell < 5; ++cell)
                AgingWindow::stonePlan[cell] = (cell < 2) ? 3 : (cell < 4) ? 4 : 5;
        }
        pointer.MoveTo(BOX_X, BOX_Y);
        ASSERT_EQ(TradeFamily.cursorState, CURSOR_INFO) << "the pointer rests on the window's item";
        // The pointer leaves before anything is on the mouse. The information verdict from the
        // hover is then the last one written, and the click must not act on it.
        pointer.MoveTo(AWAY_X, AWAY_Y);
        HeldItem = Make(c.held, 9);
        HeldItem.pixelWidth = HeldItem.pixelHeight = 22;
        HeldItem.x = AWAY_X - 11;
        HeldItem.y = AWAY_Y - 11;
        pointer.Click(AWAY_X, AWAY_Y);
        EXPECT_EQ(HeldItem.inUse, 1) << "still on the mouse";
        // Slot 0 keeps the item laid there at the start, so the search for a wrongly placed one
        // begins at slot 1.
        for (int slot = 1; slot < c.slotCount; ++slot)
            EXPECT_EQ(c.slots[slot].inUse, 0) << "slot " << slot;
    }
}

} // namespace
} // namespace items_test

namespace items_test {
namespace {

// While a request is out no window gives its items back: they are the server's to take.
TEST_F(ProcessWindowsBTest, NoWindowGivesItsItemsBackWhileItsRequestIsOut) {
    ScopedValue<int32_t> smelting{SmeltingWindow::isOpen, 0}, manufacture{ManufactureWindow::isOpen, 0},
        reset{ItemResetWindow::isOpen, 0};
    const struct {
        const char* what;
        int32_t* open;
        sITEM* slots;
        int (*giveBack)();
        uint32_t code;
    } cases[] = {
        {"smelting", &SmeltingWindow::isOpen, SmeltingWindow::items, SmeltingWindow::ReturnItems, 0x03080100},
        {"manufacture", &ManufactureWindow::isOpen, ManufactureWindow::items, ManufactureWindow::ReturnItems,
         0x0A010400},
        {"item reset", &ItemResetWindow::isOpen, ItemResetWindow::items, ItemResetWindow::ReturnItems, AXE},
    };
    for (const auto& c : cases) {
        // The value doubles as the expected state: with 1 the window stays open and slot 0 stays
        // filled, with 0 both are cleared. The window is set up afresh for each value.
        for (int32_t pendingNow : {1, 0}) {
            SCOPED_TRACE(testing::Message() << c.what << (pendingNow ? ", request out" : ", no request"));
            // An empty page leaves room for the item and makes sure that a serial 41 found later
            // comes from this call.
            std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
            *c.open = 1;
            c.slots[0] = Make(c.code, 41);
            c.slots[0].pixelWidth = c.slots[0].pixelHeight = 22;
            ItemRequestPending = pendingNow;
            EXPECT_EQ(c.giveBack(), pendingNow ? 0 : 1);
            EXPECT_EQ(*c.open, pendingNow);
            EXPECT_EQ(c.slots[0].inUse, pendingNow);
            // Counting, instead of just finding, also catches an item given back twice: the bag
            // must hold exactly one after a return and none while the request is out.
            int inBag = 0;
            for (const sITEM& item : InventoryWindow::page1)
                inBag += item.inUse && item.info.serial == 41;
            EXPECT_EQ(inBag, pendingNow ? 0 : 1);
        }
    }
}

} // namespace
} // namespace items_test

namespace items_test {
namespace {

// A material over the smelting cells asks the carried gold for its family's fee, and the window's
// refusals come before the gold.
TEST_F(ProcessWindowsBTest, ASmeltingMaterialAsksTheGoldOfItsFee) {
    ScopedValue<int> slide{WindowSlideOffsets[10].offset, 384};
    const struct {
        const char* what;
        uint32_t code;
        // A mark of 1 is refused whether the gold is there or not, which shows that the refusal
        // comes before the gold check. A mark of 2 is treated like an ordinary ore.
        int16_t originMark;
        // Gold equal to the fee is enough and one coin less is not: 25000 places an ore, 24999
        // gives CURSOR_NO_GOLD. A crystal needs 50000.
        int32_t gold;
        int state;
    } cases[] = {
        {"an ore with its fee", 0x03080100, 0, 25000, CURSOR_PLACE},
        {"an ore without it", 0x03080100, 0, 24999, CURSOR_NO_GOLD},
        {"the eighth ore without it", 0x03080800, 0, 24999, CURSOR_NO_GOLD},
        {"a crystal with its fee", 0x03090E00, 0, 50000, CURSOR_PLACE},
        {"a crystal at an ore's fee", 0x03090100, 0, 25000, CURSOR_NO_GOLD},
        {"a spinel without its fee", 0x08300700, 0, 49999, CURSOR_NO_GOLD},
        {"a copied ore", 0x03080100, 1, 25000, CURSOR_REFUSED},
        {"a copied ore without the gold", 0x03080100, 1, 0, CURSOR_REFUSED},
        {"a gift ore", 0x03080100, 2, 25000, CURSOR_PLACE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(static_cast<void*>(SmeltingWindow::items), 0, sizeof SmeltingWindow::items);
        player.money = c.gold;
        HeldItem = Make(c.code, 7);
        HeldItem.pixelWidth = HeldItem.pixelHeight = 22;
        HeldItem.info.originMark = c.originMark;
        HeldItem.x = 69; // over the first of the 2 x 2 cells
        HeldItem.y = TRADE_FAMILY_Y0 + 212;
        // With the window empty, the fee asked has to come from the held material, since no placed
        // one could supply it.
        SmeltingWindow::FitHeldItem(&HeldItem);
        EXPECT_EQ(TradeFamily.cursorState, c.state);
    }
}

} // namespace
} // namespace items_test
