// PLACEHOLDER: the camera and sky values the frame draw reads, until the game camera and the sky
// land (their headers replace this one).
#pragma once

#include "win32.h"
#include "engine/engine_math.h"

extern int32_t AreaLightColor[3];
extern int32_t DarknessLevel;
int DrawSky(int x, int y, int z, int ax, int ay, int az);

extern int CameraPitch;
extern int CameraPitchDrawn;
extern int CameraDistance;
extern int CameraAutoFollow;
extern DWORD CameraModeChangeUntil;
extern smVEC3 EasedCameraPoint;
extern smVEC3 EasedCameraTarget;
extern int EasedFogDistance;
int EaseCameraPoint();
