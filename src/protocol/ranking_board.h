// The ranking board: the board the server opens in the client's help box, the refresh the client
// asks for while it shows one, and the board that answers it; and the level event, which shares
// the board's code on the way from one server to another: a server relays it through the client to
// the client's Data link, so a client never reads it, and a client never sends the board.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>
#include <cstdint>

// Server to client: the board opens (a help box of the ranking kind).
constexpr uint32_t MSG_RANKING_BOARD = 0x50320900;
// Client to server on the area link, a plain request of six zero words, sent every 12 s while a
// ranking board is shown; the server answers with the board under the same code, which replaces an
// open board where it stands and opens none.
constexpr uint32_t MSG_RANKING_REFRESH = 0x50320901;
// Server to server through the client's Data link (sLEVEL_EVENT below).
constexpr uint32_t MSG_LEVEL_EVENT = 0x50320900;

// One row of the board: 17 words, of which the client reads the name (second to ninth word, ended
// within them), the value (tenth), the score (twelfth) and a second value (thirteenth); it shows
// a negative number as 0 and sorts the rows by score, highest first.
constexpr int RANKING_ENTRY_WORDS = 17;
constexpr int RANKING_NAME_SIZE = 32;
struct sRANKING_ENTRY {
    int32_t unused0;
    char name[RANKING_NAME_SIZE]; // +4
    int32_t value;                // +36
    int32_t unused40;
    int32_t score;  // +44
    int32_t second; // +48
    int32_t unused52[4];
};
static_assert(sizeof(sRANKING_ENTRY) == RANKING_ENTRY_WORDS * 4);
static_assert(offsetof(sRANKING_ENTRY, name) == 4 && offsetof(sRANKING_ENTRY, value) == 36 &&
              offsetof(sRANKING_ENTRY, score) == 44 && offsetof(sRANKING_ENTRY, second) == 48);

// The board: the row count at +8, the rows from +12; its size counts the rows it carries.
constexpr int RANKING_ROWS_MAX = 10;
struct sRANKING_BOARD {
    smPACKET_HEADER head;
    int32_t count; // +8
    sRANKING_ENTRY rows[RANKING_ROWS_MAX];
};
constexpr int RANKING_BOARD_HEADER = 12;
constexpr int RANKING_BOARD_MAX_SIZE = RANKING_BOARD_HEADER + RANKING_ROWS_MAX * RANKING_ENTRY_WORDS * 4;
static_assert(offsetof(sRANKING_BOARD, count) == 8 && offsetof(sRANKING_BOARD, rows) == RANKING_BOARD_HEADER);
static_assert(sizeof(sRANKING_BOARD) == RANKING_BOARD_MAX_SIZE);

// A board of the first count rows (cut to RANKING_ROWS_MAX, a negative count to none) under code
// (MSG_RANKING_BOARD or MSG_RANKING_REFRESH), its size that of the rows it carries; each name is
// cut to its field and ended.
struct sRANKING_ROW_VALUES {
    const char* name;
    int32_t value, score, second;
};
sRANKING_BOARD MakeRankingBoard(uint32_t code, const sRANKING_ROW_VALUES* rows, int count);
// The rows of a received board into out (zeroed first): their count, the header's count cut to the
// rows the message's size holds and to RANKING_ROWS_MAX; 0 for a message shorter than its header.
int ReadRankingBoard(const void* message, int size, sRANKING_BOARD* out);

// MSG_LEVEL_EVENT: the player's level at +12, five values from +16 and a check word at +36 that the
// Data link's server weighs the level and the values against (the sender computes it).
constexpr int LEVEL_EVENT_VALUES = 5;
struct sLEVEL_EVENT {
    smPACKET_HEADER head;
    int32_t unused8;
    int32_t level;                      // +12
    int32_t values[LEVEL_EVENT_VALUES]; // +16
    uint32_t check;                     // +36
};
constexpr int LEVEL_EVENT_SIZE = 40;
static_assert(sizeof(sLEVEL_EVENT) == LEVEL_EVENT_SIZE);
static_assert(offsetof(sLEVEL_EVENT, level) == 12 && offsetof(sLEVEL_EVENT, values) == 16 &&
              offsetof(sLEVEL_EVENT, check) == 36);
// The bytes the check word covers: the level and the five values.
constexpr int LEVEL_EVENT_CHECKED_AT = offsetof(sLEVEL_EVENT, level);
constexpr int LEVEL_EVENT_CHECKED_SIZE = offsetof(sLEVEL_EVENT, check) - LEVEL_EVENT_CHECKED_AT;

// The event with its check word left 0 for the sender's.
sLEVEL_EVENT MakeLevelEvent(int32_t level, const int32_t values[LEVEL_EVENT_VALUES]);
