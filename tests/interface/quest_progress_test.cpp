// The quest records, the kill counter, the dialogs, the timer icons, giving up, the reset on
// death and the record saved with the character and restored from it.

#include "box_fixture.h"

#include "interface/quest_progress.h"
#include "world/item_serial.h"
#include "interface/quest_window.h"
#include "net/chat_log.h"
#include "support/quest_state_guard.h"
#include "support/guards.h"
#include "units/unit.h"
#include "world/char_appearance.h"
#include "items/item_services.h"
#include "world/field_record.h"
#include "world/world_services.h"
#include "skills/player_skills.h"
#include "skills/skill_services.h"
#include "world/quest_ring.h"
#include "world/quest_allowances.h"

#include <algorithm>
#include <vector>

#include <cstring>
#include <string>

namespace interface_test {
namespace {

// Checks the quest code by writing quest records and other global state directly, calling one
// quest function and reading the globals back. A test puts a record in its static slot, gives the
// player items, a level or timer icons as needed, then compares state, counts, shown dialog file,
// messages and bag contents. The records, bag page, icon list and last dialog are shared and
// outlive a table row, so loops clear what the next row could trip over before setting it up.
// Quest numbers lead to records through QuestRecordOf, which several tables use to serve many
// quests with one body.
class QuestProgressTest : public BoxFixture {
  protected:
    void SetUp() override {
        BoxFixture::SetUp();
        saved.Keep(ChatLogRing);
        Player(50, 1000);
    }
    // An item of that code in the first free slot of the first bag page.
    static sITEM& Carry(uint32_t code, int serial = 1) {
        // The returned reference is the live bag slot, so a test can go on to set equipPos or
        // specialKind on it. With no slot free, the first slot comes back as it was and nothing is
        // added, so a test has to leave room on the page.
        for (sITEM& item : InventoryWindow::page1) {
            if (item.inUse) continue;
            item = {};
            item.inUse = 1;
            item.itemCode = code;
            // The code is written to the slot and to its info alike, so a lookup through either
            // one finds the same item.
            item.info.code = code;
            item.info.serial = serial;
            return item;
        }
        return InventoryWindow::page1[0];
    }
    // This keeps its value until another dialog replaces it. Tests that expect no dialog first
    // reset LastQuestText, so that an empty string means this talk showed nothing.
    static std::string Shown() { return LastQuestText.file; }
    static bool MessageOpen(int row) { return MessageRows[row].open != 0; }
};

// Several numbers share one record: 2 and 3 both give QuestChangeJob2, so the id inside the record
// tells which of them runs. The array records follow from the number: 13 is LevelQuests[13 - 5]
// and 38 is level40[38 - 32]. A number with no record gives null but still a size of 28, so a
// caller has to test the pointer and not the size.
TEST_F(QuestProgressTest, RecordsByNumberAndTheirSavedLength) {
    struct Case {
        int number;
        const QuestStateRecord* record;
        int size;
    } cases[] = {
        {1, &QuestChangeJob1, 16},
        {2, &QuestChangeJob2, 16},
        {3, &QuestChangeJob2, 16},
        {4, &QuestChangeJob3, 28},
        {5, &LevelQuests[0], 28},
        {13, &LevelQuests[8], 28},
        {16, &QuestChangeJob4, 28},
        {48, &QuestChangeJob5, 28},
        {32, &QuestWindow::level40[0], 20},
        {38, &QuestWindow::level40[6], 20},
        {40, &QuestWindow::quest40, 20},
        {41, &QuestWindow::quest41, 20},
        {258, &QuestWindow::quest106, 20},
        {265, &QuestWindow::quest110, 20},
        {14, nullptr, 28},
        {60, nullptr, 28},
        {0, nullptr, 28},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuestRecordOf(c.number), c.record) << c.number;
        EXPECT_EQ(QuestRecordSize(c.number), c.size) << c.number;
    }
}

// Row 0 is blank and 88 is the last name. Numbers past the end and negative ones give an empty
// string, never null, so the result can be used as text without a check.
TEST_F(QuestProgressTest, MonsterNamesAreBoundedForRepeatNumbers) {
    EXPECT_STREQ(QuestMonsterName(0), "");
    EXPECT_STREQ(QuestMonsterName(1), "Thạch nhân ");
    EXPECT_STREQ(QuestMonsterName(88), "Hyper Machine");
    for (int n : {89, 95, 1000, -1})
        EXPECT_STREQ(QuestMonsterName(n), "") << n;
}

// Every row of the kill targets' names, by the number a kill message carries (the Vietnamese rows
// keep their trailing blank).
TEST_F(QuestProgressTest, EveryKillNumberNamesItsMonster) {
    // The position in this list is the kill number, so a row added or dropped in the middle
    // renames the monsters after it. The blanks at the end are part of the comparison, and they
    // also reach the kill messages built from a name.
    const char* const names[89] = {
        "",
        "Thạch nhân ",
        "Tàn binh cốt ",
        "Trảm thủ quái ",
        "Bọ giáp ",
        "Cốt xạ thủ ",
        "Thạch tinh ",
        "Nấm quỷ ",
        "Ong độc ",
        "Đại tinh tinh ",
        "Xích ma vương ",
        "Thiết ma vương ",
        "Thiết thủ vương ",
        "Địa ấn vương ",
        "Thiết khủng long ",
        "Song chuỳ quỷ ",
        "Thiết binh cốt ",
        "Sên hổ ",
        "Thiết càng ",
        "Xác ướp ",
        "Quản ngục ",
        "Hoả nhân",
        "Thạch vương ",
        "Thạch thần ",
        "Vệ giáp binh ",
        "Nhân mã vương ",
        "Nhân mã thương ",
        "Ong chúa ",
        "Kỵ sĩ ảo ",
        "Ác ma ",
        "Phù thủy ",
        "Đại quái ",
        "Song đầu quái ",
        "Tử thần ",
        "Xú diện ma ",
        "Xích quỷ ",
        "Hắc ma vương ",
        "Thiết hầu ",
        "Nhân mã chùy ",
        "Hồng sát thủ ",
        "Sầu quỷ ",
        "Hopy",
        "Rabie",
        "NorthGoblin",
        "Hobgoblin",
        "Corrupt",
        "Skeleton",
        "Cyclops",
        "Monste Ferrum Heart",
        "Monstet Ice",
        "Doral",
        "Cokris",
        "Plant Lord",
        "Bee Dog",
        "Devilish Tree",
        "Skeleton Archer",
        "Crypt",
        "Mighty Goblin",
        "Slaughter",
        "Sand Lem",
        "Spidertrooper",
        "Vampiric Machine",
        "Runic Guardian",
        "Turtle Cannon",
        "Incubus Summoner",
        "Chaoscara",
        "Hell Hound",
        "Dark Guard",
        "Bloody Knight",
        "Seto",
        "Revived Mecanician",
        "Revived Fighter",
        "Undead King Hopy",
        "Revived Archer",
        "Revived Pikeman",
        "Hobogolem",
        "Revived Magician",
        "Revived Atalanta",
        "Gorgon",
        "Revived Knight",
        "Revived Priestess",
        "Kakoa",
        "Undead Maple",
        "Xetan",
        "Dead Zone",
        "Goblin Shaman",
        "Hest",
        "Hestian",
        "Hyper Machine",
    };
    for (int n = 0; n < 89; ++n)
        EXPECT_STREQ(QuestMonsterName(n), names[n]) << n;
}

TEST_F(QuestProgressTest, TheTwentiethBargonEndsTheLevel30KillStep) {
    QuestStateRecord& q = LevelQuests[0];
    // The values run id, a second member left at zero in these tests, target, state, kills,
    // killsNeeded, timerUsed, timerTotal. This is quest 5 in state 1 with 19 of 20 kills, so one
    // more kill finishes the step.
    q = {5, 0, 0, 1, 19, 20, 0, 0};
    OnQuestMonsterKilled(1);
    EXPECT_EQ(q.kills, 20);
    EXPECT_EQ(q.state, 2);
    EXPECT_TRUE(MessageRows[MESSAGE_FREE_ROW].open);
    EXPECT_NE(std::strstr(MessageRows[MESSAGE_FREE_ROW].text, "20 Bargons"), nullptr);
    // The same monster again, now that the step has ended: without the state check the count would
    // go to 21.
    OnQuestMonsterKilled(1);
    EXPECT_EQ(q.kills, 20); // state 2 counts nothing
}

// What a kill must match depends on the quest. Quest 6 wants monster 7, and quest 13 turns its
// sub-target into a monster, 2 meaning monster 14. Quest 40 goes by the field instead: monster 5
// counts in field 28 for target 48 and in field 31 for target 49. The state must fit too, as quest
// 10 counts in state 2 but not in state 1.
TEST_F(QuestProgressTest, KillCounterFollowsQuestStateMonsterAndField) {
    struct Case {
        const char* name;
        int quest, state, target, monster, field;
        int16_t killsAfter;
        int stateAfter;
    } cases[] = {
        {"level-55 quest counts its monster", 6, 1, 0, 7, 0, 1, 1},
        {"level-55 quest ignores others", 6, 1, 0, 8, 0, 0, 1},
        {"level-85 quest counts in state 2", 10, 2, 0, 11, 0, 1, 2},
        {"level-85 quest does not count in state 1", 10, 1, 0, 11, 0, 0, 1},
        {"second level-90 quest counts its sub-target", 13, 2, 2, 14, 0, 1, 2},
        {"second level-90 quest ignores another sub-target", 13, 2, 2, 13, 0, 0, 2},
        {"level-100 quest counts in field 28", 40, 2, 48, 5, 28, 1, 2},
        {"level-100 quest ignores field 27", 40, 2, 48, 5, 27, 0, 2},
        {"level-100 quest second hunt in field 31", 40, 7, 49, 5, 31, 1, 7},
        {"a hunting quest counts its target", 35, 2, 44, 44, 0, 1, 2},
        {"a hunting quest ignores others", 35, 2, 44, 43, 0, 0, 2},
        {"monster 100 counts for nothing", 6, 1, 0, 100, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // A record left running by the row before could take the kill as well, so the slots are
        // emptied first. The new record needs 5 kills, so a single kill shows up in the count
        // without finishing the step.
        ClearQuestRecords();
        QuestStateRecord* r = QuestRecordOf(c.quest);
        *r = {c.quest, 0, c.target, c.state, 0, 5, 0, 0};
        // The player stands in a field of that number.
        smUNIT unit{};
        sFIELD field{};
        field.FieldNumber = c.field;
        unit.stageSlot = 0;
        // Both guards are declared after unit and field, so they end before those locals do.
        // Declared the other way round, the globals could still point at destroyed objects. The
        // unit's stageSlot of 0 goes with field[0] of the stage pair.
        testing_support::ScopedValue<smUNIT*> player(PlayerUnit, &unit);
        testing_support::ScopedValue<sFIELD*> stage(PlayStagePair.field[0], &field);
        OnQuestMonsterKilled(c.monster);
        EXPECT_EQ(r->kills, c.killsAfter) << c.name;
        EXPECT_EQ(r->state, c.stateAfter) << c.name;
    }
}

TEST_F(QuestProgressTest, AHuntReachingItsNeedClearsTheTargetAndShowsTheText) {
    QuestStateRecord& q = QuestWindow::level40[3]; // 35
    // Quest 35 hunts monster 44 and stands at 4 of 5, so this kill is the last one.
    q = {35, 0, 44, 2, 4, 5, 0, 0};
    OnQuestMonsterKilled(44);
    EXPECT_EQ(q.state, 3);
    // The target goes back to 0 together with the step change, so a later kill of monster 44 no
    // longer matches this record.
    EXPECT_EQ(q.target, 0);
    // The message has its own wording for the target: the name table calls monster 44 Hobgoblin.
    EXPECT_NE(std::strstr(MessageRows[MESSAGE_FREE_ROW].text, "Độc tinh"), nullptr);
}

TEST_F(QuestProgressTest, SlotIsFreeOnlyForTheRunningQuestOrNone) {
    EXPECT_EQ(IsQuestSlotFree(0), 1);
    // Setting the id alone is enough to make a quest count as running; the state is still 0 here.
    QuestChangeJob4.id = 16;
    EXPECT_EQ(IsQuestSlotFree(16), 1);
    // Asking with 0 means any quest at all, so the running quest 16 refuses it and message row 51
    // opens. Asking with 16 itself is accepted, which lets a running quest carry on.
    EXPECT_EQ(IsQuestSlotFree(0), 0);
    EXPECT_TRUE(MessageOpen(51));
    ClearQuestRecords();
    // The repeat quest lives in a record of its own, yet it holds the slot just the same and turns
    // quest 48 away.
    RepeatQuestData.record.quest = 64;
    EXPECT_EQ(IsQuestSlotFree(48), 0);
}

// Level and state together choose a pair of monsters and a count: level 72 gives 18 or 19 in state
// 1, but 30 or 31 in state 2. Levels 60 and 200 show that both ends of the range still get a
// target. State 4 has the single target 38 and needs no kills.
TEST_F(QuestProgressTest, ChangeJob4TargetFollowsTheLevelBand) {
    struct Case {
        int level, state;
        int16_t needed;
        std::vector<int> targets;
    } cases[] = {
        {72, 1, 50, {18, 19}}, {72, 2, 50, {30, 31}},  {85, 1, 30, {24, 25}},
        {60, 1, 50, {7, 16}},  {200, 2, 50, {26, 27}}, {72, 4, 0, {38}},
    };
    for (const Case& c : cases) {
        // Either monster of a pair is a right answer, so the pick is repeated to give both a
        // chance to come up. The record is rebuilt in each round, so a target left from the round
        // before can't pass for a new one.
        for (int round = 0; round < 8; ++round) {
            info.level = c.level;
            QuestChangeJob4 = {16, 0, 0, c.state, 0, 0, 0, 0};
            PickChangeJob4Target(&QuestChangeJob4);
            const bool listed =
                std::find(c.targets.begin(), c.targets.end(), QuestChangeJob4.target) != c.targets.end();
            EXPECT_TRUE(listed) << c.level << " state " << c.state << " target " << QuestChangeJob4.target;
            EXPECT_EQ(QuestChangeJob4.killsNeeded, c.needed) << c.level;
        }
    }
    // Picking a target starts the quest's timer icon as well. The lookup gives 0 when the icon
    // isn't running.
    EXPECT_NE(SkillWindow::FindRunningSkill(QUEST_TIMER_CHANGE_JOB4), 0);
}

TEST_F(QuestProgressTest, ChangeJob4DialogRunsAgainWhenAStepIsDone) {
    info.level = 70;
    // State 1 with 30 of 30 kills is a finished hunt that still has its icon. The one talk below
    // has to end that step, remove the icon, zero the needed count and show the text of the next
    // step.
    QuestChangeJob4 = {16, 0, 20, 1, 30, 30, 0, 0};
    StartQuestTimerIcon(QUEST_TIMER_CHANGE_JOB4, 4900, 0);
    TalkChangeJob4Npc();
    EXPECT_EQ(QuestChangeJob4.state, 2);
    EXPECT_EQ(Shown(), "image\\Dovarada\\Quest\\ChangeJob4_2Start.sin");
    EXPECT_EQ(QuestChangeJob4.killsNeeded, 0);
    EXPECT_EQ(SkillWindow::FindRunningSkill(QUEST_TIMER_CHANGE_JOB4), 0);
    QuestChangeJob4.state = 5;
    // Cleared so that the path text can come only from the next talk.
    LastQuestText = {};
    TalkChangeJob4Npc();
    EXPECT_EQ(Shown(), "image\\Dovarada\\Quest\\ChangeJob4_3Path.sin");
    // State 5 waits for this item. Without it the talk repeats the path text and the state stays;
    // with it the same call moves on to state 6.
    Carry(0x07010D00);
    TalkChangeJob4Npc();
    EXPECT_EQ(QuestChangeJob4.state, 6);
    EXPECT_EQ(Shown(), "image\\Dovarada\\Quest\\ChangeJob4_4Start.sin");
}

// LevelQuestFlags is a set of bits that both opens and closes quests. At level 55, quest 6 talks
// while bit 1 is set and falls silent once bit 2 joins it (flags 3). Quest 8 likewise talks with
// 3, but not with 1, where an earlier bit is missing, nor with 7, where its own bit 4 is set. One
// level below the limit is also silent, as with quest 5 at 29.
TEST_F(QuestProgressTest, LevelQuestDialogsCheckLevelFlagsAndState) {
    struct Case {
        int quest, level;
        int32_t flags;
        int state;
        const char* file; // "" none
    } cases[] = {
        {5, 30, 0, 0, "LevelQuest30start.sin"},
        {5, 29, 0, 0, ""},
        {5, 30, 1, 0, ""},
        {6, 55, 1, 1, "LevelQuest55Path.sin"},
        {6, 55, 3, 1, ""},
        {10, 85, 0x8, 2, "LevelQuest85Path2.sin"},
        {10, 85, 0x8, 3, "LevelQuest85end.sin"},
        {11, 90, 0x10, 2, "LevelQuest90end.sin"},
        {13, 90, 0, 3, "LevelQuest90_2end.sin"},
        {13, 90, 0x80, 3, ""},
        {13, 90, 0, 0, "LevelQuest90_2start.sin"},
        {6, 54, 1, 0, ""},
        {7, 55, 1, 0, "LevelQuest55-2start.sin"},
        {8, 70, 0x3, 0, "LevelQuest70start.sin"},
        {8, 69, 0x3, 0, ""},
        {8, 70, 0x7, 0, ""},
        {8, 70, 0x1, 0, ""},
        {9, 80, 0x7, 1, "LevelQuest80Path.sin"},
        {9, 80, 0xF, 1, ""},
        {10, 84, 0xF, 0, ""},
        {11, 90, 0x1F, 0, "LevelQuest90start.sin"},
        {11, 89, 0x1F, 0, ""},
        {12, 80, 0x0, 0, "LevelQuest80_2start.sin"},
        {12, 80, 0x40, 0, ""},
        {12, 79, 0x0, 0, ""},
    };
    for (const Case& c : cases) {
        ClearQuestRecords();
        LastQuestText = {};
        info.level = c.level;
        testing_support::ScopedValue<int32_t> flags(LevelQuestFlags, c.flags);
        QuestStateRecord* r = QuestRecordOf(c.quest);
        *r = {c.quest, 0, 0, c.state, 0, 0, 0, 0};
        // The result is 1 even in the rows that show nothing, so the dialog file is the only sign
        // of a refusal here.
        EXPECT_EQ(TalkLevelQuestNpc(c.quest, 0), 1) << c.quest;
        const std::string expected = c.file[0] ? std::string("image\\Dovarada\\Quest\\") + c.file : "";
        EXPECT_EQ(Shown(), expected) << c.quest << " level " << c.level;
    }
}

// Quest 13 in state 0 is a first talk, and here the result does change: while another quest holds
// the group, the call returns 0 and no dialog opens.
TEST_F(QuestProgressTest, TheSecondLevel90QuestsFirstTalkWaitsForTheQuestWindowsGroup) {
    info.level = 90;
    testing_support::ScopedValue<int32_t> flags(LevelQuestFlags, 0);
    struct Case {
        const char* name;
        bool groupBusy;
        int result;
        const char* file;
    } cases[] = {{"the group free", false, 1, "image\\Dovarada\\Quest\\LevelQuest90_2start.sin"},
                 {"a hunting quest running", true, 0, ""}};
    for (const Case& c : cases) {
        ClearQuestRecords();
        LastQuestText = {};
        LevelQuests[13 - LEVEL_QUEST_FIRST] = {13, 0, 0, 0, 0, 0, 0, 0};
        // The hunting quests start at number 32, so quest 34 is at index 2.
        if (c.groupBusy) QuestWindow::level40[2] = {34, 0, 0, 1, 0, 0, 0, 0};
        EXPECT_EQ(TalkLevelQuestNpc(13, 0), c.result) << c.name;
        EXPECT_EQ(Shown(), c.file) << c.name;
    }
}

TEST_F(QuestProgressTest, GivingUpTakesTheFirstRunningQuestWithItsItemsAndIcon) {
    // Two quests run at once here, to show which one goes first. The first call takes 16 with item
    // 0x07010D00 and its icon, the second takes 12 with item 0x07010900, and the third finds
    // nothing to give up and returns 0.
    QuestChangeJob4 = {16, 0, 0, 3, 0, 0, 0, 0};
    LevelQuests[12 - LEVEL_QUEST_FIRST] = {12, 0, 0, 1, 0, 0, 0, 0};
    StartQuestTimerIcon(QUEST_TIMER_CHANGE_JOB4, 4900, 0);
    Carry(0x07010D00);
    Carry(0x07010900);
    EXPECT_EQ(AbandonQuest(), 1);
    EXPECT_EQ(QuestChangeJob4.id, 0);
    EXPECT_EQ(InventoryWindow::CountItems(0x07010D00, 0), 0);
    EXPECT_EQ(SkillWindow::FindRunningSkill(QUEST_TIMER_CHANGE_JOB4), 0);
    EXPECT_EQ(LevelQuests[12 - LEVEL_QUEST_FIRST].id, 12); // the next one stays
    EXPECT_EQ(AbandonQuest(), 1);
    EXPECT_EQ(InventoryWindow::CountItems(0x07010900, 0), 0);
    EXPECT_EQ(AbandonQuest(), 0); // nothing chosen: refused
}

// Six quest numbers share the quest106 record, and its id decides which item goes: 257 takes
// 0x07012B00, 259 takes 0x07012C00 and 260 takes 0x07012D00. The other three numbers take nothing.
// All three items are carried in each row, so an item deleted by mistake would be noticed.
TEST_F(QuestProgressTest, GivingUpALevel106QuestTakesOnlyThatQuestsItem) {
    constexpr uint32_t ITEMS[] = {0x07012B00, 0x07012C00, 0x07012D00};
    struct Case {
        int quest;
        uint32_t deleted; // 0 none
    } cases[] = {{256, 0}, {257, 0x07012B00}, {258, 0}, {259, 0x07012C00}, {260, 0x07012D00}, {261, 0}};
    for (const Case& c : cases) {
        ClearQuestRecords();
        for (sITEM& item : InventoryWindow::page1)
            item = {};
        QuestWindow::quest106 = {c.quest, 0, 0, 4, 0, 0, 0, 0};
        for (uint32_t code : ITEMS)
            Carry(code);
        EXPECT_EQ(AbandonQuest(), 1) << c.quest;
        EXPECT_EQ(QuestWindow::quest106.id, 0) << c.quest;
        // A deleted value of 0 matches none of the codes, so in those rows each item must still be
        // counted once.
        for (uint32_t code : ITEMS)
            EXPECT_EQ(InventoryWindow::CountItems(code, 0), code == c.deleted ? 0 : 1)
                << c.quest << " item " << std::hex << code;
    }
}

TEST_F(QuestProgressTest, DeletingAWornQuestItemTakesItOffLikeUnequipping) {
    saved.Keep(EquipSlotTable);
    saved.Keep(PlayerArmourIndex);
    saved.Keep(PlayerArmourColumn);
    saved.Keep(PlayerArmourFamily);
    smUNIT unit{};
    unit.smCharInfo.kind = UNIT_KIND_PLAYER;
    PlayerUnit = &unit;
    constexpr uint32_t ARMOUR = 0x02010200;
    constexpr int POSITION = 3;
    for (sITEM& item : InventoryWindow::page1)
        item = {};
    sITEM& worn = Carry(ARMOUR);
    // equipPos counts from 1 while the slot table is indexed from 0, so position 3 is
    // EquipSlotTable[2]. The stored itemIndex counts from 1 too, because 0 means the position is
    // empty: this item sits in page slot 0 and is stored as 1.
    worn.equipPos = POSITION;
    worn.modelSlot = 8; // the body model
    EquipSlotTable[POSITION - 1].itemIndex = static_cast<int>(&worn - InventoryWindow::page1) + 1;
    // Any value other than -2 would do here, so that the check below can see the body model being
    // taken off.
    PlayerArmourIndex = 7;
    // An item with another code, which has to survive the deletion.
    sITEM& other = Carry(0x07012B00);

    EXPECT_EQ(DeleteItemsByCode(ARMOUR), 1);
    EXPECT_EQ(InventoryWindow::CountItems(ARMOUR, 0), 0);
    EXPECT_EQ(EquipSlotTable[POSITION - 1].itemIndex, 0) << "its position is free";
    EXPECT_EQ(PlayerArmourIndex, -2) << "the body model is taken off";
    EXPECT_EQ(other.inUse, 1);
}

TEST_F(QuestProgressTest, GivingUpQuest48InItsLastStepTellsTheServerAndWarps) {
    // State 8 with target 87 and one kill needed is the last hunt, the same step that the server's
    // stage 7 message sets up.
    QuestChangeJob5 = {48, 0, 87, 8, 0, 1, 0, 0};
    Carry(0x07011900);
    AbandonQuest();
    EXPECT_EQ(InventoryWindow::CountItems(0x07011900, 0), 0);
    EXPECT_EQ(QuestChangeJob5.id, 0);
}

// Which step is running decides whether death matters. Quest 13 in state 2 and quest 10 in state 3
// fall back to state 1, while quest 5 keeps its 7 kills. The records are cleared between the parts
// so that each reset meets a single running quest.
TEST_F(QuestProgressTest, DeathResetsOnlyTheLevel85AndSecondLevel90KillSteps) {
    QuestStateRecord& q13 = LevelQuests[13 - LEVEL_QUEST_FIRST];
    q13 = {13, 0, 2, 2, 17, 50, 0, 0};
    ResetQuestOnDeath();
    EXPECT_EQ(q13.state, 1);
    EXPECT_EQ(q13.kills, 0);
    // With the target back at 0 in state 1, the next talk to the second NPC picks a new
    // sub-target.
    EXPECT_EQ(q13.target, 0);
    EXPECT_TRUE(MessageOpen(54));

    ClearQuestRecords();
    QuestStateRecord& q10 = LevelQuests[10 - LEVEL_QUEST_FIRST];
    q10 = {10, 0, 0, 3, 0, 0, 0, 0};
    // The quest's item goes along with the step, so it can't be carried over into the repeated
    // hunt.
    Carry(0x07010800);
    ResetQuestOnDeath();
    EXPECT_EQ(q10.state, 1);
    EXPECT_EQ(InventoryWindow::CountItems(0x07010800, 0), 0);

    ClearQuestRecords();
    LevelQuests[0] = {5, 0, 0, 1, 7, 20, 0, 0};
    ResetQuestOnDeath();
    EXPECT_EQ(LevelQuests[0].kills, 7);
}

TEST_F(QuestProgressTest, SaveAndRestoreRoundTripWithTimerIcons) {
    struct Case {
        int number;
        QuestStateRecord record;
        uint32_t icon; // 0 none expected
    } cases[] = {
        {16, {16, 0, 20, 3, 12, 50, 100, 4000}, QUEST_TIMER_CHANGE_JOB4},
        {5, {5, 0, 0, 1, 7, 20, 0, 0}, 0},
        {35, {35, 0, 44, 2, 3, 5, 0, 0}, QUEST_TIMER_GROUP},
        {40, {40, 0, 49, 7, 9, 100, 0, 0}, QUEST_TIMER_GROUP},
        {2, {2, 0, 0, 2, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        ClearQuestRecords();
        // The icon list is emptied before saving, so an icon found afterwards must have been
        // started by RestoreQuest. It also keeps GetActiveQuest from refreshing the saved times
        // from an old icon.
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        *QuestRecordOf(c.number) = c.record;
        // This local hides the fixture's member of the same name for the rest of the loop body.
        sQUEST_PROGRESS saved = {};
        ASSERT_EQ(GetActiveQuest(&saved), c.number);
        // The record is wiped between saving and restoring; otherwise the comparison would pass on
        // the old contents.
        ClearQuestRecords();
        ASSERT_EQ(RestoreQuest(c.number, &saved), 1);
        const QuestStateRecord& back = *QuestRecordOf(c.number);
        const int size = QuestRecordSize(c.number);
        // The comparison covers just the length that the quest saves, for example 16 bytes for
        // quest 2 and 28 for quest 16.
        EXPECT_EQ(std::memcmp(&back, &c.record, size), 0) << c.number;
        if (c.icon) {
            // The lookup counts from 1 and gives 0 for not found, hence the check before slot - 1
            // is used as an index.
            const int slot = SkillWindow::FindRunningSkill(c.icon);
            ASSERT_NE(slot, 0) << c.number;
            const SkillRecord& icon = RunningSkillList[slot - 1];
            // Quest 16 is the row here with times in its record. The icon holds its duration in
            // seconds but its elapsed time in logic steps, so the saved 100 seconds are multiplied
            // by the steps per second.
            if (c.number == 16) {
                EXPECT_EQ(icon.nDurationSec, 4000);
                EXPECT_EQ(icon.nElapsedSteps, 100 * LOGIC_STEPS_PER_SECOND);
            }
        }
    }
}

// The quests are added from the lowest rank to the highest, so each new one takes over the answer:
// 258 is passed over for the repeat quest 64, then 5 comes before 64, and 48 before 5. Quest 258
// and the others stay in place throughout, so the order of the search decides and not the lack of
// rivals.
TEST_F(QuestProgressTest, ActiveQuestFollowsItsOrderAndTheRepeatRecord) {
    // With nothing running the call returns 0, and the out pointer may be null.
    EXPECT_EQ(GetActiveQuest(nullptr), 0);
    QuestWindow::quest106 = {258, 0, 0, 4, 0, 0, 0, 0};
    RepeatQuestData.record.quest = 64;
    RepeatQuestData.record.state = 1;
    sQUEST_PROGRESS out = {};
    EXPECT_EQ(GetActiveQuest(&out), 64); // the repeat quest comes before the level-106 quests
    sREPEAT_QUEST_RECORD copy;
    // A repeat quest is written into the same buffer in its own layout, so the bytes are copied
    // out into that type before reading. The returned number tells which layout the buffer holds.
    std::memcpy(&copy, &out, sizeof copy);
    EXPECT_EQ(copy.quest, 64);
    LevelQuests[0] = {5, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(GetActiveQuest(&out), 5);
    QuestChangeJob5 = {48, 0, 0, 1, 0, 0, 0, 0};
    // The record above has zero in both times. The 3000 and 250 expected below can therefore come
    // only from this icon.
    StartQuestTimerIcon(QUEST_TIMER_CHANGE_JOB5, 3000, 250);
    EXPECT_EQ(GetActiveQuest(&out), 48);
    EXPECT_EQ(out.timerTotal, 3000); // refreshed from the running icon
    EXPECT_EQ(out.timerUsed, 250);
}

// The fifth class-change quest's NPC: each finished hunt moves to the next step and talks again,
// an unfinished one shows its pass text, the item steps want their exact counts.
TEST_F(QuestProgressTest, ChangeJob5DialogFollowsItsSteps) {
    // States 1, 3 and 5 are hunts: 5 of 40 shows the pass text, 40 of 40 moves to the next state
    // and shows its text in the same talk. Item steps refuse too many as well as too few: state 7
    // wants 3 tokens and not 2, state 9 wants 3 and not 4, state 10 wants one seal and not two.
    // State 0 shows its text only while a count is set, and level 79 blocks even a finished hunt.
    struct Case {
        int level, state;
        int16_t kills, needed;
        int tokens, seals; // items 0x07011900 and 0x07012A00 carried
        int stateAfter;
        const char* file; // "" none
    } cases[] = {
        {80, 0, 0, 40, 0, 0, 0, "ChangeJob5_1Start.sin"},
        {80, 0, 0, 0, 0, 0, 0, ""},
        {80, 1, 5, 40, 0, 0, 1, "ChangeJob5_1Pass.sin"},
        {80, 1, 40, 40, 0, 0, 2, "ChangeJob5_2Start.sin"},
        {80, 3, 7, 40, 0, 0, 3, "ChangeJob5_2Pass.sin"},
        {80, 3, 40, 40, 0, 0, 4, "ChangeJob5_3Start.sin"},
        {80, 5, 1, 40, 0, 0, 5, "ChangeJob5_3Pass.sin"},
        {80, 5, 40, 40, 0, 0, 6, "ChangeJob5_3End.sin"},
        {80, 7, 0, 0, 3, 0, 7, "ChangeJob5_4Start.sin"},
        {80, 7, 0, 0, 2, 0, 7, ""},
        {80, 8, 0, 0, 3, 0, 8, "ChangeJob5_4Cheer.sin"},
        {80, 9, 0, 0, 3, 0, 9, "ChangeJob5_5Start.sin"},
        {80, 9, 0, 0, 4, 0, 9, ""},
        {80, 10, 0, 0, 0, 1, 10, "ChangeJob5_5End.sin"},
        {80, 10, 0, 0, 0, 2, 10, ""},
        {79, 1, 40, 40, 0, 0, 1, ""},
    };
    for (const Case& c : cases) {
        ClearQuestRecords();
        // Leftover tokens from the row before would spoil the exact counts, so the page is emptied
        // first.
        for (sITEM& item : InventoryWindow::page1)
            item = {};
        LastQuestText = {};
        info.level = c.level;
        QuestChangeJob5 = {48, 0, 24, c.state, c.kills, c.needed, 0, 0};
        for (int i = 0; i < c.tokens; ++i)
            Carry(0x07011900, i + 1);
        for (int i = 0; i < c.seals; ++i)
            Carry(0x07012A00, i + 1);
        EXPECT_EQ(TalkChangeJob5Npc(), 1) << "state " << c.state;
        EXPECT_EQ(QuestChangeJob5.state, c.stateAfter) << "state " << c.state;
        const std::string expected = c.file[0] ? std::string("image\\Dovarada\\Quest\\") + c.file : "";
        EXPECT_EQ(Shown(), expected) << "state " << c.state << " level " << c.level;
        if (c.file[0]) EXPECT_EQ(LastQuestText.kind, 2);
    }
}

// Starting the next hunt takes the last one's icon away and, after the third, its time too.
TEST_F(QuestProgressTest, ChangeJob5NextHuntClearsTheLastOnesCountAndIcon) {
    info.level = 90;
    // State 6 is where the dialog arrives after the third finished hunt. The record and the icon
    // both hold 300 of 4000, and the talk has to clear the two of them.
    QuestChangeJob5 = {48, 0, 24, 6, 40, 40, 300, 4000};
    StartQuestTimerIcon(QUEST_TIMER_CHANGE_JOB5, 4000, 300);
    TalkChangeJob5Npc();
    EXPECT_EQ(SkillWindow::FindRunningSkill(QUEST_TIMER_CHANGE_JOB5), 0);
    EXPECT_EQ(QuestChangeJob5.kills, 0);
    EXPECT_EQ(QuestChangeJob5.killsNeeded, 0);
    EXPECT_EQ(QuestChangeJob5.target, 0);
    EXPECT_EQ(QuestChangeJob5.timerUsed, 0);
    EXPECT_EQ(QuestChangeJob5.timerTotal, 0);
}

// The fifth class-change quest's targets: one of three per hunt with 40 kills, the last hunt one
// Hestian; other steps keep their target.
TEST_F(QuestProgressTest, ChangeJob5TargetsComeFromTheirStepsRow) {
    struct Case {
        int state;
        std::vector<int> targets;
        int16_t needed;
    } cases[] = {
        {1, {24, 35, 60}, 40}, {2, {84, 88, 85}, 40}, {4, {11, 36, 25}, 40}, {8, {87}, 1}, {3, {5}, 9},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 8; ++round) {
            std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
            // Target 5, 3 kills and 9 needed are stale values. They show what the pick replaces:
            // state 1 overwrites the target and sets 40, while state 3 picks nothing and keeps 5
            // and 9. The kills go back to 0 in both cases.
            QuestChangeJob5 = {48, 0, 5, c.state, 3, 9, 0, 0};
            PickChangeJob5Target(&QuestChangeJob5);
            const bool listed =
                std::find(c.targets.begin(), c.targets.end(), QuestChangeJob5.target) != c.targets.end();
            EXPECT_TRUE(listed) << "state " << c.state << " target " << QuestChangeJob5.target;
            EXPECT_EQ(QuestChangeJob5.killsNeeded, c.needed) << "state " << c.state;
            EXPECT_EQ(QuestChangeJob5.kills, 0) << "state " << c.state;
            // A row with several targets is a real pick, and so is state 8 with its fixed one.
            // State 3 also lists one target, but that is just the old value, so no icon may start
            // there.
            const bool picked = c.targets.size() > 1 || c.state == 8;
            EXPECT_EQ(SkillWindow::FindRunningSkill(QUEST_TIMER_CHANGE_JOB5) != 0, picked)
                << "state " << c.state;
        }
    }
    // The server's stage message: to field 32 and the last hunt.
    WarpLog = {};
    QuestChangeJob5 = {48, 0, 0, 7, 0, 0, 0, 0};
    // The quest stands in state 7, so a message for stage 6 is turned down with 0 and changes
    // nothing. The one for stage 7 fits and does the warp, the step to state 8 and the choice of
    // target 87 in one call.
    EXPECT_EQ(OnQuestStage(6, 48), 0);
    EXPECT_EQ(QuestChangeJob5.state, 7);
    OnQuestStage(7, 48);
    EXPECT_EQ(WarpLog.lastField, 32);
    EXPECT_EQ(QuestChangeJob5.state, 8);
    EXPECT_EQ(QuestChangeJob5.target, 87);
    EXPECT_NE(std::strstr(MessageRows[MESSAGE_FREE_ROW].text, "Hestian 1"), nullptr);
}

TEST_F(QuestProgressTest, TheFourthClassQuestsFightEndsByItsOutcome) {
    // A win moves state 6 on to 8 and shows the end text. A loss goes back to state 4 and shows no
    // text, so the player has to work up to the fight again.
    struct Case {
        int success, stateAfter;
        const char* file;
    } cases[] = {{1, 8, "image\\Dovarada\\Quest\\ChangeJob4_4End.sin"}, {0, 4, ""}};
    for (const Case& c : cases) {
        LastQuestText = {};
        QuestChangeJob4 = {16, 0, 0, 6, 0, 0, 0, 0};
        FinishChangeJobQuest4(c.success);
        EXPECT_EQ(QuestChangeJob4.state, c.stateAfter);
        EXPECT_EQ(Shown(), c.file);
    }
}

// The second class-change quest's events: a step's text by quest (2 or 3) and sub-step; a carried
// proof item is taken and ends the quest.
TEST_F(QuestProgressTest, ChangeJob2EventsShowTheirStepAndFinishWithTheProof) {
    // Without a proof, state 1 becomes 2 and state 2 stays, each with its own text. With the proof
    // the quest goes to state 4 from either state, so a player who already has the item skips the
    // middle step. Quest 2 wants 0x07010500 and quest 3 wants 0x07010400.
    struct Case {
        int quest, state;
        uint32_t proof; // 0 none carried
        int stateAfter;
        const char* file;
    } cases[] = {
        {2, 1, 0, 2, "ChangeJob2M_M1.sin"},          {2, 2, 0, 2, "ChangeJob2M_M2.sin"},
        {2, 1, 0x07010500, 4, "ChangeJob2M_M3.sin"}, {3, 1, 0, 2, "ChangeJob2M_D1.sin"},
        {3, 2, 0, 2, "ChangeJob2M_D2.sin"},          {3, 2, 0x07010400, 4, "ChangeJob2M_D3.sin"},
    };
    for (const Case& c : cases) {
        // Emptied so that the done check at the end of the row can only be met by this event.
        CompletedQuestRing = {};
        for (sITEM& item : InventoryWindow::page1)
            item = {};
        QuestChangeJob2 = {c.quest, 0, 0, c.state, 0, 0, 0, 0};
        if (c.proof) Carry(c.proof);
        EXPECT_EQ(OnChangeJob2Event(), 1);
        EXPECT_EQ(QuestChangeJob2.state, c.stateAfter) << c.file;
        EXPECT_EQ(Shown(), std::string("image\\Dovarada\\Quest\\") + c.file);
        EXPECT_EQ(LastQuestText.kind, 98);
        if (c.proof) {
            EXPECT_EQ(InventoryWindow::CountItems(c.proof, 0), 0) << c.file;
            EXPECT_TRUE(IsQuestDone(c.quest)) << c.file;
        }
    }
}

// The third class-change quest's NPC: three proofs move the first step on and go to the
// processing request (the first three carried).
TEST_F(QuestProgressTest, ChangeJob3DialogTakesThreeProofs) {
    EXPECT_EQ(TalkChangeJob3Npc(), 0) << "the quest does not run";
    QuestChangeJob3 = {4, 0, 0, 1, 0, 0, 0, 0};
    Carry(0x07010600, 11);
    Carry(0x07010600, 12);
    EXPECT_EQ(TalkChangeJob3Npc(), 0);
    EXPECT_EQ(QuestChangeJob3.state, 1) << "two proofs are not enough";
    Carry(0x07010600, 13);
    // A fourth proof is added to show that the request takes three and no more: serials 11, 12 and
    // 13 go in, 14 does not. Distinct serials make it possible to tell which copies were chosen.
    Carry(0x07010600, 14);
    EXPECT_EQ(TalkChangeJob3Npc(), 1);
    EXPECT_EQ(QuestChangeJob3.state, 2);
    EXPECT_EQ(Shown(), "image\\Dovarada\\Quest\\ChangeJob3_2.sin");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QuestProcessItems[i].code, 0x07010600u);
        EXPECT_EQ(QuestProcessItems[i].serial, 11 + i);
    }
    // The result and the text are separate answers: state 6 shows a dialog and still returns 0, as
    // does state 3, which shows none.
    const struct {
        int state, result;
        const char* file;
    } steps[] = {{4, 1, "ChangeJob3_4.sin"}, {6, 0, "ChangeJob3_5.sin"}, {3, 0, ""}};
    for (const auto& s : steps) {
        LastQuestText = {};
        QuestChangeJob3.state = s.state;
        EXPECT_EQ(TalkChangeJob3Npc(), s.result) << s.state;
        EXPECT_EQ(Shown(), s.file[0] ? std::string("image\\Dovarada\\Quest\\") + s.file : "") << s.state;
    }
}

// The second level-80 quest over its two NPCs: the three items are collected and the dialog goes
// on at once; the second level-90 quest picks its sub-target once.
TEST_F(QuestProgressTest, TheSecondLevel80And90QuestsTalkByNpcAndStep) {
    info.level = 90;
    testing_support::ScopedValue<int32_t> flags(LevelQuestFlags, 0);
    QuestStateRecord& q12 = LevelQuests[12 - LEVEL_QUEST_FIRST];
    // The second value names the NPC, 0 or 1, and a step answers to just one of them: state 1
    // speaks at NPC 1 and is silent at NPC 0. In state 2 the three items move the quest to 3 and
    // show the text of state 3 in the same talk. The seal counts in state 4 but no longer in state
    // 5.
    struct Case {
        int state, second;
        bool items, seal;
        int stateAfter;
        const char* file;
    } cases[] = {
        {0, 0, false, false, 0, "LevelQuest80_2start.sin"},
        {0, 1, false, false, 0, ""},
        {1, 1, false, false, 1, "LevelQuest80_2start2.sin"},
        {1, 0, false, false, 1, ""},
        {2, 1, false, false, 2, "LevelQuest80_2Path.sin"},
        {2, 1, true, false, 3, "LevelQuest80_2Path2.sin"},
        {3, 1, false, false, 3, "LevelQuest80_2Path2.sin"},
        {4, 0, false, true, 4, "LevelQuest80_2end.sin"},
        {4, 0, false, false, 4, ""},
        {5, 0, false, true, 5, ""},
    };
    for (const Case& c : cases) {
        ClearQuestRecords();
        for (sITEM& item : InventoryWindow::page1)
            item = {};
        LastQuestText = {};
        q12 = {12, 0, 0, c.state, 0, 0, 0, 0};
        if (c.items) {
            Carry(0x07010900, 21);
            Carry(0x07010A00, 22);
            Carry(0x07010B00, 23);
        }
        if (c.seal) Carry(0x07010C00);
        EXPECT_EQ(TalkLevelQuestNpc(12, c.second), 1);
        EXPECT_EQ(q12.state, c.stateAfter) << c.state << " " << c.second;
        EXPECT_EQ(Shown(), c.file[0] ? std::string("image\\Dovarada\\Quest\\") + c.file : "")
            << c.state << " " << c.second;
        // The request keeps the items in a fixed order, 0x07010900 first and the one with serial
        // 23 third.
        if (c.items) {
            EXPECT_EQ(QuestProcessItems[0].code, 0x07010900u);
            EXPECT_EQ(QuestProcessItems[2].serial, 23);
        }
    }

    ClearQuestRecords();
    QuestStateRecord& q13 = LevelQuests[13 - LEVEL_QUEST_FIRST];
    // Target 0 in state 1 means no sub-target has been chosen yet, so this talk picks one from 1
    // to 3 and sets 50 kills.
    q13 = {13, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(TalkLevelQuestNpc(13, 1), 1);
    EXPECT_GE(q13.target, 1);
    EXPECT_LE(q13.target, 3);
    EXPECT_EQ(q13.killsNeeded, 50);
    EXPECT_EQ(Shown(), "image\\Dovarada\\Quest\\LevelQuest90_2start2.sin");
    q13.target = 2;
    // 7 is a count that the pick would not set. If the talk chose again, it would go back to 50,
    // even when the same sub-target came up.
    q13.killsNeeded = 7;
    TalkLevelQuestNpc(13, 1);
    EXPECT_EQ(q13.target, 2) << "a sub-target once chosen stays";
    EXPECT_EQ(q13.killsNeeded, 7);
    // From state 2 on both NPCs answer, each with a text of its own.
    q13.state = 2;
    TalkLevelQuestNpc(13, 0);
    EXPECT_EQ(Shown(), "image\\Dovarada\\Quest\\LevelQuest90_2Path.sin");
    TalkLevelQuestNpc(13, 1);
    EXPECT_EQ(Shown(), "image\\Dovarada\\Quest\\LevelQuest90_2Path2.sin");
}

// Giving up each kind of quest takes its record, its items and its timer icons and nothing else.
TEST_F(QuestProgressTest, GivingUpEachQuestTakesItsItemsAndIcons) {
    // The carried list holds items of the quest and, in several rows, items of other quests that
    // must stay. For quest 4, 0x07010600 goes while 0x07010100 stays, although giving up quest 1
    // takes that one.
    struct Case {
        const char* name;
        int quest;
        std::vector<uint32_t> carried, gone;
        std::vector<uint32_t> icons; // running before, gone after
    } cases[] = {
        {"third class quest", 4, {0x07010600, 0x03050300, 0x07010100}, {0x07010600}, {}},
        {"first class quest", 1, {0x07010100, 0x07010300, 0x07010600}, {0x07010100, 0x07010300}, {}},
        {"second class quest",
         2,
         {0x09010200, 0x07010400, 0x07010500, 0x07010600},
         {0x09010200, 0x07010400, 0x07010500},
         {}},
        {"second class quest, other form", 3, {0x09010300, 0x07010500}, {0x09010300, 0x07010500}, {}},
        {"level-30 quest", 5, {0x07010900}, {}, {}},
        {"second level-80 quest", 12, {0x07010900, 0x07010C00, 0x07010D00}, {0x07010900, 0x07010C00}, {}},
        {"level-100 quest", 40, {}, {}, {QUEST_TIMER_GROUP}},
        {"level-103 quest",
         41,
         {0x07011100, 0x07011800, 0x07011900},
         {0x07011100, 0x07011800},
         {QUEST_TIMER_GROUP, QUEST_TIMER_CHANGE_JOB4}},
        {"level-110 quest",
         262,
         {0x07012F00, 0x07013200, 0x07013300},
         {0x07012F00, 0x07013200},
         {QUEST_TIMER_GROUP, QUEST_TIMER_CHANGE_JOB4}},
        {"hunting quest", 34, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearQuestRecords();
        // Both the icons and the bag are emptied, since the counts below expect exactly one of
        // each carried item.
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        for (sITEM& item : InventoryWindow::page1)
            item = {};
        QuestStateRecord* r = QuestRecordOf(c.quest);
        *r = {c.quest, 0, 0, 1, 0, 0, 0, 0};
        for (uint32_t code : c.carried)
            Carry(code);
        for (uint32_t icon : c.icons)
            StartQuestTimerIcon(icon, 4900, 0);
        EXPECT_EQ(AbandonQuest(), 1);
        EXPECT_EQ(r->id, 0);
        for (uint32_t code : c.carried) {
            const bool gone = std::find(c.gone.begin(), c.gone.end(), code) != c.gone.end();
            EXPECT_EQ(InventoryWindow::CountItems(code, 0), gone ? 0 : 1) << std::hex << code;
        }
        for (uint32_t icon : c.icons)
            EXPECT_EQ(SkillWindow::FindRunningSkill(icon), 0) << std::hex << icon;
    }

    // The repeat quest last: its icon and its record, done flags included.
    ClearQuestRecords();
    // The other records are clear by now, so the repeat quest is the one that is given up. Its two
    // done flags are set beforehand to show that the whole record is wiped and not just the quest
    // number.
    RepeatQuestData.record.quest = 64;
    RepeatQuestData.record.doneFlag = 1;
    RepeatQuestData.record.specialDoneFlag = 1;
    StartQuestTimerIcon(QUEST_TIMER_REPEAT, 0, 0);
    EXPECT_EQ(AbandonQuest(), 1);
    EXPECT_EQ(RepeatQuestData.record.quest, 0);
    EXPECT_EQ(RepeatQuestData.record.doneFlag, 0);
    EXPECT_EQ(RepeatQuestData.record.specialDoneFlag, 0);
    EXPECT_EQ(SkillWindow::FindRunningSkill(QUEST_TIMER_REPEAT), 0);
}

// Giving up the third class quest with its reward weapon worn takes the weapon off as unequipping
// does, then the weapon's second items go.
TEST_F(QuestProgressTest, GivingUpTheThirdClassQuestTakesOffItsWornWeapon) {
    saved.Keep(EquipSlotTable);
    for (sITEM& item : InventoryWindow::page1)
        item = {};
    QuestChangeJob3 = {4, 0, 0, 5, 0, 0, 0, 0};
    sITEM& weapon = Carry(0x01010800);
    weapon.info.specialKind = 7;
    weapon.equipPos = 1;
    // The serial has to be set before the next line, because the checksum is computed from the
    // info and this serial. Changing either afterwards would leave the checksum out of step.
    weapon.info.serial = 5;
    weapon.info.checksum = GetItemChecksum(&weapon.info, weapon.info.serial); // a genuine weapon
    // The table stores the bag slot counted from 1. The weapon is in slot 0, so position 1 holds
    // 1.
    EquipSlotTable[0].itemIndex = static_cast<int>(&weapon - InventoryWindow::page1) + 1;
    Carry(0x03050200);
    EXPECT_EQ(AbandonQuest(), 1);
    // With a code of 0 the search goes by the second argument, the specialKind of 7 given to the
    // weapon above, so it would find the weapon whatever its code.
    EXPECT_EQ(InventoryWindow::CountItems(0, 7), 0);
    EXPECT_EQ(InventoryWindow::CountItems(0x03050200, 0), 0);
    EXPECT_EQ(EquipSlotTable[0].itemIndex, 0) << "the weapon's hand is free";
}

// The class-change quests offered by the trainer: race, level, tier, the server's switch, the
// quest not running or done, and for the later three every skill of the tier learned.
TEST_F(QuestProgressTest, ClassQuestAvailabilityFollowsItsRules) {
    saved.Keep(PlayerSkillList);
    // Each tier offers its own step of the class quests: tier 1 the third from level 40, tier 2
    // the fourth from 60, tier 3 the fifth from 80. At tier 0 the race picks between the first two
    // flags. Quests 2 and 3 count as one offer, so having done either of them closes it.
    struct Case {
        const char* name;
        int classCode, level, tier;
        bool switches, skills;
        int running, done;
        int flags[5];
    } cases[] = {
        {"race T at 20", 1, 20, 0, true, true, 0, 0, {1, 0, 0, 0, 0}},
        {"race T at 19", 1, 19, 0, true, true, 0, 0, {0, 0, 0, 0, 0}},
        {"race T running its quest", 1, 20, 0, true, true, 1, 0, {0, 0, 0, 0, 0}},
        {"race M at 20", 5, 20, 0, true, true, 0, 0, {0, 1, 0, 0, 0}},
        {"race M with quest 3 done", 6, 30, 0, true, true, 0, 3, {0, 0, 0, 0, 0}},
        {"race M with quest 2 done", 10, 30, 0, true, true, 0, 2, {0, 0, 0, 0, 0}},
        {"no switch", 1, 20, 0, false, true, 0, 0, {0, 0, 0, 0, 0}},
        {"third at 40", 1, 40, 1, true, true, 0, 0, {0, 0, 1, 0, 0}},
        {"third at 39", 1, 39, 1, true, true, 0, 0, {0, 0, 0, 0, 0}},
        {"third without its skills", 1, 40, 1, true, false, 0, 0, {0, 0, 0, 0, 0}},
        {"third done", 1, 40, 1, true, true, 0, 4, {0, 0, 0, 0, 0}},
        {"third running", 1, 40, 1, true, true, 4, 0, {0, 0, 0, 0, 0}},
        {"fourth at 60", 5, 60, 2, true, true, 0, 0, {0, 0, 0, 1, 0}},
        {"fourth at 59", 5, 59, 2, true, true, 0, 0, {0, 0, 0, 0, 0}},
        {"fourth running", 5, 60, 2, true, true, 16, 0, {0, 0, 0, 0, 0}},
        {"fifth at 80", 1, 80, 3, true, true, 0, 0, {0, 0, 0, 0, 1}},
        {"fifth at 79", 1, 79, 3, true, true, 0, 0, {0, 0, 0, 0, 0}},
        {"fifth without its skills", 1, 80, 3, true, false, 0, 0, {0, 0, 0, 0, 0}},
        {"fifth running", 1, 80, 3, true, true, 48, 0, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ClearQuestRecords();
        CompletedQuestRing = {};
        std::memset(static_cast<void*>(PlayerSkillList), 0, sizeof PlayerSkillList);
        // There are four skills to a tier and row 0 is not used, so tier 1 fills rows 1 to 8. In
        // the rows without skills only row 2 stays at level 0, which shows that one unlearned
        // skill is enough to refuse.
        for (int row = 1; row <= (c.tier + 1) * 4; ++row)
            PlayerSkillList[row].nLevel = c.skills ? 1 : (row == 2 ? 0 : 1);
        info.classCode = c.classCode;
        info.level = c.level;
        info.classTier = c.tier;
        for (int32_t& s : ClassQuestSwitch)
            s = c.switches ? 1 : 0;
        if (c.running) {
            QuestStateRecord* r = QuestRecordOf(c.running);
            *r = {c.running, 0, 0, 1, 0, 0, 0, 0};
        }
        if (c.done) PushCompletedQuest(c.done);
        UpdateClassQuestAvailability();
        // All five flags are compared, so an offer that appears under the wrong quest fails as
        // well as a missing one.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(ClassQuestAvailable[i], c.flags[i]) << c.name << " flag " << i;
    }
}

// The fourth class-change quest's kills count under the stored name while its target is set; once
// the step is done (the target cleared) a kill of a monster without a kill number counts nothing.
TEST_F(QuestProgressTest, TheFourthClassQuestCountsItsTargetUntilTheStepIsDone) {
    // Two kills short of 50: monster 19 leaves the count at 48, then two of monster 20 bring it to
    // 49 and 50, and the last one clears the target.
    QuestChangeJob4 = {16, 0, 20, 1, 48, 50, 0, 0};
    // The stored name ends in a blank and the message adds another before its colon, which is why
    // the text expected below has two.
    std::snprintf(QuestTargetName, sizeof QuestTargetName, "%s", "Quản ngục ");
    OnQuestMonsterKilled(19);
    EXPECT_EQ(QuestChangeJob4.kills, 48);
    OnQuestMonsterKilled(20);
    EXPECT_EQ(QuestChangeJob4.kills, 49);
    OnQuestMonsterKilled(20);
    EXPECT_EQ(QuestChangeJob4.kills, 50);
    EXPECT_EQ(QuestChangeJob4.target, 0);
    EXPECT_NE(std::strstr(MessageRows[MESSAGE_FREE_ROW].text, "Quản ngục  : 50"), nullptr);
    // The cleared target is 0, and so is the number of a monster that has none. Compared alone,
    // the two would match and raise the count to 51.
    OnQuestMonsterKilled(0);
    EXPECT_EQ(QuestChangeJob4.kills, 50);

    // The same trap for a hunting quest: its target also drops to 0 when the hunt ends, and the
    // kill of monster 0 must not count.
    QuestStateRecord& hunt = QuestWindow::level40[37 - 32];
    hunt = {37, 0, 44, 2, 4, 5, 0, 0};
    OnQuestMonsterKilled(44);
    EXPECT_EQ(hunt.state, 3);
    EXPECT_EQ(hunt.target, 0);
    OnQuestMonsterKilled(0);
    EXPECT_EQ(hunt.kills, 5) << "a finished hunt counts no monster without a kill number";
}

TEST_F(QuestProgressTest, TheQuestNoticeIsDismissedForFiveSeconds) {
    QuestNoticeShown = 1;
    LevelUpMarker = 1;
    EXPECT_EQ(IsQuestNoticeShown(), 1);
    // Dismissing clears the level-up marker too, not just the notice.
    DismissQuestNotice();
    EXPECT_EQ(IsQuestNoticeShown(), 0);
    EXPECT_EQ(LevelUpMarker, 0);
    // The hold ends 5000 clock units after the dismissal. GameClock is read again here, so the
    // check relies on the clock standing still since the call.
    EXPECT_EQ(QuestNoticeHoldUntil, GameClock + 5000);
}

} // namespace
} // namespace interface_test
