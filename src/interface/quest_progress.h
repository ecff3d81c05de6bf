// The player's quests: one progress record per quest, the kill counter, the quest dialogs, the
// timer icons, giving up, the reset on death and the record kept in the character record.
#pragma once

#include "interface/progress_services.h"
#include "interface/quest_services.h"
#include "items/item_growth.h"
#include "items/item_record.h"
#include "world/quest_flags.h"

#include <cstdint>

// The records of the quests this file owns.
extern QuestStateRecord QuestChangeJob1; // quest 1
extern QuestStateRecord QuestChangeJob2; // quests 2 and 3 share it; its id tells which
extern QuestStateRecord QuestChangeJob3; // quest 4
extern QuestStateRecord QuestChangeJob4; // quest 16
extern QuestStateRecord QuestChangeJob5; // quest 48
// The level quests' records (LevelQuests) are the core's: a character's values read the rank quest.

// The record of a quest number (its own or the quest window's), null for an unknown number or a
// repeat quest; and how many bytes of it a save carries.
QuestStateRecord* QuestRecordOf(int number);
int QuestRecordSize(int number);

// Completion words kept with the character record: the level-40 and higher quests' bits are the
// record's second quest-reward word.
inline int32_t& HighQuestFlags = QuestRewardFlags2;
extern int32_t ThirdQuestFlags;

// The monster-name table the kill message indexes; `QuestMonsterName` gives "" for a number
// outside it (repeat quests use numbers past its end).
constexpr int QUEST_MONSTER_NAME_COUNT = 89;
extern const char* const QuestMonsterNames[QUEST_MONSTER_NAME_COUNT];
const char* QuestMonsterName(int n);

// Timer icon codes among the running skills.
constexpr uint32_t QUEST_TIMER_CHANGE_JOB4 = 0x09010002;
constexpr uint32_t QUEST_TIMER_GROUP = 0x09010003;
constexpr uint32_t QUEST_TIMER_REPEAT = 0x09010010;
constexpr uint32_t QUEST_TIMER_CHANGE_JOB5 = 0x09010020;
constexpr int QUEST_TIMER_DEFAULT_SECONDS = 4900;

// The help-box position, size and colour every quest dialog opens with.
int OpenQuestText(int kind, const char* file);
// The last quest text asked for: its help kind and file.
struct sQUEST_TEXT_SHOWN {
    int32_t kind;
    char file[128];
};
extern sQUEST_TEXT_SHOWN LastQuestText;

// The kill counter of MSG_KILL_EXP_QUEST; 1 when a counting quest item took the kill.
int OnQuestMonsterKilled(int monster);
// 1 when no quest other than `quest` runs (0: none at all); else message 51 and 0.
int IsQuestSlotFree(int quest);
// Empties every quest record, the repeat quest's included.
int ClearQuestRecords();
// Removes every carried item of the code (both bag pages); 1.
int DeleteItemsByCode(uint32_t code);
int AbandonQuest();
int ResetQuestOnDeath();
int RestoreQuest(int number, const sQUEST_PROGRESS* record);
int StartQuestTimerIcon(uint32_t code, int duration, int elapsed);
int StartQuestTimerIconOf(QuestStateRecord* record, int duration, int elapsed);
int UpdateClassQuestAvailability();
// The switches the server sets for the five class-change quests.
extern int32_t ClassQuestSwitch[5];

int TalkChangeJob4Npc();
int TalkChangeJob5Npc();
// The level quests' dialogs (5..13); secondTalk is the second NPC's talk of quests 12 and 13.
int TalkLevelQuestNpc(int quest, int secondTalk);
int OnChangeJob2Event();
int TalkChangeJob3Npc();
int FinishChangeJobQuest4(int success);
int PickChangeJob4Target(QuestStateRecord* record);
int PickChangeJob5Target(QuestStateRecord* record);
// MSG_QUEST_STAGE with value 7 for quest 48: warp to field 32 and the last hunt.
int OnQuestStage(int value, int quest);
int CollectQuest12Items();
// The third class quest's reward weapon (the inventory asks after each change of the bag): an
// expired weapon goes, the class's weapon is offered, a growing weapon waits for the next level
// steps, and the class quests' left-over items go.
int CheckChangeJob3Reward();
struct sQUEST_REWARD_WEAPON {
    char name[32];
    uint32_t weaponCode, secondCode;
    int32_t shown;      // the reward was offered
    int32_t growNeeded; // the carried weapon is to grow at the next chance
};
extern sQUEST_REWARD_WEAPON QuestRewardWeapon;
// The quest weapon lives five days from its making.
constexpr uint32_t QUEST_WEAPON_LIFETIME = 432000;
// The items a quest step hands to the item-processing request (code, serial, checksum).
struct sQUEST_ITEM_KEY {
    uint32_t code;
    int32_t serial;
    int32_t checksum;
};
extern sQUEST_ITEM_KEY QuestProcessItems[3];
// The target's name of the running quest (the kill order and the restored timers set it).
extern char QuestTargetName[64];

// The new-quest notice over the bar.
extern int32_t QuestNoticeShown;
extern uint32_t QuestNoticeHoldUntil;
extern int32_t LevelUpMarker;

// The player's race by class: T for classes 0..4, 9 and 11, M for the others.
constexpr int RACE_T = 1;
constexpr int RACE_M = 2;
int RaceOfClass(int classCode);
int PlayerRace();
// The running level quest (5..13 in giving-up order), 0 none.
int RunningLevelQuest();
// A kill for the counting quest item selected in the bag; 1 when such an item is selected.
int CountQuestItemKill(int monster, int field);
// The counting quest item sent for processing, waiting for the answer.
extern int32_t QuestItemWaiting;
extern sITEM QuestItemCopy;
