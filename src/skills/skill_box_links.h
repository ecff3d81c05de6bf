// What the confirm boxes ask of the skill window.
#pragma once

#include <cstdint>

// Set while the skill window waits for a confirm box's answer.
extern int32_t SkillConfirmPending;
// PLACEHOLDER: waits for the skill window: learns the next level of the selected skill (price,
// points, passive effects); 1 learned, 0 refused.
int LearnSelectedSkill();
// PLACEHOLDER: waits for the skill window: gives back every skill point (mode 0 the offer).
int ResetAllSkills(int mode);
// Calls of the placeholders above, for the tests of the box actions.
struct sSKILL_BOX_LOG {
    int learned, resets;
};
extern sSKILL_BOX_LOG SkillBoxLog;
