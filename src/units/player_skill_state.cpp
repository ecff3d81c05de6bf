#include "units/player_skill_state.h"

// PLACEHOLDER: waits for the unit record's skill fields.
sPLAYER_SKILL_STATE PlayerSkillState = {};
