/*
 * Checks how the quest window's two lists are rebuilt from shared state: the running list from the
 * quest records, the daily quest's record and the player's class, the finished list from the ring
 * of completed codes. A test first sets a record or pushes codes into the ring, then refreshes,
 * then compares titles and file names in order. The lists are stored copies, so a refresh has to
 * come between the change and the check; FinishQuest brings its own. The fixture saves the globals
 * it changes and puts them back.
 */
#include "interface/quest_list.h"
#include "interface/quest_services.h"
#include "support/guards.h"
#include "support/quest_state_guard.h"
#include "units/unit_services.h"
#include "world/quest_ring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Own copy of one list row, with strings instead of the list's text fields, so whole lists can be
// compared at once and printed when they differ.
struct Entry {
    std::string title, file;
    bool operator==(const Entry&) const = default;
};
// GoogleTest finds this through the type's namespace and prints rows as readable text, in place of
// raw bytes, when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << "{\"" << e.title << "\", \"" << e.file << "\"}";
}

// Copies just the first count rows, in list order. Text left in rows past count does not enter a
// comparison, so a test that cares about it has to read the entry itself.
std::vector<Entry> Entries(const sQUEST_LIST& list) {
    std::vector<Entry> out;
    for (int i = 0; i < list.count; i++)
        out.push_back({list.entries[i].title, list.entries[i].file});
    return out;
}

class QuestListTest : public ::testing::Test {
  protected:
    // The test's own unit. It is declared before the guard of PlayerUnit, and members are
    // destroyed in reverse order, so the global pointer is put back before this unit goes away.
    smUNIT player{};
    testing_support::QuestStateGuard quests;
    // The party window's lists, page and slide, and the player unit, as the test found them.
    testing_support::ScopedBytes<sQUEST_LIST> running_{PartyTabWindow::running},
        finished_{PartyTabWindow::finished};
    // The guards take their values when the fixture is constructed, which is before SetUp writes
    // to these globals.
    testing_support::ScopedValue<int> page_{PartyTabWindow::page}, slide_{PartyWindow::slideState},
        tab_{PartyWindow::tab};
    testing_support::ScopedValue<smUNIT*> playerUnit_{PlayerUnit};
    void SetUp() override {
        player.smCharInfo.classCode = 1;
        PlayerUnit = &player;
        CompletedQuestRing = {};
        ClearRunningQuests();
        ClearFinishedQuests();
        PartyTabWindow::page = 0;
        // Hidden and tab 2 are start values that a window refresh has to change, which the last
        // test relies on.
        PartyWindow::slideState = PARTY_SLIDE_HIDDEN;
        PartyWindow::tab = 2;
    }
    // The one running quest, as its dialogs leave it.
    void SetQuest(int code, int state, int sub = 0, int count = 0) {
        ClearQuestRecords();
        // Daily quests live in a record of their own with other fields, so sub and count are not
        // used for these codes. 60 and 79 belong to the range, 80 does not.
        if (code >= 60 && code <= 79) {
            RepeatQuestData.record.quest = code;
            RepeatQuestData.record.state = state;
            return;
        }
        QuestStateRecord* record = QuestRecordOf(code);
        // A code without a record leaves nothing running, because the records were cleared above;
        // the cases expecting an empty list for an unknown code can rest on this.
        if (!record) return;
        *record = {};
        record->id = code;
        record->state = state;
        record->target = sub;
        // kills is a 16-bit field, hence the narrowing; the counts used in the table are at most
        // 5.
        record->kills = static_cast<int16_t>(count);
    }
};

TEST_F(QuestListTest, NoQuestAndEmptyRingLeaveBothListsEmpty) {
    // Leftovers are planted in both lists, so an empty result shows that the refresh removed them
    // and not that they were empty before.
    PartyTabWindow::running.count = 3;
    std::strcpy(PartyTabWindow::finished.entries[0].title, "stale");
    PartyTabWindow::finished.count = 1;
    EXPECT_EQ(RefreshQuestList(), 1);
    EXPECT_EQ(PartyTabWindow::running.count, 0);
    EXPECT_EQ(PartyTabWindow::finished.count, 0);
    // The row's text has to be blanked as well as the count set to 0.
    EXPECT_EQ(PartyTabWindow::finished.entries[0].title[0], 0);
}

