// What the message boxes ask of the quest windows, the status window and the premium items.
#pragma once

#include <cstdint>

// PLACEHOLDER: waits for the repeat quests; the current repeat quest's name ("" none), which
// until then is the text CurrentRepeatQuestName points to.
const char* GetRepeatQuestName();
extern const char* CurrentRepeatQuestName;
// PLACEHOLDER: waits for the repeat quests: the No of its reward box steps the state back one,
// the No of the daily quest clears the pending reward.
int StepRepeatQuestBack();
int ClearRepeatQuestReward();
// PLACEHOLDER: waits for the quest dialogs: the promotion bookkeeping of the running
// promotion quest (its items, state and title); 1 when the reward needed room and had none.
int FinishPromotionQuest(int confirmKind);
// PLACEHOLDER: waits for the quest dialogs: sets up a quest's dialog, shows its quest text.
int SetupQuestDialog(int quest);
// PLACEHOLDER: waits for the quest windows: accepts the second promotion's step, the daily
// quest, the repeat-quest reward, the zone move; deletes the chosen quest.
int AcceptQuestStep(int confirmKind);
// PLACEHOLDER: waits for the status window's record of it; 1 once the stats were reset.
extern int16_t StatsChangedMarker;
// The status window's reset of every stat point (mode 0 the player's own).
int ResetStatPoints(int mode);
// PLACEHOLDER: waits for the premium items: uses the chosen item, or its teleport.
int UsePremiumChoice(int confirmKind);
// PLACEHOLDER: waits for the quest dialogs' button steps: the button step of a quest dialog box
// type; only the daily quest's accept (types 60..79) acts.
int RunQuestDialogStep(int type);
// 1 while a repeat quest runs.
int RepeatQuestRunning();
// PLACEHOLDER: waits for the warp-gate window; the gate selected (0 none).
extern int32_t SelectedWarpGate;
// PLACEHOLDER: waits for the premium items; clears their pending teleport.
int ClearPremiumTeleport();
// Calls of the placeholders above, for the tests of the box actions.
struct sQUEST_BOX_LOG {
    int promotions, dialogs, steps, statResets, premium, lastKind, dialogSteps, lastDialogType;
};
extern sQUEST_BOX_LOG QuestBoxLog;
