// The use handlers of the class skills. Every class row of the definition table names one of nine
// shapes; a shape works on lpCurrentSkill and reads what differs between its members (durations,
// running entries, weapon rules) from its member table. 1: the use goes ahead; 0: it is refused.
#pragma once

#include "skills/skill_record.h"

#include <cstdint>

// Does what must happen on the client when the current skill is used; 1 when the use goes ahead.
using SkillUseHandler = int (*)();
// The handler of a definition row's shape; null for SKILL_USE_NONE or a value outside the shapes.
SkillUseHandler SkillUseHandlerOf(SkillUseShape shape);
// Runs the handler of the record's shape on lpCurrentSkill as it stands; 0 when it has none.
int RunShapeHandler(const SkillRecord& record);

// Takes the cost: the skill's whole effect lies in the activation and the server's answer.
int UsePlainSkill();
// A passive skill that changes the derived stats: recomputes them.
int UsePassiveRecalcSkill();
// A passive skill with nothing to do at the moment of use.
int UsePassiveSkill();
// A timed skill: its running copy with the duration of its level, the cost, the skills it stops.
int UseTimedSkill();
// A summon: a running copy of 360 seconds, the cost, its attack mode back to the first.
int UseSummonSkill();
// Only the duration of its level and the cost; the activation makes the rest.
int UseDurationSkill();
// The skills that test their own cost, running copy and weapon before anything changes.
int UseSelfTestingSkill();
// Trades life for mana by the conversion percent of its level.
int UseAgony();
// Takes the cost and notes a use without a target.
int UseTriumphOfValhalla();

// Set to 1 when Triumph of Valhalla was used without a target.
extern int32_t TriumphSelfCast;

// Raving's life cost at the moment of use: one hit's share of the maximum life (the life column
// of its level, a percent, in tenths), the same amount each of its hits drains.
int RavingLifeCost(int level, int lifeMax);
// The per mille of the maximum life one Raving hit drains at a level (10, 13, .. 37), 0 outside
// levels 1..10: ten times the life column, multiplied and truncated in single precision.
int RavingDrainPerMille(int level);
