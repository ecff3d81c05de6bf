// The two loaded terrain stages of play: slot 0 holds the field the player entered, slot 1 a
// linked field; a slot without a stage is null. The unit step walks on them in both programs.
#pragma once

class smSTAGE;
struct sFIELD;

struct sPLAY_STAGE_PAIR {
    smSTAGE* stage[2];
    sFIELD* field[2];
    char fileName[2][64];
};
extern sPLAY_STAGE_PAIR PlayStagePair;

// Forgets both stages and their names without freeing them (the server's start); 1.
int ClearStagePair();
