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

struct smUNIT;
// The reach (world units) of a skill code against a target in an attack mode; 0 keeps the given
// reach.
int GetSkillRange(uint32_t skillCode, int reach, int mode);
// Carries out a skill code on the target unit: non-zero when the skill acted.
int UseTargetSkill(uint32_t skillCode, smUNIT* target);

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
    // The two extra buttons the window puts on the main bar.
    static int DrawBarButtons();
};
// The running skills' timers, once per logic step.
int UpdateRunningSkills();
