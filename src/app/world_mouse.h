// World mouse actions and camera input as the window procedure calls them.
#pragma once

#include "app/mouse_actions.h"

// Camera wheel input: the pitch goal moves by delta and automatic following goes off.
void AddCameraPitchGoal(int delta);
void EaseFogDistance(int immediate);
