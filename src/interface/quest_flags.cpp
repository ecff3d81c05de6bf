#include "interface/progress_services.h"

// The quest bits, values and booster words the quest windows keep: the character record restores
// them, the quest dialogs and the server's quest messages move them.
int32_t QuestRewardFlags = 0;
int32_t QuestRewardFlags2 = 0;
int32_t LevelQuestFlags = 0;
int16_t ServerQuestValues[2] = {};
int32_t QuestWindow::boosterState[6] = {};
int16_t QuestWindow::boosterValues[2] = {};
int32_t QuestWindow::rewardCounter = 0;
