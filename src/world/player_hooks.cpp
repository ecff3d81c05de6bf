/*
 * Passes the own character's events on to whichever hooks are set, skipping null ones.
 */
#include "world/player_hooks.h"

sPLAYER_HOOKS PlayerHooks = {};

void PlayerLevelledUp() {
    if (PlayerHooks.levelledUp) PlayerHooks.levelledUp();
}

void PlayerItemUsed(const sITEMINFO* item) {
    if (PlayerHooks.itemUsed) PlayerHooks.itemUsed(item);
}
