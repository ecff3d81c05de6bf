/*
 * Passes each question about the player to its registered reader, checking the pointer on every
 * call, so readers may be set at any time.
 */
#include "engine/player_view.h"

sPLAYER_VIEW_READERS PlayerViewReaders = {};

int ReadPlayerPose(smPLAYER_POSE* pose) {
    return PlayerViewReaders.pose ? PlayerViewReaders.pose(pose) : 0;
}

int ReadPlayerDead() {
    return PlayerViewReaders.liesDead ? PlayerViewReaders.liesDead() : 0;
}

int ReadPlayerFieldType() {
    return PlayerViewReaders.fieldType ? PlayerViewReaders.fieldType() : 0;
}

int ReadPlayerFieldNumber() {
    return PlayerViewReaders.fieldNumber ? PlayerViewReaders.fieldNumber() : -1;
}
