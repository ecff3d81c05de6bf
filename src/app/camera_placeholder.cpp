#include "app/camera_placeholder.h"

// PLACEHOLDER: waits for the game camera; its initial values.
int CameraYaw = 0;
int CameraPitch = 48;
int CameraDistance = 100;
int CameraZoomGoal = 0;
int CameraYawMomentum = 0;
int CameraAutoFollow = 0;

// PLACEHOLDER: waits for the game camera's key and edge turning.
void StepCameraControl() {}
// PLACEHOLDER: waits for the game camera's easing.
void EaseCameraAndFog() {}
// PLACEHOLDER: waits for the game camera; looks from the origin.
void ComputeFrameCamera(GameCamera* camera) {
    *camera = GameCamera{0, 0, 0, 0, 0, 0};
}
// PLACEHOLDER: waits for the game camera.
void FinishFrameCamera() {}
// PLACEHOLDER: waits for the game camera.
void ResetCameraModeChange() {}
// PLACEHOLDER: waits for the camera shake.
void SetCameraShakeOff() {}
// PLACEHOLDER: waits for the game camera's easing start at the player's position.
void StartCameraEasingAtPlayer() {}
