#include "world/castle_siege.h"

#include <algorithm>

CastleSiegeStatus KnownSiege = {};
sCASTLE_PLACE KnownCastlePlace = {};

int64_t CastleTaxedPrice(int64_t price, int percent) {
    const int held = std::clamp(percent, CASTLE_TAX_MIN_PERCENT, CASTLE_TAX_MAX_PERCENT);
    return price + price * held / 100;
}
