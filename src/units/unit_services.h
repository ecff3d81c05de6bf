// The player's unit and the unit services the application shell calls.
#pragma once

#include "gamedata/model_info.h"
#include "units/unit.h"
#include "gamedata/unit_info.h"

#include <cstdint>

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
