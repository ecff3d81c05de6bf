// Using items by right click against the scripted peer's links: what each item does, which
// message refuses it, and whether it was consumed (thrown with its marker count) or kept.
#include "clan/castle/siege_window.h"
#include "clan/clan_record.h"
#include "interface/message_box.h"
#include "interface/premium_state.h"
#include "interface/progress_services.h"
#include "items/box_item_links.h"
#include "items/force_orb_table.h"
#include "items/inventory.h"
#include "items/inventory_window.h"
#include "items/item_use.h"
#include "items/item_process_record.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/character_vitals.h"
#include "items/premium_item_times.h"
#include "messages/item_throw.h"
#include "net/links_fixture.h"
#include "protocol/item_throw_messages.h"
#include "skills/running_skills.h"
#include "skills/skill_codes.h"
#include "skills/skill_services.h"
#include "support/guards.h"
#include "support/interface_step.h"
#include "support/player_pointer.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/item_serial.h"
#include "world/record_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

using net_test::LinksTest;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// Bag cells are 22 pixels wide and high and start at (23, 436), as the puzzle test's placement
// also assumes. This cell is column 2, row 1, counted from zero, so its corner is at (67, 458).
constexpr int BAG_X = 23 + 22 * 2, BAG_Y = 436 + 22;
constexpr int TOWN_FIELD = 3, HUNTING_FIELD = 5, CASTLE_FIELD = 33;

// Builds a bag item whose record verifies. itemCode, equipPos, originMark and specialKind stay
// zero from the value initialisation, so a test that depends on one of them sets it on the result.
sITEM MakeItem(uint32_t code, int count = 1, int reqLevel = 0) {
    sITEM item{};
    item.inUse = 1;
    item.pixelWidth = item.pixelHeight = 22;
    item.x = BAG_X;
    item.y = BAG_Y;
    item.info.code = code;
    item.info.count = count;
    item.info.reqLevel = reqLevel;
    std::snprintf(item.info.name, sizeof item.info.name, "item");
    item.info.serial = 0x5151;
    // Taken last, because the checksum is computed from the filled record and its serial. A test
    // that afterwards changes originMark or specialKind has to compute it again, or the item would
    // be refused for its checksum instead of by the rule under test.
    item.info.checksum = GetItemChecksum(&item.info, item.info.serial);
    return item;
}

// Fixture for one player with an open inventory and a live link to the scripted peer. The scoped
// members take hold of the globals before SetUp runs and let go after the test body. Members are
// destroyed in reverse order of declaration, so globals, which owns the player unit, outlives the
// others.
class ItemUseTest : public LinksTest {
  protected:
    record_test::RecordGlobals globals;
    testing_support::PlayerPointer pointer{
        testing_support::InterfaceStep{"MessageBoxWindow", "InventoryWindow"}};
    // Starts as an empty message. A nonzero head.code afterwards is the tests' sign that a throw
    // was sent, and info then holds the record that went with it.
    ScopedValue<sITEM_THROW_MESSAGE> pending{PendingItemThrow, sITEM_THROW_MESSAGE{}};
    ScopedBytes<sMESSAGE_ROW[MESSAGE_ROWS]> rows{MessageRows};
    ScopedBytes<sINVENTORY_WINDOW_STATE> window{InventoryWindowState};
    ScopedBytes<sPREMIUM_STATE> premium{PremiumState};
    ScopedBytes<decltype(GiftUseCounts)> gifts{GiftUseCounts};
    ScopedValue<int32_t> summon{SummonActive, 0};
    ScopedValue<int32_t> consume{PremiumItemWindow::consumeFlag, 0};
    ScopedValue<int32_t> premiumKind{InventoryWindow::premiumKind, 0};
    ScopedValue<int32_t> open{InventoryWindow::isOpen, 1};
    // The trailing underscore is needed because using is a keyword.
    ScopedValue<sUSING_ITEM*> using_{PlayerUsingItem, nullptr};
    ScopedValue<CastleSiegeStatus> castle{SiegeWindow::castle, CastleSiegeStatus{}};
    ScopedBytes<decltype(ConfirmBoxes)> confirms{ConfirmBoxes};
    ScopedBytes<sMESSAGE_BOX_STATE> boxState{MessageBoxState}; // the boxes' step counter
    ScopedValue<int32_t> boxOpen{MessageBoxWindow::boxOpen, 0};
    ScopedValue<int32_t> thrownPotions{ThrownPotionCount, 0};

    // Puts the player into a state in which ordinary use succeeds: level 60, full life, no carried
    // weight, 100000 gold, a hunting field and connected links. Each test then spoils just the
    // condition it is about, so a changed default here can turn a use into a refusal in several
    // tables at once.
    void SetUp() override {
        LinksTest::SetUp();
        PlayerUnit = globals.player.get();
        PlayerUnit->serverId = kOwnId;
        // Points into the same unit as PlayerUnit, so what a test writes through
        // PlayerUnit->smCharInfo is also what code reading PlayerInfo sees.
        PlayerInfo = &PlayerUnit->smCharInfo;
        // Saved before StandInField is called at the end of SetUp, so the copy holds the table as
        // it was before the test chose a field.
        globals.saved.push_back(unit_test::Save(FieldTable));
        std::memset(MessageRows, 0, sizeof MessageRows);
        std::memset(GiftUseCounts, 0, sizeof GiftUseCounts);
        std::memset(RunningSkillList, 0, sizeof RunningSkillList);
        std::memset(&PremiumState, 0, sizeof PremiumState);
        InventoryWindowState = {};
        smUNITINFO& me = PlayerUnit->smCharInfo;
        std::snprintf(me.szName, sizeof me.szName, "Hero");
        me.classCode = 1;
        me.level = 60;
        me.life = me.lifeMax = 100;
        me.weight = 0;
        me.weightLimit = 1000;
        me.money = 100000;
        StandInField(HUNTING_FIELD, 512);
        // Throws need these links. A fatal failure in SetUp makes GoogleTest skip the test body,
        // so no test runs on to report misleading refusals without a connection.
        ASSERT_NE(ConnectServerLinks(), nullptr);
    }
    // The item in bag slot 0, right-clicked.
    sITEM& RightClick(const sITEM& item) {
        // Overwrites slot 0 whatever it held, then clicks 5 pixels inside the item's corner, at
        // (72, 463) for an item from MakeItem. The click position comes from the argument, and the
        // result refers to the live slot, so the caller reads inUse and count as the click left
        // them.
        sITEM& slot = InventoryWindow::page1[0];
        slot = item;
        pointer.RightClick(item.x + 5, item.y + 5);
        return slot;
    }
    // Gives the lowest open row, leaving out the free text row, which FreeText reads. If two rows
    // were open only the lower would be seen, so the loops clear MessageRows before each click.
    static int OpenMessage() {
        for (int i = 0; i < MESSAGE_ROWS; ++i)
            if (MessageRows[i].open && i != MESSAGE_FREE_ROW) return i;
        return -1;
    }
    // A closed row gives the empty string, so "no text" in the tables covers both a closed row and
    // an open row without text.
    static std::string FreeText() {
        const sMESSAGE_ROW& row = MessageRows[MESSAGE_FREE_ROW];
        return row.open ? row.text : "";
    }
    // The marker count of the item the throw carried to the server; 0 when nothing was thrown.
    static int ThrownMarker() { return PendingItemThrow.head.code ? PendingItemThrow.info.count : 0; }
};

