// The game camera's state that the game subsystems read and set: its angles and distances, the
// goals it eases toward, the shake, automatic following and the eased point it looks at.
//
// Angles are 0..4095 per turn, distances map units (the draw multiplies them by 256), positions
// world units.
#pragma once

#include "engine/engine_math.h"
#include "win32_types.h"

// The last frame's camera position, with the player position and the offset it was made from.
struct sCAMERA_POS {
    int x, y, z;
    int playerX, playerY, playerZ;
    int offsetX, offsetY, offsetZ;
};

struct sCAMERA_SHAKE {
    int amplitude; // map units added to the drawn distance, alternating in sign
    int counter;   // frames since the last swing
    int period;    // frames between swings
    int active;
};

constexpr int CAMERA_NO_PITCH_GOAL = -32768;
// InterfaceMainBar::cameraMode: turned by hand, following the player, or fixed over him.
enum { CAMERA_MODE_MANUAL = 0, CAMERA_MODE_AUTO = 1, CAMERA_MODE_FIXED = 2 };

extern int CameraYaw;
extern int CameraPitch;
extern int CameraPitchDrawn;
extern int CameraDistance;
extern int CameraDistanceDrawn;
extern int CameraPitchGoal;   // CAMERA_NO_PITCH_GOAL = none
extern int CameraZoomGoal;    // 0 = none
extern int CameraYawMomentum; // turn still to be handed out
extern int CameraAutoFollow;
extern int CameraOutsideCount; // 64 while the camera would leave the terrain
extern sCAMERA_POS CameraPos;
extern int CameraEdgeCount;
extern sCAMERA_SHAKE CameraShake;
extern int CameraShakeEnabled;
extern int CameraModeSeen;
extern DWORD CameraModeChangeUntil; // GameClock + 600 after a camera-mode change, 0 = none
// The point the camera follows and its goal.
extern smVEC3 EasedCameraPoint;
extern smVEC3 EasedCameraTarget;
extern int EasedFogDistance;

// Stores the camera shake and switches it on; returns the period.
int StartCameraShake(int amplitude, int period);
// Heading 0..4095 from the screen centre toward the mouse, turned by the camera heading.
int GetClickDirection(); // view-range level x 64, eased
