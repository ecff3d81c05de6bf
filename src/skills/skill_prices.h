// What a skill level costs at the trainer: the client shows and pays it, the server takes no other
// amount for it.
#pragma once

#include <cstdint>

// The gold a raise costs (before tax), by the skill's place in the class list (0..19).
constexpr int SKILL_PRICE_ROWS = 20;
extern const int32_t SkillPriceBase[SKILL_PRICE_ROWS];
extern const int32_t SkillPricePerLevel[SKILL_PRICE_ROWS];
// base + per-level x level for the list place, 0 for a place outside the table.
int SkillRaisePrice(int listIndex, int level);

// A character of this level learns every level for nothing.
constexpr int SKILL_FREE_CHARACTER_LEVEL = 100;
// What a character of characterLevel pays (before tax) for the level after `level` of the skill
// at the list place: the raise price, or 0 at the free level.
int SkillLevelFee(int listIndex, int level, int characterLevel);
