// The level-40 hunting quests, the level-100 reward choice and the daily repeat quests.

#include "box_fixture.h"

#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "net/chat_log.h"
#include "support/guards.h"
#include "support/quest_state_guard.h"
#include "world/play_state.h"

#include <cstring>
#include <string>

namespace interface_test {
namespace {

// Drives the quest talks, dialog steps, kill reports and pointer clicks, and checks what they
// leave in the shared quest state. A test puts a quest record, the done flags and the player's
// level and class in place, makes the call and reads the record's state, the message rows or the
// last quest text. Where leftovers of one case could pass for the result of the next, they are
// cleared first. The done flags choose the part a quest begins with, and the record's state
// carries it on from there. The dialog fixture further down adds carried items for the longer
// quests.
class QuestWindowTest : public BoxFixture {
  protected:
    void SetUp() override {
        BoxFixture::SetUp();
        saved.Keep(ChatLogRing);
        Player(30, 1000);
    }
    // Where a test empties LastQuestText before a call, an empty string here means that the call
    // told nothing.
    static std::string Shown() { return LastQuestText.file; }
};

// The talk itself ends the quest at level 40: it clears the record, takes the quest's item out of
// the bag, stops the timer and tells the closing text under kind 39.
TEST_F(QuestWindowTest, ALevel40PlayerLosesTheRunningHuntingQuest) {
    info.level = 40;
    // Quest 35 in state 2, with 1 of 5 kills on target 44. It sits at index 3 because the table
    // starts at quest 32.
    QuestWindow::level40[3] = {35, 0, 44, 2, 1, 5, 0, 0};
    // The timer and the item are put in place first; without them the zero checks below would pass
    // even if the talk cleaned up nothing.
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

// The low done bits say which hunt is next, one bit for each quest counted from 32: 0x7 means
// three are done, so 32 + 3 = 35 follows. The talk moves the record from state 1 to 2 and fills in
// the target and the kills, which start at 0 here.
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

// The rows try the level bands near their edges: 7 gives no quest, 8 gives 60, 100 gives 72 and
// 101 gives 73. Nothing is cleared between rows, so the choice must not store its result, or the
// 60 of the second row would be kept for the later ones.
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

// At level 12 the giver must match the class, 2000 for class 1 and 2001 for class 6. At 31 the
// quest belongs to 2002, which still refuses at 30. A refusal leaves the record's quest at 0.
TEST_F(QuestWindowTest, EachGiverServesItsOwnBand) {
    struct Case {
        int npc, classCode, level, quest; // 0: refused
    } cases[] = {{2001, 6, 12, 61}, {2000, 6, 12, 0}, {2000, 1, 12, 60}, {2001, 1, 12, 0},
                 {2002, 1, 31, 64}, {2000, 1, 31, 0}, {2001, 6, 31, 0},  {2002, 1, 30, 0}};
    for (const Case& c : cases) {
        // Needed before each talk: a quest number already in the record is kept, so the first
        // row's 61 would answer for the others.
        ClearQuestRecords();
        LastQuestText = {};
        TalkRepeatQuestNpc(c.npc, c.level, c.classCode);
        EXPECT_EQ(RepeatQuestData.record.quest, c.quest) << c.npc << " level " << c.level;
        if (c.quest) {
            EXPECT_EQ(LastQuestText.kind, c.quest);
        }
    }
}

// A level quest in state 1 is running in each row. Events 2002 and 1014 answer it with message 51,
// while 1001 and 2200 leave that row closed.
TEST_F(QuestWindowTest, OnlyTheGiversAskForAFreeQuestSlot) {
    struct Case {
        int event, message51;
    } cases[] = {{1001, 0}, {2200, 0}, {2002, 1}, {1014, 1}}; // 1014: the level-40 giver's own rule
    for (const Case& c : cases) {
        ResetMessageBoxTables();
        HelpBoxState = sHELP_BOX_STATE{};
        for (int i = 0; i < HELP_BOX_SLOTS; ++i)
            ClearHelpSlot(i);
        LevelQuests[0] = {5, 0, 0, 1, 0, 0, 0, 0};
        RunNpcEvent(c.event, 50, 1);
        EXPECT_EQ(MessageRows[51].open, c.message51) << c.event;
    }
}

// The level quests' givers by event code: 1001 and 1003 talk to class group A (classes 0 to 4, 9
// and 11), 1002 and 1004 to group B (5 to 8 and 10); 1003 names the level-55 quest and 1004 its
// second form.
TEST_F(QuestWindowTest, EachLevelQuestGiverTalksToItsClassGroup) {
    struct Case {
        int event, classCode, level;
        int32_t flags;     // the level quests done before
        const char* shown; // nullptr: no talk
    };
    // The rows set each giver's own classes against one or more of the other group. The level-55
    // rows carry flag 1 for an earlier quest, and 1007 stays silent with all six low flags set.
    const Case cases[] = {
        {1001, 1, 30, 0, "LevelQuest30start"},
        {1001, 9, 30, 0, "LevelQuest30start"},
        {1001, 11, 30, 0, "LevelQuest30start"},
        {1001, 5, 30, 0, nullptr},
        {1001, 10, 30, 0, nullptr},
        {1002, 5, 30, 0, "LevelQuest30start"},
        {1002, 10, 30, 0, "LevelQuest30start"},
        {1002, 4, 30, 0, nullptr},
        {1003, 0, 55, 1, "LevelQuest55start"},
        {1003, 8, 55, 1, nullptr},
        {1004, 8, 55, 1, "LevelQuest55-2start"},
        {1004, 3, 55, 1, nullptr},
        {1007, 1, 90, 0x3F, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << " class " << c.classCode);
        ClearQuestRecords();
        LastQuestText = {};
        info.classCode = c.classCode;
        info.level = c.level;
        testing_support::ScopedValue<int32_t> done(LevelQuestFlags, c.flags);
        RunNpcEvent(c.event, c.level, c.classCode);
        if (c.shown)
            EXPECT_NE(Shown().find(c.shown), std::string::npos) << Shown();
        else
            EXPECT_EQ(Shown(), "");
    }
}

// The done flag in the record stops giver 2002 and opens message row 93; giver 2005 returns 1 with
// the same record.
TEST_F(QuestWindowTest, AGiverAlreadyUsedTodayRefuses) {
    RepeatQuestData.record.doneFlag = 1;
    EXPECT_EQ(CanStartRepeatQuest(2002), 0);
    EXPECT_TRUE(MessageRows[93].open);
    EXPECT_EQ(CanStartRepeatQuest(2005), 1); // the special giver keeps its own flag
}

// Quest 75 needs 20, 20 and 15 kills of numbers 70, 71 and 72. The first loop fills two targets,
// with five kills too many for each, and leaves the third at 0, so the state stays 1. Fifteen
// kills of 72 then move it to 2.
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

// Every daily quest's needs as its start sets them and the kill numbers of its targets, each
// counted by its own kill and the quest done when all its needs are met.
TEST_F(QuestWindowTest, EveryRepeatQuestHasItsNeedsAndKillNumbers) {
    // A need of 0 marks an unused target, whose kill number is 0 too. Quest 62, for example, takes
    // 20 kills of 51 and 10 of 52, thirty in all, before its state goes from 1 to 2.
    struct Row {
        int quest;
        int needs[3], kills[3];
    } const rows[] = {
        {60, {30, 0, 0}, {50, 0, 0}},     {61, {30, 0, 0}, {50, 0, 0}},     {62, {20, 10, 0}, {51, 52, 0}},
        {63, {16, 10, 0}, {53, 54, 0}},   {64, {30, 30, 0}, {55, 56, 0}},   {65, {30, 20, 0}, {57, 3, 0}},
        {66, {20, 30, 0}, {58, 59, 0}},   {67, {30, 20, 0}, {21, 22, 0}},   {68, {40, 0, 0}, {60, 0, 0}},
        {69, {50, 0, 0}, {61, 0, 0}},     {70, {25, 30, 0}, {62, 14, 0}},   {71, {20, 30, 0}, {63, 64, 0}},
        {72, {10, 0, 0}, {65, 0, 0}},     {73, {30, 20, 0}, {66, 67, 0}},   {74, {20, 20, 0}, {68, 69, 0}},
        {75, {20, 20, 15}, {70, 71, 72}}, {76, {20, 20, 20}, {73, 74, 75}}, {77, {25, 25, 0}, {76, 77, 0}},
        {78, {20, 20, 20}, {90, 91, 92}}, {79, {20, 20, 10}, {93, 94, 95}},
    };
    for (const Row& row : rows) {
        RepeatQuestData.record = {};
        RepeatQuestData.record.quest = row.quest;
        StartRepeatQuest();
        ASSERT_EQ(RepeatQuestData.record.state, 1) << row.quest;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(RepeatQuestData.record.targets[i].need, row.needs[i]) << row.quest << " target " << i;
            EXPECT_EQ(RepeatKillNumber(i), row.kills[i]) << row.quest << " target " << i;
        }
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < row.needs[i]; ++k)
                OnRepeatQuestKill(row.kills[i]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(RepeatQuestData.record.targets[i].count, row.needs[i]) << row.quest << " target " << i;
        EXPECT_EQ(RepeatQuestData.record.state, 2) << row.quest;
    }
}

// Goes in through OnQuestMonsterKilled and expects the kill to reach the repeat record: 95 is the
// third target of quest 79. Targets are numbered 0 to 2, so asking for number 3 gives 0.
TEST_F(QuestWindowTest, RepeatKillNumbersPastTheNameTableAreCounted) {
    RepeatQuestData.record.quest = 79;
    StartRepeatQuest();
    OnQuestMonsterKilled(95);
    EXPECT_EQ(RepeatQuestData.record.targets[2].count, 1);
    EXPECT_EQ(RepeatKillNumber(3), 0);
}

// The state picks the middle of the file name, 0 Start, 1 Pass, 2 End, and the quest picks its
// ending: giver 2002 tells S for 64, J for 65 and O for 68.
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
    // The state is still 0 from the last row, and quest 60 has a start text at giver 2000, so it
    // is the wrong giver that makes this return 0 and tell nothing.
    EXPECT_EQ(ShowRepeatQuestText(60, 2002), 0);
    EXPECT_EQ(Shown(), "");
}

// State 13 is the step in which the reward is chosen. A click at x 340 raises the choice and one
// at x 110 lowers it. From 1, nine clicks reach 10 and the other six change nothing; the way down
// ends at 1 in the same manner.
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
    // With the choice on show, a click also changes the text: 1 goes up to 2, and the file
    // numbered 2 appears.
    QuestWindowState.shown = 1;
    pointer.Click(340, 370);
    EXPECT_EQ(Shown(), "image\\Dovarada\\Quest\\haQuestFuryItem2.sin");
    QuestWindow::quest40.state = 12;
    pointer.Click(340, 370);
    EXPECT_EQ(QuestWindowState.choice, 2); // only in the choice step
}

