// The quest steps the confirm boxes run: promotions with their quest bookkeeping, a started
// quest's first step, the accepted steps and the level-100 reward.

#include "box_fixture.h"

#include "gamedata/job_table.h"
#include "interface/char_status.h"
#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "net/chat_log.h"
#include "world/quest_allowances.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"
#include "world/quest_ring.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace interface_test {
namespace {

// The confirm box's No button.
constexpr int REWARD_NO_X = BOX_X + 110, REWARD_NO_Y = BOX_Y + 100;

// The tests put a quest record into the wanted state, run a confirm box by its kind number and
// read back the same shared records, so a record's starting state has to be set before the box is
// answered.
class QuestBoxLinksTest : public BoxFixture {
  protected:
    void SetUp() override {
        BoxFixture::SetUp();
        saved.Keep(ChatLogRing);
        Player(50, 1000);
        // The name is fixed because one promotion quest is picked from the bytes of the name; the
        // test about that branch writes its own names.
        std::snprintf(info.szName, sizeof info.szName, "Tamsin");
    }
    // Fills the first slot not in use and returns it. With the whole page in use it returns slot 0
    // as it stands, without storing the code.
    static sITEM& Carry(uint32_t code) {
        for (sITEM& item : InventoryWindow::page1) {
            if (item.inUse) continue;
            item = {};
            item.inUse = 1;
            item.itemCode = item.info.code = code;
            return item;
        }
        return InventoryWindow::page1[0];
    }
    // Opens the box and then calls its Yes handler directly, so no mouse hit test is involved; the
    // tests of the No button click at its coordinates instead.
    static void Yes(int kind, const char* caller = "") {
        MessageBoxWindow::OpenConfirmBox(kind, caller);
        MessageBoxWindow::OnConfirmYes(kind);
    }
};

TEST_F(QuestBoxLinksTest, TheFirstPromotionFinishesItsQuestAndTakesTheTitle) {
    info.classCode = 2;
    info.confirmWord = 1;
    QuestChangeJob1 = {1, 0, 0, 1, 0, 0, 0, 0};
    for (uint32_t code : {0x07010100u, 0x07010200u, 0x07010300u, 0x07010400u})
        Carry(code);
    Yes(1);
    EXPECT_EQ(info.classTier, 1);
    EXPECT_EQ(QuestChangeJob1.id, 0) << "the finished quest leaves the running records";
    EXPECT_EQ(IsQuestDone(1), 1);
    EXPECT_EQ(InventoryWindow::CountItems(0x07010100, 0) + InventoryWindow::CountItems(0x07010200, 0) +
                  InventoryWindow::CountItems(0x07010300, 0),
              0);
    EXPECT_EQ(InventoryWindow::CountItems(0x07010400, 0), 1) << "other items stay";
    EXPECT_EQ(info.confirmWord, 0) << "the stats may be reset again";
    const sJOB_DATA* job = GetJobData(2, 1);
    ASSERT_NE(job, nullptr);
    EXPECT_STREQ(PlayerClassTitle, job->displayName);
    ComposeCharStatusTexts();
    EXPECT_STREQ(CharStatusTexts[0], job->displayName) << "the status panel shows it";
}

TEST_F(QuestBoxLinksTest, PromotionsThroughTheLaterQuests) {
    // Kind 1 serves two promotions: quest 1 above and quest 4 here. Quest 4 goes from state 4 to 5
    // and keeps running, while quests 16 and 48 end with their record cleared and are marked done.
    struct Case {
        int kind;
        QuestStateRecord* record;
        int quest, stateAfter;
        bool finished;
    } cases[] = {
        {1, &QuestChangeJob3, 4, 5, false},
        {33, &QuestChangeJob4, 16, 0, true},
        {65, &QuestChangeJob5, 48, 0, true},
    };
    for (const Case& c : cases) {
        // The guard lives for one pass, so the done mark and record of one case do not carry over
        // into the next.
        testing_support::QuestStateGuard each;
        info.classCode = 1;
        // The starting tier follows from the quest: 4 starts at tier 1, 16 at 2 and 48 at 3, and
        // the expected tier is one higher.
        info.classTier = c.quest == 4 ? 1 : c.quest == 16 ? 2 : 3;
        *c.record = {c.quest, 0, 0, 4, 0, 0, 0, 0};
        Yes(c.kind);
        EXPECT_EQ(info.classTier, c.quest == 4 ? 2 : c.quest == 16 ? 3 : 4) << c.kind;
        EXPECT_EQ(c.record->id, c.finished ? 0 : c.quest) << c.kind;
        EXPECT_EQ(c.record->state, c.stateAfter) << c.kind;
        EXPECT_EQ(IsQuestDone(c.quest), c.finished ? 1 : 0) << c.kind;
        const sJOB_DATA* job = GetJobData(1, info.classTier);
        EXPECT_STREQ(PlayerClassTitle, job ? job->displayName : "") << c.kind;
    }
}

TEST_F(QuestBoxLinksTest, TheSecondPromotionQuestTakesTheBranchOfTheName) {
    // The sums fit a rule on the remainder by 4: 65 and 68 leave 1 and 0 and give quest 2, 66 and
    // 67 leave 2 and 3 and give quest 3. Odd against even would not explain them.
    struct Case {
        const char* name;
        int quest;
    } cases[] = {{"A", 2}, {"B", 3}, {"C", 3}, {"D", 2}}; // byte sums 65, 66, 67, 68
    for (const Case& c : cases) {
        testing_support::QuestStateGuard each;
        std::snprintf(info.szName, sizeof info.szName, "%s", c.name);
        Yes(6);
        EXPECT_EQ(QuestChangeJob2.id, c.quest) << c.name;
        EXPECT_EQ(QuestChangeJob2.state, 1) << c.name;
    }
}

TEST_F(QuestBoxLinksTest, AStartedQuestTakesItsFirstStep) {
    info.level = 72;
    Yes(32); // the fourth class quest
    EXPECT_EQ(QuestChangeJob4.state, 1);
    EXPECT_EQ(QuestChangeJob4.killsNeeded, 50);
    // The target is checked as non-zero only, so the test does not depend on which monster is
    // asked for.
    EXPECT_NE(QuestChangeJob4.target, 0);
    EXPECT_NE(SkillWindow::FindRunningSkill(QUEST_TIMER_CHANGE_JOB4), 0);

    ClearQuestRecords();
    info.level = 30;
    info.classCode = 6; // race M
    Yes(38);            // quest 33, the group's second
    const QuestStateRecord& hunt = QuestWindow::level40[1];
    EXPECT_EQ(hunt.id, 33);
    EXPECT_EQ(hunt.state, 2);
    EXPECT_EQ(hunt.target, 42);
    EXPECT_EQ(hunt.killsNeeded, 5);
    EXPECT_STREQ(QuestTargetName, "Thỏ rừng");

    ClearQuestRecords();
    info.level = 100;
    Yes(45); // the level-100 quest
    EXPECT_EQ(QuestWindow::quest40.target, 48);
    EXPECT_EQ(QuestWindow::quest40.killsNeeded, 50);
    EXPECT_EQ(LastQuestText.file, std::string("image\\Dovarada\\Quest\\100LVQuest_2Start.sin"));
}

TEST_F(QuestBoxLinksTest, TheLevel100RewardNeedsWeightAndRoom) {
    QuestStateRecord& r = QuestWindow::quest40;
    r = {40, 0, 0, 13, 0, 0, 0, 0};
    QuestWindowState.choice = 3;
    info.weightLimit = 100;
    // A weight of 41 leaves 59 free and is refused, while 40 leaves 60 and passes the weight check
    // below, so the reward needs 60.
    info.weight = 41;
    Yes(46);
    EXPECT_EQ(MessageRows[1].open, 1) << "over the weight limit";
    EXPECT_EQ(r.state, 12) << "back to the choice";
    EXPECT_EQ(HighQuestFlags & 0x80, 0);

    // One item over the whole bag grid leaves no spot for the 44 x 88 reward.
    sITEM& full = InventoryWindow::page1[0];
    full.inUse = 1;
    full.x = 23;
    full.y = 436;
    full.pixelWidth = 264;
    full.pixelHeight = 132;
    // The refused try moved the record back to 12, so 13 has to be set again before the next
    // answer.
    r.state = 13;
    info.weight = 40;
    Yes(46);
    EXPECT_EQ(MessageRows[0].open, 1) << "no room in the bag";
    EXPECT_EQ(r.state, 12);

    // 132 - 44 = 88 pixels of height become free, just enough for the reward.
    full.pixelHeight = 44; // the lower rows are free
    r.state = 13;
    Yes(46);
    EXPECT_EQ(r.state, 100);
    EXPECT_EQ(HighQuestFlags & 0x80, 0x80);
    EXPECT_EQ(InventoryWindow::CountItems(0, 0), 0);
    int carried = 0;
    for (const sITEM& item : InventoryWindow::page1)
        carried += item.inUse;
    EXPECT_EQ(carried, 1) << "the reward comes from the server; nothing is put in the bag here";
}

TEST_F(QuestBoxLinksTest, DecliningTheRewardStepsBackToTheChoice) {
    QuestStateRecord& r = QuestWindow::quest40;
    r = {40, 0, 0, 13, 0, 0, 0, 0};
    MessageBoxWindow::OpenConfirmBox(46, "");
    ClickBoxAt(REWARD_NO_X, REWARD_NO_Y);
    EXPECT_EQ(r.state, 12);
    EXPECT_EQ(ConfirmBoxes[46].open, 0);
}

TEST_F(QuestBoxLinksTest, TheZoneMoveAdvancesOnlyItsWaitingStates) {
    // States 3, 8 and 10 move on by one. State 4 staying 4 shows that accepting again after the
    // move does not advance the quest twice.
    struct Case {
        int state, after;
    } cases[] = {{3, 4}, {8, 9}, {10, 11}, {4, 4}, {12, 12}};
    for (const Case& c : cases) {
        QuestWindow::quest40 = {40, 0, 0, c.state, 0, 0, 0, 0};
        Yes(47);
        EXPECT_EQ(QuestWindow::quest40.state, c.after) << c.state;
    }
}

TEST_F(QuestBoxLinksTest, TheDailyQuestStartsAndTheChosenQuestIsGivenUp) {
    // The chosen quest code is all the test sets up; the state, the first target's count and the
    // timer have to come from the Yes step.
    RepeatQuestData.record.quest = 65;
    Yes(67);
    EXPECT_EQ(RepeatQuestData.record.state, 1);
    EXPECT_EQ(RepeatQuestData.record.targets[0].need, 30);
    EXPECT_NE(SkillWindow::FindRunningSkill(QUEST_TIMER_REPEAT), 0);

    Yes(71);
    EXPECT_EQ(RepeatQuestData.record.quest, 0);
    EXPECT_EQ(SkillWindow::FindRunningSkill(QUEST_TIMER_REPEAT), 0);
}

// Saying No to the daily quest drops the quest the giver chose (so the level-100 quest, which
// waits for no daily quest to be chosen, can be talked to), keeps the day's done flags, and
// leaves a running quest alone.
TEST_F(QuestBoxLinksTest, DecliningTheDailyQuestDropsTheChosenOne) {
    // State 0 is a quest chosen but not started, so 65 becomes 0; states 1 and 2 are running and
    // keep 65.
    struct Case {
        int32_t state;
        int32_t questAfter;
    } cases[] = {{0, 0}, {1, 65}, {2, 65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        RepeatQuestData.record = {};
        RepeatQuestData.record.quest = 65;
        RepeatQuestData.record.state = c.state;
        RepeatQuestData.record.specialDoneFlag = 1;
        MessageBoxWindow::OpenConfirmBox(67, "Daily Quest");
        ClickBoxAt(REWARD_NO_X, REWARD_NO_Y);
        EXPECT_EQ(ConfirmBoxes[67].open, 0);
        EXPECT_EQ(RepeatQuestData.record.quest, c.questAfter);
        EXPECT_EQ(RepeatQuestData.record.state, c.state);
        EXPECT_EQ(RepeatQuestData.record.specialDoneFlag, 1);
    }
}

} // namespace
} // namespace interface_test
