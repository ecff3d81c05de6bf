// The server's small notices about the player's items: the one that names a carried item to take
// away, and the stat bonus the player's flags give.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_ITEM_PLACE = 0x50320310; // server to client
constexpr uint32_t MSG_STAT_BONUS = 0x50320F00; // server to client
// The names the server's senders know them by.
constexpr uint32_t MSG_ITEM_NOTE = MSG_ITEM_PLACE;
constexpr uint32_t MSG_PLAYER_FLAGS = MSG_STAT_BONUS;

// The item notice: a carried item by its code and two keys, which the client deletes. The client
// reads the first 24 bytes.
struct sITEM_NOTE {
    smPACKET_HEADER head;
    int32_t value;    // +8 not read by the client
    uint32_t code;    // +12 the item's code
    int32_t serial;   // +16 its keys: the serial
    int32_t checksum; // +20 and the checksum
    int32_t unused;   // +24
};
constexpr int ITEM_NOTE_SIZE = 28;
constexpr int ITEM_NOTE_READ = 24;
static_assert(sizeof(sITEM_NOTE) == ITEM_NOTE_SIZE);
static_assert(offsetof(sITEM_NOTE, code) == 12 && offsetof(sITEM_NOTE, serial) == 16 &&
              offsetof(sITEM_NOTE, checksum) == 20);

sITEM_NOTE MakeItemNote(int32_t value, uint32_t code, int32_t serial, int32_t checksum);

// The stat bonus: a value, two 16-bit values the client's stat-bonus record takes, and a flag
// that raises the client's bonus-shown flag. The server sends the player's id as the value and his
// flags (low half first) as the two 16-bit values.
struct sSTAT_BONUS {
    smPACKET_HEADER head;
    int32_t value;   // +8
    int16_t pair[2]; // +12, +14
    int32_t unused;  // +16
    int32_t shown;   // +20 not 0: the bonus is shown
};
constexpr int STAT_BONUS_SIZE = 24;
static_assert(sizeof(sSTAT_BONUS) == STAT_BONUS_SIZE);
static_assert(offsetof(sSTAT_BONUS, value) == 8 && offsetof(sSTAT_BONUS, pair) == 12 &&
              offsetof(sSTAT_BONUS, shown) == 20);

// The flags go as the two 16-bit values, low half first, as one 32-bit word would lie.
sSTAT_BONUS MakeStatBonus(int32_t value, int32_t flags, int32_t shown);
