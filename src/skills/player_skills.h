// The player's skill list and what a character's values read of it: the rows built from the
// class's template, the skills of the two mouse buttons and the free points of the two pools.
// The record's restore fills them on both programs; the client's skill window shows them, and
// sets the hooks through which the list's build loads its images and a settle of the points is
// told.
#pragma once

#include "skills/skill_record.h"

#include <cstdint>

// The player's list: row 0 the normal attack, rows 1..20 the class's skills in template order
// (rows 1-4, 5-8, 9-12, 13-16 and 17-20 are tiers 1 to 5).
extern SkillRecord PlayerSkillList[PLAYER_SKILL_ROWS];
// The skills of the left and right mouse buttons, null when none.
extern SkillRecord* SelectedLeftSkill;
extern SkillRecord* SelectedRightSkill;
// Free points of the class skills (rows 1..12) and of the upper tiers (rows 13..20).
extern int32_t SkillFreePoints[2];
// The group of the player's class (its codes' top byte in place), 0 when the class has none.
extern uint32_t PlayerSkillGroup;

// Builds the player's list from the class of the player's information; 0.
int BuildPlayerSkillList();
// The level of a class skill in rows 1..20 of the player's list, 0 when absent.
int GetPlayerSkillLevel(uint32_t skillCode);

struct sSKILL_LIST_HOOKS {
    void (*listBuilt)();     // the list's rows were copied from the template: load their images
    void (*pointsSettled)(); // the record's restore set the free points
};
extern sSKILL_LIST_HOOKS SkillListHooks;

void SkillPointsSettled();
