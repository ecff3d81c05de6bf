/*
 * Holds the one shared skill-state record, zeroed at program start.
 */
#include "units/player_skill_state.h"

sPLAYER_SKILL_STATE PlayerSkillState = {};