// One input and the full list expected from it. An empty expected list means that the state, class
// or sub has no page, and the refresh must then add no row.
struct RunningCase {
    int code, state, sub, count, classCode;
    std::vector<Entry> expected;
};

// Many rows sit at the edges of a state range. Quest 40 reads page 1 in states 1 to 3, page 2 in
// 4, page 3 in 5 to 8, page 4 in 9 and 10, page 5 in 11 and 12, and none in 0 or 13, so moving a
// boundary by one breaks a row.
TEST_F(QuestListTest, InProgressEntriesFollowCodeStateSubCountAndClass) {
    // Page 1 of the second rank-up quest is the same for the classes that have a group, and later
    // pages are added to it, not put in its place. State 3 with count 2 gives three rows, state 4
    // four and state 5 five. Class 0 and class 11 get no row at all.
    const Entry second1{"Rank up quest second[1]", "Quest3\\ChangeJob3-1.msg"};
    // Two rules to trace. The level-106 and level-110 quests use state / 3 + 1 as the page: state
    // 17 gives 17 / 3 + 1 = 6 and state 23 gives 8, while 18 for level 106 and 24 for level 110
    // run past the last page and give no row. The fourth rank-up test in state 0 goes by class: 1
    // and 2 get two rows, 3 and 4 row [2], 5 and 6 [3], 7 [4], 8 [5], 9 and 10 [6], and 11 none.
    const std::vector<RunningCase> cases = {
        {1, 0, 0, 0, 1, {{"Rank up quest", "ChangeJob1a.Msg"}}},
        {3, 0, 0, 0, 1, {{"Rank up quest", "ChangeJob3a.Msg"}}},
        {5, 0, 0, 0, 1, {{"Giúp đỡ thương nhân", "LevelQuest\\Quest30.Msg"}}},
        {11, 0, 0, 0, 1, {{"Village of eura", "LevelQuest\\Quest90.Msg"}}},
        // Second rank-up quest: progress level from state and count, files by class group.
        {4, 0, 0, 0, 1, {second1}},
        {4, 3, 0, 5, 1, {second1}},
        {4, 3, 0, 0, 3, {second1, {"Rank up quest second[2]", "Quest3\\ChangeJob3-R1-2.msg"}}},
        {4,
         3,
         0,
         2,
         7,
         {second1,
          {"Rank up quest second[2]", "Quest3\\ChangeJob3-M1-2.msg"},
          {"Rank up quest second[3]", "Quest3\\ChangeJob3-M2-2.msg"}}},
        {4,
         4,
         0,
         0,
         9,
         {second1,
          {"Rank up quest second[2]", "Quest3\\ChangeJob3-W1-2.msg"},
          {"Rank up quest second[3]", "Quest3\\ChangeJob3-W2-2.msg"},
          {"Rank up quest second[4]", "Quest3\\ChangeJob3-W3-2.msg"}}},
        {4,
         5,
         0,
         0,
         2,
         {second1,
          {"Rank up quest second[2]", "Quest3\\ChangeJob3-W1-2.msg"},
          {"Rank up quest second[3]", "Quest3\\ChangeJob3-W2-2.msg"},
          {"Rank up quest second[4]", "Quest3\\ChangeJob3-W3-2.msg"},
          {"Rank up quest second[5]", "Quest3\\ChangeJob3-3.msg"}}},
        {4, 5, 0, 0, 11, {}},
        {12, 4, 0, 0, 1, {{"Test of Kingdom", "LevelQuest\\Quest_7State_3.msg"}}},
        {12, 5, 0, 0, 1, {}},
        {13, 1, 0, 0, 1, {{"Bitter ordeal", "LevelQuest\\Quest_10State_1.msg"}}},
        {13, 2, 3, 0, 1, {{"Bitter ordeal", "LevelQuest\\Quest_10State_2_3.msg"}}},
        {16, 5, 39, 0, 1, {{"Job Quest 3th[3]", "Quest4\\ChangeJob4_3_4.msg"}}},
        {16, 5, 18, 0, 1, {}},
        {16, 8, 0, 0, 1, {{"Job Quest 3th[4]", "Quest4\\ChangeJob4_4.msg"}}},
        {32, 0, 0, 0, 4, {{"A tired warehouse keeper", "HaQuest\\Quest_tired_1start_T.msg"}}},
        {32, 0, 0, 0, 9, {{"A tired warehouse keeper", "HaQuest\\Quest_tired_1start_T.msg"}}},
        {36, 0, 0, 0, 5, {{"Threats of the Undead", "HaQuest\\Quest_undead_1start_M.msg"}}},
        {37, 0, 0, 0, 5, {{"One-eyed Monsters", "HaQuest\\Quest_cyclops_1start.msg"}}},
        {40, 8, 0, 0, 1, {{"Fury's phantasma[3]", "HaQuest\\Quest_100State_3.msg"}}},
        {40, 13, 0, 0, 1, {}},
        {41, 2, 0, 0, 1, {{" Specimen of Evil", "HaQuest\\103LVQuest_1.msg"}}},
        {41, 4, 0, 0, 1, {}},
        {41, 11, 0, 0, 1, {{"For the continent", "HaQuest\\103LVQuest_5.msg"}}},
        {48,
         0,
         0,
         0,
         2,
         {{"4th Rank-Up Test[1]", "Quest5\\ChangeJob5_1.msg"},
          {"4th Rank-Up Test[2]", "Quest5\\ChangeJob5_1.msg"}}},
        {48, 0, 0, 0, 3, {{"4th Rank-Up Test[2]", "Quest5\\ChangeJob5_1.msg"}}},
        {48, 0, 0, 0, 8, {{"4th Rank-Up Test[5]", "Quest5\\ChangeJob5_3.msg"}}},
        {48, 0, 0, 0, 10, {{"4th Rank-Up Test[6]", "Quest5\\ChangeJob5_4.msg"}}},
        {61, 0, 0, 0, 1, {{"Daily Quest", "RepeatQuest\\RepeatQuest_J.msg"}}},
        {62, 0, 0, 0, 1, {{"Daily Quest", "RepeatQuest\\RepeatQuest_S.msg"}}},
        {79, 0, 0, 0, 1, {{"Daily Quest", "RepeatQuest\\RepeatQuest_O.msg"}}},
        {258, 17, 0, 0, 1, {{"Eternal Love2", "HaQuest\\106LVQuest_6.msg"}}},
        {256, 18, 0, 0, 1, {}},
        {269, 0, 0, 0, 1, {{"War of the Ancient", "HaQuest\\110LVQuest_1.msg"}}},
        {262, 23, 0, 0, 1, {{"Destroyed destruction weapon", "HaQuest\\110LVQuest_8.msg"}}},
        {262, 24, 0, 0, 1, {}},
        {14, 1, 0, 0, 1, {}},
        {80, 1, 0, 0, 1, {}},
        {2, 0, 0, 0, 1, {{"Rank up quest", "ChangeJob2a.Msg"}}},
        {7, 0, 0, 0, 1, {{"Thử thách hang động", "LevelQuest\\Quest55_2.Msg"}}},
        {38, 0, 0, 0, 1, {{"A lost Hammer", "HaQuest\\Quest_hammer_1start.msg"}}},
        {6, 0, 0, 0, 1, {{"Thử thách hang động", "LevelQuest\\Quest55.Msg"}}},
        {8, 0, 0, 0, 1, {{"Những người bạn của Michelle", "LevelQuest\\Quest70.Msg"}}},
        {9, 0, 0, 0, 1, {{"Phong ấn Fury", "LevelQuest\\Quest80.Msg"}}},
        {10, 0, 0, 0, 1, {{"Nước mắt của Kaliar", "LevelQuest\\Quest85.Msg"}}},
        // Second rank-up quest: in state 3 the count 3 or 4 is the level; other states none.
        {4,
         3,
         0,
         4,
         5,
         {second1,
          {"Rank up quest second[2]", "Quest3\\ChangeJob3-R1-2.msg"},
          {"Rank up quest second[3]", "Quest3\\ChangeJob3-R2-2.msg"},
          {"Rank up quest second[4]", "Quest3\\ChangeJob3-R3-2.msg"}}},
        {4, 6, 0, 0, 1, {second1}},
        {4, 3, 0, 1, 0, {}},
        {12, 1, 0, 0, 1, {{"Test of Kingdom", "LevelQuest\\Quest_7State_1.msg"}}},
        {12, 2, 0, 0, 1, {{"Test of Kingdom", "LevelQuest\\Quest_7State_2.msg"}}},
        {12, 3, 0, 0, 1, {{"Test of Kingdom", "LevelQuest\\Quest_7State_3.msg"}}},
        {12, 0, 0, 0, 1, {}},
        {13, 2, 1, 0, 1, {{"Bitter ordeal", "LevelQuest\\Quest_10State_2_1.msg"}}},
        {13, 2, 2, 0, 1, {{"Bitter ordeal", "LevelQuest\\Quest_10State_2_2.msg"}}},
        {13, 3, 1, 0, 1, {}},
        // Third job quest: pages by state; in state 5 the sub (the monster asked for) names the file.
        {16, 1, 0, 0, 1, {{"Job Quest 3th[1]", "Quest4\\ChangeJob4_1.msg"}}},
        {16, 2, 0, 0, 1, {{"Job Quest 3th[1]", "Quest4\\ChangeJob4_1.msg"}}},
        {16, 3, 0, 0, 1, {{"Job Quest 3th[2]", "Quest4\\ChangeJob4_2.msg"}}},
        {16, 4, 0, 0, 1, {{"Job Quest 3th[2]", "Quest4\\ChangeJob4_2.msg"}}},
        {16, 5, 17, 0, 1, {{"Job Quest 3th[3]", "Quest4\\ChangeJob4_3_1.msg"}}},
        {16, 5, 28, 0, 1, {{"Job Quest 3th[3]", "Quest4\\ChangeJob4_3_2.msg"}}},
        {16, 5, 38, 0, 1, {{"Job Quest 3th[3]", "Quest4\\ChangeJob4_3_3.msg"}}},
        {16, 5, 35, 0, 1, {{"Job Quest 3th[3]", "Quest4\\ChangeJob4_3_5.msg"}}},
        {16, 5, 40, 0, 1, {{"Job Quest 3th[3]", "Quest4\\ChangeJob4_3_6.msg"}}},
        {16, 6, 0, 0, 1, {{"Job Quest 3th[4]", "Quest4\\ChangeJob4_4.msg"}}},
        {16, 9, 0, 0, 1, {}},
        {16, 0, 0, 0, 1, {}},
        // The class rule of the hunting quests: below 5 and 9 read _T, the others _M.
        {32, 0, 0, 0, 5, {{"A tired warehouse keeper", "HaQuest\\Quest_tired_1start_M.msg"}}},
        {33, 0, 0, 0, 10, {{"Signs of fear", "HaQuest\\Quest_terrified_1start_M.msg"}}},
        {34, 0, 0, 0, 3, {{"Candy Delivery", "HaQuest\\Quest_candy_1start_T.msg"}}},
        {35, 0, 0, 0, 8, {{"Goblin Hill", "HaQuest\\Quest_goblin_1start_M.msg"}}},
        {36, 0, 0, 0, 1, {{"Threats of the Undead", "HaQuest\\Quest_undead_1start_T.msg"}}},
        {40, 0, 0, 0, 1, {}},
        {40, 1, 0, 0, 1, {{"Fury's phantasma[1]", "HaQuest\\Quest_100State_1.msg"}}},
        {40, 3, 0, 0, 1, {{"Fury's phantasma[1]", "HaQuest\\Quest_100State_1.msg"}}},
        {40, 4, 0, 0, 1, {{"Fury's phantasma[2]", "HaQuest\\Quest_100State_2.msg"}}},
        {40, 5, 0, 0, 1, {{"Fury's phantasma[3]", "HaQuest\\Quest_100State_3.msg"}}},
        {40, 9, 0, 0, 1, {{"Fury's phantasma[4]", "HaQuest\\Quest_100State_4.msg"}}},
        {40, 10, 0, 0, 1, {{"Fury's phantasma[4]", "HaQuest\\Quest_100State_4.msg"}}},
        {40, 11, 0, 0, 1, {{"Fury's phantasma[5]", "HaQuest\\Quest_100State_5.msg"}}},
        {40, 12, 0, 0, 1, {{"Fury's phantasma[5]", "HaQuest\\Quest_100State_5.msg"}}},
        {41, 0, 0, 0, 1, {}},
        {41, 1, 0, 0, 1, {{" Specimen of Evil", "HaQuest\\103LVQuest_1.msg"}}},
        {41, 5, 0, 0, 1, {{"Stone that absorbs evil power", "HaQuest\\103LVQuest_3.msg"}}},
        {41, 7, 0, 0, 1, {{"Stone that absorbs evil power", "HaQuest\\103LVQuest_3.msg"}}},
        {41, 8, 0, 0, 1, {}},
        {41, 9, 0, 0, 1, {{"For the continent", "HaQuest\\103LVQuest_5.msg"}}},
        {41, 12, 0, 0, 1, {}},
        {48,
         0,
         0,
         0,
         1,
         {{"4th Rank-Up Test[1]", "Quest5\\ChangeJob5_1.msg"},
          {"4th Rank-Up Test[2]", "Quest5\\ChangeJob5_1.msg"}}},
        {48, 0, 0, 0, 4, {{"4th Rank-Up Test[2]", "Quest5\\ChangeJob5_1.msg"}}},
        {48, 0, 0, 0, 5, {{"4th Rank-Up Test[3]", "Quest5\\ChangeJob5_1.msg"}}},
        {48, 0, 0, 0, 6, {{"4th Rank-Up Test[3]", "Quest5\\ChangeJob5_1.msg"}}},
        {48, 0, 0, 0, 7, {{"4th Rank-Up Test[4]", "Quest5\\ChangeJob5_2.msg"}}},
        {48, 0, 0, 0, 9, {{"4th Rank-Up Test[6]", "Quest5\\ChangeJob5_4.msg"}}},
        {48, 0, 0, 0, 11, {}},
        {60, 0, 0, 0, 1, {{"Daily Quest", "RepeatQuest\\RepeatQuest_S.msg"}}},
        {63, 0, 0, 0, 1, {{"Daily Quest", "RepeatQuest\\RepeatQuest_J.msg"}}},
        {64, 0, 0, 0, 1, {{"Daily Quest", "RepeatQuest\\RepeatQuest_O.msg"}}},
        // Level-106 and level-110 quests: one page per three states, whichever code of the range runs.
        {256, 0, 0, 0, 1, {{"Lovers of history1", "HaQuest\\106LVQuest_1.msg"}}},
        {261, 3, 0, 0, 1, {{"Lovers of history2", "HaQuest\\106LVQuest_2.msg"}}},
        {256, 8, 0, 0, 1, {{"Ring purification1", "HaQuest\\106LVQuest_3.msg"}}},
        {257, 9, 0, 0, 1, {{"Ring purification2", "HaQuest\\106LVQuest_4.msg"}}},
        {256, 12, 0, 0, 1, {{"Eternal Love1", "HaQuest\\106LVQuest_5.msg"}}},
        {262, 5, 0, 0, 1, {{"Questionable document", "HaQuest\\110LVQuest_2.msg"}}},
        {263, 6, 0, 0, 1, {{"Report delivery", "HaQuest\\110LVQuest_3.msg"}}},
        {262, 11, 0, 0, 1, {{"Invaders chopped up", "HaQuest\\110LVQuest_4.msg"}}},
        {262, 12, 0, 0, 1, {{"clever newter", "HaQuest\\110LVQuest_5.msg"}}},
        {268, 17, 0, 0, 1, {{"Manufacturing bomb", "HaQuest\\110LVQuest_6.msg"}}},
        {262, 18, 0, 0, 1, {{"Delivery bomb", "HaQuest\\110LVQuest_7.msg"}}},
    };
    // One fixture serves the whole table, and neither list is emptied between cases, so the
    // refresh itself has to drop the rows of the case before.
    for (const RunningCase& c : cases) {
        SetQuest(c.code, c.state, c.sub, c.count);
        player.smCharInfo.classCode = c.classCode;
        RefreshQuestList();
        EXPECT_EQ(Entries(PartyTabWindow::running), c.expected)
            << "code " << c.code << " state " << c.state << " sub " << c.sub << " count " << c.count
            << " class " << c.classCode;
    }
}

