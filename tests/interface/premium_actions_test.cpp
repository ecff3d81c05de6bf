// The premium items' instant services against the scripted peer's links: the teleport core with
// its field list and level limits, the skill-tier mastery, the remote shop behind its confirm box,
// the booster skills, the aging helpers, the gravity stone and the guard of the open windows.
#include "base/input_state.h"
#include "interface/char_status.h"
#include "interface/help_box.h"
#include "interface/message_box.h"
#include "interface/premium_state.h"
#include "items/inventory_window.h"
#include "items/item_services.h"
#include "items/item_use.h"
#include "items/item_windows.h"
#include "messages/item_throw.h"
#include "net/links_fixture.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"
#include "support/guards.h"
#include "support/interface_step.h"
#include "support/player_pointer.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/item_serial.h"
#include "world/record_fixture.h"
#include "world/warp_links.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using net_test::LinksTest;

// Exercises the instant premium item uses and reads each outcome from shared globals: message
// rows, warp log, pending item throw, inventory slot and window flags. A test typically puts an
// item in the first inventory slot, calls UseItem or accepts a confirm box, and then checks both
// the effect and whether the item was spent. A teleport runs through several of these steps: the
// use opens a list, a row sets a number, and the accepted box warps. Because the globals carry
// over between steps, loops clear the ones they check before every case.
constexpr uint32_t TELEPORT_CORE = 0x080B0800;
constexpr uint32_t REMOTE_SHOP_TICKET = 0x080B3A00;
constexpr int HUNTING_FIELD = 5;

// Builds a single usable item around the code. The checksum comes last because it is computed from
// the filled info block and its serial. The name "premium" is what the confirm box test later
// expects to read as the box's caller text.
sITEM MakePremiumItem(uint32_t code) {
    sITEM item{};
    item.inUse = 1;
    item.pixelWidth = item.pixelHeight = 22;
    item.info.code = code;
    item.info.count = 1;
    std::snprintf(item.info.name, sizeof item.info.name, "premium");
    item.info.serial = 0x6262;
    item.info.checksum = GetItemChecksum(&item.info, item.info.serial);
    return item;
}

// Fixture with a connected set of links, a player of its own and a pointer that can click in the
// three named windows. Tests change real globals, so a global touched by a new test belongs in the
// Keep list as well.
class PremiumActionsTest : public LinksTest {
  protected:
    record_test::RecordGlobals globals;
    testing_support::PlayerPointer pointer{
        testing_support::InterfaceStep{"MessageBoxWindow", "HelpBoxWindow", "PremiumItemWindow"}};

    // Stores a copy of the global as it is at the moment of the call, so it has to run before the
    // first write to that global.
    template <class T> void Keep(T& global) { globals.saved.push_back(unit_test::Save(global)); }

