// The player's unit and the unit services the application shell calls.
#pragma once

#include "app/model_info.h"
#include "units/unit_info.h"

#include <cstdint>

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
    // What the mouse actions and the quest list touch.
    int32_t movingFlag;
    int32_t moveKind;
    int32_t forcedMove;         // walking toward a double-clicked point
    int32_t sideViewRightClick; // a right click in a side-view frame, for the play logic
    int32_t actionKind;
    int32_t angleY;             // heading 0..4095
    int32_t actionBlock[4];     // any set: the player cannot act
    int32_t ordealFlag;         // carried by the unit's position messages
    int32_t screenX, screenY;   // where the unit was drawn in the last frame

    // Starts a motion by state code: 1 when it started.
    int SetMotion(int stateCode);
};

// The key of the name caches: S | (((Q << 8) | L) << 16) over the bytes of the text.
uint32_t GetNameHash(const char* text);

extern smUNIT* PlayerUnit;

int InitMotionMask();
// A world left click: the unit or ground item under the mouse becomes the action target, else
// the player stops.
int PickTargetUnderMouse();
// Makes the hovered unit the player's target.
int SelectHoveredTarget();
