// Skill services the application shell, the character record and its restore call.
#pragma once

#include <cstdint>

// The code of the normal attack, which also marks a skill slot as holding no skill.
constexpr uint32_t SKILL_CODE_NORMAL_ATTACK = 0x11111111;

// PLACEHOLDER: the skill record waits for the skills subsystem; only the fields the right-button
// skill, the character record and its restore use.
struct sSKILL {
    int32_t code;
    int32_t nInUse;
    int32_t nLevel;      // 0 not learned .. 10
    int32_t nHotKey;     // F1..F8 as 1..8, 0 none
    int32_t nHotKeyHand; // 1 the key puts it on the left button, 2 on the right
    int32_t nShownSlot;  // its 1-based position in the player's list
    int32_t nMastery;    // 0..10000
};
// The player's list: row 0 the normal attack, rows 1..20 the class skills.
constexpr int PLAYER_SKILL_ROWS = 21;
extern sSKILL PlayerSkillList[PLAYER_SKILL_ROWS];
// The skills of the left and right mouse buttons, null when none.
extern sSKILL* SelectedLeftSkill;
extern sSKILL* SelectedRightSkill;

// Activates the player's skill (usability test, use handler, motion and effect start); nonzero
// when it was used.
int UsePlayerSkill(sSKILL* skill);

class SkillWindow {
  public:
    // Free points of the class skills (rows 1..12) and of the upper tiers (rows 13..20).
    static int32_t freePoints[2];
    // A timed booster of the first list (item code 0x080Axxxx) or of the second, for seconds.
    static int AddTimedBooster(uint32_t itemCode, int seconds);
    static int AddTimedBoosterB(uint32_t itemCode, int seconds);
    static int OnSkillPointsChanged();
};