    void SetUp() override {
        LinksTest::SetUp();
        PlayerUnit = globals.player.get();
        PlayerUnit->serverId = kOwnId;
        // PlayerInfo points into the player unit itself, so a level or weight limit written
        // through either one is seen through both.
        PlayerInfo = &PlayerUnit->smCharInfo;
        Keep(FieldTable);
        Keep(PremiumState);
        Keep(MessageRows);
        Keep(ConfirmBoxes);
        Keep(MessageBoxState);
        Keep(MessageBoxWindow::boxOpen);
        Keep(HelpBoxWindow::slots);
        Keep(HelpBoxState);
        Keep(WarpLog);
        Keep(GravityStoneCount);
        Keep(PremiumItemWindow::consumeFlag);
        Keep(InventoryWindow::premiumKind);
        Keep(InventoryWindow::isOpen);
        Keep(InventoryWindowState);
        Keep(PendingItemThrow);
        Keep(ShopWindow::isOpen);
        Keep(CharStatusWindow::isOpen);
        Keep(SkillWindow::bOpen);
        Keep(WarehouseWindow::isOpen);
        Keep(CraftWindow::isOpen);
        Keep(AgingWindow::isOpen);
        Keep(SmeltingWindow::isOpen);
        Keep(ManufactureWindow::isOpen);
        Keep(ItemResetWindow::isOpen);
        Keep(SocketWindow::isOpen);
        Keep(CompoundWindow::isOpen);
        Keep(PersonalShopWindow::isOpen);
        Keep(PersonalShopViewWindow::isOpen);
        // Clearing comes after the Keep calls above; the other way round, the saved copies would
        // hold zeros instead of the earlier values.
        std::memset(&PremiumState, 0, sizeof PremiumState);
        // OpenMessage reports the first open row, so a row left open by earlier code would be
        // taken for the result of the use under test.
        std::memset(MessageRows, 0, sizeof MessageRows);
        std::memset(RunningSkillList, 0, sizeof RunningSkillList);
        std::memset(HelpBoxWindow::slots, 0, sizeof HelpBoxWindow::slots);
        WarpLog = {};
        GravityStoneCount = 0;
        // The remote shop ticket toggles this flag, so its test depends on starting from a closed
        // shop.
        ShopWindow::isOpen = 0;
        smUNITINFO& me = PlayerUnit->smCharInfo;
        std::snprintf(me.szName, sizeof me.szName, "Hero");
        me.classCode = 1;
        // Level 60 passes the limit of 55 on teleport number 12, which the confirmed warp test
        // picks without setting a level itself.
        me.level = 60;
        me.weightLimit = 1000;
        StandInField(HUNTING_FIELD, 512);
        // A failed connection ends the setup with a fatal failure, and GoogleTest then skips the
        // test body.
        ASSERT_NE(ConnectServerLinks(), nullptr);
    }
    // Overwrites the first inventory slot and returns a reference to the live slot, not a copy, so
    // a test sees inUse drop to 0 when the item is spent. A second call refills the same slot, and
    // references from both calls then name the same item.
    static sITEM& Carry(uint32_t code) {
        sITEM& slot = InventoryWindow::page1[0];
        slot = MakePremiumItem(code);
        return slot;
    }
    // The row index is the message number the tests compare with. Only the lowest open row is
    // returned, or -1 for none, so rows must be cleared between two checks.
    static int OpenMessage() {
        for (int i = 0; i < MESSAGE_ROWS; ++i)
            if (MessageRows[i].open) return i;
        return -1;
    }
    // A spent item leaves a pending throw whose count field carries the use marker. With no code
    // in the throw nothing was sent, and the answer is 0.
    static int ThrownMarker() { return PendingItemThrow.head.code ? PendingItemThrow.info.count : 0; }
    // Opens the box and accepts it by a direct call, without a click, so a test can start at the
    // confirmation and skip the windows before it.
    static void ConfirmYes(int kind) {
        MessageBoxWindow::OpenConfirmBox(kind, "");
        MessageBoxWindow::OnConfirmYes(kind);
    }
};

// Every row of the cores' table: the field each number warps to and the level it asks.
TEST_F(PremiumActionsTest, EveryTeleportNumberHasItsFieldAndMinimumLevel) {
    // Entry number - 1 holds the row for a number. Number 4 leads to field 0, so a returned 0 does
    // not by itself mean that the number is unknown.
    const int rows[35][2] = {{20, 0},  {19, 0},   {17, 0},   {0, 0},    {2, 0},    {4, 110},  {5, 0},
                             {7, 0},   {8, 0},    {10, 0},   {11, 55},  {12, 55},  {25, 55},  {24, 55},
                             {26, 65}, {13, 40},  {14, 50},  {15, 60},  {22, 70},  {23, 75},  {42, 80},
                             {34, 70}, {27, 80},  {28, 85},  {29, 90},  {31, 90},  {35, 90},  {36, 90},
                             {37, 95}, {38, 100}, {40, 100}, {41, 100}, {43, 102}, {44, 110}, {46, 120}};
    for (int number = 1; number <= 35; ++number) {
        // Starting from -1, a value no row holds, shows up a call that leaves the level unwritten.
        int minLevel = -1;
        EXPECT_EQ(TeleportField(number, &minLevel), rows[number - 1][0]) << number;
        EXPECT_EQ(minLevel, rows[number - 1][1]) << number;
    }
}

