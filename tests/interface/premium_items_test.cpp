// The premium item window's table: conflicts and their messages, a full table, ageing only while
// the effect is on, the icon column, the gauge bands and the end of a pet companion.
#include "base/input_state.h"
#include "base/process_globals.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "interface/premium_state.h"
#include "interface/progress_services.h"
#include "support/guards.h"
#include "units/unit.h"
#include "world/play_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedRandState;
using testing_support::ScopedValue;

// Tests the table of timed premium items with a clock the tests move by hand. AddTimedItem checks
// a new item against those running and fills a slot, Main ages the slots, moves their icons and
// ends what has run out, and UseItem turns a use number into one or two such items. After a step
// of Main, time[1] - time[0] is the number of seconds an item has left. Effects, pet state and the
// use lock live in other globals, so the fixture guards those too and several tests call SetUp
// again for every case.
constexpr DWORD START = 1700000000;

// The scoped members hold the earlier values of the globals and put them back when the fixture is
// destroyed. SetUp only empties the table and closes the message rows.
class PremiumItemsTest : public ::testing::Test {
  protected:
    ScopedBytes<sPREMIUM_STATE> state_{PremiumState};
    ScopedBytes<decltype(MessageRows)> rows_{MessageRows};
    ScopedBytes<decltype(PremiumTimeLeft)> timeLeft_{PremiumTimeLeft};
    ScopedValue<DWORD> serverTime_{ServerClockTime, START};
    // The tick starts equal to the game clock, so no time has passed since START and an item added
    // at once ends at exactly START plus its length.
    ScopedValue<DWORD> serverTick_{ServerClockTick, GameClock};
    ScopedValue<DWORD> clock_{GameClock};
    // The icon column is placed from the window size: at 800 by 600 it starts at x 762 and y 150.
    ScopedValue<int> winX_{WinSizeX, 800};
    ScopedValue<int> winY_{WinSizeY, 600};
    // The corner is away from the icon column, so no icon counts as hovered until a test moves the
    // mouse.
    ScopedValue<int> mouseX_{MousePosX, 0};
    ScopedValue<int> mouseY_{MousePosY, 0};
    ScopedValue<int32_t> petOn_{GuidePet::on, 0};
    ScopedValue<int32_t> petShown_{GuidePet::shown, 0};
    ScopedValue<int32_t> lock_{PremiumItemWindow::useLock, 0};
    // There is no player by default. Tests that need one point this at a local unit, and the guard
    // puts the old pointer back afterwards.
    ScopedValue<smUNIT*> player_{PlayerUnit, nullptr};
    ScopedValue<int32_t> consume_{PremiumItemWindow::consumeFlag, 0};

    // Also called inside loops to start every case from an empty table. It leaves useLock alone,
    // so the loops over UseItem reset that themselves.
    void SetUp() override {
        PremiumState = {};
        for (sMESSAGE_ROW& row : MessageRows)
            row.open = 0;
    }
    // The game clock counts milliseconds. The server time is not written here; item ages follow
    // from the game clock moving on.
    static void AdvanceSeconds(DWORD seconds) { GameClock += seconds * 1000; }
    static int Active() {
        int n = 0;
        for (const TimedItemSlot& s : PremiumState.slots)
            n += s.active;
        return n;
    }
    // Here 0 means no message, and the case tables write it that way in their message column.
    static int OpenMessage() {
        for (int i = 0; i < MESSAGE_ROWS; ++i)
            if (MessageRows[i].open) return i;
        return 0;
    }
};

