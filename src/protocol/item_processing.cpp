#include "protocol/item_processing.h"

eCOMPOUND_OUTCOME CompoundOutcomeOf(int32_t result) {
    switch (result) {
    case COMPOUND_WRONG_CHARM:
    case COMPOUND_NO_STONE:
    case COMPOUND_NO_BASE:
    case COMPOUND_NO_BOOSTER:
    case COMPOUND_NO_MONEY:
        return COMPOUND_REFUSED;
    case COMPOUND_STONES_DIFFER:
        return COMPOUND_FEE_ONLY;
    default:
        return result < 0 ? COMPOUND_FAILED : COMPOUND_SUCCEEDED;
    }
}

sCOMPOUND_MESSAGE MakeCompoundResult(const sCOMPOUND_MESSAGE& request, int32_t result) {
    sCOMPOUND_MESSAGE answer = request;
    answer.head.size = COMPOUND_SIZE;
    answer.head.code = MSG_COMPOUND_RESULT;
    answer.amount = result;
    return answer;
}