TEST_F(PremiumActionsTest, TheTeleportTableGivesFieldAndLevelByNumber) {
    struct Case {
        int number, field, minLevel;
    } cases[] = {{1, 20, 0},   {4, 0, 0},     {6, 4, 110}, {11, 11, 55},
                 {21, 42, 80}, {35, 46, 120}, {0, 0, 0},   {36, 0, 0}};
    for (const Case& c : cases) {
        int minLevel = -1;
        EXPECT_EQ(TeleportField(c.number, &minLevel), c.field) << c.number;
        // Numbers 0 and 36 lie outside the table: the field must come back as 0, while the level
        // is left unchecked for them.
        if (c.number >= 1 && c.number <= TELEPORT_ROWS) {
            EXPECT_EQ(minLevel, c.minLevel) << c.number;
        }
    }
}

TEST_F(PremiumActionsTest, TheCoreOpensItsFieldListAndTheArrowsTurnItsPages) {
    Carry(TELEPORT_CORE);
    EXPECT_EQ(PremiumItemWindow::UseItem(8), 0) << "the core is spent by the teleport, not by the use";
    EXPECT_EQ(PremiumState.subState, PREMIUM_TELEPORT_CHOICE);
    EXPECT_EQ(HelpBoxWindow::FirstOpenType(), HELP_BOX_PREMIUM);

    pointer.Click(110, 370); // left arrow on the first page stays there
    EXPECT_EQ(PremiumState.teleportChoice, 0);
    // Five clicks on the right arrow from page 0 would reach 5 if nothing stopped them; the page
    // must stay at 3, the last one.
    for (int i = 0; i < 5; ++i)
        pointer.Click(340, 370);
    EXPECT_EQ(PremiumState.teleportChoice, 3) << "four pages";
    EXPECT_EQ(HelpBoxWindow::FirstOpenType(), HELP_BOX_PREMIUM) << "each page reopens the text";
    pointer.Click(110, 370);
    EXPECT_EQ(PremiumState.teleportChoice, 2);
    pointer.Click(200, 370);
    EXPECT_EQ(PremiumState.teleportChoice, 2) << "between the arrows nothing turns";

    // A row of the third page: 3 + 10 * 2.
    EXPECT_EQ(ChooseCoreTeleport(3), 23);
    // The tenth row is the last of a page: 10 + 10 * 2 = 30.
    EXPECT_EQ(ChooseCoreTeleport(10), 30);
    PremiumState.teleportChoice = 3;
    // Row 6 of page 3 would be 6 + 10 * 3 = 36, past the 35 numbers of the table, so no number is
    // chosen.
    EXPECT_EQ(ChooseCoreTeleport(6), 0) << "the last page has five rows";

    // The list ends with its box.
    std::memset(HelpBoxWindow::slots, 0, sizeof HelpBoxWindow::slots);
    // With the slots wiped no help box is open any more; the next step notices this and ends the
    // choice.
    PremiumItemWindow::Main();
    EXPECT_EQ(PremiumState.subState, 0);
    pointer.Click(340, 370);
    EXPECT_EQ(PremiumState.teleportChoice, 3) << "the arrows act only while the list is open";
}

