/*
 * Prices a compound by its rune, sorts result codes into outcomes and turns a request into its
 * answer.
 */
#include "protocol/item_processing.h"

namespace {

struct sCOMPOUND_FEE_ROW {
    uint32_t codes[5];
    int32_t fee;
};
constexpr sCOMPOUND_FEE_ROW CompoundFees[] = {
    {{0x03130100, 0x03130400, 0x03130700, 0x03130A00, 0x03130D00}, 1000000},
    {{0x03130200, 0x03130500, 0x03130800, 0x03130B00, 0x03130E00}, 1500000},
    {{0x03130300, 0x03130600, 0x03130900, 0x03130C00, 0x03130F00}, 2000000},
};

} // namespace

// Scans the rows in turn: 0x03130500 stands in the second, so its fee is 1500000. The fees are all
// positive, so -1 can't be mistaken for one.
int32_t CompoundRuneFee(uint32_t code) {
    for (const sCOMPOUND_FEE_ROW& row : CompoundFees)
        for (uint32_t rune : row.codes)
            if (rune == code) return row.fee;
    return -1;
}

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
        // COMPOUND_ROLL_FAILED and unlisted negative codes end as failed; 0 and above count as
        // success.
        return result < 0 ? COMPOUND_FAILED : COMPOUND_SUCCEEDED;
    }
}

sCOMPOUND_MESSAGE MakeCompoundResult(const sCOMPOUND_MESSAGE& request, int32_t result) {
    sCOMPOUND_MESSAGE answer = request;
    answer.head.size = COMPOUND_SIZE;
    answer.head.code = MSG_COMPOUND_RESULT;
    // Overwrites the fee in the copy; the request still holds it.
    answer.amount = result;
    return answer;
}
