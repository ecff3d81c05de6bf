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

// PLACEHOLDER: waits for the skill activation; the level (1..10) of skill 42 as the player last
// used it, which its companion's strikes carry.
extern int LastSkill42Level;

// The value of a skill's per-level table (level 1..10) the received-attack rules read: the
// evasion and block percentages.
int GetSkillLevelValue(uint32_t skillCode, int level);

// Activates the player's skill (usability test, use handler, motion and effect start); nonzero
// when it was used.
int UsePlayerSkill(sSKILL* skill);

struct smUNIT;
// The reach (world units) of a skill code against a target in an attack mode; 0 keeps the given
// reach.
int GetSkillRange(uint32_t skillCode, int reach, int mode);
// Carries out a skill code on the target unit: non-zero when the skill acted.
int UseTargetSkill(uint32_t skillCode, smUNIT* target);
// The bonus percent of the attacker's area skill against a target near its centre, else 0.
int GetAreaSkillBonus(smUNIT* attacker, smUNIT* target);
// A stat raised by the running Hard Training skill, or unchanged.
int HardTrainingStrength(int value);
int HardTrainingSpirit(int value);
int HardTrainingAgility(int value);

// One skill the skill window places in the main bar's left or right gauge slot.
struct sSKILL_BAR_GAUGE {
    int32_t inUse;
    int32_t counter; // full at SKILL_GAUGE_FULL
};
constexpr int SKILL_GAUGE_FULL = 35;
// A panel of the skill window drawn by the main bar: position and size in interface pixels.
struct sSKILL_PANEL {
    int32_t shown;
    int32_t x, y, width, height;
};

// The skill window of the older interface, as the interface master and the main bar reach it.
class SkillWindow {
  public:
    static int32_t isOpen;
    // The learning mode's two permissions.
    static int32_t allowLearn, allowClassChange;
    static int32_t selectedSkill; // 0 none selected
    static int32_t skillPoints, eliteSkillPoints;
    static sSKILL_BAR_GAUGE barGauge[2]; // left, right
    static int32_t barButtonsShown;      // the two extra bar buttons are asked for
    // The running skills' percent shares added to the shown life, mana and stamina.
    static int32_t lifePercent, manaPercent, staminaPercent;
    static sSKILL_PANEL learnPanel, tooltipPanel;
    // The stat bonuses of the running skills the regeneration adds: strength, health, spirit.
    static int32_t statBonus[3];
    // Free points of the class skills (rows 1..12) and of the upper tiers (rows 13..20).
    static int32_t freePoints[2];
    // A timed booster of the first list (item code 0x080Axxxx) or of the second, for seconds.
    static int AddTimedBooster(uint32_t itemCode, int seconds);
    static int AddTimedBoosterB(uint32_t itemCode, int seconds);
    static int OnSkillPointsChanged();
    // The level 1..10 of a skill code in the player's list, 0 when absent.
    static int GetSkillLevel(uint32_t skillCode);

    static int Init();
    static int LoadImages();
    static int ReleaseImages();
    static int Draw();
    static int DrawText();
    static int DrawBuffBar();
    static int Main();
    static int Close();
    static int KeyDown();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
    static int UpdateSkillCharge();
    // Removes the running skill (or quest timer icon) of that code: 1 when one ran.
    static int RemoveRunningSkill(uint32_t code);
    // The two extra buttons the window puts on the main bar.
    static int DrawBarButtons();
};
// The running skills' timers, once per logic step.
int UpdateRunningSkills();
