// The buttons of the quest dialogs' help boxes: each quest's start box, its steps and rewards.

#include "box_fixture.h"

#include "gamedata/job_table.h"
#include "interface/progress_services.h"
#include "interface/quest_box_links.h"
#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "items/item_process_record.h"
#include "support/guards.h"

#include <cstring>
#include <string>

namespace interface_test {
namespace {

// The tests call the dialog step directly with a dialog's type number. One type can do different
// things, ask, pay or move on, depending on the record's state, so several tests run the same type
// twice.
class QuestDialogStepTest : public BoxFixture {
  protected:
    void SetUp() override {
        BoxFixture::SetUp();
        saved.Keep(SkillWindow::freePoints);
        saved.Keep(CraftRequest);
        SkillWindow::freePoints[0] = SkillWindow::freePoints[1] = 0;
        info.questCode = 0; // free stat points
    }
    // Overwrites the given slot whatever it held, so the slot must be a valid index and tests that
    // need several items use different slots.
    static void Carry(int slot, uint32_t code) {
        sITEM& item = InventoryWindow::page1[slot];
        item = {};
        item.inUse = 1;
        item.itemCode = item.info.code = code;
    }
};

TEST_F(QuestDialogStepTest, TheLevelQuestsAskToStartAndPayTheirPointsWhenDone) {
    // The first run finds no running quest and opens the confirm box; the second finds state 2 and
    // pays. For type 13 that is box 25, then 5 stat points, 1 skill point, message 47 and bit
    // 0x04. Types 11 and 12 share one reward bit.
    struct Case {
        int type, quest, confirmKind;
        int stats, skills, message;
        int32_t bit;
    } cases[] = {
        {10, 5, 22, 5, 0, 45, 0x01}, {11, 6, 23, 0, 1, 46, 0x02}, {12, 7, 24, 0, 1, 46, 0x02},
        {13, 8, 25, 5, 1, 47, 0x04}, {14, 9, 26, 5, 2, 48, 0x08},
    };
    for (const Case& c : cases) {
        ClearQuestRecords();
        ResetMessageBoxTables();
        QuestRewardFlags = LevelQuestFlags = 0;
        // Points start at 0 for each case, so the checks below see the amount paid and not a
        // running total.
        info.questCode = 0;
        SkillWindow::freePoints[0] = 0;
        EXPECT_EQ(RunQuestDialogStep(c.type), 1);
        EXPECT_EQ(ConfirmBoxes[c.confirmKind].open, 1) << c.type;

        QuestStateRecord& r = *QuestRecordOf(c.quest);
        r = {c.quest, 0, 0, 2, 0, 0, 0, 0};
        RunQuestDialogStep(c.type);
        EXPECT_EQ(info.questCode, c.stats) << c.type;
        EXPECT_EQ(SkillWindow::freePoints[0], c.skills) << c.type;
        EXPECT_EQ(MessageRows[c.message].open, 1) << c.type;
        EXPECT_EQ(QuestRewardFlags, c.bit) << c.type;
        EXPECT_EQ(LevelQuestFlags, c.bit) << c.type;
        EXPECT_EQ(r.state, 3) << c.type;
        EXPECT_EQ(r.id, 0) << "finished: the record runs no more";
    }
}

TEST_F(QuestDialogStepTest, TheSecondLevel80QuestSendsItsItemsAndEndsWithItsReward) {
    QuestStateRecord& r = *QuestRecordOf(12);
    r = {12, 0, 0, 3, 0, 0, 0, 0};
    // The serial 11 set here is the one that has to turn up in the request.
    QuestProcessItems[0] = {0x07010900, 11, 12};
    // Gives the codes 0x07010900, 0x07010A00 and 0x07010B00 in slots 0 to 2.
    for (int i = 0; i < 3; ++i)
        Carry(i, 0x07010900 + 0x100 * i);
    RunQuestDialogStep(18);
    EXPECT_EQ(r.state, 4);
    EXPECT_EQ(CraftRequest.codes[0], 0x07010900u) << "the gathered items went to the server";
    EXPECT_EQ(CraftRequest.serials[0], 11);
    EXPECT_EQ(InventoryWindow::CountItems(0x07010A00, 0), 0);
    // State 4 waits for this further item; the same type now takes it and pays.
    Carry(5, 0x07010C00);
    RunQuestDialogStep(18);
    EXPECT_EQ(r.state, 5);
    EXPECT_EQ(QuestRewardFlags & 0x40, 0x40);
    EXPECT_EQ(InventoryWindow::CountItems(0x07010C00, 0), 0);
    EXPECT_EQ(MessageRows[52].open, 1);
}

TEST_F(QuestDialogStepTest, ALevel40RewardNeedsWeightAndRoomOrFallsBack) {
    // Rows with 10 free weight fall back to a state that depends on the quest, with message 1. The
    // row with 500 free completes, and its message of -1 selects the other checks.
    struct Case {
        int quest;
        int freeWeight;
        int stateAfter;
        int message;
    } cases[] = {{32, 10, 2, 1}, {33, 10, 3, 1}, {34, 10, 1, 1}, {38, 10, 2, 1}, {34, 500, 100, -1}};
    for (const Case& c : cases) {
        ClearQuestRecords();
        ResetMessageBoxTables();
        QuestRewardFlags2 = 0;
        info.weightLimit = 1000;
        info.weight = static_cast<int16_t>(1000 - c.freeWeight);
        Carry(0, 0x07010E00);
        QuestStateRecord& r = QuestWindow::level40[c.quest - 32];
        r = {c.quest, 0, 0, 100, 0, 0, 0, 0};
        RunQuestDialogStep(c.quest);
        EXPECT_EQ(r.state, c.stateAfter) << c.quest;
        if (c.message >= 0) {
            EXPECT_EQ(MessageRows[c.message].open, 1) << c.quest;
        } else {
            // For quest 34 this is 1 << 2 = 4, compared with the whole flag word, so no other bit
            // may be set.
            EXPECT_EQ(QuestRewardFlags2, 1 << (c.quest - 32)) << "the group's done bit";
            EXPECT_EQ(InventoryWindow::CountItems(0x07010E00, 0), 0) << "quest 34 takes its candy";
            EXPECT_EQ(r.id, 0);
        }
    }
}

TEST_F(QuestDialogStepTest, TheClassChangeDialogAsksByTierAndQuestState) {
    Player(20, 1000, 0);
    info.classCode = 1;
    RunQuestDialogStep(2);
    EXPECT_EQ(ConfirmBoxes[2].open, 1) << "the first quest not started";
    // With quest 1 running in state 1 the same dialog offers the promotion itself, naming the
    // title of the next tier.
    QuestChangeJob1 = {1, 0, 0, 1, 0, 0, 0, 0};
    RunQuestDialogStep(2);
    ASSERT_EQ(ConfirmBoxes[1].open, 1);
    EXPECT_STREQ(ConfirmBoxes[1].callerText, GetJobData(1, 1)->displayName);

    Player(60, 1000, 1);
    info.classCode = 1;
    QuestChangeJob3 = {4, 0, 0, 2, 0, 0, 0, 0};
    info.weightLimit = 100;
    // Only 20 is free here, less than the 35 needed, so state 2 drops to 1.
    info.weight = 80;
    RunQuestDialogStep(2);
    EXPECT_EQ(QuestChangeJob3.state, 1) << "35 weight must be free";
    EXPECT_EQ(MessageRows[1].open, 1);
}

TEST_F(QuestDialogStepTest, TheLevel100QuestMovesOnWithItsFightResult) {
    QuestStateRecord& r = QuestWindow::quest40;
    r = {40, 0, 0, 0, 0, 0, 0, 0};
    RunQuestDialogStep(40);
    ASSERT_EQ(ConfirmBoxes[45].open, 1);
    EXPECT_STREQ(ConfirmBoxes[45].callerText, "Ảo tượng Fury");
    r.state = 3;
    QuestWindowState.victory = 0;
    RunQuestDialogStep(40);
    EXPECT_EQ(ConfirmBoxes[47].open, 1) << "not there yet: the move to the zone is offered";
    // State 4 with a win moves on to 5 and sends the player to field 21. The win is used up, so it
    // cannot count for a later fight.
    r.state = 4;
    QuestWindowState.victory = 1;
    RunQuestDialogStep(40);
    EXPECT_EQ(r.state, 5);
    EXPECT_EQ(WarpLog.lastField, 21);
    EXPECT_EQ(QuestWindowState.victory, 0);
}

TEST_F(QuestDialogStepTest, TheHistoryAndAncientWarQuestsAskOrTellTheServer) {
    QuestWindow::quest106 = {256, 0, 0, 3, 0, 0, 0, 0};
    RunQuestDialogStep(256);
    ASSERT_EQ(ConfirmBoxes[69].open, 1);
    EXPECT_STREQ(ConfirmBoxes[69].callerText, "Lovers of history 2");
    QuestWindow::quest106.state = 8;
    // State 8 hands in this item: the step takes it from the bag.
    Carry(0, 0x07012B00);
    RunQuestDialogStep(256);
    EXPECT_EQ(InventoryWindow::CountItems(0x07012B00, 0), 0);

    QuestWindow::quest110 = {262, 0, 0, 21, 0, 0, 0, 0};
    RunQuestDialogStep(262);
    ASSERT_EQ(ConfirmBoxes[70].open, 1);
    EXPECT_STREQ(ConfirmBoxes[70].callerText, "Destroyed destruction weapon");
    QuestWindow::quest110.state = 5;
    RunQuestDialogStep(262);
}

// Golden words of the daily quest's report, laid out as the message is.
TEST_F(QuestDialogStepTest, TheDailyQuestReportCarriesItsRecordAndKillNumbers) {
    sREPEAT_QUEST_RECORD& r = RepeatQuestData.record;
    r.quest = 66;
    r.targets[0].count = 20;
    r.doneFlag = 0;
    r.specialDoneFlag = 1;
    const sDAILY_QUEST_REPORT report = BuildDailyQuestReport();
    // The count 20 and the quest 66 come third and fourth. The bytes are compared as a whole, so a
    // moved, resized or padded field fails the test.
    const int32_t expected[DAILY_QUEST_REPORT_SIZE / 4] = {40, 0x48470077, 20, 66, 0, 1, 58, 1, 59, 0};
    EXPECT_EQ(std::memcmp(&report, expected, sizeof expected), 0);
}

TEST_F(QuestDialogStepTest, AHoveredRowChoosesTheLevel100RewardOnlyWhileItWaits) {
    // State 12 accepts a choice and moves to 13; from there the second call returns 0 and choice 4
    // stays.
    QuestWindow::quest40 = {40, 0, 0, 12, 0, 0, 0, 0};
    EXPECT_EQ(ChooseLevel100Reward(4), 1);
    EXPECT_EQ(QuestWindowState.choice, 4);
    EXPECT_EQ(QuestWindow::quest40.state, 13);
    EXPECT_EQ(ChooseLevel100Reward(2), 0);
    EXPECT_EQ(QuestWindowState.choice, 4);
}

} // namespace
} // namespace interface_test