// The return scroll is refused inside the arena, which lies in field 23 (a dungeon); elsewhere in
// that field nothing happens, and in any other field, even at the arena's coordinates, it is used.
TEST_F(ItemUseTest, TheReturnScrollIsRefusedInsideTheArenaOfField23) {
    constexpr int ARENA_X = -900000, ARENA_Z = -11000000;
    // The text and the fate of the scroll are separate columns because they don't follow each
    // other: in field 23 outside the arena the scroll is kept although no text appears.
    struct Case {
        const char* what;
        int number, type;
        int x, z;
        bool refused; // the arena's text shown
        int kept;
    } cases[] = {
        {"inside the arena", 23, 1280, ARENA_X, ARENA_Z, true, 1},
        {"in field 23 outside the arena", 23, 1280, 0, 0, false, 1},
        {"at the arena's place in field 22", 22, 1280, ARENA_X, ARENA_Z, false, 0},
        {"in a hunting field", HUNTING_FIELD, 512, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this clear the arena text of the first case would still be found in the second,
        // which expects none. The window state is reset with it because a nonzero holdLock makes a
        // right click do nothing.
        std::memset(MessageRows, 0, sizeof MessageRows);
        InventoryWindowState = {};
        StandInField(c.number, c.type);
        PlayerUnit->pX = c.x;
        PlayerUnit->pZ = c.z;
        const sITEM& slot = RightClick(MakeItem(0x06010100));
        // Looks for a fragment of the message, not the whole text. With the row closed the search
        // finds nothing, which matches refused being false.
        EXPECT_EQ(FreeText().find("Ether Core") != std::string::npos, c.refused) << FreeText();
        EXPECT_EQ(slot.inUse, c.kept);
    }
}

// Each row sets up class, level, field, running effects and gold, right-clicks one item and checks
// four results together: the message row, the free text, the marker thrown and whether the slot
// emptied. Many rows come in pairs that differ in one condition, such as the series-1 orb at level
// 49 (row 41, kept) and at level 50 (marker 100, consumed).
TEST_F(ItemUseTest, EachItemIsUsedRefusedOrKeptByItsCodeAndState) {
    // Row -1, marker 0 and no text together describe an item that is kept silently, like the
    // chocolate in town. A numbered row and the free text are separate columns because OpenMessage
    // skips the free text row. The last two members have defaults, so a row that sets money must
    // write the text before it.
    struct Case {
        const char* what;
        uint32_t code;
        int classCode, level, field;
        uint32_t runningSkill; // 0 none
        int premiumRunning;    // a running premium kind, 0 none
        int summonActive;
        int message;           // the message row shown, -1 none
        int marker;            // the marker thrown with, 0 kept
        const char* text = ""; // the free text shown, "" none
        int money = 100000;    // the gold carried
    } cases[] = {
        {"a chocolate for men used by a man", 0x08080100, 1, 60, HUNTING_FIELD, 0, 0, 0, -1, 100},
        {"a chocolate for men used by a woman", 0x08080100, 3, 60, HUNTING_FIELD, 0, 0, 0, 36, 0},
        {"a chocolate for women used by a man", 0x08080300, 1, 60, HUNTING_FIELD, 0, 0, 0, 35, 0},
        {"a chocolate in town", 0x08080100, 1, 60, TOWN_FIELD, 0, 0, 0, -1, 0},
        {"a premium item", 0x080B0C00, 1, 60, HUNTING_FIELD, 0, 0, 0, -1, 300},
        {"a premium item of a kind that runs", 0x080B0C00, 1, 60, HUNTING_FIELD, 0, 1, 0, 57, 0},
        {"a premium refusal that shows nothing", 0x080B2C00, 1, 60, HUNTING_FIELD, 0, 6, 0, -1, 0},
        {"a premium item below its level", 0x080B4400, 1, 9, HUNTING_FIELD, 0, 0, 0, 79, 0},
        {"a pet item in town does nothing", 0x080B0500, 1, 60, TOWN_FIELD, 0, 0, 0, -1, 0},
        {"a soul stone", 0x080D0100, 1, 60, HUNTING_FIELD, 0, 0, 0, -1, 100},
        {"a soul stone while a summon is out", 0x080D0100, 1, 60, HUNTING_FIELD, 0, 0, 1, 69, 0},
        {"an item of a group another of which runs", 0x080B0600, 1, 60, HUNTING_FIELD, 0x09020002, 0, 0, 68,
         0},
        {"the plain consumable", 0x08013800, 1, 60, HUNTING_FIELD, 0, 0, 0, -1, 100},
        {"a letter item", 0x08012B00, 1, 60, HUNTING_FIELD, 0, 0, 0, -1, 0},
        {"a series-1 orb of level 5 at level 49", 0x03060500, 1, 49, HUNTING_FIELD, 0, 0, 0, 41, 0},
        {"a series-1 orb of level 5 at level 50", 0x03060500, 1, 50, HUNTING_FIELD, 0, 0, 0, -1, 100},
        {"an orb while another runs", 0x03060100, 1, 10, HUNTING_FIELD, SKILL_FORCE_ORB, 0, 0, 42, 0},
        {"an orb in town", 0x03060100, 1, 10, TOWN_FIELD, 0, 0, 0, -1, 0},
        {"a chocolate while the chocolate effect runs", 0x08080100, 1, 60, HUNTING_FIELD, 0x07040004, 0, 0,
         -1, 0},
        {"a chocolate for men used by a class-5 woman", 0x08080200, 5, 60, HUNTING_FIELD, 0, 0, 0, 36, 0},
        {"a chocolate for women used by a woman", 0x08080400, 9, 60, HUNTING_FIELD, 0, 0, 0, -1, 100},
        {"a puzzle piece without 1000 gold", 0x08060100, 1, 60, HUNTING_FIELD, 0, 0, 0, 3, 0, "", 999},
        {"the level potion at level 100", 0x080B3B00, 1, 100, HUNTING_FIELD, 0, 0, 0, -1, 0,
         "Cấp đô?dươ? 100 chi?xa? được potion na?"},
        {"the young summon at level 100", 0x08020900, 1, 100, HUNTING_FIELD, 0, 0, 0, -1, 0,
         "Cấp độ dưới 100 chỉ xài được ngọc này"},
        {"the young summon in the castle field", 0x08020900, 1, 60, CASTLE_FIELD, 0, 0, 0, -1, 0,
         "Không sử dụng được trong Rirar Oziduv"},
        {"the young summon", 0x08020900, 1, 60, HUNTING_FIELD, 0, 0, 0, -1, 100},
        {"a summon crystal while a summon is out", 0x08021100, 1, 60, HUNTING_FIELD, 0, 0, 1, 69, 0},
        {"a plain summon crystal while a summon is out", 0x08020100, 1, 60, HUNTING_FIELD, 0, 0, 1, -1, 100},
        {"a clan summon without a clan", 0x08020A00, 1, 60, HUNTING_FIELD, 0, 0, 0, 19, 0},
        // The group lets the item through (no 68); its own running kind then refuses it.
        {"a group item while its own skill runs", 0x080B0700, 1, 60, HUNTING_FIELD, 0x09080003, 0, 0, 57, 0},
        {"a pet item while the other pet runs", 0x080B0700, 1, 60, HUNTING_FIELD, 0x09080002, 0, 0, 2, 0},
        {"the unused premium code", 0x080B0400, 1, 60, HUNTING_FIELD, 0, 0, 0, -1, 0},
        {"a maturing stone with nothing worn", 0x080B3400, 1, 60, HUNTING_FIELD, 0, 0, 0, 80, 0},
        {"a premium item below level 20", 0x080B6D00, 1, 19, HUNTING_FIELD, 0, 0, 0, 20, 0},
        {"a siege scroll outside the castle field", 0x080A0200, 1, 60, HUNTING_FIELD, 0, 0, 0, -1, 0},
        {"the fifth siege scroll in the castle field", 0x080A0500, 1, 60, CASTLE_FIELD, 0, 0, 0, -1, 0},
    };
    // The player, the links and the globals are shared by the whole table, so each pass first
    // undoes what the previous case may have left: messages, running skills, premium kinds, window
    // state and the pending throw.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(MessageRows, 0, sizeof MessageRows);
        std::memset(RunningSkillList, 0, sizeof RunningSkillList);
        std::memset(&PremiumState, 0, sizeof PremiumState);
        InventoryWindowState = {};
        // Clearing the code is enough here, since ThrownMarker gives 0 for a message without a
        // code, whatever count is left in its item record.
        PendingItemThrow.head.code = 0;
        PlayerUnit->smCharInfo.classCode = c.classCode;
        PlayerUnit->smCharInfo.level = c.level;
        SummonActive = c.summonActive;
        PlayerUnit->smCharInfo.money = c.money;
        // The field type is set along with the number, so the town case differs from the others in
        // both. The castle field uses the same type, 512, as the hunting field and is told apart
        // by its number.
        StandInField(c.field, c.field == TOWN_FIELD ? FIELD_TYPE_TOWN : 512);
        // Puts the effect straight into the running list, so the case meets an effect that already
        // runs without having to use an item for it first.
        if (c.runningSkill) SkillWindow::AddRunningSkill(100, 1, c.runningSkill);
        if (c.premiumRunning) PremiumItemWindow::AddTimedItem(c.premiumRunning, 3600, 0, "x", 10, 0);
        // A second clear, after the skill and the premium kind were started, so that a message
        // shown while setting up can't be taken for the answer to the click.
        std::memset(MessageRows, 0, sizeof MessageRows);
        const sITEM& slot = RightClick(MakeItem(c.code));
        EXPECT_EQ(OpenMessage(), c.message);
        EXPECT_EQ(FreeText(), c.text);
        EXPECT_EQ(ThrownMarker(), c.marker);
        // Consumption is tied to the throw: a nonzero marker must come with an empty slot, and
        // marker 0 with a slot still in use. A use that sent the item but left it in the bag fails
        // here, and so does one that emptied the slot without sending.
        EXPECT_EQ(slot.inUse, c.marker ? 0 : 1) << "a consumed item leaves its slot";
    }
}

