// The events' messages: the fee a quest dialog's event charges, the star points bought with gold,
// and the timed boss event's window and state.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t MSG_EVENT_FEE = 0x4847004B;     // client to server on the Data link
constexpr uint32_t MSG_TRADE_CONFIRM = 0x48478A12; // the star points: both ways
constexpr uint32_t MSG_GRANDFURY_STATE = 0x435A0009;
constexpr uint32_t MSG_GRANDFURY_EXCHANGE = 0x435A000A;
constexpr uint32_t MSG_GRANDFURY_BAR = 0x435A000B;

// The event fee: the gold leaves as a gold item carrying the amount.
struct sEVENT_FEE {
    smPACKET_HEADER head;
    uint32_t itemCode; // +8 the gold item's code
    int32_t amount;    // +12 gold
    int32_t unused[2];
};
constexpr int EVENT_FEE_SIZE = 24;
static_assert(sizeof(sEVENT_FEE) == EVENT_FEE_SIZE);
static_assert(offsetof(sEVENT_FEE, itemCode) == 8 && offsetof(sEVENT_FEE, amount) == 12);
// The gold item the fee travels as.
constexpr uint32_t EVENT_FEE_ITEM_CODE = 0x05010100;
// The fee an event asks of a character of the level.
constexpr int32_t EVENT_FEE_PER_LEVEL = 300;

sEVENT_FEE MakeEventFee(int32_t amount);

// The star points. The client asks with the purchase flag and the gold it pays (a number of star
// prices), with flag 0 and the vouchers' total, or with flag 0 and 0 for the count alone; the
// server answers with the count at +12.
struct sTRADE_CONFIRM {
    smPACKET_HEADER head;
    int32_t flag;  // +8 1 a purchase with gold; 0 otherwise
    int32_t value; // +12 the request's gold or vouchers' total; the answer's star count
    int32_t unused[2];
};
constexpr int TRADE_CONFIRM_SIZE = 24;
static_assert(sizeof(sTRADE_CONFIRM) == TRADE_CONFIRM_SIZE);
static_assert(offsetof(sTRADE_CONFIRM, flag) == 8 && offsetof(sTRADE_CONFIRM, value) == 12);
constexpr int32_t STAR_PRICE = 100000; // gold per star point
constexpr int32_t STAR_PURCHASE = 1;

sTRADE_CONFIRM MakeTradeConfirm(int32_t flag, int32_t value);

// The timed boss event. The client's requests: +8 the request, +20 its value, +32 and +36 the
// exchanged item's two attribute-block words. The server's states: +8 the state, +12 the boss
// selector and +16 the countdown in seconds (states 0 and 4), +20 the boss-alive flag (state 5).
struct sGRANDFURY_STATE {
    smPACKET_HEADER head;
    int32_t state;     // +8 a request (GRANDFURY_ENTER_ARENA ...) or a state (GRANDFURY_STATE_...)
    int32_t selector;  // +12 nonzero: the next boss is the first of the two
    int32_t countdown; // +16 seconds
    int32_t value;     // +20 a request's value; state 5's boss-alive flag
    int32_t unused[2];
    int32_t word1; // +32 the exchanged item's attribute-block word at 468
    int32_t word2; // +36 the word at 492
};
constexpr int GRANDFURY_REQUEST_SIZE = 40;
static_assert(sizeof(sGRANDFURY_STATE) == GRANDFURY_REQUEST_SIZE);
static_assert(offsetof(sGRANDFURY_STATE, selector) == 12 && offsetof(sGRANDFURY_STATE, countdown) == 16 &&
              offsetof(sGRANDFURY_STATE, value) == 20 && offsetof(sGRANDFURY_STATE, word1) == 32 &&
              offsetof(sGRANDFURY_STATE, word2) == 36);
// The client's requests.
constexpr int GRANDFURY_ENTER_ARENA = 1;
constexpr int GRANDFURY_MOVE_TO_AREA = 3;
constexpr int GRANDFURY_EXCHANGE = 6;
// The server's states: the window with the move (countdown running), the window with the entry (the
// arena's entrance open), the boss fight's flag, a sound.
constexpr int GRANDFURY_STATE_COUNTDOWN = 0;
constexpr int GRANDFURY_STATE_ENTRANCE = 4;
constexpr int GRANDFURY_STATE_FIGHT = 5;
constexpr int GRANDFURY_STATE_SOUND = 7;

sGRANDFURY_STATE MakeGrandFuryRequest(int32_t request, int32_t value, int32_t word1, int32_t word2);
sGRANDFURY_STATE MakeGrandFuryState(int32_t state, int32_t selector, int32_t countdown, int32_t alive);
