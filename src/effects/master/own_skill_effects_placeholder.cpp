#include "effects/master/own_skill_effects.h"

// PLACEHOLDER: waits for the older skill-effect records; there are none to end.
int EndOwnSkillEffect(int) {
    return 1;
}
