#include "sound/game_sound.h"

// PLACEHOLDER: the game sound table with its music fade, which keeps this level up to date.
int BgmFadeLevel = 0;
