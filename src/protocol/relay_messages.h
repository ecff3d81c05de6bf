// The relays: a game server hands the client a whole message (its own header and body) to send on
// another of its links; the premium timers' relays also end the client's run-out premium values
// first. And the premium timer's stop, which the client reads alone.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_RELAY_DATA = 0x50320100; // to the Data link
constexpr uint32_t MSG_RELAY_ALL = 0x50320110;  // to Main, User and Extend
constexpr uint32_t MSG_RELAY_AREA = 0x50320120; // to the area link, or Main without one
// To the area link and Main, after the run-out values of each code's premium kinds are cleared.
constexpr uint32_t MSG_TIMER_CLEAR_A = 0x50320130;
constexpr uint32_t MSG_TIMER_CLEAR_B = 0x50320140;
constexpr uint32_t MSG_TIMER_CLEAR_C = 0x50320150;
constexpr uint32_t MSG_TIMER_CLEAR_D = 0x50320160;
constexpr uint32_t MSG_TIMER_CLEAR_E = 0x50320161;
constexpr uint32_t MSG_TIMER_CLEAR_F = 0x50320162;
constexpr uint32_t MSG_TIMER_STOP = 0x50326004;

// A relay's head: its own header, then the carried message, whose size field counts its own
// header and body. The relay is the carried message's size + 8 bytes.
struct sRELAY_HEAD {
    smPACKET_HEADER head;
    smPACKET_HEADER carried; // +8 the start of the carried message
};
constexpr int RELAY_MESSAGE_OFFSET = 8;
static_assert(sizeof(sRELAY_HEAD) == 16 && offsetof(sRELAY_HEAD, carried) == RELAY_MESSAGE_OFFSET);

// 1 for the codes above that carry a message.
bool IsRelayCode(uint32_t code);
// Writes the relay of the message into out (outSize bytes): its size, or 0 when the message's
// size field is below a header, above maxCarried, above the available bytes, or when the relay
// would not fit out.
int MakeRelay(uint32_t relayCode, const void* message, int available, int maxCarried, void* out, int outSize);
// The carried message of a relay of relaySize bytes: its size with *carried set, or 0 (and null)
// when its size field is below a header, above maxCarried, or runs past the relay.
int ReadRelay(const void* relay, int relaySize, int maxCarried, const BYTE** carried);

// The premium timer's stop: every slot of the kind runs out, and the kind's own values end.
struct sTIMER_STOP {
    smPACKET_HEADER head;
    int32_t unused8;
    int32_t kind; // +12 the premium kind
};
constexpr int TIMER_STOP_SIZE = 16;
static_assert(sizeof(sTIMER_STOP) == TIMER_STOP_SIZE && offsetof(sTIMER_STOP, kind) == 12);