// With the record in state 0 the flags choose the part to begin, three states to each: none gives
// 0, bit 3 gives 3, and bits 3 and 4 (0x18) give 6. A state already under way, 1 in the second
// row, is kept and tells the path text.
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
        // Cleared on each pass, or the win from state 4 would still stand when state 2 is tried.
        QuestWindowState.victory = 0;
        QuestWindow::SetLevelQuest(1);
        EXPECT_EQ(QuestWindowState.victory, state == 4 || state == 9 || state == 11) << state;
    }
}

// Saves quest 66 with one of its 20 kills of 58 counted, wipes the live state and loads it back.
// The byte comparison covers the whole record, so a count or need lost on the way shows up.
TEST_F(QuestWindowTest, RepeatRecordRoundTripsThroughTheSave) {
    RepeatQuestData.record.quest = 66;
    StartRepeatQuest();
    OnRepeatQuestKill(58);
    sQUEST_PROGRESS out = {};
    ASSERT_EQ(GetActiveQuest(&out), 66);
    const sREPEAT_QUEST_RECORD before = RepeatQuestData.record;
    ClearQuestRecords();
    // The timer lives outside the record and is wiped separately; otherwise the last check could
    // find the old one instead of the one RestoreQuest starts.
    std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
    RestoreQuest(66, &out);
    EXPECT_EQ(std::memcmp(&RepeatQuestData.record, &before, sizeof before), 0);
    EXPECT_NE(SkillWindow::FindRunningSkill(QUEST_TIMER_REPEAT), 0);
}

} // namespace
} // namespace interface_test

