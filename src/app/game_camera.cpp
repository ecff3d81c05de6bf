// The game camera: per-step control and easing, per-frame offset, follow and shake, and the check
// that keeps the camera over the loaded terrain.
#include "app/game_camera.h"
#include "app/shell_services.h"

#include "engine/camera_state.h"
#include "engine/engine_math.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "interface/interface_states.h"
#include "units/player_input.h"
#include "units/unit_services.h"
#include "win32.h"
#include "world/world_services.h"

namespace {

// Applied once per logic step: at 70 steps a second a held key turns the camera 1120 units, so a
// full turn of 4096 takes under four seconds.
constexpr int kKeyTurn = 16;
constexpr int kKeyTilt = 16;
constexpr int kKeyZoom = 8;
constexpr int kZoomNear = 34;
constexpr int kZoomNearFlat = 40; // while the pitch is this flat or flatter
constexpr int kPitchMin = 48;
constexpr int kPitchMax = 976;
constexpr int kEdgeMargin = 8;
constexpr int kEdgeStart = 512;
constexpr int kZoomGoalStep = 12;
constexpr int kPitchGoalStep = 8;
constexpr int kMomentumMax = 32;
constexpr int kDrawnPitchStep = 8;
constexpr int kDrawnZoomStep = 8;
constexpr int kDrawnZoomGoalStep = 100;
constexpr int kOutsidePitch = 500;
constexpr int kOutsideDistance = 250;
// StepDrawnValues counts this down once per logic step, not per drawn frame: 64 steps last about
// 0.9 seconds.
constexpr int kOutsideFrames = 64;
constexpr int kFixedYaw = 512;
constexpr int kFixedPitch = 384;
constexpr int kModeChangeHoldMs = 600;
constexpr int kEasePlanar = 2048;
constexpr int kEaseUp = 2048;
constexpr int kEaseDown = 1024;
constexpr int kFogStep = 4;

// Moves value toward target by at most step, never passing it.
int Approach(int value, int target, int step) {
    if (value < target) return value + step < target ? value + step : target;
    if (value > target) return value - step > target ? value - step : target;
    return value;
}

bool KeyHeld(int vk) {
    return KeyDownTable[vk & 0xFF] != 0;
}

// Keys move the target pitch and distance, which StepDrawnValues then eases the drawn values
// toward. Yaw has no drawn copy, so a turn shows at once. Pitch may leave its range here;
// StepLimits brings it back within the same step.
void StepKeys() {
    bool changed = false;
    if (KeyHeld(VK_RIGHT)) {
        CameraYaw += CameraInverted ? kKeyTurn : -kKeyTurn;
        changed = true;
    }
    if (KeyHeld(VK_LEFT)) {
        CameraYaw += CameraInverted ? -kKeyTurn : kKeyTurn;
        changed = true;
    }
    if (KeyHeld(VK_CONTROL)) {
        if (KeyHeld(VK_UP)) {
            CameraPitch -= kKeyTilt;
            changed = true;
        }
        if (KeyHeld(VK_DOWN)) {
            CameraPitch += kKeyTilt;
            changed = true;
        }
    } else {
        if (KeyHeld(VK_UP)) {
            const int nearest = CameraPitch <= kZoomNearFlat ? kZoomNearFlat : kZoomNear;
            CameraDistance -= kKeyZoom;
            if (CameraDistance <= nearest) {
                CameraDistance = nearest;
                CameraZoomGoal = 0;
            }
            changed = true;
        }
        if (KeyHeld(VK_DOWN)) {
            const int farthest = GetCameraMaxDistance();
            CameraDistance += kKeyZoom;
            if (CameraDistance >= farthest) {
                CameraDistance = farthest;
                CameraZoomGoal = 0;
            }
            changed = true;
        }
    }
    if (KeyHeld(VK_NEXT)) {
        CameraPitch -= kKeyTilt;
        changed = true;
    }
    if (KeyHeld(VK_PRIOR)) {
        CameraPitch += kKeyTilt;
        changed = true;
    }
    // Any camera key stops the automatic following, until a yaw spin runs out or a pitch goal is
    // reached.
    if (changed) CameraAutoFollow = 0;
}

// The turn is 16 per step for 256 steps, then slows to nothing over the next 256.
void StepMouseEdge() {
    if (InterfaceMainBar::cameraMode == CAMERA_MODE_FIXED) return;
    if (MousePosX < kEdgeMargin) {
        // Zero means the pointer has just entered the strip. The count then runs from -512 up to
        // 0, and a sixteenth of it is the turn: -512 gives -32, held to -16, while -100 gives -6.
        if (CameraEdgeCount == 0) CameraEdgeCount = -kEdgeStart;
        const int turn = CameraEdgeCount / 16;
        CameraYaw += turn > -kKeyTurn ? turn : -kKeyTurn;
        // With the count used up, the stored pointer position is put just outside the strip.
        // Otherwise the next step would see a zero count there and start the whole turn again.
        if (++CameraEdgeCount == 0) MousePosX = kEdgeMargin;
        CameraAutoFollow = 0;
    } else if (MousePosX > WinSizeX - kEdgeMargin) {
        if (CameraEdgeCount == 0) CameraEdgeCount = kEdgeStart;
        const int turn = CameraEdgeCount / 16;
        CameraYaw += turn < kKeyTurn ? turn : kKeyTurn;
        if (--CameraEdgeCount == 0) MousePosX = WinSizeX - kEdgeMargin;
        CameraAutoFollow = 0;
    } else {
        CameraEdgeCount = 0;
    }
}

// Moves the target distance toward the goal by 12 a step and lands on it exactly: from 100 with a
// goal of 110 it reaches 112 and is set back to 110. A goal of 0 means there is none.
void StepZoomGoal() {
    if (!CameraZoomGoal) return;
    if (CameraDistance < CameraZoomGoal) {
        CameraDistance += kZoomGoalStep;
        if (CameraDistance >= CameraZoomGoal) {
            CameraDistance = CameraZoomGoal;
            CameraZoomGoal = 0;
        }
    } else {
        CameraDistance -= kZoomGoalStep;
        if (CameraDistance <= CameraZoomGoal) {
            CameraDistance = CameraZoomGoal;
            CameraZoomGoal = 0;
        }
    }
}

// Spends a sixteenth of the momentum on each step, at most 32 units, so the spin slows as it runs
// out: a momentum of 100 turns the yaw by 6 and leaves 94.
void StepYawMomentum() {
    int m = CameraYawMomentum;
    // Leaving here without touching CameraAutoFollow matters: with no spin running, the last line
    // would otherwise turn following back on in every step and undo what the keys and mouse
    // switched off.
    if (m == 0) return;
    int d;
    if (m > 0) {
        d = m >> 4;
        if (d > kMomentumMax) d = kMomentumMax;
    } else {
        d = m >> 4;
        if (d < -kMomentumMax) d = -kMomentumMax;
    }
    CameraYaw += d;
    const int before = m;
    m -= d;
    if ((before > 0 && m < 0) || (before < 0 && m > 0)) m = 0;
    // A positive momentum below 16 shifts to 0 and would never run down, so it is dropped. A
    // negative one shifts to -1 or lower and reaches 0 by itself.
    if (d == 0) m = 0;
    CameraYawMomentum = m;
    // Following resumes once the spin has run out.
    CameraAutoFollow = m == 0 ? 1 : 0;
}

// Unlike the zoom goal, the pitch is not set back onto its goal: from 100 with a goal of 105 it
// stops at 108. Reaching the goal turns following on again.
void StepPitchGoal() {
    if (CameraPitchGoal == CAMERA_NO_PITCH_GOAL) return;
    bool reached;
    if (CameraPitch < CameraPitchGoal) {
        CameraPitch += kPitchGoalStep;
        reached = CameraPitch >= CameraPitchGoal;
    } else if (CameraPitch > CameraPitchGoal) {
        CameraPitch -= kPitchGoalStep;
        reached = CameraPitch <= CameraPitchGoal;
    } else {
        reached = true;
    }
    if (reached) {
        CameraAutoFollow = 1;
        CameraPitchGoal = CAMERA_NO_PITCH_GOAL;
    }
}

// Eases the drawn pitch and distance toward the targets. While CameraOutsideCount runs, the
// targets are ignored and the drawn values head for a steeper, closer view instead; afterwards
// they ease back by themselves, as the targets were not changed.
void StepDrawnValues() {
    if (CameraOutsideCount > 0) {
        // Over the terrain's edge: up and in until the camera is back over a stage.
        if (CameraPitchDrawn < kOutsidePitch) CameraPitchDrawn += kDrawnPitchStep;
        if (CameraDistanceDrawn > kOutsideDistance) CameraDistanceDrawn -= kDrawnZoomStep;
        --CameraOutsideCount;
        return;
    }
    CameraPitchDrawn = Approach(CameraPitchDrawn, CameraPitch, kDrawnPitchStep);
    // A zoom goal moves the target by 12 a step, faster than the usual 8 of the drawn value, so
    // the larger step is used to keep the two together.
    CameraDistanceDrawn =
        Approach(CameraDistanceDrawn, CameraDistance, CameraZoomGoal ? kDrawnZoomGoalStep : kDrawnZoomStep);
}

// Runs after the keys and goals, which may push past the range. A goal is dropped together with
// the value it drove, since a goal beyond the limit could never be reached and would push against
// it in every step.
void StepLimits() {
    if (CameraPitch < kPitchMin) {
        CameraPitch = kPitchMin;
        CameraPitchGoal = CAMERA_NO_PITCH_GOAL;
    } else if (CameraPitch > kPitchMax) {
        CameraPitch = kPitchMax;
        CameraPitchGoal = CAMERA_NO_PITCH_GOAL;
    }
    const int farthest = GetCameraMaxDistance();
    if (CameraDistance < kZoomNear) {
        CameraDistance = kZoomNear;
        CameraZoomGoal = 0;
    } else if (CameraDistance > farthest) {
        CameraDistance = farthest;
        CameraZoomGoal = 0;
    }
}

// Takes over the mode chosen in the interface. CameraModeSeen is what StepAutoFollow and
// ComputeFrameCamera go by, so the new mode counts for them from here on.
void StepModeChange() {
    const int mode = InterfaceMainBar::cameraMode;
    if (mode == CameraModeSeen) return;
    // 512 of 4096 units is an eighth of a turn, 45 degrees.
    if (mode == CAMERA_MODE_FIXED) CameraYaw = kFixedYaw;
    CameraModeSeen = mode;
    // A second change while the hold still runs does not extend it; smPlayD3D clears the time once
    // GameClock has passed it.
    if (CameraModeChangeUntil == 0) CameraModeChangeUntil = GameClock + kModeChangeHoldMs;
}

// Turns behind a moving player, but neither for small differences nor when it walks toward the
// camera.
void StepAutoFollow() {
    if (CameraModeSeen != CAMERA_MODE_AUTO || !CameraAutoFollow) return;
    if (!PlayerUnit || !PlayerUnit->movingFlag) return;
    const int h = PlayerUnit->angleY & ANGLE_MASK;
    if (h == CameraYaw) return;
    // Takes the shorter way round as a signed difference. Yaw 300 and heading 3900 give -3600,
    // masked to 496, so the camera turns down through 0 by 496 / 64 = 7, to 293, and not the long
    // way up.
    int d = (CameraYaw - h) & ANGLE_MASK;
    if (d >= 2048) d -= 4096;
    const int size = d < 0 ? -d : d;
    // Only differences of 257 to 1203 units, about 23 to 106 degrees, turn the camera; the step is
    // then 4 to 18 units, larger the further it has to go.
    if (size <= 256 || size >= 1204) return;
    int step = size / 64;
    if (step < 4) step = 4;
    if (step >= size)
        CameraYaw = h;
    else
        CameraYaw = (d > 0 ? CameraYaw - step : CameraYaw + step) & ANGLE_MASK;
}

// The offset from the player to a camera at this distance and pitch, behind the heading.
smVEC3 CameraOffset(int distance, int pitch, int yaw) {
    // The rotation leaves its answer in the shared TransformResult, so the value is copied out
    // before another rotation can replace it. The factor 256 turns map units into world units.
    smRotatePoint(0, 0, -distance * 256, pitch, yaw, 0);
    return TransformResult;
}

smVEC3 PlayerPosition() {
    if (!PlayerUnit) return {0, 0, 0};
    return {PlayerUnit->pX, PlayerUnit->pY, PlayerUnit->pZ};
}

} // namespace