// Follows the whole path of a teleport: use, page arrow, row click, confirm box, warp and spent
// core. The pointer moves the mouse, so its position is kept too.
TEST_F(PremiumActionsTest, ARowOfTheFieldListConfirmedWarpsThere) {
    Keep(MousePosX);
    Keep(MousePosY);
    sITEM& core = Carry(TELEPORT_CORE);
    PremiumItemWindow::UseItem(8);
    pointer.Click(340, 370); // the second page
    // Index 1 is the right arrow and index 0 the left one.
    EXPECT_EQ(PremiumState.arrowHover[1], 1);
    EXPECT_EQ(PremiumState.arrowHover[0], 0);

    // The second row of the second page is teleport number 12 (field 12 from level 55).
    pointer.Click(HELP_LAYOUT_X + 100, HELP_LAYOUT_Y + 106 + 14 + 5);
    // Rows start at offset 106 and are 14 high. The click at offset 125 lies in the second row,
    // which covers 120 to 133.
    EXPECT_EQ(HelpBoxWindow::FirstOpenType(), 0) << "the list closes";
    // Row 2 on page 1 gives 2 + 10 * 1 = 12. The number waits in the state until the confirm box
    // is answered.
    EXPECT_EQ(PremiumState.teleportNumber, 12);
    PremiumItemWindow::Main();
    EXPECT_EQ(PremiumState.subState, 0) << "the choice ended with its box";
    ASSERT_EQ(ConfirmBoxes[48].open, 1);
    EXPECT_STREQ(ConfirmBoxes[48].callerText, "premium") << "the box names the core";
    MessageBoxWindow::OnConfirmYes(48);
    EXPECT_EQ(WarpLog.lastField, 12);
    // The core is spent here, after the warp is confirmed; UseItem itself only opened the list.
    EXPECT_EQ(core.inUse, 0);
}

// The list of the fifth premium kind offers three rows; every other list ten.
TEST_F(PremiumActionsTest, TheFieldListHoversTenRowsOrThreeForTheFifthKind) {
    Keep(MousePosX);
    Keep(MousePosY);
    Carry(TELEPORT_CORE);
    MousePosX = HELP_LAYOUT_X + 100;
    // Offset 153 lies in the fourth row, 148 to 161, the first row that a list of three does not
    // have.
    MousePosY = HELP_LAYOUT_Y + 106 + 14 * 3 + 5; // the fourth row
    for (const int kind : {8, 5}) {
        SCOPED_TRACE(kind);
        InventoryWindow::premiumKind = kind;
        std::memset(HelpBoxWindow::slots, 0, sizeof HelpBoxWindow::slots);
        // Opened directly instead of through UseItem, so the kind set above decides how many rows
        // the list has.
        ASSERT_EQ(OpenTeleportChoice(), 1);
        HelpBoxWindow::Main();
        // rowHover counts from 1, and 0 means that no row is under the mouse.
        EXPECT_EQ(HelpBoxState.rowHover, kind == 5 ? 0 : 4);
    }
}

// An open warehouse stops the use before any state changes: neither the list state nor a help box
// may appear.
TEST_F(PremiumActionsTest, TheCoreWaitsForTheItemWindowsToClose) {
    Carry(TELEPORT_CORE);
    WarehouseWindow::isOpen = 1;
    PremiumItemWindow::UseItem(8);
    EXPECT_EQ(PremiumState.subState, 0);
    EXPECT_EQ(HelpBoxWindow::FirstOpenType(), 0);
}

