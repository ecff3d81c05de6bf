// World mouse actions, start-screen layout and screen capture as the window procedure calls them.
#pragma once

int WorldMouseAction(int action);
void DoubleClickRequest(int x, int y);
// Re-lays out the start screens after a resize.
void LayoutStartScreens();
int CaptureScreen(int quality);
// Camera wheel input: the pitch goal moves by delta and automatic following goes off.
void AddCameraPitchGoal(int delta);
void EaseFogDistance(int immediate);
