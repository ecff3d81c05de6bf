#include "skills/skill_services.h"

// PLACEHOLDER: waits for the skill window's selected skills; none is set.
sSKILL* SelectedRightSkill = nullptr;

// PLACEHOLDER: waits for the skill use handlers; no skill is used.
int UsePlayerSkill(sSKILL*) {
    return 0;
}
