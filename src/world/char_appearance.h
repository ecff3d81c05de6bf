// How a character looks: the body model by class and worn armour or costume, the head by class
// and appearance code, the temporary alternative look, and the weapon and shield models with
// their glow colours by aging and mixing level. The model-name tables follow fixed patterns under
// "char\tmABCD\".
#pragma once

#include "world/char_model_tables.h"

#include <cstdint>

struct smUNIT;
struct smUNIT_HAND;

// Glow rows: the four colours (A, B, C, D) fill the hand's glow words c2, c1, c0 and c3.
struct sWEAPON_GLOW_ROW {
    int16_t colour[4];
    int32_t index;
    int32_t param;
};
constexpr int AGING_GLOW_FIRST = 4;
constexpr int AGING_GLOW_LAST = 29;
extern const sWEAPON_GLOW_ROW AgingGlowTable[AGING_GLOW_LAST - AGING_GLOW_FIRST + 1];
constexpr int MIXING_GLOW_ROWS = 6;
extern const sWEAPON_GLOW_ROW MixingGlowTable[MIXING_GLOW_ROWS];

// The player's worn-armour item row (-2 none), and its last applied body column (-1 none).
extern int PlayerArmourIndex;
extern int PlayerArmourColumn;
extern int PlayerArmourFamily; // the item family of the armour that column came from

// Finds a head file in the unit's class table: column | (row << 8), or -1. The row and the
// table's name go to the out values when given.
int FindHeadModelRow(smUNIT* unit, const char* headFile, int* row, const char** name);
// The body model of an armour column for the player: 1 when queued.
int SetArmourModel(int column, int codeFamily);
// The glow index and parameter of a hand's colours from the glow tables: 1 when found.
int FindWeaponGlow(smUNIT_HAND* hand);
