#include "clan/castle_tax.h"

int32_t CastleTax::percent = 0;

int CastleTax::GetPercent() {
    return percent;
}

int CastleTax::SetPercent(int value) {
    // The server holds its own tax to the menu's range; its report is kept as it comes.
    percent = value;
    return 1;
}

int64_t CastleTax::TaxedPrice(int64_t price) {
    return CastleTaxedPrice(price, GetPercent());
}

int CastleTax::CanAfford(int64_t gold, int64_t price) {
    return gold - price * GetPercent() / 100 - price >= 0 ? 1 : 0;
}
