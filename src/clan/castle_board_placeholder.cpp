#include "clan/castle_board.h"

// PLACEHOLDER: waits for the castle-siege interface; the board stays closed and sends nothing.
sCASTLE_BOARD CastleBoard = {};
int SendCastleSettings() {
    return 0;
}
// PLACEHOLDER: waits for the clan interface; it never holds the input nor shows its help.
int ClanInterfaceHoldsInput() {
    return 0;
}
int ClanInterfaceHelpShown() {
    return 0;
}
int DrawClanFrameBox(int, int, int, int) {
    return 0;
}
