// The running-skill list as the quest timers and the status window use it.
#pragma once

#include <cstdint>

// One timer icon among the running skills: its code, duration and elapsed seconds.
struct sRUNNING_SKILL_ICON {
    uint32_t code;
    int32_t duration;
    int32_t elapsed;
    int32_t image;
};
constexpr int RUNNING_SKILL_ICON_MAX = 16;
// PLACEHOLDER: waits for the skill window's running skills; the list of icons it keeps.
extern sRUNNING_SKILL_ICON RunningSkillIcons[RUNNING_SKILL_ICON_MAX];
// Adds (or restarts) an icon; 1 when it was placed, 0 when the list is full.
int AddRunningSkill(uint32_t code, int duration, int elapsed, int image);
// The running icon of that code, or null.
sRUNNING_SKILL_ICON* FindRunningSkill(uint32_t code);
// 1 while a skill of that code runs (the status window's damage blink reads it).
int IsSkillRunning(uint32_t code);
// The code when a skill of that code runs, else 0.
uint32_t CheckRunningSkill(uint32_t code);
// PLACEHOLDER: waits for the skill window's records: 1 when each of the first 4, 8, 12, 16 or 20
// skills (by tier 0..4) is learned.
int AllTierSkillsLearned(int tier);
