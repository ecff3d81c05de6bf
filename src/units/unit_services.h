// The player's unit and the unit services the application shell calls.
#pragma once

#include "gamedata/model_info.h"
#include "units/unit_info.h"
#include "win32.h"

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
    // What the HUD overlay reads.
    int32_t inUse;             // the slot holds a unit
    int32_t onScreen;          // drawn in the last frame
    int32_t screenDepth;       // view depth of the unit's centre
    int32_t labelAnchorY;      // screen y above the head
    char speechText[256];      // empty when the unit says nothing
    DWORD speechExpiry;        // GameClock value after which the speech is cleared
    char shopSignText[128];    // the personal-shop sign
    int32_t summonerId;        // server id of the player who summoned it (race 160)
    uint32_t serverId;
    int32_t clanMarkSlot;      // -1 none
    int32_t labelFlags;        // UNIT_LABEL_F*
    int32_t motionEvent;       // event code of the current motion (75 a charging skill)
    int32_t frame;             // current animation frame
    int32_t chargeStart, chargeEnd; // the current motion's charge interval, frames
    int32_t runFlag;           // runs rather than walks

    // Starts a motion by state code: 1 when it started.
    int SetMotion(int stateCode);
    // The bars the HUD overlay draws over a unit.
    int DrawHpBar(int x, int y, int current, int maximum);
    int DrawHpBarColored(int x, int y);
};

// The four label flags of a unit.
enum : int32_t {
    UNIT_LABEL_F1 = 0x1, // name with a life bar
    UNIT_LABEL_F2 = 0x2, // label
    UNIT_LABEL_F3 = 0x4, // label with the class icon
    UNIT_LABEL_F4 = 0x8, // clan label in balloon mode
};

// PLACEHOLDER: the other-units table waits for the characters subsystem.
constexpr int OTHER_UNIT_MAX = 1024;
extern smUNIT OtherUnits[OTHER_UNIT_MAX];

// The key of the name caches: S | (((Q << 8) | L) << 16) over the bytes of the text.
uint32_t GetNameHash(const char* text);

extern smUNIT* PlayerUnit;

int InitMotionMask();
// The unit model caches, made once the device exists.
int InitModelCaches();
// The run flag of the keyboard control of side-view fields.
extern int KeyboardControlRun;
// A world left click: the unit or ground item under the mouse becomes the action target, else
// the player stops.
int PickTargetUnderMouse();
// Makes the hovered unit the player's target.
int SelectHoveredTarget();
