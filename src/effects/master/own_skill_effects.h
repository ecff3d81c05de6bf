// Ending the own character's older skill-effect records.
#pragma once

// Ends the player's running Third Anima spirits (kind 0x8100004); any other kind does nothing.
int EndOwnSkillEffect(int kind);
