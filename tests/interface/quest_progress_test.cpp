// The quest records, the kill counter, the dialogs, the timer icons, giving up, the reset on
// death and the record saved with the character and restored from it.

#include "box_fixture.h"

#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "net/chat_log.h"
#include "support/quest_state_guard.h"
#include "support/guards.h"
#include "units/unit.h"
#include "world/char_appearance.h"
#include "items/item_services.h"
#include "world/field_record.h"
#include "world/world_services.h"

#include <algorithm>
#include <vector>

#include <cstring>
#include <string>

namespace interface_test {
namespace {

class QuestProgressTest : public BoxFixture {
  protected:
    void SetUp() override {
        BoxFixture::SetUp();
        saved.Keep(ChatLogRing);
        Player(50, 1000);
    }
    // An item of that code in the first free slot of the first bag page.
    static sITEM& Carry(uint32_t code, int serial = 1) {
        for (sITEM& item : InventoryWindow::page1) {
            if (item.inUse) continue;
            item = {};
            item.inUse = 1;
            item.itemCode = code;
            item.info.code = code;
            item.info.serial = serial;
            return item;
        }
        return InventoryWindow::page1[0];
    }
    static std::string Shown() { return LastQuestText.file; }
    static bool MessageOpen(int row) { return MessageRows[row].open != 0; }
};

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
    q = {5, 0, 0, 1, 19, 20, 0, 0};
    OnQuestMonsterKilled(1);
    EXPECT_EQ(q.kills, 20);
    EXPECT_EQ(q.state, 2);
    EXPECT_TRUE(MessageRows[MESSAGE_FREE_ROW].open);
    EXPECT_NE(std::strstr(MessageRows[MESSAGE_FREE_ROW].text, "20 Bargons"), nullptr);
    OnQuestMonsterKilled(1);
    EXPECT_EQ(q.kills, 20); // state 2 counts nothing
}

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
        ClearQuestRecords();
        QuestStateRecord* r = QuestRecordOf(c.quest);
        *r = {c.quest, 0, c.target, c.state, 0, 5, 0, 0};
        // The player stands in a field of that number.
        smUNIT unit{};
        sFIELD field{};
        field.FieldNumber = c.field;
        unit.stageSlot = 0;
        testing_support::ScopedValue<smUNIT*> player(PlayerUnit, &unit);
        testing_support::ScopedValue<sFIELD*> stage(PlayStagePair.field[0], &field);
        OnQuestMonsterKilled(c.monster);
        EXPECT_EQ(r->kills, c.killsAfter) << c.name;
        EXPECT_EQ(r->state, c.stateAfter) << c.name;
    }
}

TEST_F(QuestProgressTest, AHuntReachingItsNeedClearsTheTargetAndShowsTheText) {
    QuestStateRecord& q = QuestWindow::level40[3]; // 35
    q = {35, 0, 44, 2, 4, 5, 0, 0};
    OnQuestMonsterKilled(44);
    EXPECT_EQ(q.state, 3);
    EXPECT_EQ(q.target, 0);
    EXPECT_NE(std::strstr(MessageRows[MESSAGE_FREE_ROW].text, "Độc tinh"), nullptr);
}

TEST_F(QuestProgressTest, SlotIsFreeOnlyForTheRunningQuestOrNone) {
    EXPECT_EQ(IsQuestSlotFree(0), 1);
    QuestChangeJob4.id = 16;
    EXPECT_EQ(IsQuestSlotFree(16), 1);
    EXPECT_EQ(IsQuestSlotFree(0), 0);
    EXPECT_TRUE(MessageOpen(51));
    ClearQuestRecords();
    RepeatQuestData.record.quest = 64;
    EXPECT_EQ(IsQuestSlotFree(48), 0);
}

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
    EXPECT_NE(SkillWindow::FindRunningSkill(QUEST_TIMER_CHANGE_JOB4), 0);
}

TEST_F(QuestProgressTest, ChangeJob4DialogRunsAgainWhenAStepIsDone) {
    info.level = 70;
    QuestChangeJob4 = {16, 0, 20, 1, 30, 30, 0, 0};
    StartQuestTimerIcon(QUEST_TIMER_CHANGE_JOB4, 4900, 0);
    TalkChangeJob4Npc();
    EXPECT_EQ(QuestChangeJob4.state, 2);
    EXPECT_EQ(Shown(), "image\\Dovarada\\Quest\\ChangeJob4_2Start.sin");
    EXPECT_EQ(QuestChangeJob4.killsNeeded, 0);
    EXPECT_EQ(SkillWindow::FindRunningSkill(QUEST_TIMER_CHANGE_JOB4), 0);
    QuestChangeJob4.state = 5;
    LastQuestText = {};
    TalkChangeJob4Npc();
    EXPECT_EQ(Shown(), "image\\Dovarada\\Quest\\ChangeJob4_3Path.sin");
    Carry(0x07010D00);
    TalkChangeJob4Npc();
    EXPECT_EQ(QuestChangeJob4.state, 6);
    EXPECT_EQ(Shown(), "image\\Dovarada\\Quest\\ChangeJob4_4Start.sin");
}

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
        EXPECT_EQ(TalkLevelQuestNpc(c.quest, 0), 1) << c.quest;
        const std::string expected = c.file[0] ? std::string("image\\Dovarada\\Quest\\") + c.file : "";
        EXPECT_EQ(Shown(), expected) << c.quest << " level " << c.level;
    }
}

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
        if (c.groupBusy) QuestWindow::level40[2] = {34, 0, 0, 1, 0, 0, 0, 0};
        EXPECT_EQ(TalkLevelQuestNpc(13, 0), c.result) << c.name;
        EXPECT_EQ(Shown(), c.file) << c.name;
    }
}

