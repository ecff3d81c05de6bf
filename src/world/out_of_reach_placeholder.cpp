#include "world/play_state.h"

// PLACEHOLDER: waits for the play logic's own use of the flag (and its clearing when the player
// starts a new attack); the skills set it.
int bOutOfReach = 0;
