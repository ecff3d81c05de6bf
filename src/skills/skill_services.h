// The skill window object and the player's skill list, as the shell, the interface, the character
// record and its restore and the message handlers reach them.
#pragma once

#include "items/stat_bonus.h"
#include "skills/player_skills.h"
#include "skills/running_skills.h"
#include "skills/skill_record.h"
#include "skills/timed_boosts.h"

#include <cstdint>

// The charge sub-step counter of each list row.
extern int32_t ChargeStepCounter[PLAYER_SKILL_ROWS];
// The magic mastery the worn items give, as the stat recomputation keeps it.
inline float& SkillMasteryBonus = StatBonusDisplay.magicMastery;

// Colour codes of four value lines of the character status window: attack rating, damage,
// defence and absorption; 0 the plain colour.
constexpr int STATUS_VALUE_COLOURS = 4;
extern int32_t StatusValueColour[STATUS_VALUE_COLOURS];

// The level (1..10) of skill 42 (Falcon) as the player last used it, which its companion's
// strikes carry.
extern int LastSkill42Level;

// The evasion or block percentage of a skill at level 1..10 that the received-attack rules read
// (Evasion Mastery, Attack Mastery, Divine Shield); 0 for another skill or level.
int GetSkillLevelValue(uint32_t skillCode, int level);

// The running skills' timers and their endings, once per logic step after the charge update.
int UpdateRunningSkills();

// 1 when every unlocked row of the class tier (rows 1..4 x (tier + 1)) has a level above 0.
int AllTierSkillsLearned(int tier);

// Activates the player's skill (usability test, use handler, motion and effect start); nonzero
// when it was used.
int UsePlayerSkill(SkillRecord* skill);

struct smUNIT;
// The reach (1/256 map units) of the skill against a target of that kind (the attack mode), 0
// when the given default reach holds; the default and the kind are kept for the skill's attack.
int GetSkillRange(SkillRecord* skill, int reach, int kind);
// Uses the skill on the target the play logic has reached: 1 when the step is handled, 0 when the
// play logic sends its plain attack with the player's event word (null: no skill).
int UseTargetSkill(SkillRecord* skill, smUNIT* target);
// The bonus percent of the attacker's area skill against a target near its centre, else 0.
int GetAreaSkillBonus(smUNIT* attacker, smUNIT* target);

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

// The skill window of the older interface: the player's skills, the running skills with their
// boosts, and the skill panel, as the interface master and the main bar reach it.
class SkillWindow {
  public:
    static int32_t bOpen; // the panel is shown
    // The learning mode's two permissions: a shown row can be raised; a class-change quest is
    // open.
    static int32_t allowLearn, allowClassChange;
    static int32_t selectedSkill;        // the list row + 1 of the raise being confirmed, 0 none
    static sSKILL_BAR_GAUGE barGauge[2]; // left, right
    static int32_t barButtonsShown;      // the lowering button is offered over the hovered icon
    // The running skills' percent shares added to the shown life, mana and stamina.
    static int32_t lifePercent, manaPercent, staminaPercent;
    static sSKILL_PANEL learnPanel, tooltipPanel;
    // The stat bonuses of the running skills the regeneration adds: strength, health, spirit.
    static int32_t statBonus[3];
    // Free points of the class skills (rows 1..12) and of the upper tiers (rows 13..20).
    static inline int32_t (&freePoints)[2] = SkillFreePoints;
    // How many list rows the class tier unlocks: 5, 9, 13, 17 or 21.
    static int32_t nShownRows;
    // The group of the player's class (its codes' top byte in place), 0 when the class has none.
    static inline uint32_t& dwSkillGroup = PlayerSkillGroup;

