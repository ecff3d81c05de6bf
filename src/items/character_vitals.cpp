/*
 * Reads and stores the player's pools directly in PlayerInfo, so no copy can go stale; without a
 * player, getters give 0 and setters do nothing.
 */
#include "items/character_vitals.h"

#include "base/shell_state.h"
#include "gamedata/unit_info.h"

sBUFF_STATE_VALUES BuffStateValues = {};

// Rows 1 to 46 rise in threshold while the chance climbs by one, 49 plus the row index: row 20 is
// {0, 69}. The first and last rows stand outside that order.
const sHIT_RATE_ROW HitRateTable[HIT_RATE_ROWS + 1] = {
    {1, 1},     {-380, 50}, {-360, 51}, {-340, 52}, {-320, 53}, {-300, 54}, {-280, 55}, {-260, 56},
    {-240, 57}, {-220, 58}, {-200, 59}, {-180, 60}, {-160, 61}, {-140, 62}, {-120, 63}, {-100, 64},
    {-80, 65},  {-60, 66},  {-40, 67},  {-20, 68},  {0, 69},    {10, 70},   {20, 71},   {30, 72},
    {40, 73},   {50, 74},   {60, 75},   {70, 76},   {80, 77},   {90, 78},   {100, 79},  {110, 80},
    {120, 81},  {150, 82},  {190, 83},  {240, 84},  {300, 85},  {370, 86},  {450, 87},  {540, 88},
    {640, 89},  {750, 90},  {950, 91},  {1300, 92}, {1600, 93}, {2000, 94}, {2500, 95}, {0, 0},
};

namespace {

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

int GetPlayerLife() {
    return PlayerInfo ? PlayerInfo->life : 0;
}
int GetPlayerMana() {
    return PlayerInfo ? PlayerInfo->mana : 0;
}
int GetPlayerStamina() {
    return PlayerInfo ? PlayerInfo->stamina : 0;
}
int GetPlayerMaxStamina() {
    return PlayerInfo ? PlayerInfo->staminaMax : 0;
}
// Limiting comes before the narrowing to 16 bits: with a maximum of 500, 70000 stores 500 instead
// of a wrapped number.
void SetPlayerLife(int value) {
    if (PlayerInfo) PlayerInfo->life = static_cast<int16_t>(Clamp(value, 0, PlayerInfo->lifeMax));
}
void SetPlayerMana(int value) {
    if (PlayerInfo) PlayerInfo->mana = static_cast<int16_t>(Clamp(value, 0, PlayerInfo->manaMax));
}
void SetPlayerStamina(int value) {
    if (PlayerInfo) PlayerInfo->stamina = static_cast<int16_t>(Clamp(value, 0, PlayerInfo->staminaMax));
}
