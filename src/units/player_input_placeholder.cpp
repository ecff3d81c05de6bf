#include "units/player_input.h"

// PLACEHOLDER: waits for the side-view keyboard control; the player does not move.
void PlayerKeyboardControl() {}