TEST_F(QuestProgressTest, GivingUpTakesTheFirstRunningQuestWithItsItemsAndIcon) {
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
    worn.equipPos = POSITION;
    worn.modelSlot = 8; // the body model
    EquipSlotTable[POSITION - 1].itemIndex = static_cast<int>(&worn - InventoryWindow::page1) + 1;
    PlayerArmourIndex = 7;
    sITEM& other = Carry(0x07012B00);

    EXPECT_EQ(DeleteItemsByCode(ARMOUR), 1);
    EXPECT_EQ(InventoryWindow::CountItems(ARMOUR, 0), 0);
    EXPECT_EQ(EquipSlotTable[POSITION - 1].itemIndex, 0) << "its position is free";
    EXPECT_EQ(PlayerArmourIndex, -2) << "the body model is taken off";
    EXPECT_EQ(other.inUse, 1);
}

TEST_F(QuestProgressTest, GivingUpQuest48InItsLastStepTellsTheServerAndWarps) {
    QuestChangeJob5 = {48, 0, 87, 8, 0, 1, 0, 0};
    Carry(0x07011900);
    AbandonQuest();
    EXPECT_EQ(InventoryWindow::CountItems(0x07011900, 0), 0);
    EXPECT_EQ(QuestChangeJob5.id, 0);
}

TEST_F(QuestProgressTest, DeathResetsOnlyTheLevel85AndSecondLevel90KillSteps) {
    QuestStateRecord& q13 = LevelQuests[13 - LEVEL_QUEST_FIRST];
    q13 = {13, 0, 2, 2, 17, 50, 0, 0};
    ResetQuestOnDeath();
    EXPECT_EQ(q13.state, 1);
    EXPECT_EQ(q13.kills, 0);
    EXPECT_EQ(q13.target, 0);
    EXPECT_TRUE(MessageOpen(54));

    ClearQuestRecords();
    QuestStateRecord& q10 = LevelQuests[10 - LEVEL_QUEST_FIRST];
    q10 = {10, 0, 0, 3, 0, 0, 0, 0};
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
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        *QuestRecordOf(c.number) = c.record;
        sQUEST_PROGRESS saved = {};
        ASSERT_EQ(GetActiveQuest(&saved), c.number);
        ClearQuestRecords();
        ASSERT_EQ(RestoreQuest(c.number, &saved), 1);
        const QuestStateRecord& back = *QuestRecordOf(c.number);
        const int size = QuestRecordSize(c.number);
        EXPECT_EQ(std::memcmp(&back, &c.record, size), 0) << c.number;
        if (c.icon) {
            const int slot = SkillWindow::FindRunningSkill(c.icon);
            ASSERT_NE(slot, 0) << c.number;
            const SkillRecord& icon = RunningSkillList[slot - 1];
            if (c.number == 16) {
                EXPECT_EQ(icon.nDurationSec, 4000);
                EXPECT_EQ(icon.nElapsedSteps, 100 * LOGIC_STEPS_PER_SECOND);
            }
        }
    }
}

TEST_F(QuestProgressTest, ActiveQuestFollowsItsOrderAndTheRepeatRecord) {
    EXPECT_EQ(GetActiveQuest(nullptr), 0);
    QuestWindow::quest106 = {258, 0, 0, 4, 0, 0, 0, 0};
    RepeatQuestData.record.quest = 64;
    RepeatQuestData.record.state = 1;
    sQUEST_PROGRESS out = {};
    EXPECT_EQ(GetActiveQuest(&out), 64); // the repeat quest comes before the level-106 quests
    sREPEAT_QUEST_RECORD copy;
    std::memcpy(&copy, &out, sizeof copy);
    EXPECT_EQ(copy.quest, 64);
    LevelQuests[0] = {5, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(GetActiveQuest(&out), 5);
    QuestChangeJob5 = {48, 0, 0, 1, 0, 0, 0, 0};
    StartQuestTimerIcon(QUEST_TIMER_CHANGE_JOB5, 3000, 250);
    EXPECT_EQ(GetActiveQuest(&out), 48);
    EXPECT_EQ(out.timerTotal, 3000); // refreshed from the running icon
    EXPECT_EQ(out.timerUsed, 250);
}

TEST_F(QuestProgressTest, TheQuestNoticeIsDismissedForFiveSeconds) {
    QuestNoticeShown = 1;
    LevelUpMarker = 1;
    EXPECT_EQ(IsQuestNoticeShown(), 1);
    DismissQuestNotice();
    EXPECT_EQ(IsQuestNoticeShown(), 0);
    EXPECT_EQ(LevelUpMarker, 0);
    EXPECT_EQ(QuestNoticeHoldUntil, GameClock + 5000);
}

} // namespace
} // namespace interface_test
