// The requests of the item-processing windows and their answers.
#pragma once

#include "gamedata/item_record.h"
#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_COMPOUND_REQUEST = 0x50325125; // client to server, on the Data link
constexpr uint32_t MSG_COMPOUND_RESULT = 0x50325126;  // the answer

// The compound request, and its answer: the request sent back with the result in place of the fee.
// Of each item the server reads the code (+0) and the serial and checksum of its attribute block.
struct sCOMPOUND_MESSAGE {
    smPACKET_HEADER head;
    int32_t amount; // +8 the fee in the request; the result (COMPOUND_...) in the answer
    sITEM stone;    // +12 the stone to upgrade (the window's first rune)
    sITEM base;     // +800 the base stone (the second rune, equal to the first)
    sITEM booster;  // +1588 the additive, all zero without one
    sITEM charm;    // +2376 the special item, all zero without one
};
constexpr int COMPOUND_SIZE = 3164;
static_assert(sizeof(sCOMPOUND_MESSAGE) == COMPOUND_SIZE);
static_assert(offsetof(sCOMPOUND_MESSAGE, amount) == 8 && offsetof(sCOMPOUND_MESSAGE, stone) == 12 &&
              offsetof(sCOMPOUND_MESSAGE, base) == 800 && offsetof(sCOMPOUND_MESSAGE, booster) == 1588 &&
              offsetof(sCOMPOUND_MESSAGE, charm) == 2376);

// The results. The client reads each by what it did on the server (CompoundOutcomeOf below): a
// refusal gives every item back, a refusal for two different stones takes the fee only, any other
// result below 0 is a failed roll and any other result a success (the fee paid, the window
// emptied).
// Mend: the refusals for too little money and for two different stones go out below 0 like every
// other failure; sent as 134 and 135 the client would count a refused compound as done.
enum {
    COMPOUND_DONE = 11,
    COMPOUND_ROLL_FAILED = -12, // the stone to upgrade stays; the base stone, booster and charm are used
    COMPOUND_WRONG_CHARM = -120,
    COMPOUND_NO_STONE = -123,
    COMPOUND_NO_BASE = -124,
    COMPOUND_NO_BOOSTER = -125, // the booster or the charm is missing
    COMPOUND_NO_MONEY = -134,
    COMPOUND_STONES_DIFFER = -135, // the fee is taken, no item
};

// What an answer did to the player's items and money on the server.
enum eCOMPOUND_OUTCOME {
    COMPOUND_SUCCEEDED, // fee taken, the stones used, the product delivered on its own
    COMPOUND_FAILED,    // fee taken, all but the stone to upgrade used
    COMPOUND_REFUSED,   // nothing taken
    COMPOUND_FEE_ONLY,  // the fee taken, no item
};
eCOMPOUND_OUTCOME CompoundOutcomeOf(int32_t result);

// The fee of a compound by its rune: the three grades of each of the five colours cost 1,000,000,
// 1,500,000 and 2,000,000; -1 for a code that is no rune the window takes.
int32_t CompoundRuneFee(uint32_t code);

// The answer to a request: the request as it came with result at +8.
sCOMPOUND_MESSAGE MakeCompoundResult(const sCOMPOUND_MESSAGE& request, int32_t result);
