// What the message boxes ask of the quest windows, the status window and the premium items.
#pragma once

#include <cstdint>

// The name of the level-100 quest's chosen reward ("" none), which the reward message leads with.
const char* GetRepeatQuestName();
// The No of the level-100 reward box: the quest steps back to its choice.
int StepRepeatQuestBack();
// PLACEHOLDER: waits for the daily quests' reward; the No of the daily quest's box.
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
// PLACEHOLDER: waits for the premium items: uses the chosen item, or its teleport.
int UsePremiumChoice(int confirmKind);
// PLACEHOLDER: waits for the quest dialogs' button steps: the button step of a quest dialog box
// type; only the daily quest's accept (types 60..79) acts.
int RunQuestDialogStep(int type);
// 1 while a repeat quest runs.
int RepeatQuestRunning();
// The warp-gate destination under the mouse as 1..9 (0 none): the help box shows its text.
extern int32_t SelectedWarpGate;
// PLACEHOLDER: waits for the premium items; clears their pending teleport.
int ClearPremiumTeleport();
// Calls of the placeholders above, for the tests of the box actions.
struct sQUEST_BOX_LOG {
    int steps, statResets, premium, lastKind, dialogSteps, lastDialogType;
};
extern sQUEST_BOX_LOG QuestBoxLog;