namespace interface_test {
namespace {

// Dialog step 68 opens confirm box 67 and returns 1 without starting anything. The start happens
// in the box's Yes handler, which sets the first need of quest 68 to 40.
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

namespace interface_test {
namespace {

// Adds what the quests with many steps need: items in the bag, a way to close an open dialog, and
// expected paths in the form Shown returns.
class QuestWindowDialogTest : public QuestWindowTest {
  protected:
    static void Carry(int slot, uint32_t code) {
        InventoryWindow::page1[slot].inUse = 1;
        InventoryWindow::page1[slot].itemCode = InventoryWindow::page1[slot].info.code = code;
    }
    // The dialog a row opened is closed before the next row talks, as the player closes it.
    static void CloseHelpBox() {
        HelpBoxState = sHELP_BOX_STATE{};
        for (int i = 0; i < HELP_BOX_SLOTS; ++i)
            ClearHelpSlot(i);
    }
    // An empty name stays empty and does not become a bare folder path, so it equals Shown() when
    // nothing was told.
    static std::string File(const char* name) {
        return *name ? std::string("image\\Dovarada\\Quest\\") + name : std::string();
    }
};

// The three low flags mark finished parts: 0x1 moves the record to state 4, 0x3 to 8, and 0x7
// leaves nothing to tell. Within a part the talk looks at the bag or the kills. State 2 wants five
// different items, state 6 seven of one item and state 10 five kills; with four items state 2
// stays and tells the Pass text.
TEST_F(QuestWindowDialogTest, TheLevel103QuestFollowsItsFlagsAndItsCarriedItems) {
    struct Case {
        int32_t flags;
        int classCode, level, state, items, kills;
        int stateAfter;
        const char* file; // "" none
    } cases[] = {
        {0x7, 1, 103, 0, 0, 0, 0, ""},
        {0x3, 1, 103, 0, 0, 0, 8, "103LVQuest_5Start.sin"},
        {0x1, 1, 103, 0, 0, 0, 4, "103LVQuest_3Start.sin"},
        {0x3, 1, 102, 0, 0, 0, 8, ""}, // the flags move the state before the level is asked
        {0x0, 1, 103, 0, 0, 0, 0, "103LVQuest_1_TStart.sin"},
        {0x0, 6, 103, 0, 0, 0, 0, "103LVQuest_1_MStart.sin"},
        {0x0, 1, 103, 2, 5, 0, 3, "103LVQuest_2End.sin"},
        {0x0, 1, 103, 2, 4, 0, 2, "103LVQuest_2Pass.sin"},
        {0x0, 1, 103, 6, 7, 0, 7, "103LVQuest_4End.sin"},
        {0x0, 1, 103, 6, 8, 0, 6, "103LVQuest_4Pass.sin"}, // exactly seven
        {0x0, 1, 103, 10, 0, 5, 11, "103LVQuest_6End.sin"},
        {0x0, 1, 103, 10, 0, 4, 10, "103LVQuest_6Pass.sin"},
    };
    for (const Case& c : cases) {
        testing_support::ScopedValue<int32_t> flags(QuestRewardFlags2, c.flags);
        for (sITEM& item : InventoryWindow::page1)
            item = sITEM{};
        info.level = c.level;
        info.classCode = c.classCode;
        QuestWindow::quest41 = {41, 0, 0, c.state, static_cast<int16_t>(c.kills), 5, 0, 0};
        // The first step's five different pieces, or the second step's count of one piece.
        for (int i = 0; i < c.items; ++i)
            Carry(i, c.state == 2 ? 0x07011400 + 0x100 * i : 0x07011300);
        LastQuestText = {};
        TalkQuest41Npc();
        EXPECT_EQ(QuestWindow::quest41.state, c.stateAfter) << c.file << " flags " << c.flags;
        EXPECT_EQ(Shown(), File(c.file)) << c.state << " flags " << c.flags;
        if (*c.file) {
            EXPECT_EQ(LastQuestText.kind, 41);
        }
    }
}

// The first clear flag from bit 17 up picks the part, three states to each: bit 17 alone gives
// state 3, bits 17 and 18 give 6, and bits 17 to 20 give 12. A later state of the part, such as 4,
// is kept and goes on to 5 when item 0x07012E00 is brought to event 2200.
TEST_F(QuestWindowDialogTest, TheLevel110QuestAdvancesByItsFirstClearFlag) {
    info.level = 110;
    constexpr int32_t B17 = 1 << 17;
    struct Case {
        int32_t flags;
        int state;
        uint32_t item;
        int event, stateAfter;
        const char* file;
        const char* name; // null: left as it was
    } cases[] = {
        {0, 0, 0, 1012, 0, "110LVQuest_1_Start.sin", " Questionable document "},
        {B17, 0, 0, 1012, 3, "110LVQuest_2_Start.sin", nullptr},
        {B17, 4, 0x07012E00, 2200, 5, "110LVQuest_2_End.sin", nullptr},
        {B17, 4, 0, 1012, 4, "110LVQuest_2_Path.sin", nullptr},
        {B17 | 1 << 18, 0, 0, 2200, 6, "110LVQuest_3_Start.sin", nullptr},
        {B17 | 1 << 18, 7, 0x07012F00, 1012, 8, "110LVQuest_3_End.sin", nullptr},
        {B17 | 0x7 << 18, 0, 0, 1012, 12, "110LVQuest_5_Start.sin", nullptr},
        {B17 | 0xF << 18, 0, 0, 2201, 15, "110LVQuest_6_Start.sin", "Tulla"},
        {B17 | 0x1F << 18, 0, 0, 2201, 18, "110LVQuest_7_Start.sin", ""},
        {B17 | 0x3F << 18, 0, 0, 1012, 21, "110LVQuest_8_Start.sin", "Draxos"},
        {B17 | 1 << 18, 0, 0, 1012, 6, "", nullptr}, // the third step is told by another NPC
    };
    for (const Case& c : cases) {
        testing_support::ScopedValue<int32_t> flags(QuestRewardFlags2, c.flags);
        for (sITEM& item : InventoryWindow::page1)
            item = sITEM{};
        if (c.item) Carry(0, c.item);
        QuestWindow::quest110 = {262, 0, 0, c.state, 0, 0, 0, 0};
        // A known name goes in first, so that a talk that empties the name can be told from one
        // that leaves it alone.
        std::snprintf(QuestTargetName, sizeof QuestTargetName, "%s", "before");
        LastQuestText = {};
        TalkQuest110Npc(c.event);
        EXPECT_EQ(QuestWindow::quest110.state, c.stateAfter) << c.file;
        EXPECT_EQ(Shown(), File(c.file)) << c.state << " event " << c.event;
        EXPECT_STREQ(QuestTargetName, c.name ? c.name : "before") << c.file;
    }
}

// State 100 is the one from which the quest dialog gives the reward. Quest 38 needs two talks to
// event 1022: with item 0x07011000 it goes from 1 to 2 without a text, then from 2 to 100 with
// one. Without the item it stays at 1.
TEST_F(QuestWindowDialogTest, TheSecondNpcOfAGroupQuestAnswersOnlyItsRaceAndItsQuest) {
    info.level = 30;
    struct Case {
        int classCode;
        int32_t doneBits;
        int quest, state;
        uint32_t item;
        int event, stateAfter;
        const char* file;
    } cases[] = {
        {1, 0x0, 32, 1, 0x07010F00, 1015, 2, "haQuesttired_Apass.sin"},
        {1, 0x0, 32, 1, 0x07010F00, 1016, 1, ""}, // the other race's NPC
        {6, 0x0, 32, 1, 0x07010F00, 1016, 2, "haQuesttired_Apass.sin"},
        {1, 0x3, 34, 1, 0x07010E00, 1018, 100, "haQuestcandy_Cend.sin"},
        {1, 0x3, 34, 1, 0x07010E00, 1017, 1, ""},
        {1, 0x3, 34, 1, 0x07010E00, 1015, 1, ""}, // an NPC of another quest of the group
        {1, 0x3, 34, 1, 0, 1018, 1, ""},
        {1, 0x7, 35, 3, 0, 1019, 100, "haQuestGoblin_Dend.sin"},
        {6, 0xF, 36, 3, 0, 1021, 100, "haQuestundead_Eend.sin"},
        {1, 0x3F, 38, 1, 0x07011000, 1022, 2, ""},
        {1, 0x3F, 38, 2, 0, 1022, 100, "haQuesthammer_Gend.sin"},
        {1, 0x3F, 38, 1, 0, 1022, 1, ""},
    };
    for (const Case& c : cases) {
        ClearQuestRecords();
        for (sITEM& item : InventoryWindow::page1)
            item = sITEM{};
        if (c.item) Carry(0, c.item);
        info.classCode = c.classCode;
        testing_support::ScopedValue<int32_t> done(QuestRewardFlags2, c.doneBits);
        QuestStateRecord& r = QuestWindow::level40[c.quest - 32];
        r = {c.quest, 0, 0, c.state, 0, 0, 0, 0};
        CloseHelpBox();
        LastQuestText = {};
        OnLevel40NpcEvent(c.event);
        EXPECT_EQ(r.state, c.stateAfter) << c.quest << " event " << c.event;
        EXPECT_EQ(Shown(), File(c.file)) << c.quest << " event " << c.event;
        // The first step of quest 32 hands the item over, so the bag must be without it
        // afterwards.
        if (c.quest == 32 && c.stateAfter == 2) {
            EXPECT_EQ(InventoryWindow::CountItems(0x07010F00, 0), 0);
        }
    }
}

// A talk tells the text of the current state and in these rows moves it just once, from 6 to 7,
// setting target 49 and 100 kills without a text. State 1 sets target 48 and 50 kills but stays at
// 1.
TEST_F(QuestWindowDialogTest, TheLevel100QuestTellsEachStepOnce) {
    info.level = 100;
    struct Case {
        int state, stateAfter;
        const char* file;
        int target, killsNeeded;
    } cases[] = {
        {0, 0, "100LVQuest_1Start.sin", 0, 0},
        {1, 1, "100LVQuest_2Start.sin", 48, 50},
        {2, 2, "100LVQuest_2pass.sin", 0, 0},
        {3, 3, "100LVQuest_3Start.sin", 0, 0},
        {4, 4, "100LVQuest_3Pass.sin", 0, 0},
        {5, 5, "100LVQuest_4Start.sin", 0, 0},
        {6, 7, "", 49, 100},
        {7, 7, "100LVQuest_4Pass.sin", 0, 0},
        {8, 8, "100LVQuest_5Start.sin", 0, 0},
        {9, 9, "100LVQuest_5Pass.sin", 0, 0},
        {10, 10, "100LVQuest_6Start.sin", 0, 0},
        {11, 11, "100LVQuest_6Pass.sin", 0, 0},
        {12, 12, "100LVQuest_7End.sin", 0, 0},
    };
    for (const Case& c : cases) {
        QuestWindow::quest40 = {40, 0, 0, c.state, 0, 0, 0, 0};
        LastQuestText = {};
        EXPECT_EQ(TalkQuest40Npc(), 1);
        EXPECT_EQ(QuestWindow::quest40.state, c.stateAfter);
        EXPECT_EQ(Shown(), File(c.file)) << c.state;
        EXPECT_EQ(QuestWindow::quest40.target, c.target) << c.state;
        EXPECT_EQ(QuestWindow::quest40.killsNeeded, c.killsNeeded) << c.state;
    }
    // Done already, or a daily quest chosen: the NPC says nothing.
    QuestWindow::quest40 = {40, 0, 0, 0, 0, 0, 0, 0};
    LastQuestText = {};
    {
        // The flag is set for this block alone, so the done quest and the daily quest must each
        // silence the NPC without the other's help.
        testing_support::ScopedValue<int32_t> done(QuestRewardFlags2, 0x80);
        EXPECT_EQ(TalkQuest40Npc(), 0);
    }
    RepeatQuestData.record.quest = 72;
    EXPECT_EQ(TalkQuest40Npc(), 0);
    EXPECT_EQ(Shown(), "");
}

// The places are boxes with their edges included: spot 6 holds x -11974 and height 415, but not
// -11973 or 416. Spot 10 depends on the kills as well, since the place at -11781, 11671 counts
// with 7 kills and not with 8.
TEST_F(QuestWindowDialogTest, QuestItemsAskWhereThePlayerStands) {
    smUNIT player{};
    PlayerUnit = &player;
    struct Case {
        int x, y, z, kills;
        int spot6, spot10, area;
    } cases[] = {
        {-12130, 405, 14246, 0, 1, 0, 0}, {-11974, 415, 14389, 0, 1, 0, 0}, {-11973, 410, 14300, 0, 0, 0, 0},
        {-12000, 416, 14300, 0, 0, 0, 0}, {-13734, 0, -9913, 0, 0, 1, 0},   {-13704, 0, -9943, 0, 0, 1, 0},
        {-13703, 0, -9913, 0, 0, 0, 0},   {-11781, 0, 11671, 7, 0, 1, 0},   {-11781, 0, 11671, 8, 0, 0, 0},
        {-8776, 0, -59290, 0, 0, 0, 1},   {-8313, 0, -58747, 0, 0, 0, 1},   {-8312, 0, -59000, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Unit positions hold 256 steps to a map unit, so -12130 is stored as -3105280.
        player.pX = c.x * 256;
        player.pY = c.y * 256;
        player.pZ = c.z * 256;
        QuestWindow::quest41.kills = static_cast<int16_t>(c.kills);
        EXPECT_EQ(IsAtQuest41Spot(6), c.spot6) << c.x << "," << c.z;
        EXPECT_EQ(IsAtQuest41Spot(10), c.spot10) << c.x << "," << c.z;
        EXPECT_EQ(IsInQuestArea(), c.area) << c.x << "," << c.z;
    }
    // Taken back before the local unit goes out of scope; it also shows that the area check
    // answers 0 without a player.
    PlayerUnit = nullptr;
    EXPECT_EQ(IsInQuestArea(), 0);
}

} // namespace
} // namespace interface_test
