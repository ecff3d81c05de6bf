// The level-40 hunting quests, the level-100 reward choice and the daily repeat quests.

#include "box_fixture.h"

#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "net/chat_log.h"
#include "support/guards.h"
#include "support/quest_state_guard.h"

#include <cstring>
#include <string>

namespace interface_test {
namespace {

class QuestWindowTest : public BoxFixture {
  protected:
    void SetUp() override {
        BoxFixture::SetUp();
        saved.Keep(ChatLogRing);
        Player(30, 1000);
    }
    static std::string Shown() { return LastQuestText.file; }
};

TEST_F(QuestWindowTest, ALevel40PlayerLosesTheRunningHuntingQuest) {
    info.level = 40;
    QuestWindow::level40[3] = {35, 0, 44, 2, 1, 5, 0, 0};
    StartGroupTimerIcon();
    InventoryWindow::page1[0].inUse = 1;
    InventoryWindow::page1[0].info.code = 0x07010F00;
    EXPECT_EQ(TalkLevel40QuestNpc(0, 0, 0), 1);
    EXPECT_EQ(QuestWindow::level40[3].id, 0);
    EXPECT_EQ(InventoryWindow::CountItems(0x07010F00, 0), 0);
    EXPECT_EQ(SkillWindow::FindRunningSkill(QUEST_TIMER_GROUP), 0);
    EXPECT_EQ(Shown(), "image\\Dovarada\\Quest\\haQuestLevel_Over.sin");
    EXPECT_EQ(LastQuestText.kind, 39);
}

TEST_F(QuestWindowTest, TheHuntStartsWithTheTargetOfThePlayersRace) {
    struct Case {
        int classCode;
        int32_t doneBits;
        int quest, target;
        int16_t kills;
    } cases[] = {{1, 0x1, 33, 41, 5}, {6, 0x1, 33, 42, 5},  {2, 0x7, 35, 44, 5},
                 {7, 0x7, 35, 43, 5}, {3, 0xF, 36, 46, 10}, {8, 0x1F, 37, 47, 10}};
    for (const Case& c : cases) {
        ClearQuestRecords();
        info.classCode = c.classCode;
        testing_support::ScopedValue<int32_t> done(QuestRewardFlags2, c.doneBits);
        QuestStateRecord& r = QuestWindow::level40[c.quest - 32];
        r = {c.quest, 0, 0, 1, 0, 0, 0, 0};
        TalkLevel40QuestNpc(0, 0, 0);
        EXPECT_EQ(r.state, 2) << c.quest;
        EXPECT_EQ(r.target, c.target) << c.quest << " class " << c.classCode;
        EXPECT_EQ(r.killsNeeded, c.kills) << c.quest;
    }
}

TEST_F(QuestWindowTest, RepeatQuestChoiceFollowsLevelAndRace) {
    struct Case {
        int classCode, level, quest;
    } cases[] = {{1, 7, 0},    {1, 8, 60},   {6, 12, 61},  {1, 16, 62}, {6, 30, 63},  {1, 31, 64},
                 {1, 40, 65},  {1, 55, 66},  {1, 69, 67},  {1, 80, 69}, {1, 100, 72}, {1, 101, 73},
                 {1, 110, 77}, {1, 119, 78}, {1, 120, 79}, {1, 150, 79}};
    for (const Case& c : cases)
        EXPECT_EQ(ChooseRepeatQuest(c.classCode, c.level), c.quest) << c.level;
    RepeatQuestData.record.quest = 70;
    EXPECT_EQ(ChooseRepeatQuest(1, 12), 70); // a chosen number is kept
}

TEST_F(QuestWindowTest, EachGiverServesItsOwnBand) {
    struct Case {
        int npc, classCode, level, quest; // 0: refused
    } cases[] = {{2001, 6, 12, 61}, {2000, 6, 12, 0}, {2000, 1, 12, 60}, {2001, 1, 12, 0},
                 {2002, 1, 31, 64}, {2000, 1, 31, 0}, {2001, 6, 31, 0},  {2002, 1, 30, 0}};
    for (const Case& c : cases) {
        ClearQuestRecords();
        LastQuestText = {};
        TalkRepeatQuestNpc(c.npc, c.level, c.classCode);
        EXPECT_EQ(RepeatQuestData.record.quest, c.quest) << c.npc << " level " << c.level;
        if (c.quest) {
            EXPECT_EQ(LastQuestText.kind, c.quest);
        }
    }
}

TEST_F(QuestWindowTest, AGiverAlreadyUsedTodayRefuses) {
    RepeatQuestData.record.doneFlag = 1;
    EXPECT_EQ(CanStartRepeatQuest(2002), 0);
    EXPECT_TRUE(MessageRows[93].open);
    EXPECT_EQ(CanStartRepeatQuest(2005), 1); // the special giver keeps its own flag
}

TEST_F(QuestWindowTest, RepeatKillsCountPerTargetUntilAllNeedsAreMet) {
    RepeatQuestData.record.quest = 75;
    StartRepeatQuest();
    ASSERT_EQ(RepeatQuestData.record.state, 1);
    EXPECT_NE(SkillWindow::FindRunningSkill(QUEST_TIMER_REPEAT), 0);
    auto& t = RepeatQuestData.record.targets;
    EXPECT_EQ(t[0].need, 20);
    EXPECT_EQ(t[2].need, 15);
    for (int i = 0; i < 25; ++i) {
        OnRepeatQuestKill(70);
        OnRepeatQuestKill(71);
        OnRepeatQuestKill(73); // a fourth number belongs to the next quest
    }
    EXPECT_EQ(t[0].count, 20); // stops at its need
    EXPECT_EQ(t[1].count, 20);
    EXPECT_EQ(RepeatQuestData.record.state, 1); // the third target is still open
    for (int i = 0; i < 15; ++i)
        OnRepeatQuestKill(72);
    EXPECT_EQ(RepeatQuestData.record.state, 2);
}

TEST_F(QuestWindowTest, RepeatKillNumbersPastTheNameTableAreCounted) {
    RepeatQuestData.record.quest = 79;
    StartRepeatQuest();
    OnQuestMonsterKilled(95);
    EXPECT_EQ(RepeatQuestData.record.targets[2].count, 1);
    EXPECT_EQ(RepeatKillNumber(3), 0);
}

TEST_F(QuestWindowTest, RepeatTextsPickTheirPathRow) {
    struct Case {
        int quest, npc, state;
        const char* file;
    } cases[] = {{60, 2000, 0, "RepeatQuest_Start_S.sin"}, {61, 2001, 1, "RepeatQuest_Pass_J.sin"},
                 {62, 2000, 2, "RepeatQuest_End_SJ.sin"},  {64, 2002, 0, "RepeatQuest_Start_S.sin"},
                 {65, 2002, 1, "RepeatQuest_Pass_J.sin"},  {68, 2002, 2, "RepeatQuest_End_O.sin"},
                 {79, 2002, 0, "RepeatQuest_Start_O.sin"}};
    for (const Case& c : cases) {
        RepeatQuestData.record.state = c.state;
        LastQuestText = {};
        ShowRepeatQuestText(c.quest, c.npc);
        EXPECT_EQ(Shown(), std::string("image\\Dovarada\\Quest\\") + c.file) << c.quest;
    }
    LastQuestText = {};
    EXPECT_EQ(ShowRepeatQuestText(60, 2002), 0);
    EXPECT_EQ(Shown(), "");
}

TEST_F(QuestWindowTest, TheRewardChoiceStaysWithinOneToTen) {
    pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "HelpBoxWindow", "QuestWindow"});
    QuestWindow::quest40 = {40, 0, 0, 13, 0, 0, 0, 0};
    QuestWindowState.choice = 1;
    for (int i = 0; i < 15; ++i)
        pointer.Click(340, 370);
    EXPECT_EQ(QuestWindowState.choice, 10);
    for (int i = 0; i < 15; ++i)
        pointer.Click(110, 370);
    EXPECT_EQ(QuestWindowState.choice, 1);
    QuestWindowState.shown = 1;
    pointer.Click(340, 370);
    EXPECT_EQ(Shown(), "image\\Dovarada\\Quest\\haQuestFuryItem2.sin");
    QuestWindow::quest40.state = 12;
    pointer.Click(340, 370);
    EXPECT_EQ(QuestWindowState.choice, 2); // only in the choice step
}

