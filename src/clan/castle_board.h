// The castle board's state as the message boxes read and change it.
#pragma once

#include <cstdint>

constexpr int CASTLE_TOWER_SLOTS = 6;
constexpr int CASTLE_MERCENARY_TYPES = 3;
constexpr int CASTLE_MERCENARY_MAX = 20;
struct sCASTLE_BOARD {
    int32_t open;
    int32_t pricePage;     // the price page is shown
    int32_t priceEntry;    // a price is being typed into an amount box
    int32_t priceLimit;    // the highest price that may be set
    int32_t treasury;      // the castle's tax money
    int32_t withdrawLimit; // the most that may be taken out at once
    int32_t mercenaryType; // 1..3, 0 none chosen
    int32_t soldiers[CASTLE_MERCENARY_TYPES];
    int32_t towerMarked[CASTLE_TOWER_SLOTS];
    int32_t towerType[CASTLE_TOWER_SLOTS];
    int32_t chosenTower; // the tower type being bought
    int32_t cost;        // what the settings just sent cost
};
// PLACEHOLDER: waits for the castle-siege interface; the board stays closed.
extern sCASTLE_BOARD CastleBoard;
// PLACEHOLDER: waits for the castle-siege interface; sends nothing.
int SendCastleSettings();
