#include "skills/running_skill_links.h"

#include "skills/skill_services.h"

// PLACEHOLDER: waits for the skill window's running skills; icons are kept in a plain list and
// never counted down.
sRUNNING_SKILL_ICON RunningSkillIcons[RUNNING_SKILL_ICON_MAX] = {};

sRUNNING_SKILL_ICON* FindRunningSkill(uint32_t code) {
    for (sRUNNING_SKILL_ICON& icon : RunningSkillIcons)
        if (icon.code == code) return &icon;
    return nullptr;
}
int AddRunningSkill(uint32_t code, int duration, int elapsed, int image) {
    sRUNNING_SKILL_ICON* icon = FindRunningSkill(code);
    if (!icon) icon = FindRunningSkill(0);
    if (!icon) return 0;
    *icon = {code, duration, elapsed, image};
    return 1;
}
int IsSkillRunning(uint32_t code) {
    return FindRunningSkill(code) != nullptr;
}
int SkillWindow::RemoveRunningSkill(uint32_t code) {
    sRUNNING_SKILL_ICON* icon = FindRunningSkill(code);
    if (!icon) return 0;
    *icon = {};
    return 1;
}
// PLACEHOLDER: waits for the skill records; none counts as learned, so no class quest opens on it.
int AllTierSkillsLearned(int) {
    return 0;
}
