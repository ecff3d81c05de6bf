// Dropping the held item: the field's, the item's and the windows' rules in front of the throw,
// the summoning crystals' siege limits, a checksum that fails, the potion that gets its old
// stamp back when the Data link refuses, and the item that comes back when the server's answer
// ends its throw unsent.
#include "base/process_globals.h"
#include "clan/clan_windows.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/game_save.h"
#include "messages/item_throw.h"
#include "messages/receive_dispatcher.h"
#include "protocol/item_throw_messages.h"
#include "net/links_fixture.h"
#include "support/guards.h"
#include "support/inventory_guard.h"
#include "units/unit.h"
#include "widgets/game_core.h"
#include "widgets/input_objects.h"
#include "world/field_record.h"
#include "world/item_serial.h"
#include "world/record_fixture.h"
#include "world/warp_links.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using net_test::LinksTest;

// The codes stand for the three sorts of throw below: the axe goes out with its record unchanged,
// the potion gets a new serial on the way, and the crystal falls under the siege rules once its
// count is 100.
constexpr uint32_t kAxe = 0x01020300;
constexpr uint32_t kPotion = 0x04010100;
constexpr uint32_t kCrystal = 0x08020F00; // kind 1

sITEM MakeHeld(uint32_t code, int count) {
    sITEM item{};
    item.inUse = 1;
    item.info.code = code;
    item.info.count = count;
    item.info.serial = 0x4321;
    // Taken last, over the code and count set above and with the serial as second input. A test
    // that changes the record afterwards must take the sum again, or have the throw answer
    // ITEM_THROW_BAD_CHECKSUM in mind.
    item.info.checksum = GetItemChecksum(&item.info, item.info.serial);
    return item;
}

// Gives a test connected server links, a player standing in field 5, an empty hand-over slot and
// no message on screen. Tests then change one condition and call ThrowMouseItem, reading the
// outcome from its result, from the item passed in and from PendingItemThrow.
class HeldItemThrowTest : public LinksTest {
  protected:
    record_test::RecordGlobals globals;
    // A head.code of 0 means that no throw is waiting. A test has to start like that, because a
    // waiting throw makes the next one refused whatever the item is.
    testing_support::ScopedValue<sITEM_THROW_MESSAGE> pending{PendingItemThrow, sITEM_THROW_MESSAGE{}};
    testing_support::ScopedValue<sITEM> pendingItem{PendingThrownItem, sITEM{}};
    testing_support::InventoryGuard inventory;
    testing_support::ScopedValue<CastleSiegeStatus> castle{SiegeWindow::castle, CastleSiegeStatus{}};
    // This guard and the one for the message rows are given no starting value, so SetUp zeroes
    // both arrays itself.
    testing_support::ScopedBytes<int32_t[SIEGE_CRYSTAL_KINDS]> crystals{SiegeWindow::crystalsUsed};
    testing_support::ScopedValue<int32_t> inputLock{InterfaceInputLock, 0};
    // With no GameCore the pointer rule of the newer interface stays out of play; the one test
    // about that rule sets up its own.
    testing_support::ScopedValue<GameCore*> core{lpGameCore, nullptr};
    testing_support::ScopedBytes<sMESSAGE_ROW[MESSAGE_ROWS]> rows{MessageRows};

