// Whether the player's skill may be used now, and the mana and stamina one use takes with the
// premium discounts.
#pragma once

#include "skills/skill_record.h"

#include <cstdint>

// The record of the skill being used; the use handlers work on it.
extern SkillRecord* lpCurrentSkill;
// The discounted costs of the skill being used, which the use handlers subtract.
extern int32_t nSkillManaCost;
extern int32_t nSkillStaminaCost;

// The premium discounts in force now: the mana-cost item's percent (0 when it does not run), the
// companion's 20 percent, the stamina-cost item's percent.
struct SkillCostDiscounts {
    int32_t manaPercent;
    bool companion;
    int32_t staminaPercent;
};
SkillCostDiscounts CurrentSkillDiscounts();
// A cost less its discounts, each term truncated on its own.
int DiscountedManaCost(int mana, const SkillCostDiscounts& discounts);
int DiscountedStaminaCost(int stamina, const SkillCostDiscounts& discounts);
// A record's undiscounted costs at its level (0 outside levels 1..10 or without a mana column).
int SkillManaCost(const SkillRecord* record);
int SkillStaminaCost(const SkillRecord* record);
// 1 while the premium charge item of the list row's tier (rows 1-4, 5-8, 9-12, 13-16) runs.
int IsChargeItemActive(int listRow);

// 1 when the skill may be used now (class, mana, own party buffs, exclusive skills, weapon, charge).
int CanUseSkill(const SkillRecord* record);
// Takes one use's mana and stamina and lets the mastery grow; 1.
int PaySkillCost(SkillRecord* record);
// For lpCurrentSkill: 1 when the given mana cost, the discounted stamina cost (kept in
// nSkillStaminaCost) and the charge allow the use.
int CanPaySkillCost(int manaCost);
// The cost a use handler passes to CanPaySkillCost: the record's mana cost less its discounts,
// also kept in nSkillManaCost.
int ComputeSkillManaCost(const SkillRecord* record);
// The restart of the charge and the use count and mastery step after a paid use.
void AdvanceSkillMastery(SkillRecord* record);
// The use count threshold by list position 0..15.
constexpr int MASTERY_USE_POSITIONS = 16;
extern const int32_t MasteryUseBase[MASTERY_USE_POSITIONS];
