// The running skills' timers: their count, the endings at death and in town, and the end action
// of each code with the number the server is told.
#include "skills/skill_links_fixture.h"

#include "interface/quest_progress.h"
#include "skills/skill_codes.h"
#include "support/quest_state_guard.h"
#include "world/field_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace skills_test {
namespace {

// Runs the running list through its timers, one UpdateRunningSkills call per step and 70 steps to
// a second. The tests put records in with Running or an adder, step, and ask the SkillWindow
// lookups what is left; then they read the state an ending touches, such as boosts, item states,
// the quest and the status colours. A record of n seconds still runs after 70 n steps and is gone
// one step later, hence the counts of 71. The last test also reads what the server was told.
void Steps(int n) {
    for (int i = 0; i < n; ++i)
        UpdateRunningSkills();
}

TEST_F(SkillTest, ARecordEndsInTheStepAfterItsDuration) {
    // The reference stays good after the end because the record is cleared in its own slot.
    SkillRecord& r = Running(0x01020002, 2);
    Steps(140);
    EXPECT_EQ(r.nElapsedSteps, 140);
    EXPECT_EQ(SkillWindow::IsSkillRunning(0x01020002), 0x01020002u);
    Steps(1);
    EXPECT_EQ(SkillWindow::IsSkillRunning(0x01020002), 0u);
    EXPECT_EQ(r.dwCode, 0u) << "cleared whole";
}

TEST_F(SkillTest, HeldCodesNeverCountDown) {
    for (uint32_t code : {0x09010003u, 0x09010004u, 0x09010005u, 0x09010006u, 0x09010010u, 0x0f010001u,
                          0x0f010002u, 0x0f010003u}) {
        // One second is 70 steps, so 500 steps would end these many times over if they counted.
        // They start at 30, short of their end, because a held record already past it does end.
        SkillRecord& r = Running(code, 1);
        r.nElapsedSteps = 30;
    }
    // The control: a code of the same family that does count, so a list that stands still
    // altogether cannot pass.
    SkillRecord& counting = Running(0x09010007, 100);
    Steps(500);
    for (const SkillRecord& r : RunningSkillList)
        if (r.nInUse && &r != &counting) {
            EXPECT_EQ(r.nElapsedSteps, 30) << std::hex << r.dwCode;
        }
    EXPECT_EQ(counting.nElapsedSteps, 500);
}

TEST_F(SkillTest, DeathEndsTheClassSkillsButKeepsBoostersOrbsQuestsAndCrowns) {
    const std::vector<uint32_t> kept = {0x09010001, 0x09010002, 0x09010003, 0x09010007, 0x09010010,
                                        0x09080002, 0x09080003, 0x09010020, 0x09010030, 0x09010040,
                                        0x09010050, 0x09010060, 0x09010070, 0x0f010001, 0x0f010020};
    for (uint32_t code : kept)
        Running(code, 1000);
    const std::vector<uint32_t> ended = {0x01020002, 0x05020001, 0x09020001, 0x09080001};
    for (uint32_t code : ended)
        Running(code, 1000);
    // With 1000 seconds each, no record can run out by itself in the one step that follows; only
    // the death can end them.
    Info().life = 0;
    Steps(1);
    for (uint32_t code : kept)
        EXPECT_EQ(SkillWindow::IsSkillRunning(code), code) << std::hex << code;
    for (uint32_t code : ended)
        EXPECT_EQ(SkillWindow::IsSkillRunning(code), 0u) << std::hex << code;
}

TEST_F(SkillTest, ATownEndsMostSkillsButNotThePartyBlessings) {
    for (uint32_t code : {0x05010002u, 0x05020001u, 0x05020004u, 0x05100004u, 0x09010008u})
        Running(code, 1000);
    ASSERT_EQ(SkillWindow::AddVirtualLife(1000, 2), 1);
    // Checked while the boost runs, so that the 0 after the step shows it was ended.
    ASSERT_NE(TimedBoosts[BOOST_VIRTUAL_LIFE].durationSec, 0);
    SetField(FIELD_TYPE_TOWN, 1);
    Steps(1);
    EXPECT_EQ(SkillWindow::IsSkillRunning(0x05010002), 0u) << "Holy Body";
    EXPECT_EQ(SkillWindow::IsSkillRunning(SKILL_VIRTUAL_LIFE), 0u);
    EXPECT_EQ(TimedBoosts[BOOST_VIRTUAL_LIFE].durationSec, 0) << "its boost ends with it";
    for (uint32_t code : {0x05020001u, 0x05020004u, 0x05100004u, 0x09010008u})
        EXPECT_EQ(SkillWindow::IsSkillRunning(code), code) << std::hex << code;
}

TEST_F(SkillTest, TheItemRecordsClearThePlayersItemStates) {
    for (int i = 0; i < 4; ++i)
        PlayerSkillState.itemStates[i] = 1;
    // Each code owns one state: 0x09010040 clears entry 0 and 0x09010060 entry 2; the neighbours
    // must stay 1.
    Running(0x09010040, 1);
    Running(0x09010060, 1);
    Steps(71);
    EXPECT_EQ(PlayerSkillState.itemStates[0], 0) << "Snake";
    EXPECT_EQ(PlayerSkillState.itemStates[1], 1);
    EXPECT_EQ(PlayerSkillState.itemStates[2], 0) << "Multi";
    EXPECT_EQ(PlayerSkillState.itemStates[3], 1);
}

TEST_F(SkillTest, ATimedQuestRunningOutStepsTheHuntBackAndSaysSo) {
    testing_support::QuestStateGuard quests;
    QuestChangeJob4 = {16, 0, 20, 3, 12, 50, 100, 4000};
    // One second, so step 71 ends the record and sets the quest back.
    ASSERT_EQ(StartQuestTimerIcon(0x09010002, 1, 0), 1);
    Steps(71);
    EXPECT_EQ(SkillWindow::IsSkillRunning(0x09010002), 0u);
    EXPECT_EQ(MessageRows[55].open, 1);
    EXPECT_EQ(QuestChangeJob4.state, 2);
    EXPECT_EQ(QuestChangeJob4.kills, 0);
    EXPECT_EQ(QuestChangeJob4.killsNeeded, 0);
    EXPECT_EQ(QuestChangeJob4.target, 0);
    // The or of the two is 0 only when both are.
    EXPECT_EQ(QuestChangeJob4.timerUsed | QuestChangeJob4.timerTotal, 0);
    EXPECT_EQ(QuestChangeJob4.id, 16) << "the quest itself goes on";
}

// A fixture of its own, since googletest wants one fixture class for all tests of a suite.
class RunningSkillTimersLinksTest : public SkillLinksTest {};

TEST_F(RunningSkillTimersLinksTest, EachCodeEndsWithItsActionAndNumber) {
    struct Case {
        uint32_t code;
        int number; // 0: nothing is told
        int colour; // the StatusValueColour entry cleared, -1 none
    };
    const Case cases[] = {
        {0x01010001, 0, -1},         {0x01010003, 0, 3},   {0x01020002, 0, -1},  {0x01020003, 0, -1},
        {0x01100002, 0, -1},         {0x02040003, 0, -1},  {0x05040002, 0, -1},  {0x09010004, 0, -1},
        {0x09010005, 0, -1},         {0x10040003, 0, -1},  {0x01040004, 0, 2},   {0x01080002, 0, 3},
        {0x05020004, 0, 2},          {0x02040001, 0, 0},   {0x06020001, 0, 0},   {0x01040001, 58, 2},
        {0x01100004, 93, -1},        {0x02100004, 93, 3},  {0x07100004, 93, -1}, {0x03100003, 92, -1},
        {SKILL_THIRD_ANIMA, 93, -1}, {0x10040004, 61, -1}, {0x50020004, 45, -1}, {0x50040001, 58, -1},
        {0x50080003, 76, -1},        {0x05020001, 0, -1},
    };
    // A javelin: every weapon term of the stat recomputation holds, so it reports nothing here.
    Wear(1, 0x01080100);
    // Messages told so far; it is also the index of the next one in Ended, since the log is not
    // emptied between cases.
    int told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        // 5 stands for untouched, so a cleared entry shows as 0 and any other write shows too.
        for (int32_t& colour : StatusValueColour)
            colour = 5;
        PlayerSkillState.thirdAnimaMark = 1;
        PlayerSkillState.shadowValue = 9;
        // Past its end already: the held codes end too once their time is over.
        Running(c.code, 1, 7).nElapsedSteps = 71;
        Steps(1);
        EXPECT_EQ(SkillWindow::IsSkillRunning(c.code), 0u);
        for (int i = 0; i < STATUS_VALUE_COLOURS; ++i)
            EXPECT_EQ(StatusValueColour[i], i == c.colour ? 0 : 5) << "colour " << i;
        if (c.code == SKILL_THIRD_ANIMA) {
            EXPECT_EQ(PlayerSkillState.thirdAnimaMark, 0);
        }
        EXPECT_EQ(PlayerSkillState.shadowValue, c.code == 0x10040004 ? 0 : 9);
        if (c.number) {
            // The pair is the code's number and the record's level, the 7 given to Running.
            EXPECT_EQ(Ended(told, told + 1), (std::vector<std::pair<int, int>>{{c.number, 7}}));
            ++told;
        }
    }
    ASSERT_TRUE(Flushed());
    // A code listed with 0 that told something would push the count above told.
    EXPECT_EQ(PeerCount(MSG_ITEM_EFFECT), told) << "the others tell nothing";
}

} // namespace
} // namespace skills_test