TEST_F(QuestListTest, OrdealFlagIsSetInStateTwoAndClearedByTheFinishedQuest) {
    SetQuest(13, 2, 7); // an unknown sub adds no page but still marks the ordeal
    RefreshQuestList();
    EXPECT_EQ(PartyTabWindow::running.count, 0);
    EXPECT_EQ(player.ordealFlag, 1);

    // The running quest has to go first; otherwise state 2 would still be there while the finished
    // code clears the flag, and the result would hang on which list is built last.
    SetQuest(0, 0);
    PushCompletedQuest(13);
    RefreshQuestList();
    EXPECT_EQ(player.ordealFlag, 0);
    EXPECT_EQ(Entries(PartyTabWindow::finished),
              (std::vector<Entry>{{"Bitter ordeal(Complete)", "LevelQuest\\Quest_10State_end.msg"}}));
}

TEST_F(QuestListTest, WorksWithoutAPlayerUnit) {
    // Quest 13 is used running and finished at once because both cases touch the flag on the
    // player unit, and neither may do so through a null pointer. The page for sub 1 still appears,
    // since it needs no class.
    PlayerUnit = nullptr;
    SetQuest(13, 2, 1);
    PushCompletedQuest(13);
    EXPECT_EQ(RefreshQuestList(), 1);
    EXPECT_EQ(PartyTabWindow::running.count, 1);
    SetQuest(4, 5); // no class: no group, no page
    RefreshQuestList();
    EXPECT_EQ(PartyTabWindow::running.count, 0);
}

