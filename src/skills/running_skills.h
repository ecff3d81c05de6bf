// The player's running (timed) skills: the list of 20 records, how records enter and leave it,
// the skills that exclude or replace each other, and the lookups the rest of the client asks.
#pragma once

#include "skills/skill_record.h"

#include <cstdint>

// A slot is free while its `nInUse` is 0. Force of Natural, Hell of Vahalla and Regeneration
// Field hold 2 there when a party member's cast put them in.
extern SkillRecord RunningSkillList[RUNNING_SKILL_SLOTS];

// Skills that cannot be used while they run themselves: one code per row, an empty row last.
constexpr int EXCLUSIVE_SKILL_ROWS = 50;
constexpr int EXCLUSIVE_ROW_CODES = 5;
extern const uint32_t ExclusiveSkillTable[EXCLUSIVE_SKILL_ROWS + 1][EXCLUSIVE_ROW_CODES];
// 1 when the code stands in the table and a code of its row runs.
int IsExclusiveSkillBlocked(uint32_t code);

// Groups of which at most one member runs: a new member stops the others.
constexpr int SKILL_EXCLUSION_GROUPS = 7;
constexpr int SKILL_EXCLUSION_MEMBERS = 8;
extern const uint32_t SkillExclusionGroups[SKILL_EXCLUSION_GROUPS][SKILL_EXCLUSION_MEMBERS];

// The codes that survive death and towns (boosters, orbs, quests, crowns and the megaphone).
bool IsKeptRunningCode(uint32_t code);
// The codes whose time is held: they end only when removed.
bool IsHeldRunningCode(uint32_t code);

// Copies the record into the first free slot; 1, or 0 with nothing added when the list is full.
int AddRunningSkill(const SkillRecord* record);
// The same with the given duration; the 1-based slot, 0 when the list is full.
int AddRunningCopy(const SkillRecord* record, int seconds);
// The first free slot, null when all 20 are taken.
SkillRecord* FindFreeRunningSlot();
// Stops the running twin the new record replaces and tells the server; 1.
int ReplaceTwinSkill(const SkillRecord* record);
// Stops every other running member of the record's exclusion group and tells the server; 1.
int StopConflictingSkills(const SkillRecord* record);
// 1 when no running slot holds the record's code.
int IsSkillNotRunning(const SkillRecord* record);
bool IsContinuousSkillOn(uint32_t code);
// The code while a skill of that code runs, else 0.
uint32_t CheckRunningSkill(uint32_t code);
// Advent Migal and Advent Midranda, unless present: 1 when added.
int AddAdventMigal(int duration, int level);
int AddAdventMidranda(int duration, int level);

// The pair of display flags each Triumph of Valhalla record toggles for the status window.
extern int32_t TriumphDisplayFlags[2];

// The derived stats after a change of the running list.
void RecalcPlayerStats();

// Frees a running record's slot, its time and its buff-bar state (its code and level stay for the
// end action), and recomputes the stats.
void StopRunningRecord(SkillRecord& record);

// Sends "the timed skill n ended" for a record's level.
void SendSkillEnded(int number, int level);

// Puts a running record of the code in (the mana boost of Third Anima and Rain Maker with it) and
// recomputes the stats; 1, or 0 when the list is full.
int StartRunningSkill(int duration, int level, uint32_t code);
int AddEnchantWeapon(int duration, int level);
int AddHardTraining(int duration, int level);
int AddTalaria(int duration, int level);
int AddVirtualLife(int duration, int level);
int AddTriumphOfValhalla(int level, int value);
// received: 1 when a party member's cast reached the player, 0 for the own cast.
int AddForceOfNature(int duration, int level, int received);
int AddHellOfValhalla(int duration, int level, int valueA, int valueB, int received);
int AddRegenerationField(int duration, int level, int received);
// Names a running record from its definition (force orbs from the orb level).
int SetRunningSkillText(SkillRecord* record);
// Clears the first running record of the code and recomputes the stats; 0.
int RemoveRunningSkill(uint32_t code);
int GetRunningSkillLevel(uint32_t code);
uint32_t IsSkillRunning(uint32_t code);
// 1-based running slot of the code, 0 when absent.
int FindRunningSkill(uint32_t code);

// A stat raised by the running Hard Training skill (3..12 percent by its level), or unchanged.
int HardTrainingStrength(int value);
int HardTrainingSpirit(int value);
int HardTrainingAgility(int value);
