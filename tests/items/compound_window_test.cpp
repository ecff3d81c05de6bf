// The rune compound window: its stages, the fee the rune sets, taking runes back, and what the
// server's answer does.
#include "items/inventory_window.h"
#include "support/compound_window_guard.h"
#include "items/items_fixture.h"
#include "net/message_families.h"
#include "net/server_links.h"
#include "protocol/item_processing.h"

#include <cstring>
#include <string>
#include <vector>

namespace items_test {
namespace {

// The fees of a pair are 1000000, 1500000 and 2000000 in this order.
constexpr uint32_t RUNE_1M = 0x03130100, RUNE_15 = 0x03130500, RUNE_2M = 0x03130F00;
constexpr uint32_t ADDITIVE = 0x03070200, SPECIAL = 0x08111900;

// Calls the window's functions directly instead of clicking, apart from the close button test.
// Items go in through Offer, and the server's answer is handed straight to RecvItemMessage, so no
// link is needed and lpConnData stays null.
class CompoundWindowTest : public ItemsTest {
  protected:
    testing_support::CompoundWindowGuard compound;
    ScopedBytes<sINVENTORY_WINDOW_STATE> windowState{InventoryWindowState};
    ScopedValue<smCONNECTION*> data{lpConnData, nullptr};

    void SetUp() override {
        ItemsTest::SetUp();
        CompoundWindow::isOpen = 1;
        std::memset(CompoundWindow::items, 0, sizeof CompoundWindow::items);
        std::memset(CompoundWindow::single, 0, sizeof CompoundWindow::single);
        std::memset(CompoundWindow::CompoundPriceText, 0, sizeof CompoundWindow::CompoundPriceText);
        InventoryWindowState.clickKeepsHeld = 0;
        // Enough gold for one compound with any of the three runes; the expected balances below
        // are counted from this figure.
        player.money = 5000000;
    }
    // Hands PutItem a local item, so HeldItem plays no part in laying. The result is 1 when the
    // window takes the item and 0 when it refuses it.
    static int Offer(uint32_t code, int32_t serial) {
        sITEM item = Make(code, serial);
        return CompoundWindow::PutItem(&item);
    }
    // Two equal runes laid (serials 1 and 2).
    static void TwoRunes(uint32_t code) {
        ASSERT_EQ(Offer(code, 1), 1);
        ASSERT_EQ(Offer(code, 2), 1);
    }
};

TEST_F(CompoundWindowTest, TheRuneSetsTheFeeAndEachStageTakesItsOwnItems) {
    struct Case {
        uint32_t code;
        int32_t price;
    } cases[] = {{RUNE_1M, 1000000}, {RUNE_15, 1500000}, {RUNE_2M, 2000000},
                 {ADDITIVE, 0},      {SPECIAL, 0},       {AXE, -1}};
    // The price has three outcomes: a fee for a rune, 0 for an item that belongs in the window but
    // costs nothing, and -1 for an item that does not belong there, such as AXE.
    for (const Case& c : cases)
        EXPECT_EQ(CompoundItemPrice(c.code), c.price) << std::hex << c.code;

    EXPECT_EQ(Offer(ADDITIVE, 9), 0) << "no additive before two runes";
    TwoRunes(RUNE_15);
    EXPECT_EQ(CompoundWindow::CompoundStage, 2);
    EXPECT_EQ(CompoundWindow::CompoundPrice, 1500000);
    EXPECT_EQ(std::string(CompoundWindow::CompoundPriceText), "1500000");
    EXPECT_EQ(CompoundWindow::CompoundReady, 1);
    EXPECT_EQ(Offer(RUNE_2M, 3), 0) << "a third rune is refused";
    // The refused rune would cost 2000000, so an unchanged price shows that a refusal leaves the
    // fee alone.
    EXPECT_EQ(CompoundWindow::CompoundPrice, 1500000);
    EXPECT_EQ(Offer(ADDITIVE, 4), 1);
    EXPECT_EQ(Offer(ADDITIVE, 5), 0) << "one additive";
    EXPECT_EQ(Offer(SPECIAL, 6), 1);
    EXPECT_EQ(Offer(AXE, 7), 0);
}

TEST_F(CompoundWindowTest, TheSecondRuneMustEqualTheFirstAndTheGoldDecidesReady) {
    ASSERT_EQ(Offer(RUNE_1M, 1), 1);
    // A rune of another code is refused and the first stays, so the stage remains 1 and an equal
    // rune can still follow.
    EXPECT_EQ(Offer(RUNE_15, 2), 0);
    EXPECT_EQ(CompoundWindow::CompoundStage, 1);
    // One below the fee of 1000000. The second rune is still accepted, since gold does not decide
    // what may be laid; it only leaves CompoundReady at 0, and SendRequest then returns 0 with
    // message 8 and marks nothing as sent.
    player.money = 999999;
    EXPECT_EQ(Offer(RUNE_1M, 3), 1);
    EXPECT_EQ(CompoundWindow::CompoundReady, 0);
    EXPECT_EQ(CompoundWindow::SendRequest(), 0);
    EXPECT_EQ(MessageRows[8].open, 1);
    EXPECT_EQ(CompoundWindow::CompoundRequestSent, 0);
}

TEST_F(CompoundWindowTest, TakingRuneOneBackLeavesStageOneThatTakesNoRune) {
    TwoRunes(RUNE_1M);
    ASSERT_EQ(Offer(ADDITIVE, 4), 1);
    // With 0 as the last argument the rune lands in HeldItem; the later call with 1 puts rune 2
    // into the bag instead.
    EXPECT_EQ(CompoundWindow::TakeBack(95, 110, 0), 1);
    EXPECT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(HeldItem.info.serial, 1);
    // This stage 1 differs from the one after a first rune: slot 0 is empty and rune 2 still lies
    // in slot 1. The fee and its text are cleared, and an equal rune is refused until the stage is
    // back at 0.
    EXPECT_EQ(CompoundWindow::CompoundStage, 1);
    EXPECT_EQ(CompoundWindow::items[0].inUse, 0);
    EXPECT_EQ(CompoundWindow::single[0].inUse, 0);
    EXPECT_NE(BySerial(4), nullptr) << "the additive went back to the bag";
    EXPECT_EQ(CompoundWindow::CompoundPrice, 0);
    EXPECT_EQ(CompoundWindow::CompoundPriceText[0], 0);
    EXPECT_EQ(Offer(RUNE_1M, 5), 0) << "no rune until rune 2 is taken back too";
    EXPECT_EQ(CompoundWindow::TakeBack(95, 150, 1), 1);
    EXPECT_NE(BySerial(2), nullptr);
    EXPECT_EQ(CompoundWindow::CompoundStage, 0);
    EXPECT_EQ(Offer(RUNE_1M, 5), 1);
    EXPECT_EQ(CompoundWindow::TakeBack(80, 110, 0), 0) << "nothing left of x 90";
}

// The two rune boxes of the take-back click, edge by edge: rune 1 strictly inside 107..121 and
// left of 101, rune 2 from 147 to 160 and up to 100, nothing left of 90.
TEST_F(CompoundWindowTest, TheTakeBackBoxesHoldTheirEdges) {
    struct Case {
        int x, y;
        int rune; // 0 none, 1 or 2
    } cases[] = {
        {90, 110, 1}, {100, 108, 1}, {100, 120, 1}, {101, 110, 0}, {95, 107, 0}, {95, 121, 0}, {89, 110, 0},
        {90, 147, 2}, {100, 160, 2}, {101, 150, 0}, {95, 146, 0},  {95, 161, 0}, {89, 150, 0}, {95, 130, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // A hit moves a rune into the bag, so window, bag and stage start afresh for each point.
        // Otherwise the runes of one case would block or confuse the next.
        std::memset(CompoundWindow::items, 0, sizeof CompoundWindow::items);
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        CompoundWindow::CompoundStage = 0;
        TwoRunes(RUNE_1M);
        // The return value tells a hit from a miss; the two slots then tell which rune went. At
        // 100, 120 rune 1 leaves, while 101, 110 moves nothing.
        EXPECT_EQ(CompoundWindow::TakeBack(c.x, c.y, 1), c.rune != 0);
        EXPECT_EQ(CompoundWindow::items[0].inUse, c.rune == 1 ? 0 : 1);
        EXPECT_EQ(CompoundWindow::items[1].inUse, c.rune == 2 ? 0 : 1);
    }
}

// The server's answer to the window's request, built as the server builds it.
std::vector<uint8_t> CompoundAnswer(int32_t result) {
    // The answer is built from the result alone and is given none of the test's serials. What
    // comes back to the bag is therefore settled from the window's own slots.
    const sCOMPOUND_MESSAGE answer =
        MakeCompoundResult(MakeMessage<sCOMPOUND_MESSAGE>(MSG_COMPOUND_REQUEST), result);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&answer);
    return std::vector<uint8_t>(p, p + sizeof answer);
}

TEST_F(CompoundWindowTest, AFailedAnswerReturnsOnlyRuneOneAndTakesTheFee) {
    TwoRunes(RUNE_1M);
    ASSERT_EQ(Offer(SPECIAL, 6), 1);
    CompoundWindow::SendRequest();
    EXPECT_EQ(CompoundWindow::CompoundRequestSent, 1);
    const std::vector<uint8_t> answer = CompoundAnswer(COMPOUND_ROLL_FAILED);
    RecvItemMessage(nullptr, answer.data(), static_cast<int>(answer.size()));
    // 5000000 less the 1000000 fee of RUNE_1M. The roll was made, so the fee is gone, and rune 2
    // and the special item are lost with it; rune 1 returns.
    EXPECT_EQ(player.money, 4000000);
    EXPECT_NE(BySerial(1), nullptr);
    EXPECT_EQ(BySerial(2), nullptr);
    EXPECT_EQ(BySerial(6), nullptr);
    EXPECT_EQ(CompoundWindow::isOpen, 0);
    EXPECT_EQ(CompoundWindow::CompoundStage, 0);
    EXPECT_EQ(MessageRows[115].open, 1);
}

// Mend: a refusal took none of the items on the server, so none is dropped from the bag; only
// two different stones cost the fee.
TEST_F(CompoundWindowTest, ARefusedAnswerGivesEveryItemBack) {
    struct Case {
        const char* what;
        int32_t result;
        int64_t money;
    } cases[] = {
        {"too little money", COMPOUND_NO_MONEY, 5000000},
        {"a base stone the server does not find", COMPOUND_NO_BASE, 5000000},
        {"a special item that is no charm", COMPOUND_WRONG_CHARM, 5000000},
        {"two different stones", COMPOUND_STONES_DIFFER, 4000000},
    };
    // The bag is not emptied between cases, so each case uses four new serials, 10 to 13, then 14
    // to 17 and so on. A leftover from an earlier case cannot pass for an item given back now.
    int32_t serial = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.money = 5000000;
        // Cleared for each case, or the failure message of the previous answer would satisfy the
        // expectation at the end of the loop.
        MessageRows[115].open = 0;
        // The previous answer closed the window, so it is opened again before the next items go
        // in.
        CompoundWindow::isOpen = 1;
        const int32_t first = serial;
        ASSERT_EQ(Offer(RUNE_1M, first), 1);
        ASSERT_EQ(Offer(RUNE_1M, first + 1), 1);
        ASSERT_EQ(Offer(ADDITIVE, first + 2), 1);
        ASSERT_EQ(Offer(SPECIAL, first + 3), 1);
        serial += 4;
        CompoundWindow::SendRequest();
        const std::vector<uint8_t> answer = CompoundAnswer(c.result);
        RecvItemMessage(nullptr, answer.data(), static_cast<int>(answer.size()));
        for (int32_t s = first; s < serial; ++s)
            EXPECT_NE(BySerial(s), nullptr) << s;
        // Three refusals leave the gold at 5000000. Differing stones still cost the fee of
        // RUNE_1M, which leaves 4000000.
        EXPECT_EQ(player.money, c.money);
        EXPECT_EQ(CompoundWindow::isOpen, 0);
        EXPECT_EQ(CompoundWindow::CompoundStage, 0);
        EXPECT_EQ(MessageRows[115].open, 1) << "shown as a failure";
    }
}

TEST_F(CompoundWindowTest, ASuccessfulAnswerPaysAndEmptiesTheWindow) {
    TwoRunes(RUNE_2M);
    // No SendRequest comes first: the success answer is applied to what lies in the window, taking
    // 2000000 from 5000000.
    const std::vector<uint8_t> answer = CompoundAnswer(COMPOUND_DONE);
    RecvItemMessage(nullptr, answer.data(), static_cast<int>(answer.size()));
    EXPECT_EQ(player.money, 3000000);
    EXPECT_EQ(CompoundWindow::isOpen, 0);
    EXPECT_EQ(InUse(InventoryWindow::page1), 0) << "the answer puts no item into the bag";
    EXPECT_EQ(CompoundWindow::items[0].inUse + CompoundWindow::items[1].inUse, 0);
    EXPECT_EQ(MessageRows[129].open, 1);
}

TEST_F(CompoundWindowTest, TheCloseButtonGivesEverythingBack) {
    TwoRunes(RUNE_1M);
    ASSERT_EQ(Offer(ADDITIVE, 4), 1);
    const int left = WindowSlideOffsets[COMPOUND_WINDOW_ID].offset - 361;
    // The clicks must reach the message boxes and the compound window, so the pointer's interface
    // step is set to these two before the button is pressed.
    pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "CompoundWindow"});
    pointer.Click(left + 290, 35 + 185);
    EXPECT_EQ(CompoundWindow::isOpen, 0);
    for (int32_t serial : {1, 2, 4})
        EXPECT_NE(BySerial(serial), nullptr) << serial;
    // Closing without a request costs nothing, though the fee of 1000000 was already set when the
    // second rune went in.
    EXPECT_EQ(player.money, 5000000);
}

} // namespace
} // namespace items_test
