#include "interface/progress_services.h"

// The booster words the quest windows keep (the quest bits and values are in world/quest_flags.h):
// the character record restores them, the quest dialogs and the server's quest messages move them.
int32_t QuestWindow::boosterState[6] = {};
int16_t QuestWindow::boosterValues[2] = {};
int32_t QuestWindow::rewardCounter = 0;
