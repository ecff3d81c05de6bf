// The quest window's quests: the level-40 hunting quests, the level-100 quest with its reward
// choice, the level-103, level-106 and level-110 quests, and the daily repeat quests.
#pragma once

#include "interface/interface_states.h"
#include "interface/quest_progress.h"
#include "interface/quest_services.h"

#include <cstdint>

// The quest window's own state beside its records.
struct sQUEST_WINDOW_STATE {
    char workText[128];
    int32_t race;        // RACE_T or RACE_M
    int32_t level40Done; // 0..7
    int32_t npcRace;     // of the talking NPC, 0 any
    int8_t quest41RewardShown;
    int8_t shown;
    int32_t choice; // the reward weapon, 1..10
    int8_t victory;
    int32_t images[15];
};
extern sQUEST_WINDOW_STATE QuestWindowState;
extern int32_t QuestLeftArrowPressed, QuestRightArrowPressed;

// The daily repeat quest's record: three targets' counts and needs, its number, the givers' done
// flags and its state (0 chosen, 1 running, 2 targets complete).
struct sREPEAT_QUEST_RECORD {
    struct {
        int16_t count, need;
    } targets[3];
    int32_t quest;
    int16_t doneFlag;
    int16_t specialDoneFlag;
    int32_t state;
};
static_assert(sizeof(sREPEAT_QUEST_RECORD) == 24);
constexpr int REPEAT_NAME_ROWS = 29;
constexpr int REPEAT_NAME_SIZE = 64;
struct sREPEAT_QUEST_DATA {
    int32_t kind; // 1 race T low-band giver, 2 race M low-band giver, 0 others, -1 before any talk
    sREPEAT_QUEST_RECORD record;
    char names[REPEAT_NAME_ROWS][3][REPEAT_NAME_SIZE];
};
extern sREPEAT_QUEST_DATA RepeatQuestData;

// The level-40 group.
int IsLevel40GroupFree();
int TalkLevel40QuestNpc(int phase, int questIndex, int npcRace);
// The hunt of a group quest that hunts (33, 35, 36, 37) in state 1: the target, its kills, the
// timer icon and state 2; 0 when the quest does not stand there.
int StartLevel40Hunt(int quest);
int OnLevel40NpcEvent(int event);
const char* Level40TargetName(int quest, int race);
// The first running record of the group, null none.
QuestStateRecord* RunningLevel40Record();

// The level-100 quest and its reward choice.
int TalkQuest40Npc();
constexpr int QUEST40_REWARD_CHOICES = 10;
int OnQuest40Victory();
int ShowQuest40RewardText(int final);

// The level-103 quest.
int TalkQuest41Npc();
int CheckQuest41Step(int state);
int IsAtQuest41Spot(int kind);
int IsInQuestArea();

// The level-106 and level-110 quests.
int TalkQuest106Npc(int event);
int TalkQuest110Npc(int event);

// The repeat quests.
int ChooseRepeatQuest(int classCode, int level);
int TalkRepeatQuestNpc(int npc, int level, int classCode);
int CanStartRepeatQuest(int npc);
int ShowRepeatQuestText(int quest, int npc);
int StartRepeatQuest();
int OnRepeatQuestKill(int monster);
// The kill number of target 0..2 of the running repeat quest, 0 none.
int RepeatKillNumber(int target);
int IsRepeatQuestChosen();
int StartRepeatTimerIcon();
int StartGroupTimerIcon();
int RestoreRepeatQuest(int number, const sQUEST_PROGRESS* record);
// Restores the constructed tables and the empty records (start of a game, tests).
void ResetQuestWindow();
