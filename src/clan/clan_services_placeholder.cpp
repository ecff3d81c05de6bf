#include "clan/clan_input.h"
#include "clan/clan_services.h"
#include "clan/castle_tax.h"

// PLACEHOLDER: waits for the castle settings; the percent is only kept.
int CastleTax::SetPercent(int value) {
    percent = value;
    return 1;
}