TEST_F(PremiumItemsTest, RunningItemsRefuseConflictingOnesWithTheirMessage) {
    struct Case {
        const char* what;
        int runningKind;
        // conflict is the rule number passed for the new item; it decides which running kinds
        // refuse it.
        int kind, conflict;
        int added, message;
    } cases[] = {
        {"a second item of the same kind", 1, 1, 0, 0, 57},
        {"another kind under rule 0", 1, 2, 0, 1, 0},
        {"rule 1 with a drop booster running", 1, 1, 1, 0, 57},
        {"rule 1 with an experience potion running", 2, 1, 1, 0, 57},
        {"rule 1 with a weight item running", 5, 1, 1, 1, 0},
        {"rule 2 with a mana reducer running", 6, 6, 2, 0, 57},
        {"rule 2 with an experience potion running", 2, 6, 2, 0, 57},
        {"rule 2 with a drop booster running", 1, 6, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // The running item goes into an empty table under rule 0, so it has nothing to conflict
        // with.
        ASSERT_EQ(PremiumItemWindow::AddTimedItem(c.runningKind, 3600, 0, "first", 30, 0), 1) << c.what;
        // The cases tell the rules apart. Rule 0 refuses the same kind but lets kind 2 join kind
        // 1. Rule 1 refuses kind 1 beside a running 1 or 2, but not beside 5. Rule 2 refuses kind
        // 6 beside a running 6 or 2, but not beside 1.
        EXPECT_EQ(PremiumItemWindow::AddTimedItem(c.kind, 3600, 0, "second", 30, c.conflict), c.added)
            << c.what;
        EXPECT_EQ(Active(), 1 + c.added) << c.what;
        EXPECT_EQ(OpenMessage(), c.message) << c.what;
    }
}

TEST_F(PremiumItemsTest, PetItemsAreRefusedWhileThePetModeIsOn) {
    GuidePet::on = 1;
    // The pet mode does not block the table as a whole: a weight item still starts, and the
    // refusal below concerns the pet item.
    EXPECT_EQ(PremiumItemWindow::AddTimedItem(5, 3600, 0, "weight", 300, 0), 1);
    EXPECT_EQ(PremiumItemWindow::AddTimedItem(8, 3600, 0, "pet", 30, 3), 0);
    EXPECT_EQ(OpenMessage(), 68);
    GuidePet::on = 0;
    EXPECT_EQ(PremiumItemWindow::AddTimedItem(8, 3600, 0, "pet", 30, 3), 1);
}

TEST_F(PremiumItemsTest, TheTwoLifeAbsorbersExcludeEachOtherWhileTheEffectIsOn) {
    ASSERT_EQ(PremiumItemWindow::AddTimedItem(3, 10800, 0, "Vampiric Cuspid", 0, 0), 1);
    // The value passed in is 0, which would read as an effect that is off, so the length is stored
    // in its place.
    EXPECT_EQ(PremiumState.values[3][0], 10800) << "the item's length stands for its effect";
    // Kind 12 differs from the running kind 3, so this is a refusal of its own, with message 68
    // instead of 57.
    EXPECT_EQ(PremiumItemWindow::AddTimedItem(12, 3600, 0, "Dracula's Cuspid", 0, 0), 0);
    EXPECT_EQ(OpenMessage(), 68);
    EXPECT_EQ(Active(), 1);

    // With the effect off the newer one may start, and a finished one of kind 12 gives its slot up.
    PremiumState = {};
    PremiumState.slots[0].kind = 12;
    // Equal start and end mark a slot whose time has run out.
    PremiumState.slots[0].time[0] = PremiumState.slots[0].time[1] = 5;
    EXPECT_EQ(PremiumItemWindow::AddTimedItem(12, 3600, 0, "Dracula's Cuspid", 0, 0), 1);
    // The new item takes slot 0 back, so the finished one does not use up a second place.
    EXPECT_EQ(PremiumState.slots[0].kind, 12);
    EXPECT_EQ(PremiumState.slots[0].active, 1);
}

// A mend: a full table answers 0, so the use that asked keeps its item.
TEST_F(PremiumItemsTest, AFullTableRefusesWithoutTouchingAnything) {
    for (int i = 0; i < PREMIUM_SLOT_MAX; ++i) {
        TimedItemSlot& s = PremiumState.slots[i];
        // Gives 5 for even and 13 for odd slots.
        s.kind = 5 + i % 2 * 8; // weight items and stamina reducers, which allow each other
        s.active = 1;
        s.time[0] = 1;
        s.time[1] = START + 600;
    }
    // The copy covers the whole state, so the comparison also catches a changed effect value or
    // time left, not just a changed slot.
    const sPREMIUM_STATE before = PremiumState;
    EXPECT_EQ(PremiumItemWindow::AddTimedItem(14, 10800, 0, "Wing of Babel ( 1st )", 30, 0), 0);
    EXPECT_EQ(std::memcmp(&before, &PremiumState, sizeof before), 0);
    // A full table refuses without a message, unlike a conflict.
    EXPECT_EQ(OpenMessage(), 0);

    // Freeing only the last slot shows that the search runs to the end of the table.
    PremiumState.slots[PREMIUM_SLOT_MAX - 1].active = 0;
    EXPECT_EQ(PremiumItemWindow::AddTimedItem(14, 10800, 0, "Wing of Babel ( 1st )", 30, 0), 1);
    const TimedItemSlot& last = PremiumState.slots[PREMIUM_SLOT_MAX - 1];
    EXPECT_EQ(last.kind, 14);
    EXPECT_STREQ(last.name, "Wing of Babel ( 1st )");
    // Right after the add the start is 1 and not the present time.
    EXPECT_EQ(last.time[0], 1u);
    EXPECT_EQ(last.time[1], START + 10800);
}

TEST_F(PremiumItemsTest, ALongNameIsCutToTheSlot) {
    // Longer than the slot's name field: the copy must stop at PREMIUM_NAME_SIZE - 1 characters
    // and leave room for the terminator.
    const std::string name(100, 'n');
    ASSERT_EQ(PremiumItemWindow::AddTimedItem(2, 60, 0, name.c_str(), 30, 0), 1);
    EXPECT_EQ(std::string(PremiumState.slots[0].name), name.substr(0, PREMIUM_NAME_SIZE - 1));
}

TEST_F(PremiumItemsTest, TheWeightItemRaisesTheLimitWhileItRuns) {
    // The buff values are not guarded by the fixture, so the test guards and zeroes them itself.
    ScopedValue<sBUFF_STATE_VALUES> buffs{BuffStateValues, sBUFF_STATE_VALUES{}};
    ASSERT_EQ(PremiumItemWindow::AddTimedItem(5, 3600, 0, "Might of awell", 500, 0), 1);
    // Read before any step of Main, which shows that the add itself sets the bonus.
    EXPECT_EQ(BuffStateValues.weightBonus, 500) << "at once, for the recomputation after the use";
    EXPECT_EQ(BuffStateValues.weightBonusTime, 3600);
    PremiumItemWindow::Main();
    AdvanceSeconds(600);
    PremiumItemWindow::Main();
    // 3600 - 600 = 3000 seconds are left; the 3000 added next bring it to exactly 0, where the
    // bonus must go as well.
    EXPECT_EQ(BuffStateValues.weightBonusTime, 3000);
    AdvanceSeconds(3000);
    PremiumItemWindow::Main();
    EXPECT_EQ(BuffStateValues.weightBonusTime, 0) << "ran out";
    EXPECT_EQ(BuffStateValues.weightBonus, 0);
}

TEST_F(PremiumItemsTest, AnItemAgesOnlyWhileItsEffectIsOn) {
    ASSERT_EQ(PremiumItemWindow::AddTimedItem(1, 3600, 0, "Third Eyes", 50, 1), 1);
    ASSERT_EQ(PremiumItemWindow::AddTimedItem(13, 3600, 0, "Stamina Reduce potion", 30, 0), 1);
    // A step before the clock moves settles the start times, so the next step measures the 600
    // seconds.
    PremiumItemWindow::Main();
    AdvanceSeconds(600);
    PremiumItemWindow::Main();
    const auto left = [](int slot) {
        return PremiumState.slots[slot].time[1] - PremiumState.slots[slot].time[0];
    };
    EXPECT_EQ(left(0), 3000u);
    EXPECT_EQ(PremiumState.timeLeft[1], 3000) << "the booster's time left is kept for the effects";

    // A zero effect value pauses an item: its slot stays active but stops ageing.
    PremiumState.values[13][0] = 0; // the stamina effect paused
    AdvanceSeconds(900);
    PremiumItemWindow::Main();
    // In the same 900 seconds the booster drops from 3000 to 2100 while the paused potion stays at
    // 3000.
    EXPECT_EQ(left(0), 2100u);
    EXPECT_EQ(left(1), 3000u);

    PremiumState.values[13][0] = 30;
    // Uses up the booster's last 2100 seconds; the resumed potion goes from 3000 to 900 in the
    // same step.
    AdvanceSeconds(2100);
    PremiumItemWindow::Main();
    EXPECT_EQ(PremiumState.slots[0].active, 0) << "ran out";
    // A finished item is left with equal start and end, so its time left reads as 0.
    EXPECT_EQ(PremiumState.slots[0].time[0], PremiumState.slots[0].time[1]);
    EXPECT_EQ(PremiumState.slots[1].active, 1);
    EXPECT_EQ(left(1), 900u) << "the paused item lost nothing while paused";
}

TEST_F(PremiumItemsTest, IconsCloseTheGapWhenItemsEndTogether) {
    ASSERT_EQ(PremiumItemWindow::AddTimedItem(1, 100, 0, "a", 50, 0), 1);
    ASSERT_EQ(PremiumItemWindow::AddTimedItem(2, 100, 0, "b", 30, 0), 1);
    ASSERT_EQ(PremiumItemWindow::AddTimedItem(5, 5000, 0, "c", 300, 0), 1);
    PremiumItemWindow::Main();
    const int top = 600 / 4;
    // Icons stand 36 pixels apart, so the third one begins 2 * 36 = 72 below the top.
    EXPECT_EQ(PremiumState.slots[2].iconY, top + 72);
    EXPECT_EQ(PremiumState.slots[2].iconX, 800 - 38);
    // Ends both 100-second items in one step, leaving a gap of two places above the third icon.
    AdvanceSeconds(200);
    for (int step = 0; step < 72; ++step) {
        PremiumItemWindow::Main();
        // The first step already moves the icon, to top + 71, and the 72nd brings it to the top.
        EXPECT_EQ(PremiumState.slots[2].iconY, top + 71 - step) << "one pixel a step";
    }
    // One more step must not carry the icon above its place.
    PremiumItemWindow::Main();
    EXPECT_EQ(PremiumState.slots[2].iconY, top);
    EXPECT_EQ(PremiumState.slots[0].active + PremiumState.slots[1].active, 0);

    // The mouse over the icon marks it for the tooltip.
    MousePosX = 800 - 30;
    // The point (770, 160) lies inside the icon, whose corner is now at (762, 150).
    MousePosY = top + 10;
    PremiumItemWindow::Main();
    EXPECT_EQ(PremiumState.slots[2].hovered, 1);
}

TEST_F(PremiumItemsTest, APetCompanionThatRunsOutSendsThePetAway) {
    smUNIT player{};
    // The pet type and the shown flag are set by hand, so the test can see both cleared when the
    // companion ends.
    player.smCharInfo.premiumAttack = 1;
    PlayerUnit = &player;
    GuidePet::shown = 1;
    ASSERT_EQ(PremiumItemWindow::AddTimedItem(8, 60, 0, "Rion (Rion)", 30, 3), 1);
    PremiumItemWindow::Main();
    // One second past the 60 the companion was given.
    AdvanceSeconds(61);
    PremiumItemWindow::Main();
    EXPECT_EQ(PremiumState.slots[0].kind, 0) << "the slot is cleared";
    EXPECT_EQ(player.smCharInfo.premiumAttack, 0);
    EXPECT_EQ(GuidePet::shown, 0);
}

// The expected values fit whole seconds per row. For 1120 s in the 3600 band, 3600 / 32 = 112 a
// row, 1120 / 112 = 10 rows are left and 22 covered. One second above a band moves to the next:
// 3601 s falls under 10800, with 337 a row, again 10 left and 22 covered. Above 2592000 nothing is
// covered. The bands depend on the kind: 302400 s covers 16 rows for kind 1 and none for kind 2.
TEST_F(PremiumItemsTest, TheGaugeFillsByTheBandOfTheTimeLeft) {
    struct Case {
        int kind;
        int32_t left;
        int covered;
    } cases[] = {
        {1, 0, 32},      {1, 3600, 0},     {1, 1120, 22},  {1, 3601, 22},   {1, 10800, 0},
        {1, 86400, 0},   {1, 43200, 16},   {1, 604800, 0}, {1, 302400, 16}, {1, 2592000, 0},
        {1, 2592001, 0}, {1, 1296000, 16}, {2, 302400, 0}, {2, 43200, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PremiumGaugeHeight(c.kind, c.left), c.covered) << c.kind << " " << c.left;
}

// Some lines insert the value, while those of kinds 7 and 20 are complete even with value 0. Kinds
// 0 and 22 lie outside the kinds in use and give an empty text.
TEST_F(PremiumItemsTest, TheTooltipLinesCarryTheValueAsText) {
    struct Case {
        int kind, value;
        const char* text;
    } cases[] = {
        {1, 50, "Tỉ lệ rơi đồ tăng thêm 50%"},
        {5, 300, "Tăng cân nặng thêm 300"},
        {7, 0, "Tăng 50% drop, 20% kinh nghiệm"},
        {15, 30, "Giảm 30% delay skill bảng 2"},
        {20, 0, "Mở rộng thủ kho C"},
        {0, 5, ""},
        {22, 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PremiumEffectText(c.kind, c.value), c.text) << c.kind;
}

TEST_F(PremiumItemsTest, AUseIsConsumedOnlyWhenItTookEffect) {
    smUNIT player{};
    PlayerUnit = &player;
    struct Slot {
        int kind, value;
    };
    struct Case {
        const char* what;
        int runningKind; // 0 none, -1 a full table
        int use;
        int consumed;
        // The slots the use should fill, in table order; empty means that the slots must not
        // change.
        std::vector<Slot> added;
        int message;
    } cases[] = {
        {"a drop booster for a day", 0, 12, 1, {{1, 50}}, 0},
        {"a pair adds both", 0, 24, 1, {{1, 20}, {2, 10}}, 0},
        {"a pair refused by its first item adds nothing", 1, 28, 0, {}, 57},
        {"a mana reducer pair", 0, 55, 1, {{6, 20}, {2, 20}}, 0},
        {"a warehouse page", 0, 143, 1, {{21, 0}}, 0},
        {"a full table keeps the item", -1, 13, 0, {}, 0},
        {"a use that only marks the item", 0, 9, 1, {}, 0},
        {"a number without an action", 0, 200, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // The running item takes slot 0, so whatever the use adds starts at slot 1.
        if (c.runningKind > 0) {
            ASSERT_EQ(PremiumItemWindow::AddTimedItem(c.runningKind, 60, 0, "", 5, 0), 1);
        }
        if (c.runningKind < 0) {
            for (TimedItemSlot& s : PremiumState.slots) {
                s.kind = 5;
                s.active = 1;
            }
        }
        PremiumItemWindow::useLock = 0;
        // Taken after the running items are in place, so a refused use is compared with the table
        // as it found it.
        const sPREMIUM_STATE before = PremiumState;
        EXPECT_EQ(PremiumItemWindow::UseItem(c.use), c.consumed) << c.what;
        EXPECT_EQ(PremiumItemWindow::consumeFlag, c.consumed) << c.what;
        // The lock starts with a consumed use, including one that adds no timed item.
        EXPECT_EQ(PremiumItemWindow::useLock, c.consumed ? PREMIUM_USE_LOCK_STEPS : 0) << c.what;
        EXPECT_EQ(OpenMessage(), c.message) << c.what;
        const int first = c.runningKind > 0 ? 1 : 0;
        for (size_t i = 0; i < c.added.size(); ++i) {
            const TimedItemSlot& s = PremiumState.slots[first + i];
            EXPECT_EQ(s.kind, c.added[i].kind) << c.what;
            EXPECT_EQ(s.value, c.added[i].value) << c.what;
        }
        // For the refused pair this shows that the second item is not added when the first one is
        // turned away.
        if (c.added.empty()) {
            EXPECT_EQ(std::memcmp(&before.slots, &PremiumState.slots, sizeof before.slots), 0) << c.what;
        }
    }
}

TEST_F(PremiumItemsTest, TheUseLockRunsOutAfter210Steps) {
    ASSERT_EQ(PremiumItemWindow::UseItem(12), 1);
    // Each step takes one off the lock, so one step fewer than the full count leaves it at 1.
    for (int step = 1; step < PREMIUM_USE_LOCK_STEPS; ++step)
        PremiumItemWindow::Main();
    EXPECT_EQ(PremiumItemWindow::useLock, 1);
    // The booster from the first use is still running and refuses this one. The lock must keep its
    // 1 and not start over.
    EXPECT_EQ(PremiumItemWindow::UseItem(12), 0) << "a second drop booster is refused";
    EXPECT_EQ(PremiumItemWindow::useLock, 1) << "a refused use starts no lock";
    PremiumItemWindow::Main();
    EXPECT_EQ(PremiumItemWindow::useLock, 0);
    // A further step at 0 must not take the lock below zero.
    PremiumItemWindow::Main();
    EXPECT_EQ(PremiumItemWindow::useLock, 0);
}

TEST_F(PremiumItemsTest, APetItemSetsThePlayersPetType) {
    smUNIT player{};
    PlayerUnit = &player;
    ASSERT_EQ(PremiumItemWindow::UseItem(102), 1);
    // The pet type is a property of the player, separate from the slot's kind: use 102 gives type
    // 2 and kind 11.
    EXPECT_EQ(player.smCharInfo.premiumAttack, 2);
    EXPECT_EQ(PremiumState.slots[0].kind, 11);
    EXPECT_STREQ(PremiumState.slots[0].name, "Mutu (Mute)");
    EXPECT_EQ(PremiumState.slots[0].time[1], START + 2592000);
}

// Every timed use number: the kind, value and length of the item it adds and, for a pair, the
// second item with the same length.
TEST_F(PremiumItemsTest, EveryTimedUseAddsItsItemsForTheirTime) {
    // Lengths in seconds: one hour, three hours, a day, a week and thirty days.
    constexpr int H = 3600, H3 = 10800, D = 86400, W = 604800, M = 2592000;
    // A pairKind of 0 means that the use adds a single item.
    struct Row {
        int use, kind, value, seconds, pairKind, pairValue;
    } const rows[] = {
        {12, 1, 50, D, 0, 0},    {14, 1, 50, W, 0, 0},    {121, 1, 50, H, 0, 0},   {13, 2, 30, D, 0, 0},
        {15, 2, 30, W, 0, 0},    {123, 2, 50, H, 0, 0},   {46, 2, 50, D, 0, 0},    {47, 2, 50, W, 0, 0},
        {80, 2, 100, D, 0, 0},   {81, 2, 100, W, 0, 0},   {87, 2, 100, M, 0, 0},   {107, 2, 100, H, 0, 0},
        {19, 3, 0, H3, 0, 0},    {20, 3, 0, D, 0, 0},     {124, 3, 0, H, 0, 0},    {137, 3, 0, W, 0, 0},
        {21, 4, 0, H3, 0, 0},    {22, 4, 0, D, 0, 0},     {125, 4, 0, H, 0, 0},    {136, 4, 0, W, 0, 0},
        {24, 1, 20, H3, 2, 10},  {25, 1, 20, D, 2, 10},   {26, 1, 20, W, 2, 10},   {27, 1, 20, M, 2, 10},
        {28, 1, 30, H3, 2, 20},  {29, 1, 30, D, 2, 20},   {30, 1, 30, W, 2, 20},   {31, 1, 30, M, 2, 20},
        {32, 1, 40, H3, 2, 30},  {33, 1, 40, D, 2, 30},   {34, 1, 40, W, 2, 30},   {35, 1, 40, M, 2, 30},
        {66, 1, 50, H3, 2, 40},  {67, 1, 50, D, 2, 40},   {68, 1, 50, W, 2, 40},   {48, 5, 300, W, 0, 0},
        {49, 5, 300, M, 0, 0},   {64, 5, 500, W, 0, 0},   {65, 5, 500, M, 0, 0},   {50, 6, 30, D, 0, 0},
        {51, 6, 30, W, 0, 0},    {126, 6, 30, H, 0, 0},   {52, 6, 10, H3, 2, 10},  {53, 6, 10, D, 2, 10},
        {54, 6, 10, W, 2, 10},   {55, 6, 20, H3, 2, 20},  {56, 6, 20, D, 2, 20},   {57, 6, 20, W, 2, 20},
        {58, 6, 30, H3, 2, 30},  {59, 6, 30, D, 2, 30},   {60, 6, 30, W, 2, 30},   {61, 6, 40, H3, 2, 40},
        {62, 6, 40, D, 2, 40},   {63, 6, 40, W, 2, 40},   {69, 7, 30, D, 0, 0},    {70, 7, 30, W, 0, 0},
        {71, 7, 30, H3, 0, 0},   {88, 7, 30, M, 0, 0},    {108, 7, 30, H, 0, 0},   {99, 8, 30, M, 0, 0},
        {103, 8, 30, D, 0, 0},   {109, 8, 30, W, 0, 0},   {117, 8, 30, H, 0, 0},   {100, 9, 30, M, 0, 0},
        {104, 9, 30, D, 0, 0},   {110, 9, 30, W, 0, 0},   {118, 9, 30, H, 0, 0},   {101, 10, 30, M, 0, 0},
        {105, 10, 30, D, 0, 0},  {111, 10, 30, W, 0, 0},  {119, 10, 30, H, 0, 0},  {102, 11, 30, M, 0, 0},
        {106, 11, 30, D, 0, 0},  {112, 11, 30, W, 0, 0},  {120, 11, 30, H, 0, 0},  {127, 12, 0, H, 0, 0},
        {128, 12, 0, H3, 0, 0},  {129, 12, 0, D, 0, 0},   {132, 13, 30, D, 0, 0},  {133, 13, 30, W, 0, 0},
        {140, 18, 0, W, 0, 0},   {141, 19, 0, W, 0, 0},   {142, 20, 0, W, 0, 0},   {143, 21, 0, W, 0, 0},
        {144, 18, 0, M, 0, 0},   {145, 19, 0, M, 0, 0},   {146, 20, 0, M, 0, 0},   {147, 21, 0, M, 0, 0},
        {150, 14, 30, H3, 0, 0}, {151, 15, 30, H3, 0, 0}, {152, 16, 30, H3, 0, 0}, {153, 17, 30, H3, 0, 0},
    };
    // Indexed by kind. Entry 0 is a filler because kinds start at 1, and kinds 18 to 21 share a
    // name, so only the kind check tells them apart.
    const char* const names[] = {"",
                                 "Third Eyes",
                                 "EXP Increase Potion",
                                 "Vampiric Cuspid",
                                 "Mana Recharging Potion",
                                 "Might of awell",
                                 "Mana Reduce Potion",
                                 "Phoenix Pet",
                                 "Rion (Rion)",
                                 "Nepushisu (Nepsys)",
                                 "Io (Io)",
                                 "Mutu (Mute)",
                                 "Dracula's Cuspid",
                                 "Stamina Reduce potion",
                                 "Wing of Babel ( 1st )",
                                 "Wing of Babel ( 2st )",
                                 "Wing of Babel ( 3st )",
                                 "Wing of Babel ( 4st )",
                                 "WareHouse Page",
                                 "WareHouse Page",
                                 "WareHouse Page",
                                 "WareHouse Page"};
    smUNIT player{};
    PlayerUnit = &player;
    for (const Row& r : rows) {
        // Without a fresh table, items from earlier rows would refuse later ones and the new item
        // would not land in slot 0.
        SetUp();
        PremiumItemWindow::useLock = 0;
        EXPECT_EQ(PremiumItemWindow::UseItem(r.use), 1) << r.use;
        const TimedItemSlot& s = PremiumState.slots[0];
        EXPECT_EQ(s.kind, r.kind) << r.use;
        EXPECT_EQ(s.value, r.value) << r.use;
        // The clock does not move in this test, so the end is the start time plus the full length.
        EXPECT_EQ(s.time[1], START + r.seconds) << r.use;
        EXPECT_STREQ(s.name, names[r.kind]) << r.use;
        const TimedItemSlot& second = PremiumState.slots[1];
        // Checked for single items too, where the second slot has to stay free.
        EXPECT_EQ(second.active, r.pairKind ? 1 : 0) << r.use;
        if (r.pairKind) {
            EXPECT_EQ(second.kind, r.pairKind) << r.use;
            EXPECT_EQ(second.value, r.pairValue) << r.use;
            EXPECT_EQ(second.time[1], START + r.seconds) << r.use;
        }
    }
}

} // namespace
