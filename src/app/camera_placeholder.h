// The game camera as the frame loop drives it.
#pragma once

struct GameCamera {
    int x, y, z;
    int angleX, angleY, angleZ;
};

// PLACEHOLDER: the camera values wait for the game camera.
extern int CameraYaw;
extern int CameraPitch;
extern int CameraDistance;
extern int CameraZoomGoal;    // 0 none
extern int CameraYawMomentum; // turn still to be handed out
extern int CameraAutoFollow;

void StepCameraControl(); // keys and mouse edge turning, per step
void EaseCameraAndFog();  // camera point and fog-distance easing, per step
void ComputeFrameCamera(GameCamera* camera);
void FinishFrameCamera();     // offset for the next frame and the outside-the-stages check
void ResetCameraModeChange(); // clears the camera-mode-change time
void SetCameraShakeOff();
void StartCameraEasingAtPlayer();
