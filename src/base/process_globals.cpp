/*
 * Gives the shared values their start-up state; the view centre 400, 300 is half of the 800 x 600
 * window.
 */
#include "base/process_globals.h"

HWND MainWindow = nullptr;
int WinSizeX = 800;
int WinSizeY = 600;
int WinColBit = 32;
int WindowedMode = 1;

int ScreenCentreX = 400, ScreenCentreY = 300;
int ScreenFocal = 800;

DWORD GameClock = 0;
int GameHour = 0;

int QuitRequested = 0;
CRITICAL_SECTION PlayerTableLock;
CRITICAL_SECTION RenderLock;
CRITICAL_SECTION FrameLock;
