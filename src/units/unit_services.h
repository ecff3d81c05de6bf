// The player's unit and the unit services the application shell calls.
#pragma once

#include "units/unit_info.h"

#include <cstdint>

// PLACEHOLDER: the motion definition waits for the model information reader; only its state code.
struct smMOTIONDEF {
    int32_t stateCode; // 64 standing, 80 walk, 96 run, 256 attack, 288 dead, 512, 768 ...
};

// PLACEHOLDER: the unit record waits for the characters subsystem; only what the shell and the
// sound calls read, around the real character information block.
struct smUNIT {
    smUNITINFO smCharInfo;
    int pX, pY, pZ;          // position, 1/256 map units
    int32_t stageSlot;       // the stage of the pair the unit stands on, -1 none
    int32_t stageFieldType;  // the field type of that stage's field
    int32_t waterHeight;     // the upper surface found by the move check, -32767 none
    int32_t classChangeWord; // 4096 or more after the class change
    uint16_t sizeScale;      // 0 unscaled, 256 normal
    int16_t specialCode;     // 200 changes the attack sound
    int32_t stateWord;       // 160: the size scale does not change the motion sound rate
    smMOTIONDEF* motion;     // the current motion, or none
    int32_t weaponCode;      // item code of the weapon in hand, 0 none
    int32_t attackOutcome;   // of the last attack: negative, 0 or positive
    int32_t attackOutcome2;  // the second outcome flag of the last attack
    int32_t castingFlag;
};

// The key of the name caches: S | (((Q << 8) | L) << 16) over the bytes of the text.
uint32_t GetNameHash(const char* text);

extern smUNIT* PlayerUnit;

int InitMotionMask();