// An option value outside 0..3 falls back to the shortest limit, 440.
int GetCameraMaxDistance() {
    static const int kMaxDistance[4] = {440, 500, 550, 600};
    const int range = SettingsWindow::Applied(SET_ZOOM_RANGE);
    return kMaxDistance[range >= 0 && range < 4 ? range : 0];
}

// The order matters: limits come after everything that moves the targets, and the mode change
// comes before the following that depends on it. In the side view the keys go to the player, and
// an open help box keeps them from the camera; mouse turning, goals and easing go on in both
// cases.
void StepCameraControl() {
    if (SideViewActive) {
        PlayerKeyboardControl();
    } else if (!HelpBoxWindow::IsOpen()) {
        StepKeys();
    }
    StepMouseEdge();
    StepZoomGoal();
    StepYawMomentum();
    StepPitchGoal();
    StepDrawnValues();
    StepLimits();
    StepModeChange();
    StepAutoFollow();
}

void EaseCameraAndFog() {
    EaseCameraPoint();
    EaseFogDistance(0);
}

// ComputeFrameCamera also calls this on each frame without an active, enabled shake, so a shake
// begun while shaking is disabled is dropped and does not start later.
void SetCameraShakeOff() {
    CameraShake.amplitude = 0;
    CameraShake.counter = 0;
    CameraShake.active = 0;
}

