// What the rules of the own character ask of the client's game when his state changes: the
// level-up shown, told to the server and saved, and an item used up told to the server. The
// client sets them (world/player_links.cpp); a program without a player of its own leaves them
// unset and nothing is shown or sent.
#pragma once

struct sITEMINFO;

struct sPLAYER_HOOKS {
    void (*levelledUp)();                    // the own character reached the next level
    void (*itemUsed)(const sITEMINFO* item); // an item of his was used up by a rule
};
extern sPLAYER_HOOKS PlayerHooks;

void PlayerLevelledUp();
void PlayerItemUsed(const sITEMINFO* item);