    // The player's list from the player's class; 0.
    static int BuildSkillList() { return BuildPlayerSkillList(); }
    // The level of a class skill in rows 1..20 of the player's list, 0 when absent.
    static int GetSkillLevel(uint32_t skillCode) { return GetPlayerSkillLevel(skillCode); }
    // Gives one running record without a buff icon the template's icon; 1 when it did.
    static int AttachBuffIcons();
    // 1 when a tier (1..3) has a learned active skill whose mastery is not yet full.
    static int CanRaiseTierMastery(int tier);
    // Registers the template's buff icons.
    static int LoadBuffIcons();

    // Charge gauges and mastery of the learned skills, once per logic step.
    static int UpdateSkillCharge();
    // Whether a charged skill's mana and stamina can be paid now.
    static int UpdateSkillUsable(SkillRecord* record);

    // The running list, kept by the core (skills/running_skills.h).
    static int AddRunningSkill(int duration, int level, uint32_t code) {
        return StartRunningSkill(duration, level, code);
    }
    static int AddEnchantWeapon(int duration, int level) { return ::AddEnchantWeapon(duration, level); }
    static int AddHardTraining(int duration, int level) { return ::AddHardTraining(duration, level); }
    static int AddTalaria(int duration, int level) { return ::AddTalaria(duration, level); }
    static int AddVirtualLife(int duration, int level) { return ::AddVirtualLife(duration, level); }
    static int AddTriumphOfValhalla(int level, int value) { return ::AddTriumphOfValhalla(level, value); }
    static int AddForceOfNature(int duration, int level, int received) {
        return ::AddForceOfNature(duration, level, received);
    }
    static int AddHellOfValhalla(int duration, int level, int valueA, int valueB, int received) {
        return ::AddHellOfValhalla(duration, level, valueA, valueB, received);
    }
    static int AddRegenerationField(int duration, int level, int received) {
        return ::AddRegenerationField(duration, level, received);
    }
    static int SetRunningSkillText(SkillRecord* record) { return ::SetRunningSkillText(record); }
    static int RemoveRunningSkill(uint32_t code) { return ::RemoveRunningSkill(code); }
    static int GetRunningSkillLevel(uint32_t code) { return ::GetRunningSkillLevel(code); }
    static uint32_t IsSkillRunning(uint32_t code) { return ::IsSkillRunning(code); }
    static int FindRunningSkill(uint32_t code) { return ::FindRunningSkill(code); }
    // Starts timed state `index` of the timed-state table: 1, or 0 for an index outside it.
    static int StartTimedState(int index);

    // Builds the description of a record (skills/skill_info.h) for a box placed against the
    // anchor point (brief: the short form, placed at the anchor itself); 1.
    static int BuildSkillInfo(SkillRecord* record, const int32_t* anchor, int brief);
    // Places the description box of n lines against an icon box (left, top, ...); with the flag
    // at the box's corner itself. Keeps it on the 800 x 600 screen.
    static int SetDescriptionBoxPos(const int32_t* box, int lines, int flag);
    // The row count of the class tier and which rows may be raised now.
    static int UpdateRaiseFlags();
    // Gives back every learned level as points; without the flag only once. 1 done, 0 refused.
    static int ResetSkills(int flag);
    // The mastery percent label beside a hovered icon in raise mode.
    static int ShowMasteryLabel(SkillRecord* record, const int32_t* box);
    // Lowers the hovered skill by one level when the lowering list names it; 1 done.
    static int LowerSkill();

    // Boosters bought as items and rebuilt from the character record (skills/timed_boosts.h).
    static int UseBooster(uint32_t itemCode) { return ::UseBooster(itemCode); }
    static int RestoreBooster(int itemIndex, int remainingSeconds) {
        return ::RestoreBooster(itemIndex, remainingSeconds);
    }
    static int RestoreSkillDelayBooster(int itemIndex, int remainingSeconds) {
        return ::RestoreSkillDelayBooster(itemIndex, remainingSeconds);
    }

    // Told after the record's restore set the points; nothing to do.
    static int OnSkillPointsChanged();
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
    // The lowering button the window puts on the main bar.
    static int DrawBarButtons();
};
