// What the confirm boxes ask of the skill window.
#pragma once

#include <cstdint>

// Set while the skill window waits for a confirm box's answer about a raise.
extern int32_t SkillConfirmPending;
// Learns the next level of the skill whose raise the confirm box asked about (price with tax,
// level, point, gold state, sound, a passive's own effect, mastery, save); 1 learned, 0 refused.
int LearnSelectedSkill();
