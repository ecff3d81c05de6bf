// What the socket and rune-stone windows do to an item, decided on the server's copy of it: stones
// open a socket, a rune is set into an open socket of its colour, a tool takes a rune out again.
// The caller checks that the player holds what the request names and takes it.
#pragma once

#include "protocol/socket_messages.h"

#include <cstdint>

struct sITEMINFO;

constexpr int SOCKET_COLOUR_FIRST = 1001; // red
constexpr int SOCKET_COLOUR_LAST = 1005;  // purple
constexpr int SOCKET_OPEN = 1;            // a socket's state once opened

constexpr uint32_t SOCKET_TOOL_1 = 0x080C5600, SOCKET_TOOL_2 = 0x080C7100;
constexpr uint32_t RUNE_TOOL_1 = 0x080C5500, RUNE_TOOL_2 = 0x080C7000;
// A first stone from this index on makes the work free of charge.
constexpr uint32_t FREE_SOCKET_STONE_INDEX = 0x5000;

// Stones to open the first socket of an item, and the second.
constexpr int SOCKET_STONES_FIRST = 3, SOCKET_STONES_SECOND = 5;

// The colour a rune fits (SOCKET_COLOUR_FIRST..SOCKET_COLOUR_LAST) by its index, 0 for no rune.
int GetRuneColour(uint32_t code);
int IsRuneCode(uint32_t code);
int IsSocketStoneCode(uint32_t code);
// Weapons and the armour families that can have sockets.
int TakesSockets(uint32_t code);

// The codes a request names besides the worked item (0 for an empty slot).
struct sSOCKET_WORK {
    uint32_t stones[SOCKET_STONES];
    uint32_t tool;
};

// Works the item in the window's mode (SOCKET_WINDOW_KIND or RUNE_WINDOW_KIND): SOCKET_DONE with
// the item changed, or a refusal (below 0) with the item as it was. A socket opened gets a colour
// rolled on the server's generator. *freedRune is the code of a rune taken out that goes back to
// the player, 0 when none does.
int WorkSocketItem(sITEMINFO* item, int32_t mode, const sSOCKET_WORK& work, uint32_t* freedRune);
