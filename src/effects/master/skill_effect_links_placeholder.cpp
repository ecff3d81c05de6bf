#include "effects/master/skill_effect_links.h"

// PLACEHOLDER: waits for the older skill-effect records; there are no spirits to end.
int EndOwnSkillEffect(uint32_t) {
    return 0;
}