// Every class against a chocolate of each kind: classes 3, 5, 8, 9 and 11 take the women's kinds
// (0x0300, 0x0400) and are refused the men's with row 36; the others the reverse, with row 35.
TEST_F(ItemUseTest, EachClassTakesOnlyItsOwnChocolates) {
    // Indexed by class code, so entry 0 is a filler that the loop from 1 to 11 doesn't read.
    const bool woman[12] = {false, false, false, true, false, true, false, false, true, true, false, true};
    for (int cls = 1; cls <= 11; ++cls) {
        // Clears the same leftovers as the larger table before each of the 44 class and chocolate
        // pairs. The field stays the hunting field from SetUp, since in town a chocolate is kept
        // without a message and the refusal rows would not show.
        for (uint32_t low : {0x0100u, 0x0200u, 0x0300u, 0x0400u}) {
            SCOPED_TRACE(testing::Message() << "class " << cls << " chocolate " << std::hex << low);
            std::memset(MessageRows, 0, sizeof MessageRows);
            InventoryWindowState = {};
            PendingItemThrow.head.code = 0;
            PlayerUnit->smCharInfo.classCode = cls;
            const bool forWomen = low >= 0x0300;
            const sITEM& slot = RightClick(MakeItem(0x08080000 | low));
            // The use succeeds when the chocolate's side equals the class's side, and otherwise
            // the row depends on the class. Class 3 with 0x0100: forWomen is false and woman[3] is
            // true, so row 36, marker 0 and a kept item are expected. Class 1 with 0x0300 gives
            // row 35.
            EXPECT_EQ(OpenMessage(), forWomen == woman[cls] ? -1 : (woman[cls] ? 36 : 35));
            EXPECT_EQ(ThrownMarker(), forWomen == woman[cls] ? 100 : 0);
            EXPECT_EQ(slot.inUse, forWomen == woman[cls] ? 0 : 1);
        }
    }
}

// The tier's master item raises the learned skills of its tier that are still maturing: it is used
// while one is, and refused with message 81 when none is (all mastered, or none learned).
TEST_F(ItemUseTest, ATierMasterItemIsUsedWhileASkillOfItsTierIsStillMaturing) {
    // Unlike the other successful uses in this test program's tables, this one also shows a
    // message: row 83 comes with the consumed item and its marker 300, while row 81 comes with a
    // kept one. A visible row therefore doesn't by itself mean a refusal.
    struct Case {
        const char* what;
        int masteryTotal, mastery;
        int message, marker;
    } cases[] = {
        {"a skill still maturing", 1, 5000, 83, 300},
        {"every skill mastered", 1, SKILL_MASTERY_FULL, 81, 0},
        {"no skill of the tier learned", 0, 0, 81, 0},
    };
    testing_support::ScopedBytes<decltype(PlayerSkillList)> skills{PlayerSkillList};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(PlayerSkillList, 0, sizeof PlayerSkillList);
        // The case's masteryTotal also decides whether the skill counts as learned. With 0 the
        // level is 0 too, which leaves the whole list empty for the last case.
        PlayerSkillList[1].nLevel = c.masteryTotal ? 1 : 0;
        PlayerSkillList[1].nMasteryTotal = c.masteryTotal;
        PlayerSkillList[1].nMastery = c.mastery;
        std::memset(MessageRows, 0, sizeof MessageRows);
        PendingItemThrow.head.code = 0;
        const sITEM& slot = RightClick(MakeItem(0x080B3700));
        EXPECT_EQ(OpenMessage(), c.message);
        EXPECT_EQ(ThrownMarker(), c.marker);
        EXPECT_EQ(slot.inUse, c.marker ? 0 : 1);
    }
}

