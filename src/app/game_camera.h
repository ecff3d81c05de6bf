// The third-person camera of the game mode: turned, tilted and zoomed by keys, the mouse at the
// screen edges, the wheel and middle-button dragging at the logic rate; drawn values that ease
// toward the targets; following the player, shaking, and pulling in over the terrain's edge.
//
// Angles are 0..4095 per turn, distances map units (the draw multiplies them by 256), positions
// world units.
#pragma once

// The camera handed to the frame draw.
struct GameCamera {
    int x, y, z;
    int angleX, angleY, angleZ;
};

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

// Moves EasedCameraPoint toward EasedCameraTarget; 1.
int EaseCameraPoint();
// Moves EasedFogDistance toward the field's value or the view-range level; 1.
int EaseFogDistance(int atOnce);
// The wheel: the pitch goal moves by delta from the current goal (or the target pitch).
void AddCameraPitchGoal(int delta);
