#include "interface/quest_box_links.h"

#include "interface/interface_states.h"
#include "interface/quest_window.h"

// PLACEHOLDER: waits for the daily quests' reward and the premium items; calls are recorded and
// change nothing.
sQUEST_BOX_LOG QuestBoxLog = {};

int ClearRepeatQuestReward() {
    ++QuestBoxLog.steps;
    return 0;
}
int ResetStatPoints(int mode) {
    ++QuestBoxLog.statResets;
    return CharStatusWindow::ResetStats(mode);
}
int UsePremiumChoice(int confirmKind) {
    ++QuestBoxLog.premium;
    QuestBoxLog.lastKind = confirmKind;
    return 0;
}
int RepeatQuestRunning() {
    return RepeatQuestData.record.state == 1;
}
int ClearPremiumTeleport() {
    return 1;
}
