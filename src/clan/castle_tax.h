// The castle tax: the rate the castle's owners set, added to fees paid to non-player characters.
#pragma once

#include "world/castle_siege.h"

#include <cstdint>

class CastleTax {
  public:
    // The rate the castle menu lets the owners choose.
    static constexpr int MIN_PERCENT = CASTLE_TAX_MIN_PERCENT, MAX_PERCENT = CASTLE_TAX_MAX_PERCENT;

    // The tax rate the castle's owners set, as last reported (0 before any report).
    static int32_t percent;
    // The castle tax percent added to fees paid to non-player characters.
    static int GetPercent();
    // The rate the server reports (the castle-tax message, the save acknowledgement, the
    // character record), stored as it is; returns 1.
    static int SetPercent(int percent);

    // The one rule of every taxed price: price + price * percent / 100, in 64 bits so that no
    // price overflows (a price of 0 stays 0).
    static int64_t TaxedPrice(int64_t price);
    // 1 when the gold pays the price with its tax (gold - tax - price >= 0).
    static int CanAfford(int64_t gold, int64_t price);
};
