#include "protocol/event_messages.h"

sEVENT_FEE MakeEventFee(int32_t amount) {
    sEVENT_FEE m = MakeMessage<sEVENT_FEE>(MSG_EVENT_FEE);
    m.itemCode = EVENT_FEE_ITEM_CODE;
    m.amount = amount;
    return m;
}

sTRADE_CONFIRM MakeTradeConfirm(int32_t flag, int32_t value) {
    sTRADE_CONFIRM m = MakeMessage<sTRADE_CONFIRM>(MSG_TRADE_CONFIRM);
    m.flag = flag;
    m.value = value;
    return m;
}

sGRANDFURY_STATE MakeGrandFuryRequest(int32_t request, int32_t value, int32_t word1, int32_t word2) {
    sGRANDFURY_STATE m = MakeMessage<sGRANDFURY_STATE>(MSG_GRANDFURY_STATE);
    m.state = request;
    m.value = value;
    m.word1 = word1;
    m.word2 = word2;
    return m;
}

sGRANDFURY_STATE MakeGrandFuryState(int32_t state, int32_t selector, int32_t countdown, int32_t alive) {
    sGRANDFURY_STATE m = MakeMessage<sGRANDFURY_STATE>(MSG_GRANDFURY_STATE);
    m.state = state;
    m.selector = selector;
    m.countdown = countdown;
    m.value = alive;
    return m;
}
