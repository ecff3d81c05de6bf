// The player's unit and the unit services the application shell calls.
#pragma once

// PLACEHOLDER: the unit records wait for the characters subsystem; only what the shell reads.
struct smUNITINFO {
    char szName[32];
};
struct smUNIT {
    smUNITINFO smCharInfo;
    int pX, pY, pZ; // position, 1/256 map units
};

extern smUNIT* PlayerUnit;

int InitMotionMask();
