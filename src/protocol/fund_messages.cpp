/*
 * Packs the fund contribution, and the signal for the amount box, which carries nothing beyond its
 * header.
 */
#include "protocol/fund_messages.h"

sFUND_CONTRIBUTION MakeFundContribution(int32_t mode, int32_t amount) {
    sFUND_CONTRIBUTION m = MakeMessage<sFUND_CONTRIBUTION>(MSG_MONEY_BOX);
    m.mode = mode;
    m.amount = amount;
    return m;
}

sAMOUNT_BOX_SIGNAL MakeAmountBoxSignal() {
    return MakeMessage<sAMOUNT_BOX_SIGNAL>(MSG_AMOUNT_BOX);
}
