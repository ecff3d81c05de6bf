// The castle siege as the game knows it: the client's copy of the siege state and where the castle
// field's door band and line lie. The siege window shows and updates them; the unit code reads
// them to show the players of other clans in a siege as monsters.
#pragma once

#include "win32_types.h"

#include <cstdint>

// The client's copy of the castle-siege state, as the castle sub-record of the own unit's state
// stream carries it.
struct CastleSiegeStatus {
    int32_t gateDown;  // 1 once no castle gate stands in the running siege
    int32_t state;     // CASTLE_SIEGE_*
    int32_t ownerClan; // normalised clan code of the owner clan, 0 nobody
    uint8_t soldierCounts[4];
    int16_t elapsedSeconds, totalSeconds; // of the running siege
};
constexpr int CASTLE_SIEGE_IDLE = 0;
constexpr int CASTLE_SIEGE_ON = 1;
constexpr int CASTLE_SIEGE_FINISHED = 3;
// The rate the castle menu lets the owners choose; the client holds the rate the server reports
// to it, and the server its own when it works out what the client pays.
constexpr int CASTLE_TAX_MIN_PERCENT = 0, CASTLE_TAX_MAX_PERCENT = 10;
// The one rule of every taxed price, the client's and the server's alike: price + price * percent
// / 100, in 64 bits so that no price overflows (a price of 0 stays 0).
int64_t CastleTaxedPrice(int64_t price, int percent);

// The castle gate's z in the castle field (world units): the line the standing gate holds.
constexpr int CASTLE_GATE_Z = -25545;

// Where the castle field's door band and castle line lie. The game folder holds no castle field,
// so nothing fills them: at zero no band and no line holds anyone back.
struct sCASTLE_PLACE {
    int32_t doorZ;      // the door band's line, 1/256 units
    int32_t doorX[2];   // the door's two x bounds, 1/256 units
    int32_t lineZ;      // the castle line, 1/256 units; 0 none known
    DWORD siegeEndTime; // GameClock; 0 none
};

extern CastleSiegeStatus KnownSiege;
extern sCASTLE_PLACE KnownCastlePlace;