// With the links closed the throw can't go out, and then nothing about the use may remain. The
// item has to keep its slot and count, no summon may be marked as out and no orb may run,
// otherwise the player would get the effect and still own the item.
TEST_F(ItemUseTest, ARefusedThrowKeepsTheItemWithItsCount) {
    CloseAllServerLinks();
    struct Case {
        // The soul stone comes with a count of 3 because a successful throw carries a marker such
        // as 100 in the count. A kept item must show its own 3 again, not the marker.
        uint32_t code;
        int count;
    } cases[] = {{0x08080100, 1}, {0x080B0C00, 1}, {0x03060500, 1}, {0x080D0100, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::memset(RunningSkillList, 0, sizeof RunningSkillList);
        std::memset(&PremiumState, 0, sizeof PremiumState);
        InventoryWindowState = {};
        SummonActive = 0;
        const sITEM& slot = RightClick(MakeItem(c.code, c.count));
        EXPECT_EQ(slot.inUse, 1);
        EXPECT_EQ(slot.info.count, c.count);
        EXPECT_EQ(SummonActive, 0);
        EXPECT_EQ(SkillWindow::GetRunningSkillLevel(SKILL_FORCE_ORB), 0) << "no orb runs without its item";
    }
}

// Reads the running skill entry that a used orb leaves behind. The marker column is the entry's
// nParam2, not the count thrown with the item, which ThrownMarker reads in the other tables.
TEST_F(ItemUseTest, AnOrbRunsWithItsSeriesDurationMarkerAndLevel) {
    struct Case {
        uint32_t code;
        int level;
        int orbLevel, seconds, marker;
    } cases[] = {
        {0x03060500, 50, 5, 700, 0},
        {0x03061500, 10, 1, 500, 2000},
        {0x03063000, 120, 12, 3600, 2000},
        {0x03063400, 1, 2, 10800, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // An orb still running from the previous case would have the next one refused with row 42,
        // so the list is emptied before each use.
        std::memset(RunningSkillList, 0, sizeof RunningSkillList);
        InventoryWindowState = {};
        PendingItemThrow.head.code = 0;
        PlayerUnit->smCharInfo.level = c.level;
        RightClick(MakeItem(c.code));
        // The result is a position counted from 1, with 0 for a skill that isn't running. That is
        // why the entry is read at slot - 1, and why the assertion must stop the test before 0
        // would index in front of the array.
        const int slot = SkillWindow::FindRunningSkill(SKILL_FORCE_ORB);
        ASSERT_GT(slot, 0);
        const SkillRecord& orb = RunningSkillList[slot - 1];
        EXPECT_EQ(orb.nLevel, c.orbLevel);
        EXPECT_EQ(orb.nDurationSec, c.seconds);
        EXPECT_EQ(orb.nParam2, c.marker);
    }
}

// Uses the plain consumable, which the table above shows being thrown with marker 100 under normal
// conditions, so each kept item here is due to the one blocking condition. The inner scopes end
// the held item and the open trade window before the next condition is tried.
TEST_F(ItemUseTest, ARightClickWhileHoldingOrWithAWindowOpenDoesNothing) {
    {
        ScopedValue<sITEM> held{HeldItem, MakeItem(0x01010100)};
        EXPECT_EQ(RightClick(MakeItem(0x08013800)).inUse, 1);
    }
    {
        ScopedValue<int> trade{TradeWindow::isOpen, 1};
        EXPECT_EQ(RightClick(MakeItem(0x08013800)).inUse, 1);
    }
    InventoryWindowState.holdLock = 5;
    EXPECT_EQ(RightClick(MakeItem(0x08013800)).inUse, 1);
    // Checked once for the three clicks together. The pending message starts empty and isn't reset
    // between them, so a throw by an earlier click would still show here.
    EXPECT_EQ(PendingItemThrow.head.code, 0u);
}

// Calls the check directly, without a click. An allowed use of a counted box also raises its
// counter, so the last permitted use is the one that reaches the limit: 999 passes and leaves
// 1000, and the next is refused with the counter unchanged.
TEST_F(ItemUseTest, GiftBoxesAreCountedAndLimited) {
    struct Case {
        uint32_t code;
        int level, countBefore;
        const char* text; // the refusal, "" none
        int countAfter;
    } cases[] = {
        {0x08016900, 60, 0, "", 1},
        {0x08016900, 60, 500, "Số lượng sử dụng tối đa là 500", 500},
        {0x08016800, 60, 999, "", 1000},
        {0x08016800, 60, 1000, "Số lượng sử dụng tối đa là 1000", 1000},
        {0x08016A00, 120, 0, "Không sử dụng được khi cấp độ trên 119", 0},
        {0x08015200, 120, 0, "Không sử dụng được khi cấp độ trên 119", 0},
        {0x08016600, 139, 0, "", 0},
        {0x08016600, 140, 0, "Không sử dụng được khi cấp độ trên 124", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " " << c.countBefore);
        std::memset(MessageRows, 0, sizeof MessageRows);
        std::memset(GiftUseCounts, 0, sizeof GiftUseCounts);
        PlayerUnit->smCharInfo.level = c.level;
        // Code 0x08016800 is counted in entry 0 and 0x08016900 in entry 1. The remaining codes
        // have no count in this table, so entry 2 is set to 0 for them and has to stay 0 even when
        // the box is allowed, as at level 139.
        const int counter = c.code == 0x08016800 ? 0 : c.code == 0x08016900 ? 1 : 2;
        GiftUseCounts[counter] = c.countBefore;
        sITEM box = MakeItem(c.code);
        const int allowed = CheckGiftBoxUse(&box);
        EXPECT_EQ(allowed, c.text[0] ? 0 : 1);
        // The text is compared only for refusals. An allowed box is judged by the return value and
        // its counter.
        if (c.text[0]) {
            EXPECT_EQ(FreeText(), c.text);
        }
        EXPECT_EQ(GiftUseCounts[counter], c.countAfter);
    }
    // A box needs carried weight + 10 below the capacity.
    PlayerUnit->smCharInfo.weight = 990;
    // With 990 carried and a capacity of 1000 from SetUp, 990 + 10 is exactly 1000, which is not
    // below the capacity, so this is the smallest weight that is refused. The refusal is message
    // row 1, not the free text used by the limits above.
    sITEM box = MakeItem(0x08010500);
    std::memset(MessageRows, 0, sizeof MessageRows);
    EXPECT_EQ(CheckGiftBoxUse(&box), 0);
    EXPECT_EQ(OpenMessage(), 1);
}

// Kind 0 means that the code selects no premium kind. The table includes such gaps: 0x080B0400
// lies between kinds 3 and 5, 0x080C3600 follows the code of kind 63, and 0x080B0C01 fails because
// its low byte isn't zero, although 0x080B0C00 is a premium code.
TEST_F(ItemUseTest, PremiumCodesSelectTheirKinds) {
    struct Case {
        uint32_t code;
        int kind;
    } cases[] = {
        {0x080B0100, 1},   {0x080B0300, 3},   {0x080B0400, 0},   {0x080B0500, 5},   {0x080B0B00, 11},
        {0x080B0E00, 14},  {0x080B5E00, 121}, {0x080B3C00, 81},  {0x080F0700, 137}, {0x080C1600, 45},
        {0x080C2A00, 52},  {0x080C3500, 63},  {0x080B3600, 75},  {0x080B3900, 78},  {0x080B4700, 102},
        {0x080B5100, 109}, {0x080B5800, 106}, {0x080B5900, 117}, {0x080B5C00, 120}, {0x080B5000, 115},
        {0x080B6E00, 135}, {0x080C3C00, 153}, {0x080C4700, 147}, {0x080C3600, 0},   {0x080B0C01, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PremiumKindOfCode(c.code), c.kind) << std::hex << c.code;
}

// The whole premium table: every code of each row selects its kind, and the codes one running
// flag guards are refused by the same running kinds, which refuse no code of another guard and no
// unguarded code.
TEST_F(ItemUseTest, EveryPremiumCodeSelectsItsKindAndEachGuardRefusesItsOwnCodes) {
    // Held for the whole test because refusedBy starts one timed kind after another, and the buff
    // values and remaining times are shared globals that later tests would otherwise inherit.
    ScopedBytes<sBUFF_STATE_VALUES> buffs{BuffStateValues};
    ScopedBytes<decltype(PremiumTimeLeft)> timeLeft{PremiumTimeLeft};
    // A row is a run of codes whose kinds rise by one with each 0x100. The row from 0x080C4000
    // with kind 140 gives 0x080C4200 the kind 142. Codes that share a guard number must be refused
    // by one and the same set of running kinds, even when they stand in different rows.
    struct Row {
        uint32_t first, last; // in steps of 0x100
        int kind;             // of `first`; the next codes take the next kinds
        int guard;            // G1..G12, 0 none
    } rows[] = {
        {0x080B0100, 0x080B0300, 1, 0},    {0x080B0500, 0x080B0500, 5, 0},
        {0x080B0600, 0x080B0700, 6, 0},    {0x080B0800, 0x080B0B00, 8, 0},
        {0x080B0C00, 0x080B0C00, 12, 1},   {0x080B0E00, 0x080B0E00, 14, 1},
        {0x080B5E00, 0x080B5E00, 121, 1},  {0x080B0D00, 0x080B0D00, 13, 2},
        {0x080B0F00, 0x080B0F00, 15, 2},   {0x080B3B00, 0x080B3C00, 80, 2},
        {0x080B4200, 0x080B4200, 87, 2},   {0x080B5F00, 0x080B5F00, 123, 2},
        {0x080B6000, 0x080B6000, 107, 2},  {0x080B1000, 0x080B1200, 16, 0},
        {0x080B1300, 0x080B1400, 19, 3},   {0x080F0700, 0x080F0700, 137, 3},
        {0x080B6100, 0x080B6100, 124, 3},  {0x080B1500, 0x080B1600, 21, 4},
        {0x080F0600, 0x080F0600, 136, 4},  {0x080B6200, 0x080B6200, 125, 4},
        {0x080B1700, 0x080B1700, 23, 0},   {0x080C0100, 0x080C1600, 24, 0},
        {0x080B1800, 0x080B1900, 46, 0},   {0x080B2A00, 0x080B2B00, 48, 0},
        {0x080B2C00, 0x080B2D00, 50, 5},   {0x080B6300, 0x080B6300, 126, 5},
        {0x080C2A00, 0x080C3500, 52, 0},   {0x080B2E00, 0x080B2F00, 64, 0},
        {0x080C1700, 0x080C1900, 66, 0},   {0x080B3000, 0x080B3200, 69, 0},
        {0x080B3400, 0x080B3600, 73, 0},   {0x080B3700, 0x080B3900, 76, 0},
        {0x080B3D00, 0x080B4100, 82, 0},   {0x080B4300, 0x080B4300, 88, 0},
        {0x080B4400, 0x080B4700, 99, 0},   {0x080B5100, 0x080B5400, 109, 0},
        {0x080B5500, 0x080B5800, 103, 0},  {0x080B5900, 0x080B5C00, 117, 0},
        {0x080B4C00, 0x080B4D00, 97, 0},   {0x080B4E00, 0x080B5000, 113, 0},
        {0x080B5D00, 0x080B5D00, 108, 0},  {0x080B6400, 0x080B6400, 116, 0},
        {0x080B6500, 0x080B6500, 122, 0},  {0x080B6600, 0x080B6800, 127, 6},
        {0x080B6900, 0x080B6A00, 130, 0},  {0x080B6B00, 0x080B6C00, 132, 7},
        {0x080B6D00, 0x080B6E00, 134, 0},  {0x080C3900, 0x080C3900, 150, 8},
        {0x080C3A00, 0x080C3A00, 151, 9},  {0x080C3B00, 0x080C3B00, 152, 10},
        {0x080C3C00, 0x080C3C00, 153, 11}, {0x080C4000, 0x080C4700, 140, 12},
    };
    // The running kinds whose flag refuses the code; the player meets every other check.
    auto refusedBy = [](uint32_t code) {
        // Finds the refusing kinds by trial: it wipes the premium state, runs a single kind, asks
        // the guard about the code and notes the kind when the answer is no. The wipe in each pass
        // makes a refusal attributable to that one kind.
        std::set<int> kinds;
        for (int kind = 1; kind < PREMIUM_KIND_MAX; ++kind) {
            std::memset(&PremiumState, 0, sizeof PremiumState);
            std::memset(MessageRows, 0, sizeof MessageRows);
            // A kind that doesn't start can't refuse anything, so it is passed over instead of
            // being counted as allowed or refused.
            if (!PremiumItemWindow::AddTimedItem(kind, 3600, 0, "x", 10, 0)) continue;
            if (PremiumGuardAllows(code)) continue;
            kinds.insert(kind);
            // The guard's refusal says so, but for the one code whose refusal shows nothing.
            EXPECT_EQ(OpenMessage(), code == 0x080B2C00 ? -1 : 57) << std::hex << code << " kind " << kind;
        }
        return kinds;
    };
    // Collects the refusing kinds of each guard from the first code that carries it. Later codes
    // of the guard are compared with that set, so the test finds out the sets for itself and
    // doesn't list them.
    std::map<int, std::set<int>> byGuard;
    for (const Row& r : rows) {
        // Both ends belong to the run, and a row whose first and last are equal covers a single
        // code.
        for (uint32_t code = r.first; code <= r.last; code += 0x100) {
            // The distance from the row's first code, shifted right by 8, is the number of 0x100
            // steps. For 0x080B0A00 in the row from 0x080B0800 that is 2, and 8 + 2 gives kind 10.
            EXPECT_EQ(PremiumKindOfCode(code), r.kind + static_cast<int>((code - r.first) >> 8))
                << std::hex << code;
            // Those that ask for a maturing worn item or skill refuse by their own checks.
            if ((code >= 0x080B3400 && code <= 0x080B3900) || (code >= 0x080B4E00 && code <= 0x080B5000))
                continue;
            // Reached after the kind check, so the skipped maturing codes are still tested for
            // their kind, just not for their guard.
            const std::set<int> kinds = refusedBy(code);
            if (!r.guard) {
                EXPECT_TRUE(kinds.empty()) << std::hex << code << " has no guard";
                continue;
            }
            // Ensures that a guard really refuses something. Without it, a guard that refused
            // nothing would give equal empty sets for its codes and pass the comparison below.
            EXPECT_FALSE(kinds.empty()) << std::hex << code << " is guarded by G" << std::dec << r.guard;
            // emplace doesn't replace an existing entry. The second value is true when the set was
            // stored, which makes this code the guard's reference, and false when a reference was
            // already there to compare with.
            const auto [known, first] = byGuard.emplace(r.guard, kinds);
            if (!first)
                EXPECT_EQ(known->second, kinds) << std::hex << code << " shares G" << std::dec << r.guard;
        }
    }
    // No kind may appear under two guards, or one running item would block codes of an unrelated
    // group. Codes without a guard aren't in the map, since they were checked above to be refused
    // by nothing.
    for (const auto& [guard, kinds] : byGuard)
        for (const auto& [other, otherKinds] : byGuard)
            for (int kind : kinds)
                if (guard != other)
                    EXPECT_EQ(otherKinds.count(kind), 0u) << "G" << guard << " and G" << other;
}

// Level 0 means that the user's level is outside the orb's range. The ranges meet without overlap:
// at 49 the 0x0400 orb still gives level 4 and the 0x0500 orb gives 0, and at 50 it is the other
// way round. A level of 0 is what a click answers with row 41.
TEST_F(ItemUseTest, OrbLevelsFollowTheUsersLevelRanges) {
    struct Case {
        uint32_t code;
        int playerLevel, level;
    } cases[] = {
        {0x03060400, 49, 4}, {0x03060400, 50, 0}, {0x03060500, 49, 0}, {0x03060500, 50, 5},
        {0x03060100, 19, 1}, {0x03060100, 20, 0}, {0x03062A00, 80, 6}, {0x03063500, 200, 3},
    };
    for (const Case& c : cases) {
        // The series has to be found first, because ForceOrbLevel takes it along with the code.
        const int series = ForceOrbSeries(c.code);
        EXPECT_EQ(ForceOrbLevel(series, c.code, c.playerLevel), c.level) << std::hex << c.code;
    }
    EXPECT_EQ(ForceOrbIconNumber(2, 12), 32);
    EXPECT_EQ(ForceOrbIconNumber(3, 1), 35);
}

// The last argument is the time left in seconds, while the running entry keeps elapsed steps, 70
// to a second. This level 7 orb lasts 1800 seconds, so 800 left means 1000 elapsed, or 70000
// steps.
TEST_F(ItemUseTest, AnOrbPutBackFromTheRecordKeepsItsElapsedTime) {
    EXPECT_EQ(RestoreForceOrb(1, 0x03060700, 800), 1);
    const int slot = SkillWindow::FindRunningSkill(SKILL_FORCE_ORB);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(RunningSkillList[slot - 1].nLevel, 7);
    EXPECT_EQ(RunningSkillList[slot - 1].nElapsedSteps, (1800 - 800) * 70);
}

// The core's name field can hold two strings, its own name and, behind the terminating zero, the
// name of the one who signed it. The second case leaves that part empty and gets the confirm box.
// The first carries "hero" for the player "Hero", so the match must ignore letter case.
TEST_F(ItemUseTest, TheUnionCoreSignedByItsOwnerSendsNothing) {
    PlayerUnit->smCharInfo.clanCode = 77;
    cldata.stats[0] = '1';
    struct Case {
        const char* second; // the name after the core's own name
        int confirmOpened;
    } cases[] = {{"hero", 0}, {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        ConfirmBoxes[8].open = 0;
        InventoryWindowState = {};
        sITEM core = MakeItem(0x06010500);
        std::memset(core.info.name, 0, sizeof core.info.name);
        std::snprintf(core.info.name, sizeof core.info.name, "Core");
        // Offset 5 is the four letters of "Core" and their terminating zero. A longer first name
        // would need another offset, or the second text would run into the first.
        std::snprintf(core.info.name + 5, sizeof core.info.name - 5, "%s", c.second);
        // The return value is 1 in both cases, so it doesn't tell whether a question was asked.
        // The confirm box's open flag does.
        EXPECT_EQ(UseReturnScroll(&core), 1);
        EXPECT_EQ(ConfirmBoxes[8].open, c.confirmOpened);
    }
    // A name that fills its field has no second text: nothing is read beyond the field, and the
    // core waits for its sign.
    sITEM core = MakeItem(0x06010500);
    // Fills the field to its last byte with no terminating zero, so a plain string search for the
    // end of the first name would run on into the fields behind it.
    std::memset(core.info.name, 'A', sizeof core.info.name);
    InventoryWindowState = {};
    ConfirmBoxes[8].open = 0;
    EXPECT_EQ(UseReturnScroll(&core), 1);
    EXPECT_EQ(ConfirmBoxes[8].open, 1);
}

// The yes to an unsigned core sends the core as it lay in the bag: the server signs it, and a
// client that wrote a name into the block would hand the server a changed block to stamp.
TEST_F(ItemUseTest, TheYesToAnUnsignedCoreSendsItsBlockAsRemembered) {
    ScopedValue<int32_t> clan{PlayerUnit->smCharInfo.clanCode, 77};
    ScopedValue<char> status{cldata.stats[0], '1'};
    sITEM core = MakeItem(0x06010500);
    std::memset(core.info.name, 0, sizeof core.info.name);
    std::snprintf(core.info.name, sizeof core.info.name, "Core");
    // Copied before the click, so the later comparison is with the block as it lay in the bag and
    // not with a slot that the use may have changed.
    const sITEMINFO remembered = core.info;
    RightClick(core);
    ASSERT_EQ(ConfirmBoxes[8].open, 1);
    const sCONFIRM_BOX& box = ConfirmBoxes[8];
    pointer.Click(box.x + 50, box.y + 100); // Yes
    EXPECT_EQ(ConfirmBoxes[8].open, 0);
    ASSERT_TRUE(PeerTook(MSG_ITEM_DROP));
    const auto m = LastTaken(MSG_ITEM_DROP);
    sITEM_MESSAGE sent;
    ASSERT_TRUE(ReadMessage(m.bytes.data(), static_cast<int>(m.bytes.size()), &sent));
    // Compares the whole field instead of the string, because a sign would stand behind the first
    // terminating zero, where a string comparison no longer looks. The checksum is compared as
    // well, since the server gets it together with the block.
    EXPECT_EQ(std::memcmp(sent.info.name, remembered.name, sizeof remembered.name), 0);
    EXPECT_EQ(sent.info.checksum, remembered.checksum);
}

// Calls the eating step with a prepared food record. With both ends of the range at 40 there is
// nothing to draw between, so life goes from 10 to exactly 50. That is far below the maximum of
// 500, which keeps a cap out of the result.
TEST_F(ItemUseTest, FoodRecoversByItsRangesAndAnEmptyRangeGivesItsMinimum) {
    PlayerUnit->smCharInfo.life = 10;
    PlayerUnit->smCharInfo.lifeMax = 500;
    sUSING_ITEM food{};
    food.inUse = 1;
    food.code = 0x08010100;
    food.lifeRange[0] = 40;
    food.lifeRange[1] = 40; // max not above min
    EXPECT_EQ(EatFoodItem(&food), 1);
    EXPECT_EQ(PlayerUnit->smCharInfo.life, 50);
    food.code = 0x08010600; // no effect
    EXPECT_EQ(EatFoodItem(&food), 0);
    EXPECT_EQ(PlayerUnit->smCharInfo.life, 50);
}

// Food of the numbers 0x0500 to 0x0A00 has no effect; the numbers beside that range recover.
TEST_F(ItemUseTest, OnlyFoodOutsideTheNumbersWithoutEffectRecovers) {
    PlayerUnit->smCharInfo.lifeMax = 500;
    // Tests both edges of the range: 0x0400 recovers and 0x0500 doesn't, 0x0A00 doesn't and 0x0B00
    // does. The later numbers show that the gap doesn't extend upwards.
    const struct {
        uint32_t code;
        int recovered;
    } cases[] = {
        {0x08010100, 1}, {0x08010400, 1}, {0x08010500, 0}, {0x08010800, 0},
        {0x08010A00, 0}, {0x08010B00, 1}, {0x08013300, 1}, {0x08013A00, 1},
    };
    for (const auto& c : cases) {
        // Set back for each case, so that a recovery gives 50 every time and a food without effect
        // visibly leaves 10.
        PlayerUnit->smCharInfo.life = 10;
        sUSING_ITEM food{};
        food.inUse = 1;
        food.code = c.code;
        food.lifeRange[0] = food.lifeRange[1] = 40;
        EXPECT_EQ(EatFoodItem(&food), c.recovered) << std::hex << c.code;
        EXPECT_EQ(PlayerUnit->smCharInfo.life, c.recovered ? 50 : 10) << std::hex << c.code;
    }
}

// Places one voucher on each page and a different event item beside the first, so a count that
// reads one page gives 1 and a clearing that goes by the family instead of the full code also
// removes the neighbour.
TEST_F(ItemUseTest, GiftVouchersAreCountedOnBothPagesAndClearedTogether) {
    InventoryWindow::page1[5] = MakeItem(0x08040100);
    InventoryWindow::page2[7] = MakeItem(0x08040100);
    InventoryWindow::page1[6] = MakeItem(0x08040200);
    EXPECT_EQ(SumGiftVouchers(), 2);
    EXPECT_EQ(ClearGiftVouchers(), 1);
    EXPECT_EQ(SumGiftVouchers(), 0);
    EXPECT_EQ(InventoryWindow::page1[6].inUse, 1) << "other event items stay";
}

TEST_F(ItemUseTest, TheWarehouseTakeNoticeCarriesBothGoldsTheItemItsPageAndTheField) {
    // Pages count from zero here and from one in the notice, so page 2 is expected as 3 at offset
    // 156.
    ScopedValue<int> page{WarehouseWindow::page, 2};
    sITEM item = MakeItem(0x01010100);
    // A name that fills its field: the notice's copy stays within it and ends.
    std::memset(item.info.name, 'n', sizeof item.info.name);
    ASSERT_EQ(SendWarehouseTakeNotice(&item), 1);
    ASSERT_TRUE(PeerTook(0x484700FC));
    const auto m = LastTaken(0x484700FC);
    // The offsets below describe the message as it goes over the wire: size at 0, the two golds at
    // 8 and 12, the name from 16, the item's code, serial and checksum from 144, then page and
    // field. A changed member size or order in the notice shows up in these numbers.
    ASSERT_EQ(m.bytes.size(), 164u);
    EXPECT_EQ(m.Word(0), 164);
    EXPECT_EQ(m.Word(8), 100000);
    EXPECT_EQ(m.Word(12), GetWarehouseGold());
    // Builds the string up to the first zero byte, so it equals 32 letters only if the copy
    // stopped at the end of the item's name field and was terminated there.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.bytes.data() + 16)), std::string(32, 'n'));
    EXPECT_EQ(static_cast<uint32_t>(m.Word(144)), 0x01010100u);
    EXPECT_EQ(m.Word(148), item.info.serial);
    EXPECT_EQ(m.Word(152), item.info.checksum);
    EXPECT_EQ(m.Word(156), 3);
    EXPECT_EQ(m.Word(160), HUNTING_FIELD);
}

TEST_F(ItemUseTest, TheYesToACompletedPuzzleSendsItsPiecesAndAnUnfinishedOneSendsNothing) {
    ScopedBytes<sITEM_PROCESS_RECORD> request{CraftRequest};
    ScopedBytes<decltype(InventoryWindow::page1)> page{InventoryWindow::page1};
    // Empties the page before the first exchange, because that call must find no laid puzzle. It
    // also makes the slots after the eight pieces empty for the second call.
    std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
    EXPECT_EQ(RunEventExchange(17), 0) << "no puzzle laid, nothing sent";

    // The eight pieces in their cells of the bag (columns 8..11, rows 0..3).
    constexpr int CELLS[4][4] = {{1, 0, 2, 0}, {3, 4, 0, 6}, {0, 5, 0, 0}, {7, 0, 8, 0}};
    int slot = 0;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (const int piece = CELLS[row][column]) {
                // The piece number goes into the second byte of the code, so piece 3 is the family
                // code with 0x0300 added. The shift binds tighter than the or, so it applies to
                // the piece alone.
                sITEM item = MakeItem(FAMILY_PUZZLE | static_cast<uint32_t>(piece) << 8, 2);
                // The puzzle is recognised by where the pieces lie, so the pixel position matters
                // and the slot number merely follows the scan. Piece 1 lies at (199, 436) and
                // piece 8, in column 10 and row 3, at (243, 502).
                item.x = 23 + 22 * (8 + column);
                item.y = 436 + 22 * row;
                InventoryWindow::page1[slot++] = item;
            }
    ASSERT_EQ(RunEventExchange(17), 1);
    ASSERT_TRUE(PeerTook(0x50320208));
    const auto m = LastTaken(0x50320208);
    ASSERT_EQ(m.bytes.size(), 980u);
    // The item codes of the request begin at byte 804, and piece 1 comes first.
    EXPECT_EQ(m.Word(804), FAMILY_PUZZLE | 1u << 8) << "the first piece's code";
}

TEST_F(ItemUseTest, TheHornOnThePageTwoSendsTheExchangeWithKindTwoAndNoItems) {
    ScopedBytes<sITEM_PROCESS_RECORD> request{CraftRequest};
    InventoryWindow::page2[4] = MakeItem(0x08040200);
    // MakeItem leaves itemCode at zero, so it is set by hand to the same value as the code in the
    // item's record.
    InventoryWindow::page2[4].itemCode = 0x08040200;
    ASSERT_EQ(RunEventExchange(20), 1);
    ASSERT_TRUE(PeerTook(0x50320208));
    const auto m = LastTaken(0x50320208);
    ASSERT_EQ(m.bytes.size(), 980u);
    // The same message and size as the puzzle exchange, told apart by the word at offset 8. This
    // kind sends no item codes, so the first code at 804 stays 0, and the horn remains in its slot
    // after the request.
    EXPECT_EQ(m.Word(8), 2);
    EXPECT_EQ(m.Word(804), 0) << "no item code";
    EXPECT_EQ(InventoryWindow::page2[4].inUse, 1) << "the server takes the items, not the click";
}

// A stack taken from the belt and released outside first goes back onto its belt position, and the
// amount box then asks how many to throw. The answer works on the stack on the belt, so HeldItem
// is empty while the question is open and the stack can't be lost if no answer comes.
TEST_F(ItemUseTest, APotionStackReleasedFromTheBeltAsksHowManyAndOtherwiseGoesWhole) {
    constexpr uint32_t POTION = 0x04010100;
    constexpr int BELT = 11;
    ScopedBytes<sITEM> held{HeldItem};
    ScopedBytes<decltype(InventoryWindow::page1)> page{InventoryWindow::page1};
    ScopedBytes<decltype(AmountBoxes)> amounts{AmountBoxes};
    ScopedBytes<decltype(EquipSlotTable)> marks{EquipSlotTable};
    std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
    std::memset(AmountBoxes, 0, sizeof AmountBoxes);
    // The table counts belt positions from 1, and itemIndex holds a page1 slot number plus one,
    // with 0 for a free position. Below, index 4 stands for page1[3].
    EquipSlotTable[BELT - 1].itemIndex = 0;
    // Gives the mouse a stack as if it had just been lifted from the belt. The height of 300 lies
    // above the bag, which starts at 436, and heldBeltSource is what makes the release ask instead
    // of throwing.
    const auto holdFromBelt = [&](int count) {
        HeldItem = MakeItem(POTION, count);
        HeldItem.equipPos = BELT;
        HeldItem.originX = 500;
        HeldItem.originY = 570;
        HeldItem.y = 300;
        InventoryWindowState.heldBeltSource = BELT;
    };

    holdFromBelt(2);
    EXPECT_EQ(ReleaseHeldOutside(&HeldItem), 1);
    EXPECT_EQ(PendingItemThrow.head.code, 0u) << "nothing thrown before the answer";
    EXPECT_EQ(HeldItem.inUse, 0);
    EXPECT_EQ(AmountBoxes[2].open, 1);
    const sITEM* belt = RememberedBeltStack();
    ASSERT_NE(belt, nullptr) << "the stack went back onto its belt position";
    EXPECT_EQ(belt->equipPos, BELT);
    EXPECT_EQ(belt->info.count, 2);
    // HeldItemView still answers for the stack although nothing is on the mouse, which gives the
    // open box its upper count.
    EXPECT_EQ(HeldItemView().count, 2) << "the box counts the belt stack";
    // Throwing 1 of 2 must send a message with count 1 and leave 1 on the belt, so both halves of
    // the split are checked.
    AmountBoxes[2].amount = 1;
    MessageBoxWindow::OnAmountOk(2);
    EXPECT_EQ(PendingItemThrow.info.code, POTION);
    EXPECT_EQ(PendingItemThrow.info.count, 1);
    const sITEM* rest = WornItem(BELT);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->info.count, 1) << "the rest stays on the belt";
    EXPECT_EQ(InventoryWindowState.heldBeltSource, 0) << "the answer forgets the source";

    // Without a remembered source, with the throw-whole flag, or with the belt position taken
    // meanwhile, the stack goes whole.
    struct Case {
        const char* what;
        int source, throwWhole;
        bool beltTaken;
    } cases[] = {{"no source", 0, 0, false}, {"throw whole", BELT, 1, false}, {"belt taken", BELT, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(AmountBoxes, 0, sizeof AmountBoxes);
        // Cleared completely, since the case reads info.count directly and the count of the
        // previous throw is the same 5.
        PendingItemThrow = sITEM_THROW_MESSAGE{};
        if (c.beltTaken) {
            // A different potion now occupies the position, so the held stack has no place to
            // return to and no question about a part of it can be asked.
            InventoryWindow::page1[3] = MakeItem(0x04010200, 4);
            InventoryWindow::page1[3].equipPos = BELT;
        }
        EquipSlotTable[BELT - 1].itemIndex = c.beltTaken ? 4 : 0;
        holdFromBelt(5);
        InventoryWindowState.heldBeltSource = c.source;
        // The flag holds for one release: it is set in one case and must read 0 after each of
        // them, or the next stack would go whole without being asked about.
        InventoryWindowState.throwWhole = c.throwWhole;
        EXPECT_EQ(ReleaseHeldOutside(&HeldItem), 1);
        EXPECT_EQ(AmountBoxes[2].open, 0);
        EXPECT_EQ(PendingItemThrow.info.count, 5);
        EXPECT_EQ(HeldItem.inUse, 0);
        EXPECT_EQ(InventoryWindowState.throwWhole, 0) << "the flag is cleared";
    }
}

// Closing the box without an amount has to end the link between the stack and the mouse. If the
// source stayed remembered, HeldItemView would go on presenting a stack that lies on the belt as
// held, and a later step could act on it twice.
TEST_F(ItemUseTest, ABeltStackWhoseAmountBoxClosesUnansweredIsNoLongerTheHeldOne) {
    constexpr uint32_t POTION = 0x04010100;
    constexpr int BELT = 11;
    ScopedBytes<sITEM> held{HeldItem};
    ScopedBytes<decltype(InventoryWindow::page1)> page{InventoryWindow::page1};
    ScopedBytes<decltype(AmountBoxes)> amounts{AmountBoxes};
    ScopedBytes<decltype(EquipSlotTable)> marks{EquipSlotTable};
    ScopedBytes<sMESSAGE_BOX_STATE> boxState{MessageBoxState};
    struct Case {
        const char* what;
        bool cancel; // else OK with no amount typed
    } cases[] = {{"the cancel button", true}, {"OK with no amount", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(AmountBoxes, 0, sizeof AmountBoxes);
        EquipSlotTable[BELT - 1].itemIndex = 0;
        PendingItemThrow = sITEM_THROW_MESSAGE{};
        HeldItem = MakeItem(POTION, 4);
        HeldItem.equipPos = BELT;
        HeldItem.originX = 500;
        HeldItem.originY = 570;
        HeldItem.y = 300;
        InventoryWindowState.heldBeltSource = BELT;
        ASSERT_EQ(ReleaseHeldOutside(&HeldItem), 1);
        ASSERT_EQ(AmountBoxes[2].open, 1);
        ASSERT_NE(RememberedBeltStack(), nullptr);
        // Read while the box is still open, since RememberedBeltStack gives null once it has
        // closed.
        const int onBelt = RememberedBeltStack()->info.count;
        if (c.cancel) {
            // The box state is reset so that the click isn't judged by what the previous box left
            // in it.
            MessageBoxState = sMESSAGE_BOX_STATE{};
            pointer.Click(AmountBoxes[2].x + 110, AmountBoxes[2].y + 100); // Cancel
        } else {
            AmountBoxes[2].amount = 0;
            // An amount of 0 closes the box like a cancel and throws nothing.
            MessageBoxWindow::OnAmountOk(2);
        }
        EXPECT_EQ(AmountBoxes[2].open, 0);
        EXPECT_EQ(PendingItemThrow.head.code, 0u) << "nothing thrown";
        ASSERT_NE(WornItem(BELT), nullptr);
        EXPECT_EQ(WornItem(BELT)->info.count, onBelt) << "the stack stays on the belt";
        EXPECT_EQ(RememberedBeltStack(), nullptr);
        EXPECT_EQ(HeldItemView().inUse, 0) << "nothing is held";
    }
}

TEST_F(ItemUseTest, AHeldItemReleasedAboveThePanelsIsThrownAndOneWhoseThrowIsRefusedStays) {
    ScopedBytes<sITEM> held{HeldItem};
    HeldItem = MakeItem(0x01010100);
    HeldItem.y = 300;
    EXPECT_EQ(ReleaseHeldOutside(&HeldItem), 1);
    EXPECT_EQ(PendingItemThrow.info.code, 0x01010100u) << "thrown";
    EXPECT_EQ(HeldItem.inUse, 0);

    // The throw answered by the server; an item whose throw cannot go stays on the mouse.
    PendingItemThrow = sITEM_THROW_MESSAGE{};
    HeldItem = MakeItem(0x01010100);
    // Flipping the lowest bit makes the stored checksum differ from the computed one whatever its
    // value was.
    HeldItem.info.checksum ^= 1; // a record that never verifies
    HeldItem.y = 300;
    EXPECT_EQ(ReleaseHeldOutside(&HeldItem), 1);
    EXPECT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(PendingItemThrow.head.code, 0u);
    // The release after a throw keeps what stayed on the mouse.
    EXPECT_EQ(ReleaseHeldItem(), 1);
    EXPECT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(HeldItem.info.code, 0x01010100u);
}

// An open item window keeps the held item on the mouse, as a release there could be meant for that
// window. The first case, with no window open, shows that the same item is thrown otherwise.
TEST_F(ItemUseTest, AHeldItemIsNotThrownWhileEitherOfTheTwoOtherItemWindowsIsOpen) {
    ScopedBytes<sITEM> held{HeldItem};
    ScopedValue<int32_t> sixth{ExtraItemWindow::isOpen, 0};
    ScopedValue<int32_t> seventh{SecondExtraItemWindow::isOpen, 0};
    ScopedValue<int32_t> ownShop{PersonalShopWindow::isOpen, 0};
    struct Case {
        const char* what;
        int32_t* window;
        bool thrown;
    } cases[] = {
        {"no window", nullptr, true},
        {"the sixth item window", &ExtraItemWindow::isOpen, false},
        {"the seventh item window", &SecondExtraItemWindow::isOpen, false},
        // The own shop's window is none of the item windows: it keeps registrations, not items.
        {"the own personal shop's window", &PersonalShopWindow::isOpen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closes the three windows before opening the case's own through its pointer, so one case
        // can't block the next. The null pointer of the first case leaves them closed.
        ExtraItemWindow::isOpen = SecondExtraItemWindow::isOpen = PersonalShopWindow::isOpen = 0;
        if (c.window) *c.window = 1;
        PendingItemThrow = sITEM_THROW_MESSAGE{};
        HeldItem = MakeItem(0x01010100);
        HeldItem.y = 300;
        EXPECT_EQ(ReleaseHeldOutside(&HeldItem), 1);
        EXPECT_EQ(PendingItemThrow.info.code, c.thrown ? 0x01010100u : 0u);
        EXPECT_EQ(HeldItem.inUse, c.thrown ? 0 : 1);
    }
}

// The items carry a special kind that would keep them in hand, so a throw shows that the kept-item
// rules were skipped. The range ends at 0x080E0500: the next number, 0x080E0600, has the same kind
// and stays.
TEST_F(ItemUseTest, TreasureBoxesReleasedWithoutAShopSkipTheKeptItemRules) {
    ScopedBytes<sITEM> held{HeldItem};
    ScopedValue<int32_t> shop{ShopWindow::isOpen, 0};
    // The server's throw refusals hold for every item; none are sent here.
    ScopedBytes<sITEM_REFUSAL_LIST> throwRefusals{ThrowRefusalList};
    std::memset(&ThrowRefusalList, 0, sizeof ThrowRefusalList);
    struct Case {
        const char* what;
        uint32_t code;
        bool thrown;
    } cases[] = {
        {"the first treasure box", 0x080E0100, true},
        {"the last treasure box", 0x080E0500, true},
        {"an event item meant for the ground", 0x080F1300, true},
        {"past the treasure boxes", 0x080E0600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PendingItemThrow = sITEM_THROW_MESSAGE{};
        HeldItem = MakeItem(c.code);
        // A quest kind, which the inventory otherwise never lets go of.
        HeldItem.info.specialKind = 7;
        // The kind was changed after MakeItem, so the checksum is computed again. With a stale one
        // the item would stay in hand for its checksum, and the row that expects a kept item would
        // pass without testing its rule.
        HeldItem.info.checksum = GetItemChecksum(&HeldItem.info, HeldItem.info.serial);
        HeldItem.y = 300;
        EXPECT_EQ(ReleaseHeldOutside(&HeldItem), 1);
        EXPECT_EQ(PendingItemThrow.info.code, c.thrown ? c.code : 0u);
        EXPECT_EQ(HeldItem.inUse, c.thrown ? 0 : 1);
    }
}

// Without a shop, the made and socketed items, the event families and the listed codes stay in
// hand; their neighbours go to the ground.
TEST_F(ItemUseTest, TheItemsKeptOffTheGroundStayInHandAndTheirNeighboursAreThrown) {
    ScopedBytes<sITEM> held{HeldItem};
    ScopedValue<int32_t> shop{ShopWindow::isOpen, 0};
    ScopedBytes<sITEM_REFUSAL_LIST> throwRefusals{ThrowRefusalList};
    std::memset(&ThrowRefusalList, 0, sizeof ThrowRefusalList);
    // The table works by neighbours. The first row is thrown, and the same code stays with origin
    // mark 1 or 2 or with special kind 3, but goes with mark 3. Code ranges are tried at their
    // edges: 0x02013E00 stays and 0x02013F00 goes, 0x02014700 stays and 0x02014800 goes,
    // 0x03013500 stays and 0x03013600 goes.
    struct Case {
        uint32_t code;
        int originMark, specialKind;
        bool thrown;
    } cases[] = {
        {0x02012E00, 0, 0, true}, // a plain neighbour: the reference
        {0x02012E00, 1, 0, false}, {0x02012E00, 2, 0, false}, {0x02012E00, 3, 0, true},
        {0x02012E00, 0, 3, false}, {0x07013200, 0, 0, false}, {0x08030100, 0, 0, false},
        {0x080B0100, 0, 0, false}, {0x080C0100, 0, 0, false}, {0x08100100, 0, 0, false},
        {0x08110100, 0, 0, false}, {0x09010100, 0, 0, false}, {0x09020100, 0, 0, false},
        {0x08120100, 0, 0, true},  {0x02012F00, 0, 0, false}, {0x02052F00, 0, 0, false},
        {0x02013000, 0, 0, false}, {0x02053000, 0, 0, false}, {0x02013100, 0, 0, false},
        {0x02013E00, 0, 0, false}, {0x02053100, 0, 0, false}, {0x02053E00, 0, 0, false},
        {0x02013F00, 0, 0, true},  {0x02053F00, 0, 0, true},  {0x03022F00, 0, 0, false},
        {0x03023000, 0, 0, false}, {0x02022F00, 0, 0, false}, {0x02023000, 0, 0, false},
        {0x03053100, 0, 0, false}, {0x03013400, 0, 0, false}, {0x03013500, 0, 0, false},
        {0x02023100, 0, 0, false}, {0x03023100, 0, 0, false}, {0x02023200, 0, 0, false},
        {0x03023200, 0, 0, false}, {0x080B6400, 0, 0, false}, {0x02014600, 0, 0, false},
        {0x02054600, 0, 0, false}, {0x02014700, 0, 0, false}, {0x02054700, 0, 0, false},
        {0x08040700, 0, 0, false}, {0x08040800, 0, 0, false}, {0x02014800, 0, 0, true},
        {0x03013600, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.code << " origin " << c.originMark << " kind " << c.specialKind);
        PendingItemThrow = sITEM_THROW_MESSAGE{};
        HeldItem = MakeItem(c.code);
        HeldItem.info.originMark = c.originMark;
        HeldItem.info.specialKind = c.specialKind;
        // Needed again for the changed mark and kind, so that a kept item is kept by the rules and
        // a thrown one isn't stopped by its checksum.
        HeldItem.info.checksum = GetItemChecksum(&HeldItem.info, HeldItem.info.serial);
        HeldItem.y = 300;
        EXPECT_EQ(ReleaseHeldOutside(&HeldItem), 1);
        EXPECT_EQ(PendingItemThrow.info.code, c.thrown ? c.code : 0u);
        EXPECT_EQ(HeldItem.inUse, c.thrown ? 0 : 1);
    }
}

// Runs in two steps that depend on each other: the check gathers the three items from both pages
// and leaves a positive help result, and the exchange then sends the request. Sending uses the
// result up, so a repeated yes returns 0 and the items can't be offered twice.
TEST_F(ItemUseTest, TheWingExchangeSendsTheCheckedRequestWithItsStepAndPriceOnce) {
    ScopedBytes<sITEM_PROCESS_RECORD> request{CraftRequest};
    ScopedValue<int32_t> help{PendingHelpResult, WING_HELP_NONE};
    InventoryWindow::page1[0] = MakeItem(0x08030100);
    InventoryWindow::page1[1] = MakeItem(0x08020200);
    InventoryWindow::page2[2] = MakeItem(0x08020300);
    ASSERT_EQ(OnWingExchangeCheck(), 1);
    ASSERT_EQ(PendingHelpResult, 1);
    ASSERT_EQ(RunEventExchange(9), 1);
    ASSERT_TRUE(PeerTook(0x50320208));
    const auto m = LastTaken(0x50320208);
    EXPECT_EQ(m.Word(8), 0) << "the wing request's kind";
    EXPECT_EQ(m.Word(948), 1);
    EXPECT_EQ(m.Word(952), 100000);
    // Item codes are four bytes each from offset 804, so the third is at 804 + 8. It comes from
    // page 2, which shows that the check collected both pages into one list.
    EXPECT_EQ(static_cast<uint32_t>(m.Word(804 + 8)), 0x08020300u) << "the third item, from page 2";
    EXPECT_EQ(RunEventExchange(9), 0) << "a second yes sends nothing";
}

} // namespace