TEST_F(PremiumActionsTest, TheTeleportChecksTheFieldAndTheLevelBeforeSpendingTheCore) {
    struct Case {
        const char* what;
        int number, level, fieldType;
        // The message row and the destination field expected from the case.
        int message, warpedTo; // -1 none
    } cases[] = {
        {"a field open to all", 1, 1, 512, -1, 20},
        {"the level limit met", 11, 55, 512, -1, 11},
        {"below the field's level", 11, 54, 512, 20, -1},
        {"below the highest field's level", 35, 119, 512, 20, -1},
        {"from a room field", 1, 60, FIELD_TYPE_ROOM, 2, -1},
        {"no row chosen", 0, 60, 512, -1, -1},
    };
    for (const Case& c : cases) {
        std::memset(MessageRows, 0, sizeof MessageRows);
        PendingItemThrow = {};
        WarpLog = {};
        // The core is put back for every case, since a successful case before it has spent the
        // slot.
        sITEM& core = Carry(TELEPORT_CORE);
        PlayerInfo->level = c.level;
        StandInField(HUNTING_FIELD, c.fieldType);
        // Sets the number the list would have stored, which lets the cases reach the confirmation
        // without clicks.
        PremiumState.teleportNumber = static_cast<int16_t>(c.number);
        // Number 11 asks for level 55: at 55 it warps to field 11, at 54 it shows message 20 and
        // keeps the core. Number 1 has no level limit, yet from a room field it is refused with
        // message 2. Number 0 ends silently.
        ConfirmYes(48);
        EXPECT_EQ(OpenMessage(), c.message) << c.what;
        if (c.warpedTo >= 0) {
            EXPECT_EQ(WarpLog.warps, 1) << c.what;
            EXPECT_EQ(WarpLog.lastField, c.warpedTo) << c.what;
            EXPECT_EQ(ThrownMarker(), USE_MARKER_PREMIUM) << c.what;
            EXPECT_EQ(core.inUse, 0) << c.what << ": the core is spent";
            // The number is used up with the core, so a later confirmation cannot repeat the warp
            // from it.
            EXPECT_EQ(PremiumState.teleportNumber, 0) << c.what;
        } else {
            EXPECT_EQ(WarpLog.warps, 0) << c.what;
            EXPECT_EQ(ThrownMarker(), 0) << c.what;
            EXPECT_EQ(core.inUse, 1) << c.what << ": the core is kept";
        }
    }
}

// A chosen number is not enough: without a core to spend the service returns 0 and no warp is
// sent.
TEST_F(PremiumActionsTest, NoCoreNoTeleport) {
    PremiumState.teleportNumber = 1;
    EXPECT_EQ(TeleportWithCore(), 0);
    EXPECT_EQ(WarpLog.warps, 0);
}

// Level 0 stands for an unlearned skill. All twelve rows are zeroed first so that leftovers cannot
// gain mastery and change the result.
TEST_F(PremiumActionsTest, ATierIsMasteredOnceAndKeepsTheItemWhenNothingIsLeft) {
    auto learn = [](int row, int level, int mastery) {
        PlayerSkillList[row].nLevel = level;
        PlayerSkillList[row].nMastery = mastery;
    };
    for (int row = 1; row <= 12; ++row)
        learn(row, 0, 0);
    learn(5, 3, 2500);  // tier 2, learned
    learn(6, 1, 10000); // tier 2, already full
    learn(7, 0, 0);     // tier 2, not learned
    learn(1, 4, 100);   // tier 1 stays as it is
    EXPECT_EQ(PremiumItemWindow::UseItem(77), 1);
    EXPECT_EQ(PremiumItemWindow::consumeFlag, 1);
    // The gain is 10000 on top of what was there: 2500 + 10000 = 12500.
    EXPECT_EQ(PlayerSkillList[5].nMastery, 12500);
    EXPECT_EQ(PlayerSkillList[6].nMastery, 10000) << "a full skill gains nothing";
    EXPECT_EQ(PlayerSkillList[7].nMastery, 0) << "an unlearned skill gains nothing";
    EXPECT_EQ(PlayerSkillList[1].nMastery, 100) << "another tier";
    EXPECT_EQ(OpenMessage(), 83);

    std::memset(MessageRows, 0, sizeof MessageRows);
    // Row 5 was filled by the first use, row 6 was full before and row 7 is unlearned, so no skill
    // of the tier can gain and the item is kept without a message.
    EXPECT_EQ(PremiumItemWindow::UseItem(77), 0) << "the tier is already mastered";
    EXPECT_EQ(PremiumItemWindow::consumeFlag, 0);
    EXPECT_EQ(OpenMessage(), -1);
}

