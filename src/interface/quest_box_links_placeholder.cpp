#include "interface/quest_box_links.h"

#include "interface/interface_states.h"
#include "interface/quest_window.h"

// PLACEHOLDER: waits for the daily quests' reward; calls are recorded and change nothing.
sQUEST_BOX_LOG QuestBoxLog = {};

int ClearRepeatQuestReward() {
    ++QuestBoxLog.steps;
    return 0;
}
int ResetStatPoints(int mode) {
    ++QuestBoxLog.statResets;
    return CharStatusWindow::ResetStats(mode);
}
int RepeatQuestRunning() {
    return RepeatQuestData.record.state == 1;
}
