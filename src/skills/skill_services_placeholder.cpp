#include "skills/skill_services.h"

int32_t SkillWindow::freePoints[2] = {};

// PLACEHOLDER: the skill window's notification does nothing.
int SkillWindow::OnSkillPointsChanged() {
    return 1;
}
// PLACEHOLDER: waits for the skill description text; no description is built.
int SkillWindow::BuildSkillInfo(SkillRecord*, const int32_t*, int) {
    return 1;
}

// PLACEHOLDER: the skill window's panel waits for the skill window: its state stays empty and its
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
int SkillWindow::DrawBarButtons() {
    return 1;
}