void ResetCameraModeChange() {
    CameraModeChangeUntil = 0;
}

// Puts point and target on the same spot, so that easing does not glide in from wherever the
// camera was before.
void StartCameraEasingAtPlayer() {
    EasedCameraPoint = PlayerPosition();
    EasedCameraTarget = EasedCameraPoint;
}

// Called in each logic step through EaseCameraAndFog and, while following is on, once more in each
// drawn frame by smPlayD3D. One call moves at most 8 map units (2048 / 256) along the ground or
// up, and 4 down.
int EaseCameraPoint() {
    EasedCameraPoint.x = Approach(EasedCameraPoint.x, EasedCameraTarget.x, kEasePlanar);
    EasedCameraPoint.z = Approach(EasedCameraPoint.z, EasedCameraTarget.z, kEasePlanar);
    EasedCameraPoint.y = EasedCameraPoint.y < EasedCameraTarget.y
                             ? Approach(EasedCameraPoint.y, EasedCameraTarget.y, kEaseUp)
                             : Approach(EasedCameraPoint.y, EasedCameraTarget.y, kEaseDown);
    return 1;
}

// A field's own distance wins over the view-range level, and atOnce is honoured only where the
// field has none. Targets are multiples of 64, so steps of 4 meet them exactly as long as
// EasedFogDistance stays a multiple of 4.
int EaseFogDistance(int atOnce) {
    const int fieldValue = GetPlayerFieldCameraDistance();
    const int target = (fieldValue ? fieldValue : MainPipeline.viewRangeLevel) * 64;
    if (atOnce && !fieldValue) {
        EasedFogDistance = target;
    } else if (EasedFogDistance < target) {
        EasedFogDistance += kFogStep;
    } else if (EasedFogDistance > target) {
        EasedFogDistance -= kFogStep;
    }
    return 1;
}

