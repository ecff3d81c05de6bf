// Skill services the application shell calls.
#pragma once

#include <cstdint>

// PLACEHOLDER: the skill record waits for the skills subsystem; only its code.
struct sSKILL {
    int32_t code;
};
// The skill of the right mouse button, null when none.
extern sSKILL* SelectedRightSkill;

// Activates the player's skill (usability test, use handler, motion and effect start); nonzero
// when it was used.
int UsePlayerSkill(sSKILL* skill);
