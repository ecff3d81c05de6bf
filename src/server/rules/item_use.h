// What a client tells of its items and windows that the server only weighs against its own copy:
// an item used up, the inventory's text input, a help box's selection, and the ranking board's
// refresh.
#pragma once

#include "protocol/ranking_board.h"

#include <cstdint>

class MessageReader;
struct rsPLAYINFO;

// What became of an item-used report.
enum eITEM_USE_RESULT {
    ITEM_USE_TAKEN,      // the item left the player's list (a potion one off his counts)
    ITEM_USE_UNFOLLOWED, // a code the lists do not follow, or one the server took already
    ITEM_USE_NOT_HELD,   // the player does not carry it: nothing changes, the refusal is logged
};

// An item the player's client used up, decided on the server's lists of what he carries.
eITEM_USE_RESULT TakeItemUse(rsPLAYINFO* player, const void* message, int size);

// The intake's rows.
int TakeItemUsed(rsPLAYINFO* player, const MessageReader& m);
int TakeItemText(rsPLAYINFO* player, const MessageReader& m);
int TakeBoxSelection(rsPLAYINFO* player, const MessageReader& m);
// The ranking board's refresh, which the client sends while it shows a board: answered with the
// board under the same code. This server's board is its players in the game, the ten of highest
// level (within a level the most experience first), each with his level as the score and his class
// as the second value; a hidden administrator is not on it.
int TakeRankingRefresh(rsPLAYINFO* player, const MessageReader& m);
// That board under code into out: the rows it holds.
int BuildPlayerRanking(uint32_t code, sRANKING_BOARD* out);
