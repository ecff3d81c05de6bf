// The Wisp request: the Assassin's Wisp tells the area server whom it binds and how strongly.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t MSG_WISP = 0x484700C3;
constexpr int WISP_SECONDS = 15;

struct sWISP_MESSAGE {
    int32_t size; // 24
    int32_t code; // MSG_WISP
    int32_t seconds;
    int32_t value; // the Wisp value of the own Wisp level
    int32_t targetId;
    int32_t ownId;
};
static_assert(sizeof(sWISP_MESSAGE) == 24);
static_assert(offsetof(sWISP_MESSAGE, seconds) == 8);
static_assert(offsetof(sWISP_MESSAGE, value) == 12);
static_assert(offsetof(sWISP_MESSAGE, targetId) == 16);
static_assert(offsetof(sWISP_MESSAGE, ownId) == 20);

// The request for the own character's Wisp on the target, little-endian as the server reads it.
sWISP_MESSAGE MakeWispMessage(int value, uint32_t targetId, uint32_t ownId);
// Sends it on the area link: 1 when an area link took it, 0 when there is none.
int SendWispRequest(int value, uint32_t targetId);
