#include "skills/skill_services.h"

// PLACEHOLDER: waits for the skill window's list and selected skills; the list holds what the
// character record restores, no button skill is set.
sSKILL PlayerSkillList[PLAYER_SKILL_ROWS] = {};
sSKILL* SelectedLeftSkill = nullptr;
sSKILL* SelectedRightSkill = nullptr;
// PLACEHOLDER: waits for the skill activation to record it.
int LastSkill42Level = 0;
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

// PLACEHOLDER: the skill window waits for the skills subsystem: its state stays empty and its
// window methods do nothing.
int32_t SkillWindow::isOpen = 0;
int32_t SkillWindow::allowLearn = 0;
int32_t SkillWindow::allowClassChange = 0;
int32_t SkillWindow::selectedSkill = 0;
int32_t SkillWindow::skillPoints = 0;
int32_t SkillWindow::eliteSkillPoints = 0;
sSKILL_BAR_GAUGE SkillWindow::barGauge[2] = {};
int32_t SkillWindow::barButtonsShown = 0;
int32_t SkillWindow::lifePercent = 0;
int32_t SkillWindow::manaPercent = 0;
int32_t SkillWindow::staminaPercent = 0;
sSKILL_PANEL SkillWindow::learnPanel = {};
sSKILL_PANEL SkillWindow::tooltipPanel = {};
int32_t SkillWindow::statBonus[3] = {};
int SkillWindow::Init() {
    return 1;
}
int SkillWindow::LoadImages() {
    return 1;
}
int SkillWindow::ReleaseImages() {
    return 1;
}
int SkillWindow::Draw() {
    return 1;
}
int SkillWindow::DrawText() {
    return 1;
}
int SkillWindow::DrawBuffBar() {
    return 1;
}
int SkillWindow::Main() {
    return 1;
}
int SkillWindow::Close() {
    return 1;
}
int SkillWindow::KeyDown() {
    return 1;
}
int SkillWindow::LButtonDown(int, int) {
    return 1;
}
int SkillWindow::LButtonUp(int, int) {
    return 1;
}
int SkillWindow::RButtonDown(int, int) {
    return 1;
}
int SkillWindow::RButtonUp(int, int) {
    return 1;
}
int SkillWindow::UpdateSkillCharge() {
    return 1;
}
int SkillWindow::DrawBarButtons() {
    return 1;
}
// PLACEHOLDER: waits for the running skills.
int UpdateRunningSkills() {
    return 1;
}

// PLACEHOLDER: waits for the skills subsystem; every reach stays the plain one.
int GetSkillRange(uint32_t, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the skills subsystem; no skill acts, the plain attack goes out.
int UseTargetSkill(uint32_t, smUNIT*) {
    return 0;
}
// PLACEHOLDER: waits for the skills subsystem; no area skill raises the accuracy.
int GetAreaSkillBonus(smUNIT*, smUNIT*) {
    return 0;
}
// PLACEHOLDER: waits for the skills subsystem; Hard Training never runs.
int HardTrainingStrength(int value) {
    return value;
}
int HardTrainingSpirit(int value) {
    return value;
}
int HardTrainingAgility(int value) {
    return value;
}
// PLACEHOLDER: waits for the skill window; reads the rows the character record restores.
int SkillWindow::GetSkillLevel(uint32_t skillCode) {
    for (const sSKILL& skill : PlayerSkillList)
        if (static_cast<uint32_t>(skill.code) == skillCode) return skill.nLevel;
    return 0;
}
// PLACEHOLDER: waits for the skill tables; every value is 0.
int GetSkillLevelValue(uint32_t, int) {
    return 0;
}
