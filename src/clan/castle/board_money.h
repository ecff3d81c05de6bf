// The clan notice board's money state as the castle messages and the message boxes reach it.
#pragma once

#include <cstdint>

// PLACEHOLDER: waits for the clan notice board, which owns this state; kept here so that the
// treasury answer and the price box have it.
struct sCLAN_BOARD_MONEY {
    int32_t open;        // the board is shown
    int32_t state;       // the board's state (3 and 4 wait for a treasury answer, 6 withdrawing)
    int32_t pricePage;   // the price page is shown
    int32_t priceEntry;  // a price is being typed into an amount box
    int32_t priceLimit;  // the highest price that may be set
    int32_t rewardMoney; // the clan's reward money as last reported
    int32_t withdrawing; // the withdraw flag
};
extern sCLAN_BOARD_MONEY ClanBoardMoney;
