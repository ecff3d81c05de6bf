// What the message boxes ask of the quest windows, the status window and the premium items.
#pragma once

#include "protocol/quest_steps.h"

#include <cstdint>

struct sITEM;

// The name of the level-100 quest's chosen reward ("" none), which the reward message leads with.
const char* GetRepeatQuestName();
// The No of the level-100 reward box: the quest steps back to its choice.
int StepRepeatQuestBack();
// The No of the daily quest's box: the chosen, not started daily quest is dropped.
int ClearRepeatQuestReward();
// The promotion bookkeeping of the promotion quest behind a confirm kind (1, 33, 65): its items,
// state, the class title and the finished quest; 1 when the reward needed room and had none.
int FinishPromotionQuest(int confirmKind);
// A quest just started from a box takes its first step (targets, timer, its text).
int SetupQuestDialog(int quest);
// The quest steps accepted in a box: the second promotion quest's branch (6), the level-100
// reward (46) and zone move (47), the daily quest (67), giving up the chosen quest (71).
int AcceptQuestStep(int confirmKind);
// The status window's reset of every stat point (mode 0 the player's own).
int ResetStatPoints(int mode);
// The button step of a quest dialog's help box, by the box's type (quest_dialog_steps.cpp): 1
// when the type is a quest dialog's.
int RunQuestDialogStep(int type);
// The level-100 quest waiting for its reward choice takes the hovered row 1..10 as the choice.
int ChooseLevel100Reward(int row);
// The reward chooser's log hook, called once an item is picked: the reward's record and the code
// of the item chosen (0 when the item table has none for the choice). It has no effect: the choice
// is kept by the quest's own record, and no log of it is written. 1.
int LogRewardItemChoice(const void* rewardRecord, uint32_t chosenItem);
// The item table's row of the level-100 quest's reward weapon by choice 1..10; none outside them or
// when the table has no row of its short code.
const sITEM* FindLevel100Reward(int choice);
// The daily quest's report when its targets are done, from the daily record.
sDAILY_QUEST_REPORT BuildDailyQuestReport();
// 1 while a repeat quest runs.
int RepeatQuestRunning();
// The warp-gate destination under the mouse as 1..9 (0 none): the help box shows its text.
extern int32_t SelectedWarpGate;