void AddCameraPitchGoal(int delta) {
    // Building on a goal still under way lets quick wheel turns add up: from pitch 400, two deltas
    // of 50 give goals of 450 and then 500.
    const int from = CameraPitchGoal != CAMERA_NO_PITCH_GOAL ? CameraPitchGoal : CameraPitch;
    CameraPitchGoal = from + delta;
    CameraAutoFollow = 0;
}

void ComputeFrameCamera(GameCamera* camera) {
    if (CameraModeSeen == CAMERA_MODE_FIXED) {
        const int ratio = SettingsWindow::Applied(SET_RATIO);
        const int distance = (ratio == 2 || ratio == 3) ? 600 : 440; // 16:9 and 16:10 see wider
        // Targets and drawn values are set together, so the fixed view neither eases in nor keeps
        // a zoom or tilt made by the keys.
        CameraDistance = CameraDistanceDrawn = distance;
        CameraPitch = CameraPitchDrawn = kFixedPitch;
    }
    // Keys, mouse and momentum add to the yaw freely; the mask wraps it to 0..4095, so -16 becomes
    // 4080.
    CameraYaw &= ANGLE_MASK;
    CameraPitch &= ANGLE_MASK;

    if (CameraShake.active && CameraShakeEnabled) {
        if (++CameraShake.counter > CameraShake.period) {
            CameraShake.counter = 0;
            // Each swing flips the sign and keeps 80 % of the amplitude, or 90 % when the period
            // is at least 2 and the amplitude below 40. With period 2, 50 goes to -40, 36 and -32;
            // truncation finally gives 0, which ends the shake.
            const float a = static_cast<float>(CameraShake.amplitude) / -10.0f;
            CameraShake.amplitude = (CameraShake.period >= 2 && CameraShake.amplitude < 40)
                                        ? static_cast<int>(a * 9.0f)
                                        : static_cast<int>(a * 8.0f);
            // Only the drawn distance is shaken, so StepDrawnValues pulls it back toward the
            // target between swings.
            CameraDistanceDrawn += CameraShake.amplitude;
        }
        if (CameraShake.amplitude > -1 && CameraShake.amplitude < 1) {
            CameraShake.counter = 0;
            CameraShake.active = 0;
        }
    } else {
        SetCameraShakeOff();
    }

    const smVEC3 offset = CameraOffset(CameraDistanceDrawn, CameraPitchDrawn, CameraYaw);
    const smVEC3 player = PlayerPosition();
    // With an unchanged offset the camera moves by what the player moved since the last frame;
    // otherwise it is placed afresh. This relies on the player position stored below in every
    // frame.
    if (offset.x == CameraPos.offsetX && offset.y == CameraPos.offsetY && offset.z == CameraPos.offsetZ) {
        CameraPos.x += player.x - CameraPos.playerX;
        CameraPos.y += player.y - CameraPos.playerY;
        CameraPos.z += player.z - CameraPos.playerZ;
    } else {
        CameraPos.x = player.x + offset.x;
        CameraPos.y = player.y + offset.y;
        CameraPos.z = player.z + offset.z;
        CameraPos.offsetX = offset.x;
        CameraPos.offsetY = offset.y;
        CameraPos.offsetZ = offset.z;
    }
    CameraPos.playerX = player.x;
    CameraPos.playerY = player.y;
    CameraPos.playerZ = player.z;

    *camera = GameCamera{CameraPos.x, CameraPos.y, CameraPos.z, CameraPitchDrawn, CameraYaw, 0};
}

void FinishFrameCamera() {
    // Tests the target view, not the drawn one. The drawn view is pulled in while outside, so
    // testing it would end the pull too early and let the camera swing out again.
    const smVEC3 offset = CameraOffset(CameraDistance, CameraPitch, CameraYaw);
    const smVEC3 player = PlayerPosition();
    const int x = player.x + offset.x;
    const int z = player.z + offset.z;
    bool overStage = false;
    for (int slot = 0; slot < 2 && !overStage; ++slot) {
        smSTAGE* stage = PlayStagePair.stage[slot];
        if (stage && stage->TopHeightAny(x, z) > STAGE_NO_HEIGHT) overStage = true;
    }
    // Renewed in each frame spent outside and cleared in the first one over a stage.
    CameraOutsideCount = overStage ? 0 : kOutsideFrames;
}
