#include "clan/castle_tax.h"

int32_t CastleTax::percent = 0;

int CastleTax::GetPercent() {
    return percent;
}

int CastleTax::SetPercent(int value) {
    // The server's value is used in every price: a negative or huge rate would make prices
    // negative or overflow them, so only the menu's range is kept.
    percent = value < MIN_PERCENT ? MIN_PERCENT : value > MAX_PERCENT ? MAX_PERCENT : value;
    return 1;
}

int64_t CastleTax::TaxedPrice(int64_t price) {
    return CastleTaxedPrice(price, GetPercent());
}

int CastleTax::CanAfford(int64_t gold, int64_t price) {
    return gold - price * GetPercent() / 100 - price >= 0 ? 1 : 0;
}
