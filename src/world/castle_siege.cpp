/*
 * Keeps the siege state, zeroed at start, and adds tax in whole units: 199 at 5 percent gives 208.
 */
#include "world/castle_siege.h"

CastleSiegeStatus KnownSiege = {};
sCASTLE_PLACE KnownCastlePlace = {};

int64_t CastleTaxedPrice(int64_t price, int percent) {
    return price + price * percent / 100;
}