TEST_F(QuestListTest, EveryFinishedCodeTakesItsOwnRowAndOthersNone) {
    struct FinishedRow {
        int code;
        const char* title;
        const char* file;
    };
    // Finished rows depend on the code alone, not on state or class. Codes 1 to 3 share one row
    // text, and 256 to 269 have a page per code, where a running quest of those ranges picks its
    // page by state. Among the daily quests 60 and 62 read the S file, 61 and 63 J, and the rest
    // O.
    static const FinishedRow table[] = {
        {1, "Rank up quest(Completed)", "ChangeJob1b.Msg"},
        {2, "Rank up quest(Completed)", "ChangeJob1b.Msg"},
        {3, "Rank up quest(Completed)", "ChangeJob1b.Msg"},
        {4, "Rank up quest second[Completed]", "Quest3\\ChangeJob3-4.msg"},
        {5, "Giúp đỡ thương nhân(F)", "LevelQuest\\Quest30a.Msg"},
        {6, "Thử thách hang động(F)", "LevelQuest\\Quest55a.Msg"},
        {7, "Thử thách hang động(F)", "LevelQuest\\Quest55_2a.Msg"},
        {8, "Những người bạn của Michelle(F)", "LevelQuest\\Quest70a.Msg"},
        {9, "Phong ấn Fury(F)", "LevelQuest\\Quest80a.Msg"},
        {10, "Nước mắt của Kaliar(F)", "LevelQuest\\Quest85a.Msg"},
        {11, "Village of eura(completed)", "LevelQuest\\Quest90a.Msg"},
        {12, "Test of Kingdom(Complete)", "LevelQuest\\Quest_7State_end.msg"},
        {13, "Bitter ordeal(Complete)", "LevelQuest\\Quest_10State_end.msg"},
        {16, "Job Quest 3th(Complete)", "Quest4\\ChangeJob4_5.msg"},
        {32, "A tired warehouse keeper(Complete)", "HaQuest\\Quest_tired_1end.msg"},
        {33, "Signs of fear(Complete)", "HaQuest\\Quest_terrified_1end.msg"},
        {34, "Candy Delivery(Complete)", "HaQuest\\Quest_candy_1end.msg"},
        {35, "Goblin Hill(Complete)", "HaQuest\\Quest_goblin_1end.msg"},
        {36, "Threats of the Undead(Complete)", "HaQuest\\Quest_undead_1end.msg"},
        {37, "One-eyed Monsters(Complete)", "HaQuest\\Quest_cyclops_1end.msg"},
        {38, "A lost Hammer(Complete)", "HaQuest\\Quest_hammer_1end.msg"},
        {40, "Fury's phantasma(Complete)", "HaQuest\\Quest_100State_6.msg"},
        {41, "Specimen of Evil(Done)", "HaQuest\\103LVQuest_2.msg"},
        {42, "Stone that absorbs evil power(Done)", "HaQuest\\103LVQuest_4.msg"},
        {43, "For the continent(Done)", "HaQuest\\103LVQuest_6.msg"},
        {48, "4th Rank-Up Test(Finished)", "Quest5\\ChangeJob5_5.msg"},
        {60, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_S.msg"},
        {61, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_J.msg"},
        {62, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_S.msg"},
        {63, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_J.msg"},
        {64, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {65, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {66, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {67, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {68, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {69, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {70, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {71, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {72, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {73, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {74, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {75, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {76, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {77, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {78, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {79, "Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
        {256, "Lovers of history1(Complete)", "HaQuest\\106LVQuest_1.msg"},
        {257, "Lovers of history2(Complete)", "HaQuest\\106LVQuest_2.msg"},
        {258, "Ring purification1(Complete)", "HaQuest\\106LVQuest_3.msg"},
        {259, "Ring purification2(Complete)", "HaQuest\\106LVQuest_4.msg"},
        {260, "Eternal Love1(Complete)", "HaQuest\\106LVQuest_5.msg"},
        {261, "Eternal Love2(Complete)", "HaQuest\\106LVQuest_6.msg"},
        {262, "War of the Ancient(Complete)", "HaQuest\\110LVQuest_1.msg"},
        {263, "Questionable document(Complete)", "HaQuest\\110LVQuest_2.msg"},
        {264, "Report delivery(Complete)", "HaQuest\\110LVQuest_3.msg"},
        {265, "Invaders chopped up(Complete)", "HaQuest\\110LVQuest_4.msg"},
        {266, "clever newter(Complete)", "HaQuest\\110LVQuest_5.msg"},
        {267, "Manufacturing bomb(Complete)", "HaQuest\\110LVQuest_6.msg"},
        {268, "Delivery bomb(Complete)", "HaQuest\\110LVQuest_7.msg"},
        {269, "Destroyed destruction weapon(Complete)", "HaQuest\\110LVQuest_8.msg"},
    };
    // Each code alone in the ring, across and past the listed range, so a row shifted onto a
    // neighbouring code or a code that should take no row shows up.
    for (int code = 0; code <= 300; code++) {
        // Stays empty for a code not in the table, such as 0, 14, 39 or 270, which makes those
        // codes checks that no row is added.
        std::vector<Entry> expected;
        for (const FinishedRow& row : table)
            if (row.code == code) expected.push_back({row.title, row.file});
        // A fresh ring per code keeps the rows of earlier codes out of the comparison.
        CompletedQuestRing = {};
        PushCompletedQuest(code);
        RefreshQuestList();
        EXPECT_EQ(Entries(PartyTabWindow::finished), expected) << "code " << code;
    }
}

TEST_F(QuestListTest, FinishedListIsNewestFirstAndSkipsUnknownCodes) {
    // FinishQuest both records the code and refreshes the lists, so no refresh call follows. Of
    // the six codes 14 and 39 have no row, which leaves four, starting with 5, the last one
    // finished.
    for (int code : {1, 14, 262, 39, 64, 5})
        FinishQuest(code);
    EXPECT_EQ(Entries(PartyTabWindow::finished),
              (std::vector<Entry>{{"Giúp đỡ thương nhân(F)", "LevelQuest\\Quest30a.Msg"},
                                  {"Daily Quest(Complete)", "RepeatQuest\\RepeatQuest_O.msg"},
                                  {"War of the Ancient(Complete)", "HaQuest\\110LVQuest_1.msg"},
                                  {"Rank up quest(Completed)", "ChangeJob1b.Msg"}}));
}

TEST_F(QuestListTest, FullRingListsTheLastThirtyTwoAndRepeats) {
    // 40 finished quests: codes 256..261 cycling, then a repeat of the newest at the end.
    for (int i = 0; i < 39; i++)
        PushCompletedQuest(256 + i % 6);
    // 38 % 6 is 2, so this finishes 258 again, the same code the loop pushed last. The equal
    // neighbours show that repeats are listed twice and not merged. FinishQuest also brings the
    // refresh that builds the list.
    FinishQuest(256 + 38 % 6);
    ASSERT_EQ(CompletedQuestRing.counter, 40);
    std::vector<Entry> got = Entries(PartyTabWindow::finished);
    // Stops the test on a wrong size, since the loop below indexes 32 elements.
    ASSERT_EQ(got.size(), 32u);
    static const char* const titles[6] = {"Lovers of history1(Complete)", "Lovers of history2(Complete)",
                                          "Ring purification1(Complete)", "Ring purification2(Complete)",
                                          "Eternal Love1(Complete)",      "Eternal Love2(Complete)"};
    // Written n-th code: 256 + n % 6 for n < 39, the 40th repeats the 39th.
    for (int i = 0; i < 32; i++) {
        // Row i shows push number 39 - i, counted from 0. Row 0 is n = 39 and row 1 n = 38, both
        // page index 2; row 31 is n = 8, so pushes 0 to 7 have dropped out.
        int n = 39 - i;
        int page = (n == 39 ? 38 : n) % 6;
        EXPECT_EQ(got[i].title, titles[page]) << i;
        EXPECT_EQ(got[i].file, "HaQuest\\106LVQuest_" + std::to_string(page + 1) + ".msg") << i;
    }
}

TEST_F(QuestListTest, RefreshWindowSlidesInOnlyWhenHidden) {
    SetQuest(1, 0);
    // From hidden, the refresh starts the slide-in, turns to tab 0 and page 5, and rebuilds the
    // running list as well.
    EXPECT_EQ(RefreshQuestWindow(), 1);
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_IN);
    EXPECT_EQ(PartyWindow::tab, 0);
    EXPECT_EQ(PartyTabWindow::page, 5);
    EXPECT_EQ(PartyTabWindow::running.count, 1);

    // With the window already shown, the slide, tab and page have to stay as they are; values
    // other than 0 and 5 are used so that an unwanted reset would show.
    PartyWindow::slideState = PARTY_SLIDE_SHOWN;
    PartyWindow::tab = 1;
    PartyTabWindow::page = 2;
    RefreshQuestWindow();
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_SHOWN);
    EXPECT_EQ(PartyWindow::tab, 1);
    EXPECT_EQ(PartyTabWindow::page, 2);
}

} // namespace
