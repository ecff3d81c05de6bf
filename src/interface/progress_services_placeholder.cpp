#include "interface/progress_services.h"

#include "units/unit.h"

// PLACEHOLDER: the quest bits, values and timer wait for the quest windows; they hold what the
// character record restores.
int32_t QuestRewardFlags = 0;
int32_t QuestRewardFlags2 = 0;
int32_t LevelQuestFlags = 0;
int16_t ServerQuestValues[2] = {};
int32_t QuestWindow::boosterState[6] = {};
int16_t QuestWindow::boosterValues[2] = {};
int32_t QuestWindow::rewardCounter = 0;

// PLACEHOLDER: waits for the level quests; no timer runs.
int IsQuestTimerRunning() {
    return 0;
}
