// Small shell helpers: the byte length of a character and entry points nothing in the client calls.
#include "app/shell_helpers.h"

#include "app/frame_loop.h"
#include "app/shell_services.h"
#include "app/winmain.h"
#include "engine/camera_state.h"
#include "engine/engine_math.h"

#include <cstdint>

int GetCharByteLength(const char* text) {
    return (static_cast<unsigned char>(text[0]) & 0x80) ? 2 : 1;
}

// Entry points that nothing in the client calls.
void SetAppInstance(HINSTANCE instance, int, int) {
    AppInstance = instance;
}

// Moves the camera position along a heading by a distance. Each sum is formed in 64 bits: a
// position beyond 32767 world units shifted up by 16 does not fit 32.
void MoveCameraAlongHeading(int distance, int heading) {
    const int64_t d = distance;
    CameraPos.z = int(((int64_t(CameraPos.z) << 16) + d * CosTable[heading & ANGLE_MASK]) >> 16);
    CameraPos.x = int(((int64_t(CameraPos.x) << 16) + d * SinTable[heading & ANGLE_MASK]) >> 16);
}

// The step loop of a frame without the game-core update and the drawing.
void StepOnly() {
    StepAccumulatorMs += FrameElapsedMs();
    while (StepAccumulatorMs >= kStepTestMs) {
        RunModeStep();
        StepAccumulatorMs -= kStepTakeMs;
    }
}
