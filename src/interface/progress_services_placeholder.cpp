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

// PLACEHOLDER: waits for the premium item window; the list stays empty.
int PremiumItemWindow::AddTimedItem(int, int, int, const char*, int, int) {
    return 1;
}
// PLACEHOLDER: see AddTimedItem; nothing runs.
int PremiumItemWindow::HasRunningKind(int) {
    return 0;
}
int32_t PremiumItemWindow::manaReduceValue = 0;
int32_t PremiumTimeLeft[5] = {};

// PLACEHOLDER: the guide pets wait for the pet models; only their flags change.
int32_t GuidePet::kind = 0;
int32_t GuidePet::on = 0;
int32_t GuidePet::shown = 0;
int GuidePet::SpawnPet() {
    shown = 1;
    return 1;
}
int GuidePet::Welcome() {
    return 1;
}
int32_t PcBangGuidePet::shown = 0;
int PcBangGuidePet::SpawnPet() {
    shown = 1;
    return 1;
}
int PcBangGuidePet::Show() {
    return 1;
}