TEST_F(PremiumActionsTest, TheRemoteShopTicketIsSpentAtOnceAndTogglesTheShop) {
    sITEM& ticket = Carry(REMOTE_SHOP_TICKET);
    InventoryWindow::premiumKind = 79;
    // The confirmation spends the ticket itself, which is why the slot is empty afterwards while
    // consumeFlag stays 0.
    ConfirmYes(44);
    EXPECT_EQ(ShopWindow::isOpen, 1);
    EXPECT_EQ(PremiumState.remoteShop, 1);
    EXPECT_EQ(ThrownMarker(), USE_MARKER_PREMIUM);
    EXPECT_EQ(ticket.inUse, 0);
    EXPECT_EQ(PremiumItemWindow::consumeFlag, 0) << "nothing is left for the inventory to consume";

    // The next ticket closes it again.
    PendingItemThrow = {};
    // Same slot as the first ticket, so that reference now names the new item too.
    sITEM& second = Carry(REMOTE_SHOP_TICKET);
    ConfirmYes(44);
    EXPECT_EQ(ShopWindow::isOpen, 0);
    EXPECT_EQ(PremiumState.remoteShop, 0);
    EXPECT_EQ(second.inUse, 0);

    // Without a ticket the shop stays as it is.
    PendingItemThrow = {};
    // The ticket before this was spent, so the slot is no longer in use; the box is accepted but
    // neither the shop nor the pending throw changes.
    ConfirmYes(44);
    EXPECT_EQ(ShopWindow::isOpen, 0);
    EXPECT_EQ(ThrownMarker(), 0);
}

TEST_F(PremiumActionsTest, BoosterSkillsStartOnceForTheirTime) {
    struct Case {
        int use;
        uint32_t code;
        int seconds;
    } cases[] = {{5, 0x09080001, 30}, {6, 0x09080002, 3600}, {7, 0x09080003, 3600}};
    for (const Case& c : cases) {
        std::memset(RunningSkillList, 0, sizeof RunningSkillList);
        std::memset(MessageRows, 0, sizeof MessageRows);
        EXPECT_EQ(PremiumItemWindow::UseItem(c.use), 1) << c.use;
        // FindRunningSkill answers with a position counted from 1, hence the check for more than 0
        // and the - 1 below.
        const int slot = SkillWindow::FindRunningSkill(c.code);
        ASSERT_GT(slot, 0) << c.use;
        EXPECT_EQ(RunningSkillList[slot - 1].nDurationSec, c.seconds) << c.use;
        // The first use is still running, so the second is refused with message 57 and its item is
        // kept.
        EXPECT_EQ(PremiumItemWindow::UseItem(c.use), 0) << c.use << ": it runs already";
        EXPECT_EQ(OpenMessage(), 57) << c.use;
    }
}

TEST_F(PremiumActionsTest, AgingHelpersFillTheWornItemsCounter) {
    struct Case {
        // The equipment position counts from 1, so the table below is indexed with position - 1.
        int use, position;
        uint32_t code;
        int consumed;
    } cases[] = {
        {73, 1, 0x01010100, 1}, {74, 2, 0x02040100, 1},  {74, 2, 0x03030100, 1},  {74, 2, 0x02010100, 0},
        {75, 3, 0x02010100, 1}, {113, 8, 0x03020100, 1}, {114, 9, 0x02030100, 1}, {115, 10, 0x02020100, 1},
    };
    for (const Case& c : cases) {
        std::memset(MessageRows, 0, sizeof MessageRows);
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        // Nothing else may be worn, so the helper can only find the item placed for this case.
        for (sEQUIP_SLOT& slot : EquipSlotTable)
            slot.itemIndex = 0;
        sITEM& worn = InventoryWindow::page1[5];
        worn = MakePremiumItem(c.code);
        worn.info.maturingState = 1;
        worn.info.specialKind = 2;
        worn.info.maturingCount = 3;
        worn.info.maturingMax = 0; // a full counter would hand the item over
        // itemIndex counts from 1 and 0 means empty, so 6 refers to page1[5].
        EquipSlotTable[c.position - 1].itemIndex = 6;
        // A helper checks the item as well as its position: use 74 takes two of the codes at
        // position 2 but refuses 0x02010100, which use 75 accepts at position 3.
        EXPECT_EQ(PremiumItemWindow::UseItem(c.use), c.consumed) << c.use << " " << std::hex << c.code;
        EXPECT_EQ(OpenMessage(), c.consumed ? 82 : -1) << c.use;
    }
}