TEST_F(QuestWindowTest, TheFirstLevel106QuestShowsBeforeAnyOfItsFlags) {
    info.level = 106;
    struct Case {
        int32_t flags;
        int stateBefore, stateAfter;
        const char* file;
    } cases[] = {
        {0, 0, 0, "106LVQuest_1_Start.sin"},
        {0, 1, 1, "106LVQuest_1_Path.sin"},
        {0x08, 0, 3, "106LVQuest_2_Start.sin"},
        {0x18, 0, 6, "106LVQuest_3_Start.sin"},
    };
    for (const Case& c : cases) {
        testing_support::ScopedValue<int32_t> flags(QuestRewardFlags2, c.flags);
        QuestWindow::quest106 = {256, 0, 0, c.stateBefore, 0, 0, 0, 0};
        LastQuestText = {};
        TalkQuest106Npc(1012);
        EXPECT_EQ(QuestWindow::quest106.state, c.stateAfter) << c.file;
        EXPECT_EQ(Shown(), std::string("image\\Dovarada\\Quest\\") + c.file);
    }
}

TEST_F(QuestWindowTest, TheLevel100FightIsWonOnlyInItsFightSteps) {
    for (int state : {4, 9, 11, 2, 13}) {
        QuestWindow::quest40 = {40, 0, 0, state, 0, 0, 0, 0};
        QuestWindowState.victory = 0;
        QuestWindow::SetLevelQuest(1);
        EXPECT_EQ(QuestWindowState.victory, state == 4 || state == 9 || state == 11) << state;
    }
}

TEST_F(QuestWindowTest, RepeatRecordRoundTripsThroughTheSave) {
    RepeatQuestData.record.quest = 66;
    StartRepeatQuest();
    OnRepeatQuestKill(58);
    sQUEST_PROGRESS out = {};
    ASSERT_EQ(GetActiveQuest(&out), 66);
    const sREPEAT_QUEST_RECORD before = RepeatQuestData.record;
    ClearQuestRecords();
    std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
    RestoreQuest(66, &out);
    EXPECT_EQ(std::memcmp(&RepeatQuestData.record, &before, sizeof before), 0);
    EXPECT_NE(SkillWindow::FindRunningSkill(QUEST_TIMER_REPEAT), 0);
}

} // namespace
} // namespace interface_test

namespace interface_test {
namespace {

TEST_F(QuestWindowTest, TheDailyQuestsButtonAsksAndItsYesStartsTheChosenQuest) {
    RepeatQuestData.record.quest = 68;
    EXPECT_EQ(RunQuestDialogStep(68), 1);
    EXPECT_EQ(RepeatQuestRunning(), 0) << "only asked";
    ASSERT_EQ(ConfirmBoxes[67].open, 1);
    EXPECT_STREQ(ConfirmBoxes[67].callerText, "Daily Quest");
    MessageBoxWindow::OnConfirmYes(67);
    EXPECT_EQ(RepeatQuestRunning(), 1);
    EXPECT_EQ(RepeatQuestData.record.targets[0].need, 40);
}

} // namespace
} // namespace interface_test
