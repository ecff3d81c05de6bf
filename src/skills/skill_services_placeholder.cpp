#include "skills/skill_services.h"

// PLACEHOLDER: waits for the skill window's list and selected skills; the list holds what the
// character record restores, no button skill is set.
sSKILL PlayerSkillList[PLAYER_SKILL_ROWS] = {};
sSKILL* SelectedLeftSkill = nullptr;
sSKILL* SelectedRightSkill = nullptr;
int32_t SkillWindow::freePoints[2] = {};

// PLACEHOLDER: waits for the skill use handlers; no skill is used.
int UsePlayerSkill(sSKILL*) {
    return 0;
}
// PLACEHOLDER: waits for the running-skill list; no booster icon is shown.
int SkillWindow::AddTimedBooster(uint32_t, int) {
    return 1;
}
// PLACEHOLDER: see AddTimedBooster.
int SkillWindow::AddTimedBoosterB(uint32_t, int) {
    return 1;
}
// PLACEHOLDER: the skill window's notification does nothing.
int SkillWindow::OnSkillPointsChanged() {
    return 1;
}
