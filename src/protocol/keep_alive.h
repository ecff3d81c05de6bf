// The keep-alive of each game link and its echo.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_ALIVE_MAIN = 0x4847008B;
constexpr uint32_t MSG_ALIVE_DATA = 0x4847008E;
constexpr uint32_t MSG_ALIVE_USER = 0x4847008F;
constexpr uint32_t MSG_ALIVE_EXTEND = 0x48470090;
constexpr uint32_t MSG_ALIVE_AREA = 0x48470091;
// A second code the client takes as the Data link's echo; no server sends it.
constexpr uint32_t MSG_ALIVE_DATA_B = 0x5047008E;

// The client sends one on each of its links every keep-alive pass; the server sends it back as it
// came, the Main link's with the server's clock at +16.
struct sKEEP_ALIVE {
    smPACKET_HEADER head;
    int32_t counter;             // +8 the client's pass counter, 0 for the first pass
    int32_t estimatedServerTime; // +12 the client's estimate of the server's clock, ms
    uint32_t serverTime;         // +16 0 from the client; the server's clock (ms) in the Main echo
    int32_t identity;            // +20 the area link's identity (0 on the other links), echoed as is
};
constexpr int KEEP_ALIVE_SIZE = 24;
static_assert(sizeof(sKEEP_ALIVE) == KEEP_ALIVE_SIZE);
static_assert(offsetof(sKEEP_ALIVE, counter) == 8 && offsetof(sKEEP_ALIVE, estimatedServerTime) == 12 &&
              offsetof(sKEEP_ALIVE, serverTime) == 16 && offsetof(sKEEP_ALIVE, identity) == 20);

bool IsKeepAliveCode(uint32_t code);
sKEEP_ALIVE MakeKeepAlive(uint32_t code, int32_t counter, int32_t estimatedServerTime, int32_t identity = 0);
// The answer to a received keep-alive: the same bytes, with serverClock at +16 on the Main link's.
sKEEP_ALIVE MakeKeepAliveEcho(const sKEEP_ALIVE& received, uint32_t serverClock);