    // The base class goes first, then the globals are saved, and then StandInField writes to the
    // field table. Saving FieldTable after that call would save the changed entry.
    void SetUp() override {
        LinksTest::SetUp();
        PlayerUnit = globals.player.get();
        PlayerUnit->serverId = kOwnId;
        globals.saved.push_back(unit_test::Save(FieldTable));
        // The window test writes 1 and then 0 through pointers to these flags, so their values are
        // saved beforehand.
        for (int32_t* open :
             {&ShopWindow::isOpen, &SmeltingWindow::isOpen, &ManufactureWindow::isOpen,
              &ItemResetWindow::isOpen, &SocketWindow::isOpen, &CompoundWindow::isOpen,
              &ExtraItemWindow::isOpen, &PersonalShopWindow::isOpen, &PersonalShopViewWindow::isOpen})
            globals.saved.push_back(unit_test::Save(*open));
        std::memset(SiegeWindow::crystalsUsed, 0, sizeof SiegeWindow::crystalsUsed);
        std::memset(MessageRows, 0, sizeof MessageRows);
        // Field 5 is an ordinary place: neither the arena rule tested with field 32 nor the castle
        // rule tested with field 33 applies to it.
        StandInField(5);
        QuitSaveSent = 0;
        // A queued throw needs the Data link, as the potion test shows by taking it away, so
        // without links the expected results below would mean nothing.
        ASSERT_NE(ConnectServerLinks(), nullptr);
    }
    // Puts the player in a field by way of the stage pair: slot 0 of the pair points at the table
    // entry, and the unit's stageSlot chooses slot 0. The number serves as table index and as the
    // entry's own FieldNumber, so it must lie within the table.
    void StandInField(int number) {
        FieldTable[number].FieldNumber = number;
        PlayStagePair.field[0] = &FieldTable[number];
        PlayerUnit->stageSlot = 0;
    }
    // The waiting throw goes, so that the next one may start.
    static void Answered() { PendingItemThrow.head.code = 0; }
    // A closed row reads as an empty string, so comparing with "" checks that no message was
    // shown. The row keeps its text until it is cleared, which is why the siege cases zero the
    // rows before they throw.
    static std::string ShownText() {
        const sMESSAGE_ROW& row = MessageRows[MESSAGE_FREE_ROW];
        return row.open ? row.text : "";
    }
};

TEST_F(HeldItemThrowTest, AThrownItemLeavesTheHandAndWaitsForTheServer) {
    // Three different values, so that a mixed-up axis in the message would show.
    PlayerUnit->pX = 111;
    PlayerUnit->pY = 222;
    PlayerUnit->pZ = 333;
    sITEM held = MakeHeld(kAxe, 1);
    // The throw empties the record it is given, so the comparison with the message needs a copy
    // made beforehand.
    const sITEM before = held;
    EXPECT_EQ(ThrowMouseItem(&held), ITEM_THROW_QUEUED);
    EXPECT_EQ(held.inUse, 0);
    EXPECT_EQ(held.info.code, 0u) << "the record is emptied";
    EXPECT_EQ(std::memcmp(&PendingItemThrow.info, &before.info, sizeof before.info), 0);
    EXPECT_EQ(PendingItemThrow.x, 111);
    EXPECT_EQ(PendingItemThrow.y, 222);
    EXPECT_EQ(PendingItemThrow.z, 333);
    // The first throw has had no answer yet. The second item is sound in itself and is refused
    // just for that, and it stays in the hand.
    sITEM next = MakeHeld(kAxe, 1);
    EXPECT_EQ(ThrowMouseItem(&next), ITEM_THROW_REFUSED) << "one throw waits at a time";
    EXPECT_EQ(next.inUse, 1);
}