TEST_F(PremiumActionsTest, GravityStonesStopAtFive) {
    // Recomputes first, so the base is the limit the game derives and not the 1000 set by the
    // fixture.
    CharStatusWindow::RecalcWeightLimit();
    const int base = PlayerInfo->weightLimit;
    for (int i = 1; i <= 5; ++i) {
        std::memset(MessageRows, 0, sizeof MessageRows);
        EXPECT_EQ(PremiumItemWindow::UseItem(116), 1);
        EXPECT_EQ(GravityStoneCount, i);
        // The bonus follows the count and does not compound: 50 after the first stone, 250 after
        // the fifth.
        EXPECT_EQ(PlayerInfo->weightLimit, base + 50 * i);
        EXPECT_EQ(OpenMessage(), 85);
    }
    std::memset(MessageRows, 0, sizeof MessageRows);
    // The sixth stone must leave the count at 5, show message 84 instead of 85 and return 0 so
    // that it is not consumed.
    EXPECT_EQ(PremiumItemWindow::UseItem(116), 0);
    EXPECT_EQ(GravityStoneCount, 5);
    EXPECT_EQ(OpenMessage(), 84);
}

TEST_F(PremiumActionsTest, TheInstantServicesConsumeOnlyWhatTookEffect) {
    struct Case {
        const char* what;
        int use;
        int consumed;
        int message; // -1 none
    } cases[] = {
        {"a hair the head table does not know", 16, 0, 72},
        {"the skill reset", 2, 1, 15},
        {"the stat reset", 1, 1, 15},
        {"a shield helper with nothing in the left hand", 74, 0, -1},
        {"a number that does nothing", 97, 0, -1},
        {"a number that only marks the item", 23, 1, -1},
    };
    for (const Case& c : cases) {
        std::memset(MessageRows, 0, sizeof MessageRows);
        // The shield helper case needs empty equipment positions to have nothing to work on.
        for (sEQUIP_SLOT& slot : EquipSlotTable)
            slot.itemIndex = 0;
        EXPECT_EQ(PremiumItemWindow::UseItem(c.use), c.consumed) << c.what;
        // The return value and consumeFlag must agree. A message alone does not tell: use 16 shows
        // message 72 and keeps its item.
        EXPECT_EQ(PremiumItemWindow::consumeFlag, c.consumed) << c.what;
        EXPECT_EQ(OpenMessage(), c.message) << c.what;
    }
}

TEST_F(PremiumActionsTest, PremiumUsesWaitForEveryItemWindow) {
    // Confirms that nothing blocks at the start, so each 0 below comes from the one flag raised.
    EXPECT_EQ(CanUsePremiumNow(), 1);
    int32_t* flags[] = {
        &CraftWindow::isOpen,       &AgingWindow::isOpen,        &SmeltingWindow::isOpen,
        &ManufactureWindow::isOpen, &ItemResetWindow::isOpen,    &SocketWindow::isOpen,
        &CompoundWindow::isOpen,    &PersonalShopWindow::isOpen, &PersonalShopViewWindow::isOpen,
        &MessageBoxWindow::boxOpen};
    for (int32_t* flag : flags) {
        *flag = 1;
        // Flags are raised one at a time and lowered again, so every window has to block by
        // itself.
        EXPECT_EQ(CanUsePremiumNow(), 0);
        *flag = 0;
    }
    for (int* flag : {&TradeWindow::isOpen, &WarehouseWindow::isOpen}) {
        *flag = 1;
        EXPECT_EQ(CanUsePremiumNow(), 0);
        *flag = 0;
    }
    // An open premium help box blocks as well, here in a slot other than the first.
    HelpBoxWindow::slots[2].type = HELP_BOX_PREMIUM;
    EXPECT_EQ(CanUsePremiumNow(), 0);
}

} // namespace
