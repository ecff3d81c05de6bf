#include "app/world_mouse.h"

// PLACEHOLDER: waits for the game camera's pitch goal.
void AddCameraPitchGoal(int) {}
// PLACEHOLDER: waits for the game camera's fog easing.
void EaseFogDistance(int) {}
