#include "units/player_input.h"

// PLACEHOLDER: waits for the unit records' block-mouse flag.
int IsPlayerMouseBlocked() {
    return 0;
}
// PLACEHOLDER: waits for the unit records' forced-move flag.
int IsPlayerForcedMove() {
    return 0;
}
// PLACEHOLDER: waits for the unit records' speech text.
int HasPlayerSpeechText() {
    return 0;
}
// PLACEHOLDER: waits for the unit motions; the player has none.
int GetPlayerMotionState() {
    return -1;
}
// PLACEHOLDER: waits for the unit motions.
int SetPlayerMotion(int) {
    return 0;
}
// PLACEHOLDER: waits for the side-view keyboard control; the player does not move.
void PlayerKeyboardControl() {}
