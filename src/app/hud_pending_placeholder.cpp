#include "app/graphics_pending.h"

// PLACEHOLDER: the sky's light values wait for the sky and weather.
int32_t AreaLightColor[3] = {};
int32_t DarknessLevel = 0;
// PLACEHOLDER: waits for the sky and weather; nothing is drawn.
int DrawSky(int, int, int, int, int, int) {
    return 0;
}
// PLACEHOLDER: the camera values wait for the game camera.
int CameraPitchDrawn = 48;
DWORD CameraModeChangeUntil = 0;
smVEC3 EasedCameraPoint = {};
smVEC3 EasedCameraTarget = {};
int EasedFogDistance = 0;
// PLACEHOLDER: waits for the game camera; the point jumps to its target.
int EaseCameraPoint() {
    EasedCameraPoint = EasedCameraTarget;
    return 1;
}

