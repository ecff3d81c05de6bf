// What the skills' running timers ask of the older skill-effect records.
#pragma once

#include <cstdint>

// Ends the player's running Third Anima spirits (kind 0x08100004); another kind does nothing.
int EndOwnSkillEffect(uint32_t kind);
