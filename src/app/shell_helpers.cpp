// Small shell helpers: the byte length of a character and entry points nothing in the client calls.
#include "app/shell_helpers.h"

#include "app/frame_loop.h"
#include "app/shell_services.h"
#include "app/winmain.h"
#include "engine/camera_state.h"
#include "engine/engine_math.h"

#include <cstdint>

// Mend: text here is UTF-8, where a character that the two-byte code page held in two bytes may
// take three or four; a length of two cut such a character at every line break and cut, leaving a
// broken byte at each end. The length is the one the lead byte announces. A high byte that leads
// nothing (a stray continuation byte) still counts two, as in the code page.
// Mend: the count never reaches past the terminator: a text that ends inside a character sent the
// caller stepping beyond its end.
int GetCharByteLength(const char* text) {
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    if (!(lead & 0x80)) return 1;
    const int announced = lead >= 0xF0 && lead <= 0xF7 ? 4 : lead >= 0xE0 && lead <= 0xEF ? 3 : 2;
    int length = 1;
    while (length < announced && text[length])
        ++length;
    return length;
}

// Entry points that nothing in the client calls.
void SetAppInstance(HINSTANCE instance, int, int) {
    AppInstance = instance;
}

// Moves the camera position along a heading by a distance. Mend: each sum is formed in 64 bits: a
// position beyond 32767 shifted up by 16 overflowed 32 and put the camera at a wrong place.
void MoveCameraAlongHeading(int distance, int heading) {
    const int64_t d = distance;
    CameraPos.z = int(((int64_t(CameraPos.z) << 16) + d * CosTable[heading & ANGLE_MASK]) >> 16);
    CameraPos.x = int(((int64_t(CameraPos.x) << 16) + d * SinTable[heading & ANGLE_MASK]) >> 16);
}

void CreateFontsRegistryKey() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    const char* key = version.dwPlatformId == VER_PLATFORM_WIN32_NT
                          ? "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
                          : "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts";
    HKEY handle = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                        &disposition) == ERROR_SUCCESS)
        RegCloseKey(handle);
}

// The step loop of a frame without the game-core update and the drawing.
void StepOnly() {
    StepAccumulatorMs += FrameElapsedMs();
    while (StepAccumulatorMs >= kStepTestMs) {
        RunModeStep();
        StepAccumulatorMs -= kStepTakeMs;
    }
}
