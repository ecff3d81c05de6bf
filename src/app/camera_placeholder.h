// The game camera as the frame loop drives it.
#pragma once

struct GameCamera {
    int x, y, z;
    int angleX, angleY, angleZ;
};

void StepCameraControl(); // keys and mouse edge turning, per step
void EaseCameraAndFog();  // camera point and fog-distance easing, per step
void ComputeFrameCamera(GameCamera* camera);
void FinishFrameCamera();     // offset for the next frame and the outside-the-stages check
void ResetCameraModeChange(); // clears the camera-mode-change time
void SetCameraShakeOff();
void StartCameraEasingAtPlayer();
