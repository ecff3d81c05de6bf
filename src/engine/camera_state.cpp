/*
 * Holds the shared camera state with its starting values, starts a shake and turns a mouse
 * position into a world heading.
 */
#include "engine/camera_state.h"

#include "base/input_state.h"
#include "base/process_globals.h"

int CameraYaw = 0;
int CameraPitch = 48;
int CameraPitchDrawn = 48;
int CameraDistance = 100;
int CameraDistanceDrawn = 40;
// Set at start so that the first step switches automatic following on.
int CameraPitchGoal = 48;
int CameraZoomGoal = 0;
int CameraYawMomentum = 0;
int CameraAutoFollow = 0;
int CameraOutsideCount = 0;
sCAMERA_POS CameraPos = {};
int CameraEdgeCount = 0;
sCAMERA_SHAKE CameraShake = {};
int CameraShakeEnabled = 1;
int CameraModeSeen = 1;
DWORD CameraModeChangeUntil = 0;
smVEC3 EasedCameraPoint = {};
smVEC3 EasedCameraTarget = {};
int EasedFogDistance = 0;

// The counter is left as it stands, so a restarted shake continues the old count.
int StartCameraShake(int amplitude, int period) {
    CameraShake.amplitude = amplitude;
    CameraShake.period = period;
    CameraShake.active = 1;
    return period;
}

// Mouse y grows downward, hence the reversed subtraction. Headings wrap: 4000 plus a yaw of 200
// gives 104.
int GetClickDirection() {
    return (smHeadingTo(0, 0, MouseViewX - WinSizeX / 2, WinSizeY / 2 - MouseViewY) + CameraYaw) & ANGLE_MASK;
}
