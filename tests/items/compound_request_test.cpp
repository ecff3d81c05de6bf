// The compound button as the player presses it: the request the server reads, and the refusals
// that send nothing.
#include "interface/message_box.h"
#include "items/inventory_window.h"
#include "support/compound_window_guard.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "net/links_fixture.h"
#include "protocol/item_processing.h"
#include "support/guards.h"
#include "support/interface_step.h"
#include "support/player_pointer.h"
#include "units/unit.h"
#include "world/item_serial.h"
#include "world/record_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using net_test::LinksTest;
using net_test::PeerMessage;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The press sends a fee of 1500000 for a pair of RUNE. SetUp gives the player 5000000, so the fee
// is covered unless a test lowers the gold.
constexpr uint32_t RUNE = 0x03130500, ADDITIVE = 0x03070100;

// Drives the window through mouse clicks and reads the outcome at the peer end of the test links.
// Each test lays its items with Lay and presses with PressCompound, then looks at what the peer
// received and at the window's own state.
class CompoundRequestTest : public LinksTest {
  protected:
    // Declared before the other members, so it is destroyed after them. PlayerUnit and PlayerInfo
    // point into it from SetUp on.
    record_test::RecordGlobals globals;
    testing_support::PlayerPointer pointer{
        testing_support::InterfaceStep{"MessageBoxWindow", "CompoundWindow"}};
    ScopedValue<int32_t> open{CompoundWindow::isOpen, 1};
    testing_support::CompoundWindowGuard compound;
    ScopedValue<sITEM> held{HeldItem, sITEM{}};
    ScopedBytes<sINVENTORY_WINDOW_STATE> window{InventoryWindowState};
    ScopedBytes<sMESSAGE_ROW[MESSAGE_ROWS]> rows{MessageRows};
    ScopedBytes<sMESSAGE_BOX_STATE> boxState{MessageBoxState};
    ScopedValue<int32_t> boxOpen{MessageBoxWindow::boxOpen, 0};

    void SetUp() override {
        LinksTest::SetUp();
        PlayerUnit = globals.player.get();
        PlayerInfo = &PlayerUnit->smCharInfo;
        PlayerInfo->money = 5000000;
        std::memset(CompoundWindow::items, 0, sizeof CompoundWindow::items);
        std::memset(CompoundWindow::single, 0, sizeof CompoundWindow::single);
        std::memset(MessageRows, 0, sizeof MessageRows);
        InventoryWindowState = {};
        // A fatal failure in SetUp keeps the test body from running, so no test presses the button
        // without links.
        ASSERT_NE(ConnectServerLinks(), nullptr);
    }
    static int Left() { return WindowSlideOffsets[COMPOUND_WINDOW_ID].offset - 361; }
    // The item taken on the mouse and laid into the window with a click inside it.
    void Lay(uint32_t code, int32_t serial) {
        sITEM item{};
        item.inUse = 1;
        item.pixelWidth = item.pixelHeight = 22;
        item.info.code = code;
        item.info.serial = serial;
        item.info.checksum = GetItemChecksum(&item.info, serial);
        HeldItem = item;
        // Runes and additive are clicked in at the same point, so the slot follows from the item
        // and the stage, not from the position.
        pointer.Click(Left() + 200, 35 + 30);
    }
    void PressCompound() { pointer.Click(Left() + 140 + 26, 35 + 85 + 26); } // its far corner counts
};

TEST_F(CompoundRequestTest, ThePressSendsTheFeeRuneOneRuneTwoAndTheAdditiveAtTheirPlaces) {
    Lay(RUNE, 71);
    Lay(RUNE, 72);
    Lay(ADDITIVE, 73);
    // The additive does not advance the stage: two runes already bring it to 2.
    ASSERT_EQ(CompoundWindow::CompoundStage, 2);
    ASSERT_EQ(HeldItem.inUse, 0);
    PressCompound();
    ASSERT_TRUE(PeerTook(MSG_COMPOUND_REQUEST));
    const PeerMessage m = LastTaken(MSG_COMPOUND_REQUEST);
    ASSERT_EQ(m.bytes.size(), static_cast<size_t>(COMPOUND_SIZE));
    sCOMPOUND_MESSAGE request;
    std::memcpy(static_cast<void*>(&request), m.bytes.data(), sizeof request);
    EXPECT_EQ(request.amount, 1500000);
    EXPECT_EQ(request.stone.info.serial, 71) << "rune 1 is the one a failure gives back";
    EXPECT_EQ(request.base.info.serial, 72);
    EXPECT_EQ(request.booster.info.serial, 73);
    EXPECT_EQ(request.charm.info.code, 0u) << "no special item: zero";
    EXPECT_EQ(CompoundWindow::CompoundRequestSent, 1);
}

TEST_F(CompoundRequestTest, WithoutTheFeeThePressShowsMessageThreeAndSendsNothing) {
    Lay(RUNE, 71);
    Lay(RUNE, 72);
    // The gold drops to one below the fee after both runes lie in, when 5000000 had already
    // covered it. The press must therefore compare the gold again, and it answers with message 3,
    // not the message 8 of a window that was not ready.
    PlayerInfo->money = 1499999;
    PressCompound();
    EXPECT_EQ(MessageRows[3].open, 1);
    EXPECT_EQ(CompoundWindow::CompoundRequestSent, 0);
    EXPECT_EQ(PeerCount(MSG_COMPOUND_REQUEST), 0);
}

TEST_F(CompoundRequestTest, APendingRequestTakesNoFurtherClick) {
    Lay(RUNE, 71);
    Lay(RUNE, 72);
    PressCompound();
    ASSERT_TRUE(PeerTook(MSG_COMPOUND_REQUEST));
    // The point is inside the take-back box of rune 1, so the rune stays because of the pending
    // request and not because the click missed.
    pointer.RightClick(95, 110); // over rune 1
    EXPECT_EQ(CompoundWindow::items[0].inUse, 1);
    pointer.Click(Left() + 290, 35 + 185); // the close button
    EXPECT_EQ(CompoundWindow::isOpen, 1);
}

} // namespace
