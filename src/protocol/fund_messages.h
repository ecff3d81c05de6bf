// The contribution to the server fund and its answer.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_MONEY_BOX = 0x48478A16;
// Server to client: opens the donation's amount box, whose confirmed amount comes back as a
// contribution of gold. Only the header is read.
constexpr uint32_t MSG_AMOUNT_BOX = 0x48478A14;

// What a contribution gives: the server takes gold only for a nonzero mode. The client's donation
// box has taken the amount from the gold before it sends, so it gives gold.
constexpr int32_t FUND_MODE_ITEMS = 0; // every fund item the player holds
constexpr int32_t FUND_MODE_GOLD = 1;

// The contribution, on the Data link; the server answers with the same message, the fund's new
// total at +12. The client puts the amount at +12; the server reads the same.
struct sFUND_CONTRIBUTION {
    smPACKET_HEADER head;
    int32_t mode;   // +8 FUND_MODE_...
    int32_t amount; // +12 the gold given (below 1 only asks for the total); the total in the answer
    int32_t unused[2];
};
constexpr int FUND_CONTRIBUTION_SIZE = 24;
static_assert(sizeof(sFUND_CONTRIBUTION) == FUND_CONTRIBUTION_SIZE);
static_assert(offsetof(sFUND_CONTRIBUTION, mode) == 8 && offsetof(sFUND_CONTRIBUTION, amount) == 12);

sFUND_CONTRIBUTION MakeFundContribution(int32_t mode, int32_t amount);

// The signal that opens the donation's amount box, 24 bytes.
struct sAMOUNT_BOX_SIGNAL {
    smPACKET_HEADER head;
    int32_t unused[4];
};
constexpr int AMOUNT_BOX_SIGNAL_SIZE = 24;
static_assert(sizeof(sAMOUNT_BOX_SIGNAL) == AMOUNT_BOX_SIGNAL_SIZE);
sAMOUNT_BOX_SIGNAL MakeAmountBoxSignal();
