// The player's unit and the unit services the application shell calls.
#pragma once

// PLACEHOLDER: the unit records wait for the characters subsystem; only what the shell reads.
struct smUNITINFO {
    char szName[32];
};
struct smMOTIONDEF; // starts with its int32 state code (288: the death motion)
struct smUNIT {
    smUNITINFO smCharInfo;
    int pX, pY, pZ; // position, 1/256 map units
    smMOTIONDEF* MotionInfo = nullptr; // the current motion, null while none
};

extern smUNIT* PlayerUnit;

int InitMotionMask();
