// What the area and single-target skill evaluations share: the roll they draw through, the
// message words they read and clamp, the per-level values of a skill, the player's timed
// boosts and the multipliers that grow with a skill's level.
#pragma once

#include "server/combat/combat_rules.h"

#include <cstdint>

struct rsPLAYINFO;
struct smUNIT;

// Every roll of the evaluations goes through here (RandomRange: a..b, both included); a test puts
// a fixed end in its place with a guard.
using SkillRollFn = int (*)(int a, int b);
extern SkillRollFn SkillRoll;

namespace skill_eval {

constexpr int LEVELS = 10;
// The stealth effect entries and the skill numbers that end them on the client.
constexpr int STEALTH_ENTRY_4 = 51;
constexpr int STEALTH_ENTRY_9 = 97;
constexpr int STEALTH_SKILL_4 = 59;
constexpr int STEALTH_SKILL_9 = 61;
constexpr int BOOST_ENTRY_A = 42;
constexpr int BOOST_ENTRY_B = 46;

using combat_rules::Get16;
using combat_rules::Get32;
using combat_rules::Put16;
using combat_rules::Put32;

// A power pair of the message (two int16 words from `at`) limited to the server's attack
// minimum and maximum for the player, written back.
void ClampPowerPair(rsPLAYINFO* player, uint8_t* m, int at);
// The stat word of the message limited to the class's stat in the server's record, written back.
void ClampStatWord(rsPLAYINFO* player, uint8_t* m, int at);
// The class's attack stat the server holds (strength, spirit or agility).
int ServerClassStat(const rsPLAYINFO* player);

// The level (0..10) the server holds for a class's skill number; 0 when not learned.
int HeldLevelOf(const rsPLAYINFO* player, int skillNumber);
// The skill learned at least at the level (1..10) the message names.
bool HasSkillLearnedAt(const rsPLAYINFO* player, int skillNumber, int level);

// The per-level values of one class skill at a level index: its first, second and third value
// lines (T, T2, T3; a skill whose only value is its duration has that as T), its pair line, its
// duration, its area line (the first value line when it has none) and its count line (the first
// plain number: how many targets or hits it allows).
struct SkillLevelValues {
    int t = 0, t2 = 0, t3 = 0;
    int count = 0;
    int pairMin = 0, pairMax = 0;
    int seconds = 0;
    int area = 0;
};
SkillLevelValues ValuesOf(int classCode, int skillNumber, int levelIndex);

// A skill's lines do not always stand in the order a rule reads them (a damage percent after an
// attack rating, a duration before a value): a rule names the line it means for a value, by its
// place among the skill's lines (1..6) and its column (the first unless marked), 0 for the reading
// above.
constexpr uint8_t LINE_COLUMN_B = 0x10;
constexpr uint8_t LINE_COLUMN_C = 0x20;
struct SkillLinePick {
    uint8_t t = 0, t2 = 0, t3 = 0;
    uint8_t pair = 0; // both columns of the line
    uint8_t area = 0;
    uint8_t count = 0;
};
SkillLevelValues ValuesOf(int classCode, int skillNumber, int levelIndex, const SkillLinePick& pick);

// The player's effect entries; an entry is active while its end time is set and still ahead.
int32_t* EffectsOf(rsPLAYINFO* player);
uint32_t Now();
// An active entry: true; a passed one is cleared (end and `values` value words): false.
bool EntryActive(rsPLAYINFO* player, int endEntry, int values = 1);
void ClearEntry(rsPLAYINFO* player, int endEntry, int values = 1);
// x raised by x × p / 100 (unsigned) for each of the boosting entries that is active.
int Boost(rsPLAYINFO* player, int x);       // entries 42 and 46
int BoostSpirit(rsPLAYINFO* player, int x); // entry 46 alone

// Multipliers by level index.
enum Ladder : uint8_t {
    LADDER_NONE,  // 0
    LADDER_STEP,  // 1, 2, 3, 4 for 0..2, 3..5, 6..8, 9
    LADDER_HIGH,  // 2, 3, 4, 5
    LADDER_THREE, // 1, 2, 3 (6..9)
    LADDER_PAIRS, // 2 (0..1), 3, 4, 5, 6 (8..9)
};
int LadderAt(Ladder ladder, int levelIndex);

// MSG_SKILL_CAST_B {+8 a, +12 b, +16 c, +20 d} to the player's own connection.
int SendSkillDamage(rsPLAYINFO* player, int32_t a, int32_t b, int32_t c, int32_t d);

} // namespace skill_eval
