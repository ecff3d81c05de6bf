// The six timed maximum boosts some running skills and boosters bring, the boosters themselves,
// and the buff bar's display copies of the running records.
#pragma once

#include "skills/skill_codes.h"
#include "skills/skill_record.h"

#include <cstdint>

// One boost: the maximum the stat recomputation adds, for a duration in seconds. Active while the
// amount (the skill-delay slot: its flag) is not 0.
struct TimedStatBoost {
    int32_t amount;
    int32_t durationSec;
    int32_t percent;
    int32_t elapsedSteps;
    int32_t playerLevel; // the boosters keep the level they were used at, for the status window
};
enum TimedBoostSlot {
    BOOST_VIRTUAL_LIFE,
    BOOST_LIFE,
    BOOST_MANA,
    BOOST_STAMINA,
    BOOST_SKILL_MANA,
    BOOST_SKILL_DELAY,
    TIMED_BOOST_SLOTS
};
extern TimedStatBoost TimedBoosts[TIMED_BOOST_SLOTS];
constexpr int SKILL_DELAY_FLAG = 10;
constexpr int BOOSTER_PERCENT = 15;

// Starts the mana (skill) boost of Third Anima or Rain Maker at a level for a duration.
void StartSkillManaBoost(uint32_t code, int level, int duration);
// Counts the active boosts down and ends those whose time is up; once per step.
void RunTimedBoosts();
// A skill-delay booster bought as an item; 1 in every case (a refusal shows message 57).
int UseSkillDelayBooster(uint32_t itemCode);

// What using a booster item starts, as client and server both read it: the running code, the
// seconds it lasts, and the place of the character record's boosters that keeps its time (0..3
// the four boosters, 4 the guard).
struct BoosterUse {
    uint32_t runningCode;
    int seconds;
    int recordPlace;
};
constexpr int BOOSTER_RECORD_PLACES = 5;
constexpr int GUARD_BOOSTER_PLACE = 4;
// The use of a booster item (by its whole code, family 0x080A); false for an item that no use
// starts (the record-only one, or none of the boosters).
bool FindBoosterUse(uint32_t itemCode, BoosterUse* out);
// A booster of the running code is refused beside the running ones (runs(code) true while that
// code runs): the same code, Snake beside Horse either way, any other beside the mana-and-stamina
// booster, and anything while the stamina booster runs without the mana booster.
template <class Runs> bool BoosterRefusedBeside(uint32_t code, Runs runs) {
    if (runs(code)) return true;
    if ((runs(SKILL_SNAKE) && code == SKILL_HORSE) || (runs(SKILL_HORSE) && code == SKILL_SNAKE)) return true;
    if (code != SKILL_BOTH_BOOSTER && runs(SKILL_BOTH_BOOSTER)) return true;
    return !runs(SKILL_MANA_BOOSTER) && runs(SKILL_STAMINA_BOOSTER);
}

// Display copies of the running records with a buff icon, rebuilt every step.
extern SkillRecord BuffBar[RUNNING_SKILL_SLOTS];
extern int32_t BuffBarCount;
// The buff under the mouse (its display place), -1 none.
extern int32_t BuffBarHover;
// One step of the buff bar: icon attachment, slide, fade, blink and order; returns the count.
int UpdateBuffBar();
