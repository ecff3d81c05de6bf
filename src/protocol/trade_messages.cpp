/*
 * Fills a trade request from its arguments; step and serials go in unchecked.
 */
#include "protocol/trade_messages.h"

sTRADE_REQUEST_MESSAGE MakeTradeRequest(int32_t step, int32_t partnerId, int32_t ownId) {
    sTRADE_REQUEST_MESSAGE m = MakeMessage<sTRADE_REQUEST_MESSAGE>(MSG_TRADE_REQUEST);
    m.step = step;
    m.partnerId = partnerId;
    m.ownId = ownId;
    return m;
}
