// Experience and levels: the 64-bit experience of a character kept in two halves of its
// information, the one table of level thresholds, experience grants with level-up, and the two
// death penalties.
#pragma once

#include <cstdint>

struct smUNITINFO;
struct smUNIT;

constexpr int LEVEL_MAX = 150;
// Row i is the experience at which level i + 1 begins; row 150 ends level 150 and row 151 (-1)
// closes the table, so every "below row i + 1" test fails past it.
constexpr int LEVEL_EXP_ROWS = 152;
extern const int64_t LevelExpTable[LEVEL_EXP_ROWS];

int64_t GetCharExp(const smUNITINFO* info);
void SetCharExp(smUNITINFO* info, int32_t low, int32_t high);
// Row 0..151 of the table; a row outside that range gives -1.
int64_t GetLevelExp(int row);
// The level 1..150 whose range holds the experience (lower end included), 0 when none.
int GetLevelFromExp(int32_t low, int32_t high);
// True when level 1..150 holds the experience, both ends included.
bool IsExpInLevel(int level, int32_t low, int32_t high);

// Adds a grant to the player (raising the level by at most one); 1.
int AddExperience(int32_t low, int32_t high);
// The fixed penalty of the player's death in the field: 1.
int ApplyDeathPenalty(smUNIT* unit);
// The variable penalty: true when the experience was cut back to the start of the level.
bool ApplyExpPenalty(smUNIT* unit);
// 0, 33, 50 or 100; may use up a protection item.
int GetDeathPenaltyDivisor();
// Whether the player can lose 1% of its level span (the death window asks).
bool CanAffordExpPenalty();

// Items the penalty divisor reads.
constexpr uint32_t ITEM_CODE_PENALTY_GUARD = 0x080B0400;
constexpr uint32_t ITEM_CODE_PENALTY_AMULET = 0x03050100;
// How many protection items the divisor has used up.
extern int PenaltyGuardUses;
