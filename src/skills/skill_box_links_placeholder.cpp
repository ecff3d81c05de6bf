#include "skills/skill_box_links.h"

// PLACEHOLDER: waits for the skill window; calls are recorded, no skill changes.
int32_t SkillConfirmPending = 0;
sSKILL_BOX_LOG SkillBoxLog = {};
int LearnSelectedSkill() {
    ++SkillBoxLog.learned;
    return 0;
}
int ResetAllSkills(int) {
    ++SkillBoxLog.resets;
    return 0;
}
