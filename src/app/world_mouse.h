// World mouse actions, start-screen layout and screen capture as the window procedure calls them.
#pragma once

#include "app/mouse_actions.h"

// Re-lays out the start screens after a resize.
void LayoutStartScreens();
int CaptureScreen(int quality);
