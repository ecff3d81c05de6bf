// The steps the skill activation is written in: the event word with the skill motion or the
// attack motion, the motion speed, the attack messages with a raised rating, the use handler and
// the small tests on the player and the target. Shared by the activation's own files.
#pragma once

#include "skills/skill_record.h"
#include "skills/skill_values.h"

#include <cstdint>

struct smUNIT;

namespace skill_use {

// A player whose motion's state code is this or more is in a motion (attack, skill, death).
constexpr int MOTION_BUSY = 256;
constexpr int EVENT_LEVEL_SHIFT = 8, EVENT_VARIANT_SHIFT = 12;
constexpr int CLASS_FIGHTER = 1, CLASS_ARCHER = 3, CLASS_PIKEMAN = 4, CLASS_ATALANTA = 5, CLASS_ASSASSIN = 9,
              CLASS_SHAMAN = 10, CLASS_MARTIAL_ARTIST = 11;
// The motion speed of the class functions' common tail.
constexpr int CLASS_FUNCTION_SPEED = 70;

// One use of a skill: the record, the player, the target (null on the player), the record's level
// and the worn weapon's attack range.
struct Use {
    SkillRecord* record;
    smUNIT* player;
    smUNIT* target;
    int level;
    int weaponMin, weaponMax;
    // The event word of an event at the record's level.
    int Word(int event) const { return event | level << EVENT_LEVEL_SHIFT; }
};
Use MakeUse(SkillRecord* record, smUNIT* target);

// The worn weapon's attack range (the weapon hand of the equipment), 0 and 0 without one.
void WornWeaponRange(int* minimum, int* maximum);
// The record's use handler, called without arguments; 0 without one.
int RunUseHandler(SkillRecord* record);
// The state code of the unit's motion, 0 without one.
int MotionState(const smUNIT* unit);
// 1 when the record is the skill of the left button.
bool IsLeftSkill(const SkillRecord* record);
// An entry of a ten-level table, 0 outside levels 1..10.
int ByLevel(const SkillColumn& column, int level);

// The event word is set and the effects start (on the target given, or none).
void StartEffects(const Use& use, int word, smUNIT* effectTarget);
// The skill motion (336) chosen for the word's event.
void SetSkillMotion(const Use& use, int word);
// The motion 336 chosen as for another event, the player keeping its own word.
void SetSkillMotionAs(const Use& use, int chooseEvent, int word);
// "S": the effects with the target, then the skill motion.
void SkillMotion(const Use& use, int word);
// "A": the attack motion (256), then the effects with the target.
void AttackMotion(const Use& use, int word);
// The motion speed value with its flag (1 the value; more, a repeat count at that speed).
void SetMotionSpeed(smUNIT* unit, int value, int flag = 1);
// The skill motion speeds of the player's attack speed, of a given speed, and with bonus steps.
int PlayerMotionSpeed(const Use& use);
int MotionSpeedOf(int speed);
int PlayerMotionSpeedBonus(const Use& use, int steps);

// What follows a single attack: nothing, the hit's experience worth on success, the stop of the
// attack on failure, or both.
enum After : uint8_t { AFTER_NONE, AFTER_EXP, AFTER_STOP, AFTER_EXP_OR_STOP };
// MSG_ATTACK on the target with the player's event word: the damage rolled, 0 when nothing went.
int Single(const Use& use, bool roll, After after, int value1 = 0, int value2 = 0);
// The units within the radius (map units) of a centre, attacked from that centre.
void Area(const Use& use, int x, int y, int z, int radius, smUNIT* primary, bool roll, int valueA = 0,
          int valueB = 0);
// The units in the box ahead of the player (x from -w to w, z from 0 to l map units), attacked
// from the player's position.
void Box(const Use& use, int halfWidth, int length, smUNIT* primary, bool roll, int valueA = 0,
         int valueB = 0);
// MSG_AREA_ATTACK with the listed targets from a point.
void SendListed(const Use& use, int x, int y, int z, smUNIT* primary, int valueA = 0, int valueB = 0);
// The attack rating raised for the one attack message sent while the object lives.
class RatingRaise {
  public:
    RatingRaise(const Use& use, int amount);
    ~RatingRaise();
    RatingRaise(const RatingRaise&) = delete;
    RatingRaise& operator=(const RatingRaise&) = delete;
    // The amount that is p percent of the current rating.
    static int Percent(const Use& use, int percent);

  private:
    smUNIT* player_;
    int32_t saved_;
};

// The line-of-sight test: without a line the player stops attacking and stands.
bool LineToTarget(const Use& use);
// The play logic's target of the player is cleared.
void ClearTarget();
// The player's unit marks a launched skill object (bomb, hawk, falcon, summon).
void MarkSkillObject();

// What a row of the target tables leaves to UseTargetSkill: the step is handled (1), the fallback
// to the plain attack of the left button, or the class function and the plain attack directly.
enum TargetResult : uint8_t { TARGET_DONE, TARGET_FALLBACK, TARGET_CLASS };
TargetResult Knight(const Use& use);
TargetResult Atalanta(const Use& use);
TargetResult Priestess(const Use& use);
TargetResult Magician(const Use& use);
// The Assassin's, Shaman's and Martial artist's own functions for a target: 1 when the step is
// handled, 0 when the plain attack follows.
int UseClassTargetSkill(const Use& use);

} // namespace skill_use
