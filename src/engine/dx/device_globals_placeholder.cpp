#include "engine/dx/device_globals_placeholder.h"

// PLACEHOLDER: waits for the Direct3D device layer's screen size (set by SetDisplayMode).
int ScreenWidth = 800;
// PLACEHOLDER: waits for the Direct3D device layer.
int ScreenHeight = 600;

// PLACEHOLDER: waits for the texture list's header restore; plain files only: refuses what is
// too short and clears the size field, no unscrambling.
int RestoreBmpHeader(uint8_t* buffer, int length) {
    if (!buffer || length < 14) return 0;
    buffer[2] = buffer[3] = buffer[4] = buffer[5] = 0;
    return 1;
}

// PLACEHOLDER: waits for the texture list's header restore; plain files only.
int RestoreTgaHeader(uint8_t* buffer, int length) {
    if (!buffer || length < 18) return 0;
    return 1;
}
