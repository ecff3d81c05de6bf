#include "app/world_mouse.h"

// PLACEHOLDER: waits for the world mouse actions.
int WorldMouseAction(int) {
    return 0;
}
// PLACEHOLDER: waits for the world mouse actions' double click.
void DoubleClickRequest(int, int) {}
// PLACEHOLDER: waits for the start-screen glue's layout.
void LayoutStartScreens() {}
// PLACEHOLDER: waits for the screen capture.
int CaptureScreen(int) {
    return 0;
}
// PLACEHOLDER: waits for the game camera's pitch goal.
void AddCameraPitchGoal(int) {}
// PLACEHOLDER: waits for the game camera's fog easing.
void EaseFogDistance(int) {}
