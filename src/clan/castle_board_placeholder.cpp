#include "clan/castle_board.h"

// PLACEHOLDER: waits for the castle-siege interface; the board stays closed and sends nothing.
sCASTLE_BOARD CastleBoard = {};
int SendCastleSettings() {
    return 0;
}