TEST_F(HeldItemThrowTest, TheItemAndTheOpenWindowsDecideWhetherItMayGo) {
    struct Case {
        const char* why;
        uint32_t code;
        int count, inUse;
        // Points at the flag to raise for one case. The interface lock is an int32_t flag too, so
        // it fits in the same column as the windows.
        int32_t* window; // opened for the throw, null for none
        int result;
    };
    // The window rows use gold, which may be thrown even when not in hand, so a refusal there
    // comes from the window. The axe with the craft window open still goes, which shows that this
    // window holds back gold and not ordinary items. For the premium codes a count of 0 is
    // refused, while 300 lets the same code through.
    const Case cases[] = {
        {"an unused premium item", 0x080B0C00, 0, 1, nullptr, ITEM_THROW_REFUSED},
        {"an unused premium set", 0x080C0100, 0, 1, nullptr, ITEM_THROW_REFUSED},
        {"a used premium item", 0x080B0C00, 300, 1, nullptr, ITEM_THROW_QUEUED},
        {"an item not in hand", kAxe, 1, 0, nullptr, ITEM_THROW_REFUSED},
        {"gold need not be in hand", ITEM_CODE_GOLD, 1, 0, nullptr, ITEM_THROW_QUEUED},
        {"gold with the craft window", ITEM_CODE_GOLD, 1, 1, &CraftWindow::isOpen, ITEM_THROW_REFUSED},
        {"gold with the shop", ITEM_CODE_GOLD, 1, 1, &ShopWindow::isOpen, ITEM_THROW_REFUSED},
        {"gold with the extra item window", ITEM_CODE_GOLD, 1, 1, &ExtraItemWindow::isOpen,
         ITEM_THROW_REFUSED},
        {"gold with a personal shop", ITEM_CODE_GOLD, 1, 1, &PersonalShopViewWindow::isOpen,
         ITEM_THROW_REFUSED},
        {"gold with the own shop", ITEM_CODE_GOLD, 1, 1, &PersonalShopWindow::isOpen, ITEM_THROW_REFUSED},
        {"gold with the aging window", ITEM_CODE_GOLD, 1, 1, &AgingWindow::isOpen, ITEM_THROW_REFUSED},
        {"gold with the smelting window", ITEM_CODE_GOLD, 1, 1, &SmeltingWindow::isOpen, ITEM_THROW_REFUSED},
        {"gold with the manufacture window", ITEM_CODE_GOLD, 1, 1, &ManufactureWindow::isOpen,
         ITEM_THROW_REFUSED},
        {"gold with the item reset window", ITEM_CODE_GOLD, 1, 1, &ItemResetWindow::isOpen,
         ITEM_THROW_REFUSED},
        {"gold with the socket window", ITEM_CODE_GOLD, 1, 1, &SocketWindow::isOpen, ITEM_THROW_REFUSED},
        {"gold with the compound window", ITEM_CODE_GOLD, 1, 1, &CompoundWindow::isOpen, ITEM_THROW_REFUSED},
        {"an item with the craft window", kAxe, 1, 1, &CraftWindow::isOpen, ITEM_THROW_QUEUED},
        {"the interface lock", kAxe, 1, 1, &InterfaceInputLock, ITEM_THROW_REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Without this a case that follows a queued one would be refused for the waiting throw and
        // not for its own reason.
        Answered();
        sITEM held = MakeHeld(c.code, c.count);
        // The checksum is taken over info alone, so changing inUse afterwards leaves it valid.
        held.inUse = c.inUse;
        if (c.window) *c.window = 1;
        EXPECT_EQ(ThrowMouseItem(&held), c.result);
        // Lowered again at once, so that the flag does not decide the next case as well.
        if (c.window) *c.window = 0;
        // The result and the waiting message must agree: a refusal leaves head.code at 0, a queued
        // throw sets it.
        EXPECT_EQ(PendingItemThrow.head.code != 0, c.result == ITEM_THROW_QUEUED);
    }
}

TEST_F(HeldItemThrowTest, AWindowOfTheNewerInterfaceHoldingThePointerKeepsTheItem) {
    // Declared before the hub, so it is destroyed after it and bMouseCreated gets its old value
    // back once the hub is gone.
    testing_support::ScopedValue<int> mouseMade{bMouseCreated};
    GameCore hub;
    lpGameCore = &hub;
    hub.mouse->capturedByUI = 1;
    sITEM held = MakeHeld(kAxe, 1);
    EXPECT_EQ(ThrowMouseItem(&held), ITEM_THROW_REFUSED);
    hub.mouse->capturedByUI = 0;
    // The same item is thrown again without being rebuilt, so this also shows that the refusal
    // left it fit to go.
    EXPECT_EQ(ThrowMouseItem(&held), ITEM_THROW_QUEUED);
}

TEST_F(HeldItemThrowTest, TheArenaFieldTakesOnlyUsedOrbsAndEventItems) {
    StandInField(32);
    // The two event codes go at a count of 100, while 99 is refused for the first and 101 for the
    // second, so the count is bracketed from both sides. The axe and the gold are refused even at
    // 100, although both may be thrown in field 5.
    const struct {
        uint32_t code;
        int count, result;
    } cases[] = {
        {0x08080100, 100, ITEM_THROW_QUEUED}, {0x08080100, 99, ITEM_THROW_REFUSED},
        {0x03060200, 100, ITEM_THROW_QUEUED}, {0x03060200, 101, ITEM_THROW_REFUSED},
        {kAxe, 100, ITEM_THROW_REFUSED},      {ITEM_CODE_GOLD, 100, ITEM_THROW_REFUSED},
    };
    for (const auto& c : cases) {
        // The code is printed in decimal: 0x08080100 shows up in a failure as 134742272.
        SCOPED_TRACE(std::to_string(c.code) + " x" + std::to_string(c.count));
        Answered();
        sITEM held = MakeHeld(c.code, c.count);
        EXPECT_EQ(ThrowMouseItem(&held), c.result);
    }
}

TEST_F(HeldItemThrowTest, SummoningCrystalsWorkOnlyInASiegeAndUpToTheirLimits) {
    // The spaces at both ends belong to the text, since the whole row is compared.
    const std::string notHere = "  Bạn không thể sử dụng viên ngọc này  ";
    const std::string limit = "   Giới hạn cho việc triệu tập của bạn đã hết   ";
    struct Case {
        const char* why;
        int siegeState, field, clan;
        int32_t used[SIEGE_CRYSTAL_KINDS];
        const std::string* message; // null: thrown
    };
    // Away from the castle a running siege and a clan are both needed; in field 33 the clan does
    // not matter. The crystal thrown is of kind 1, so {0, 5, 0, 0} meets the limit of its kind.
    // {16, 4, 0, 0} adds up to 20 and meets the total with kind 1 still at 4, while {15, 4, 0, 0}
    // makes 19 and passes, even though kind 0 is far above five.
    const Case cases[] = {
        {"no siege", 0, 33, 3003, {}, &notHere},
        {"elsewhere without a clan", 1, 5, 0, {}, &notHere},
        {"elsewhere with a clan", 1, 5, 3003, {}, nullptr},
        {"at the castle without a clan", 1, 33, 0, {}, nullptr},
        {"four of the kind", 1, 33, 3003, {0, 4, 0, 0}, nullptr},
        {"five of the kind", 1, 33, 3003, {0, 5, 0, 0}, &limit},
        {"twenty in all, each kind below five", 1, 33, 3003, {16, 4, 0, 0}, &limit},
        {"nineteen in all", 1, 33, 3003, {15, 4, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Answered();
        std::memset(MessageRows, 0, sizeof MessageRows);
        SiegeWindow::castle.state = c.siegeState;
        std::memcpy(SiegeWindow::crystalsUsed, c.used, sizeof c.used);
        StandInField(c.field);
        PlayerUnit->smCharInfo.clanCode = c.clan;
        // The count of 100 brings the crystal under the siege rules; the last throw of this test
        // uses 1 and escapes them.
        sITEM held = MakeHeld(kCrystal, 100);
        // The message pointer doubles as the expected result: null means the throw is queued and
        // no text appears.
        EXPECT_EQ(ThrowMouseItem(&held), c.message ? ITEM_THROW_REFUSED : ITEM_THROW_QUEUED);
        EXPECT_EQ(ShownText(), c.message ? *c.message : "");
    }
    // A crystal that is not used up is an ordinary item.
    Answered();
    // With no siege a crystal at 100 would be refused, as in the first case, so the count of 1
    // alone lets this one go.
    SiegeWindow::castle.state = 0;
    sITEM held = MakeHeld(kCrystal, 1);
    EXPECT_EQ(ThrowMouseItem(&held), ITEM_THROW_QUEUED);
}

// Each of the three crystals counts against its own kind: five of that kind refuse it, five of
// another kind (the total below twenty) do not.
TEST_F(HeldItemThrowTest, EachCrystalIsLimitedByItsOwnKindsCount) {
    // The index is the kind: 0x08020F00 stands at 1, in agreement with kCrystal.
    const uint32_t crystals[3] = {0x08020E00, 0x08020F00, 0x08021000};
    SiegeWindow::castle.state = 1;
    StandInField(33);
    PlayerUnit->smCharInfo.clanCode = 3003;
    for (int kind = 0; kind < 3; ++kind)
        for (int counted = 0; counted < SIEGE_CRYSTAL_KINDS; ++counted) {
            SCOPED_TRACE(testing::Message() << "crystal " << kind << ", five of kind " << counted);
            Answered();
            // One count of five is all that remains after this, so the total is 5 and the limit of
            // twenty cannot be the cause of a refusal. Counts from earlier rounds would add up
            // otherwise.
            std::memset(SiegeWindow::crystalsUsed, 0, sizeof SiegeWindow::crystalsUsed);
            SiegeWindow::crystalsUsed[counted] = 5;
            sITEM held = MakeHeld(crystals[kind], 100);
            // The inner loop runs over more kinds than there are crystals here, so a count that
            // belongs to none of the three is tried too and must refuse none of them.
            EXPECT_EQ(ThrowMouseItem(&held), counted == kind ? ITEM_THROW_REFUSED : ITEM_THROW_QUEUED);
        }
}

TEST_F(HeldItemThrowTest, AnItemWhoseChecksumFailsIsKeptAndReportedApart) {
    sITEM held = MakeHeld(kAxe, 1);
    // One flipped bit in the stored sum is enough; the fields it was taken from stay as they were.
    held.info.checksum ^= 1;
    const sITEM before = held;
    EXPECT_EQ(ThrowMouseItem(&held), ITEM_THROW_BAD_CHECKSUM);
    EXPECT_NE(ThrowMouseItem(&held), ITEM_THROW_QUEUED) << "a caller testing for a throw keeps the item";
    // The whole sITEM is compared, inUse included, after two attempts: a bad checksum neither
    // empties the hand nor repairs the record.
    EXPECT_EQ(std::memcmp(&held, &before, sizeof held), 0);
    EXPECT_EQ(PendingItemThrow.head.code, 0u);
}

TEST_F(HeldItemThrowTest, APotionLeavesWithANewStampOrKeepsItsOldOne) {
    sITEM potion = MakeHeld(kPotion, 7);
    const sITEM before = potion;
    // Kept aside to be put back for the second attempt. The checks in between are EXPECTs, which
    // do not end the test, so the link is restored even if one fails.
    smCONNECTION* const data = lpConnData;
    lpConnData = nullptr; // the Data link refuses the throw
    EXPECT_EQ(ThrowMouseItem(&potion), ITEM_THROW_REFUSED);
    // A potion is restamped on its way out, so a refusal by the link has to undo both words. A new
    // serial under the old checksum, or the reverse, would make the item fail its next
    // verification.
    EXPECT_EQ(std::memcmp(&potion, &before, sizeof potion), 0) << "old serial and checksum";
    lpConnData = data;
    EXPECT_EQ(ThrowMouseItem(&potion), ITEM_THROW_QUEUED);
    // The serial must differ and the checksum must fit the new one, since the serial enters the
    // sum. The count of 7 travels unchanged.
    EXPECT_NE(PendingItemThrow.info.serial, before.info.serial);
    EXPECT_TRUE(VerifyItemChecksum(&PendingItemThrow.info));
    EXPECT_EQ(PendingItemThrow.info.count, 7);
}

TEST_F(HeldItemThrowTest, AnOpenWarehouseIsClosedFirst) {
    WarehouseWindow::isOpen = 1;
    sITEM held = MakeHeld(kAxe, 1);
    EXPECT_EQ(ThrowMouseItem(&held), ITEM_THROW_QUEUED);
    EXPECT_EQ(WarehouseWindow::isOpen, 0);

    // A changed warehouse whose gold no longer adds up cannot be saved, so the window stays
    // unsaved: the item leaves the cursor and nothing is thrown.
    testing_support::ScopedValue<int> changed{WarehouseWindow::warehouseChanged, 1};
    // Saved without a new value, as closing the window may write to it.
    testing_support::ScopedValue<int> byButton{WarehouseWindow::closedByButton};
    testing_support::ScopedValue<sWAREHOUSE_TOTALS> totals{WarehouseTotals, sWAREHOUSE_TOTALS{0, -1}};
    // The first throw still waits and would itself refuse the second one, hiding the warehouse
    // rule.
    Answered();
    WarehouseWindow::isOpen = 1;
    held = MakeHeld(kAxe, 1);
    EXPECT_EQ(ThrowMouseItem(&held), ITEM_THROW_REFUSED);
    // The two ways of leaving the hand differ: a queued throw zeroes the record, as the first test
    // shows, while here inUse drops to 0 and the code stays readable.
    EXPECT_EQ(held.inUse, 0);
    EXPECT_EQ(held.info.code, kAxe) << "released, not emptied";
    EXPECT_EQ(PendingItemThrow.head.code, 0u);
}

// The server's answer to the notice the client sent, as the server builds it: the notice as it
// came when it takes the throw, its refusal when it does not.
int Answer(const sITEMINFO& info, bool accepted) {
    // Built from the thrown record with a position of 0, 0, 0. The handler must recognise the
    // waiting throw by the item, since these coordinates need not match the player's.
    const sITEM_THROW_NOTICE notice = MakeItemThrowNotice(info, 0, 0, 0);
    const sITEM_THROW_NOTICE answer = accepted ? notice : MakeItemThrowRefusal(notice);
    // Handed straight to the dispatcher as if it had come in on the Data link, so no waiting is
    // involved; the caller expects 1 for a handled message.
    return HandleServerMessage(lpConnData, &answer, sizeof answer);
}

TEST_F(HeldItemThrowTest, AThrowThatEndsUnsentGivesTheItemBack) {
    sITEM other = MakeHeld(0x01030400, 1);
    // Must differ from the 0x4321 that MakeHeld gives, because the checks below find the thrown
    // item by its serial.
    other.info.serial = 0x1234;
    const struct {
        const char* what;
        bool accepted;
        int originMark;
        // The hand is filled again between the throw and the answer, so a returning item has to go
        // to the bag.
        bool handFull;
        bool backInHand, backInBag;
    } cases[] = {
        {"taken by the server", true, 0, false, false, false},
        {"refused by the server", false, 0, false, true, false},
        {"refused with the hand full again", false, 0, true, false, true},
        {"taken, but of a kind that never goes down", true, 1, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An item returned to the bag by an earlier case has the same serial and would be counted
        // again.
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        HeldItem = MakeHeld(kAxe, 1);
        HeldItem.info.originMark = static_cast<int16_t>(c.originMark);
        // originMark was set after MakeHeld took its sum, so the sum is taken again over the
        // finished record.
        HeldItem.info.checksum = GetItemChecksum(&HeldItem.info, HeldItem.info.serial);
        // HeldItem is emptied by the throw; this copy serves to build the answer and to compare
        // what comes back.
        const sITEM thrown = HeldItem;
        ASSERT_EQ(ThrowMouseItem(&HeldItem), ITEM_THROW_QUEUED);
        ASSERT_EQ(HeldItem.inUse, 0) << "the hand is empty while the server decides";
        if (c.handFull) HeldItem = other;
        EXPECT_EQ(Answer(thrown.info, c.accepted), 1);
        // Either answer frees the slot, which is why this loop does without Answered().
        EXPECT_EQ(PendingItemThrow.head.code, 0u);
        const bool inHand = HeldItem.inUse && HeldItem.info.serial == thrown.info.serial;
        EXPECT_EQ(inHand, c.backInHand);
        if (inHand) EXPECT_EQ(std::memcmp(&HeldItem.info, &thrown.info, sizeof thrown.info), 0);
        // Counted rather than searched for, so an item returned twice would show as 2.
        int inBag = 0;
        for (const sITEM& item : InventoryWindow::page1)
            if (item.inUse && item.info.serial == thrown.info.serial) ++inBag;
        EXPECT_EQ(inBag, c.backInBag ? 1 : 0);
        if (c.handFull) EXPECT_EQ(HeldItem.info.code, other.info.code) << "what the hand holds stays there";
    }
}

} // namespace
