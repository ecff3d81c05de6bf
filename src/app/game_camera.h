// The third-person camera of the game mode: turned, tilted and zoomed by keys, the mouse at the
// screen edges, the wheel and middle-button dragging at the logic rate; drawn values that ease
// toward the targets; following the player, shaking, and pulling in over the terrain's edge.
//
// Angles are 0..4095 per turn, distances map units (the draw multiplies them by 256), positions
// world units.
#pragma once

#include "engine/engine_math.h"
#include "win32_types.h"

// The camera handed to the frame draw.
struct GameCamera {
    int x, y, z;
    int angleX, angleY, angleZ;
};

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
extern smVEC3 EasedCameraPoint;
extern smVEC3 EasedCameraTarget;
extern int EasedFogDistance; // view-range level x 64, eased

// The distance limit of the camera Range option (0..3).
int GetCameraMaxDistance();

// Per logic step, at the start of the game step: keys, mouse edge turning, goals, momentum,
// drawn values, limits, camera-mode change and automatic following.
void StepCameraControl();
// Per logic step, after the game logic: EaseCameraPoint, then EaseFogDistance(0).
void EaseCameraAndFog();
// Per frame: this frame's camera (fixed mode, shake, offset and follow).
void ComputeFrameCamera(GameCamera* camera);
// Per frame, after the draw: whether the target offset still lies over a loaded stage.
void FinishFrameCamera();
// Entering the opening mode.
void ResetCameraModeChange();
void SetCameraShakeOff();
// Game start: the eased point and its target at the player's position.
void StartCameraEasingAtPlayer();

// Stores the shake and switches it on; returns the period.
int StartCameraShake(int amplitude, int period);
// Moves EasedCameraPoint toward EasedCameraTarget; 1.
int EaseCameraPoint();
// Moves EasedFogDistance toward the field's value or the view-range level; 1.
int EaseFogDistance(int atOnce);
// The wheel: the pitch goal moves by delta from the current goal (or the target pitch).
void AddCameraPitchGoal(int delta);
