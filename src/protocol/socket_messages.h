// The socket and rune-stone window's request and its answer: the worked item, the stones or the
// rune, the tool, and the window it came from.
#pragma once

#include "gamedata/item_record.h"
#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_SOCKET_REQUEST = 0x48470025; // client to server, on the Data link
constexpr uint32_t MSG_SOCKET_RESULT = 0x48470026;  // the answer

constexpr int SOCKET_STONES = 5;
// The windows a request comes from: the socket window opens a socket, the rune-stone window sets
// a rune into one.
constexpr int32_t SOCKET_WINDOW_KIND = 14;
constexpr int32_t RUNE_WINDOW_KIND = 15;

// The request, and its answer: the request sent back with the result in place of the window.
// Of each item the server reads the code (+0) and the serial and checksum of its attribute
// block; the client takes the answer's worked item (+8) as the finished one.
struct sSOCKET_MESSAGE {
    smPACKET_HEADER head;
    sITEM main;                  // +8 the item worked on
    sITEM stones[SOCKET_STONES]; // +796 the stones (socket window) or the rune (rune window, first)
    sITEM tool;                  // +4736 the tool that waives the fee, all zero without one
    int32_t mode; // +5524 the window (SOCKET_WINDOW_KIND, RUNE_WINDOW_KIND); the result in an answer
};
constexpr int SOCKET_SIZE = 5528;
static_assert(sizeof(sSOCKET_MESSAGE) == SOCKET_SIZE);
static_assert(offsetof(sSOCKET_MESSAGE, main) == 8 && offsetof(sSOCKET_MESSAGE, stones) == 796 &&
              offsetof(sSOCKET_MESSAGE, tool) == 4736 && offsetof(sSOCKET_MESSAGE, mode) == 5524);

// The refusals; the client keeps the items in the window for any result below 0 and takes any
// other as the finished item.
enum {
    SOCKET_DONE = 1,
    SOCKET_LOW_LEVEL = -101,
    SOCKET_NO_MONEY = -102,
    SOCKET_NO_STONE = -103,
    SOCKET_NO_PASS = -104,
    SOCKET_CANNOT_OPEN = -105,      // no socket the stones could open, or not the stones it needs
    SOCKET_RUNE_NOT_FITTING = -106, // no open empty socket of the rune's colour
    SOCKET_NOTHING_TO_TAKE = -107,  // the tool's socket holds no rune, or it is no tool of the window
    SOCKET_NO_WINDOW = -108         // no NPC opened this window for the player
};

// The request as the window sends it: the worked item, the stones, the tool and the window.
sSOCKET_MESSAGE MakeSocketRequest(const sITEM& main, const sITEM (&stones)[SOCKET_STONES], const sITEM& tool,
                                  int32_t mode);
// The answer to a request: the request as it came, with the result at +5524.
sSOCKET_MESSAGE MakeSocketResult(const sSOCKET_MESSAGE& request, int32_t result);
