#include "app/world_mouse.h"

// PLACEHOLDER: waits for the start-screen glue's layout.
void LayoutStartScreens() {}
// PLACEHOLDER: waits for the screen capture.
int CaptureScreen(int) {
    return 0;
}
