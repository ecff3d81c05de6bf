// The boosters bought as items and rebuilt from the character record, and the timed boosts they
// and the skills start.
#include "skills/skill_fixture.h"

#include "skills/skill_codes.h"
#include "world/field_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace skills_test {
namespace {

// The upper half of a full item code. Each case below gives only the lower 16 bits, which are
// OR-ed in for UseBooster; RestoreBooster is given the lower half by itself.
constexpr uint32_t BOOSTER_ITEM = 0x080A0000;

// Each case starts from cleared state, puts the listed skills in the running list, takes a
// snapshot and then uses one item. A refusal has to leave both the boosts and the running list
// byte for byte the same, open a message and clear the consume flag.
TEST_F(SkillTest, TheBoosterRefusalsLeaveEverythingAsItWas) {
    struct Case {
        const char* what;
        std::vector<uint32_t> running;
        uint16_t item;
        bool full;
        // Used three ways: as the expected return value, as the expected consume flag, and
        // inverted as the expected state of the message row.
        int accepted;
    };
    // The blocking is not symmetric, so the order of the two boosters matters: mana running lets
    // stamina start, but stamina running alone refuses mana. Stamina together with mana does let
    // the life booster in, so one "stamina runs" test could not replace these cases.
    const Case cases[] = {
        {"life booster alone", {}, 0x1500, false, 1},
        {"the same booster runs", {SKILL_LIFE_BOOSTER}, 0x1600, false, 0},
        {"the mana booster alone does not block the stamina booster", {SKILL_MANA_BOOSTER}, 0x2b00, false, 1},
        {"the stamina booster alone blocks the mana booster", {SKILL_STAMINA_BOOSTER}, 0x1800, false, 0},
        {"the stamina booster alone blocks the life booster", {SKILL_STAMINA_BOOSTER}, 0x1500, false, 0},
        {"the stamina booster alone blocks the guard", {SKILL_STAMINA_BOOSTER}, 0x3400, false, 0},
        {"mana and stamina running together let the life booster in",
         {SKILL_MANA_BOOSTER, SKILL_STAMINA_BOOSTER},
         0x1500,
         false,
         1},
        {"the double booster blocks the others", {SKILL_BOTH_BOOSTER}, 0x1700, false, 0},
        {"the double booster itself", {SKILL_BOTH_BOOSTER}, 0x2e00, false, 0},
        {"the double booster with the mana booster running", {SKILL_MANA_BOOSTER}, 0x2e00, false, 1},
        {"the guard", {SKILL_LIFE_BOOSTER}, 0x3400, false, 1},
        {"a full running list refuses (a mend: the item was taken and its record dropped)",
         {},
         0x1500,
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is set up once per test, not once per case, so whatever the case before
        // started must be wiped here.
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        std::memset(TimedBoosts, 0, sizeof TimedBoosts);
        std::memset(static_cast<void*>(MessageRows), 0, sizeof MessageRows);
        // The guard's end time lives outside the three arrays, so clearing them does not reset it.
        PlayerSkillState.guardEnd = 0;
        for (uint32_t code : c.running)
            Running(code, 1000);
        if (c.full) FillRunningList();
        // The entries are listed by hand: if TIMED_BOOST_SLOTS grows, the new slot must be added
        // here, or the snapshot holds an empty value for it.
        const TimedStatBoost boostsBefore[TIMED_BOOST_SLOTS] = {
            TimedBoosts[0], TimedBoosts[1], TimedBoosts[2], TimedBoosts[3], TimedBoosts[4], TimedBoosts[5]};
        // Taken after the running skills and the filling are in place, so the comparison sees only
        // what UseBooster changed.
        std::vector<SkillRecord> listBefore(RunningSkillList, RunningSkillList + RUNNING_SKILL_SLOTS);
        // Preset to 1 so that a refusal has to clear it; starting from 0, a refusal that never
        // touched the flag would pass as well.
        PremiumItemWindow::consumeFlag = 1;
        EXPECT_EQ(SkillWindow::UseBooster(BOOSTER_ITEM | c.item), c.accepted);
        EXPECT_EQ(PremiumItemWindow::consumeFlag, c.accepted) << "the item is consumed only when it starts";
        EXPECT_EQ(MessageRows[57].open, c.accepted ? 0 : 1);
        if (!c.accepted) {
            EXPECT_EQ(std::memcmp(boostsBefore, TimedBoosts, sizeof TimedBoosts), 0);
            EXPECT_EQ(std::memcmp(listBefore.data(), RunningSkillList, sizeof RunningSkillList), 0);
        }
    }
}

// Follows a start through both places that record it: the boost slots, which hold the amount and
// the countdown, and the running list, which holds the full duration. The double booster has to
// fill two slots from one item.
TEST_F(SkillTest, AStartedBoosterSetsItsSlotsAndItsRunningRecord) {
    SetStats(1000, 800, 400);
    Info().level = 71;
    struct Case {
        uint16_t item;
        uint32_t code;
        int seconds;
        std::vector<int> slots;
    };
    const Case cases[] = {
        {0x1500, SKILL_LIFE_BOOSTER, 3600, {BOOST_LIFE}},
        {0x1900, SKILL_MANA_BOOSTER, 10800, {BOOST_MANA}},
        {0x2d00, SKILL_STAMINA_BOOSTER, 86400, {BOOST_STAMINA}},
        {0x2e00, SKILL_BOTH_BOOSTER, 10800, {BOOST_MANA, BOOST_STAMINA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.item);
        // Without this, the booster of the case before would still be running and could refuse
        // this one.
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        std::memset(TimedBoosts, 0, sizeof TimedBoosts);
        // The maxima as the last recomputation left them, which the shares are taken from.
        const smUNITINFO& info = Info();
        // Indexed by boost slot, so the order must match the BOOST_ constants. It is copied before
        // the booster starts.
        const int maximum[TIMED_BOOST_SLOTS] = {info.lifeMax,    info.lifeMax, info.manaMax,
                                                info.staminaMax, info.manaMax, 0};
        ASSERT_EQ(SkillWindow::UseBooster(BOOSTER_ITEM | c.item), 1);
        for (int slot : c.slots) {
            const TimedStatBoost& b = TimedBoosts[slot];
            EXPECT_EQ(b.percent, BOOSTER_PERCENT);
            // Multiplied before dividing, because the integer division would otherwise cut the
            // share to 0. At 15 percent, a maximum of 800 gives 120.
            EXPECT_EQ(b.amount, BOOSTER_PERCENT * maximum[slot] / 100);
            EXPECT_EQ(b.durationSec, c.seconds);
            EXPECT_EQ(b.elapsedSteps, 0);
            EXPECT_EQ(b.playerLevel, 71);
        }
        // FindRunningSkill answers the position plus one and keeps 0 for "not found", hence the
        // slot - 1 below.
        const int slot = SkillWindow::FindRunningSkill(c.code);
        ASSERT_NE(slot, 0);
        EXPECT_EQ(RunningSkillList[slot - 1].nDurationSec, c.seconds);
    }
    std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
    ASSERT_EQ(SkillWindow::UseBooster(BOOSTER_ITEM | 0x3400), 1);
    // The guard keeps an absolute end on the game clock in milliseconds, not a step count: three
    // hours are 10,800,000.
    EXPECT_EQ(PlayerSkillState.guardEnd, GameClock + 10800u * 1000u);
    EXPECT_NE(SkillWindow::FindRunningSkill(SKILL_GUARD), 0);
}

// Separates a silent refusal in a town, which leaves the consume flag alone, from items that
// UseBooster does not start anywhere.
TEST_F(SkillTest, BoostersAreNotUsedInTownsNorByUnknownItems) {
    PremiumItemWindow::consumeFlag = 1;
    SetField(FIELD_TYPE_TOWN, 1);
    EXPECT_EQ(SkillWindow::UseBooster(BOOSTER_ITEM | 0x1500), 0);
    EXPECT_EQ(MessageRows[57].open, 0);
    EXPECT_EQ(PremiumItemWindow::consumeFlag, 1) << "the town test comes before any answer";
    // Leaves the town; otherwise the next two refusals would come from the town test and prove
    // nothing about the items.
    SetField(0, 7);
    EXPECT_EQ(SkillWindow::UseBooster(BOOSTER_ITEM | 0x3300), 0) << "the Snake record is not started by use";
    EXPECT_EQ(SkillWindow::UseBooster(BOOSTER_ITEM | 0x4400), 0);
    // Looks back over all three calls: none of them may have put a record in the first slot.
    EXPECT_EQ(RunningSkillList[0].nInUse, 0);
}

// The return value is 1 even on a refusal or for a foreign item, so a caller cannot learn from it
// whether the booster started. The boost slot, the consume flag and the message row tell that.
TEST_F(SkillTest, TheSkillDelayBoosterAlwaysAnswersOne) {
    struct Case {
        const char* what;
        // These lower halves have their own meaning under this item group: 0x2e00 is the five
        // minute booster here, but the double booster among the other items.
        uint16_t item;
        bool running, full;
        int started;
        int seconds;
    };
    const Case cases[] = {
        {"five minutes", 0x2e00, false, false, 1, 300},
        {"three hours", 0x2f00, false, false, 1, 10800},
        {"a day", 0x3000, false, false, 1, 86400},
        {"one runs", 0x2f00, true, false, 0, 0},
        {"a full list refuses (a mend)", 0x3000, false, true, 0, 0},
        {"another item", 0x3100, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        std::memset(TimedBoosts, 0, sizeof TimedBoosts);
        std::memset(static_cast<void*>(MessageRows), 0, sizeof MessageRows);
        // Adds only the running record, not the boost, so the slot's amount is still expected to
        // be 0 in that case.
        if (c.running) Running(SKILL_DELAY_BOOSTER, 50);
        if (c.full) FillRunningList();
        PremiumItemWindow::consumeFlag = 1;
        EXPECT_EQ(UseSkillDelayBooster(0x080B0000 | c.item), 1);
        const TimedStatBoost& slot = TimedBoosts[BOOST_SKILL_DELAY];
        // This slot's amount carries a flag and not a share of a maximum.
        EXPECT_EQ(slot.amount, c.started ? SKILL_DELAY_FLAG : 0);
        EXPECT_EQ(slot.durationSec, c.seconds);
        if (c.item != 0x3100) {
            EXPECT_EQ(PremiumItemWindow::consumeFlag, c.started);
            EXPECT_EQ(MessageRows[57].open, c.started ? 0 : 1);
        }
        if (c.started) {
            const int found = SkillWindow::FindRunningSkill(SKILL_DELAY_BOOSTER);
            ASSERT_NE(found, 0);
            EXPECT_EQ(RunningSkillList[found - 1].nDurationSec, c.seconds);
        }
    }
}

// A restore splits the time: the running record keeps the full duration with the used part as
// elapsed steps, while the boost gets only the seconds left.
TEST_F(SkillTest, ARestoredBoosterRunsOnWithTheTimeItHadLeft) {
    SetStats(1000, 800, 400);
    ASSERT_EQ(SkillWindow::RestoreBooster(0x1800, 600), 1);
    const SkillRecord& r = RunningSkillList[SkillWindow::FindRunningSkill(SKILL_MANA_BOOSTER) - 1];
    EXPECT_EQ(r.nDurationSec, 3600);
    // There are 70 steps to a second, so 3000 used seconds become 210,000 elapsed steps.
    EXPECT_EQ(r.nElapsedSteps, (3600 - 600) * 70);
    EXPECT_EQ(TimedBoosts[BOOST_MANA].durationSec, 600);
    // 15 percent of the 800 maximum mana.
    EXPECT_EQ(TimedBoosts[BOOST_MANA].amount, 120);
    EXPECT_EQ(PremiumItemWindow::consumeFlag, 0);
    ASSERT_EQ(SkillWindow::RestoreBooster(0x3300, 100), 1) << "the Snake record is rebuilt";
    EXPECT_NE(SkillWindow::FindRunningSkill(SKILL_SNAKE), 0);
    ASSERT_EQ(SkillWindow::RestoreSkillDelayBooster(0x2f00, 60), 1);
    EXPECT_EQ(TimedBoosts[BOOST_SKILL_DELAY].amount, SKILL_DELAY_FLAG);
    EXPECT_EQ(TimedBoosts[BOOST_SKILL_DELAY].durationSec, 60);
    EXPECT_EQ(RunningSkillList[SkillWindow::FindRunningSkill(SKILL_DELAY_BOOSTER) - 1].nElapsedSteps,
              (10800 - 60) * 70);
    // Each restore function knows only its own items: 0x1500 is the life booster for
    // RestoreBooster but is refused by the skill delay one.
    EXPECT_EQ(SkillWindow::RestoreBooster(0x4400, 60), 0);
    EXPECT_EQ(SkillWindow::RestoreSkillDelayBooster(0x1500, 60), 0);
}

// Two seconds at 70 steps each are 140 steps: after 139 the boost still stands, and the next call
// clears both its amount and its duration.
TEST_F(SkillTest, BoostsCountDownAndEndAtTheirTime) {
    SetStats(1000, 800, 400);
    SkillWindow::RestoreBooster(0x1500, 2); // life booster, 2 seconds left
    ASSERT_EQ(TimedBoosts[BOOST_LIFE].amount, 150);
    for (int i = 0; i < 139; ++i)
        RunTimedBoosts();
    EXPECT_EQ(TimedBoosts[BOOST_LIFE].elapsedSteps, 139);
    RunTimedBoosts();
    EXPECT_EQ(TimedBoosts[BOOST_LIFE].amount, 0);
    EXPECT_EQ(TimedBoosts[BOOST_LIFE].durationSec, 0);
}

// The virtual life amount is worked out again on each step from the current maximum: 20 percent of
// 1000 is 200, of 1500 is 300. A running life booster freezes it.
TEST_F(SkillTest, VirtualLifeFollowsTheMaximumLifeWhileNoLifeBoosterRuns) {
    SetStats(1000, 800, 400);
    ASSERT_EQ(SkillWindow::AddVirtualLife(100, 5), 1); // 20 %
    EXPECT_EQ(TimedBoosts[BOOST_VIRTUAL_LIFE].amount, 200);
    Info().lifeMax = 1500;
    RunTimedBoosts();
    EXPECT_EQ(TimedBoosts[BOOST_VIRTUAL_LIFE].amount, 300);
    SkillWindow::UseBooster(BOOSTER_ITEM | 0x1500);
    // Without the life booster this maximum would raise the amount to 400.
    Info().lifeMax = 2000;
    RunTimedBoosts();
    EXPECT_EQ(TimedBoosts[BOOST_VIRTUAL_LIFE].amount, 300) << "kept while the life booster runs";
}

} // namespace
} // namespace skills_test
