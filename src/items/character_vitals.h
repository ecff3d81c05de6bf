// The player's life, mana and stamina as his character information holds them, the buff flags and
// the premium weight bonus the values are computed with, and the hit-rate table both the values
// and the hit rolls read.
#pragma once

#include <cstdint>

// 0 without a player.
int GetPlayerLife();
int GetPlayerMana();
int GetPlayerStamina();
int GetPlayerMaxStamina();
// Store the value limited to 0..maximum.
void SetPlayerLife(int value);
void SetPlayerMana(int value);
void SetPlayerStamina(int value);

// The premium window keeps the weight bonus and its time left; the stat recomputation reads them
// beside the buff flags.
struct sBUFF_STATE_VALUES {
    int32_t weightBonusTime; // seconds left of the premium weight bonus, 0 none
    int32_t weightBonus;     // 300 or 500
};
extern sBUFF_STATE_VALUES BuffStateValues;

struct sHIT_RATE_ROW {
    int32_t threshold;
    int32_t chance;
};
constexpr int HIT_RATE_ROWS = 47;
extern const sHIT_RATE_ROW HitRateTable[HIT_RATE_ROWS + 1];
