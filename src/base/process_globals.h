// Process-wide values of the client that the lower layers read and the shell keeps current: the
// game window and its size, the projection's view centre and focal length, the clock of the
// current logic step, the hour of the game day and the quit request.
#pragma once

#include "win32_thread.h"
#include "win32_types.h"

extern HWND MainWindow;
extern int WinSizeX;
extern int WinSizeY;
extern int WinColBit;
extern int WindowedMode;

// The centre of the game view on the screen and the focal length of the projection; a resize
// of the window sets them.
extern int ScreenCentreX, ScreenCentreY;
extern int ScreenFocal;

// The tick count sampled once per logic step.
extern DWORD GameClock;
// The hour of the game day, 0..23.
extern int GameHour;

// Set to end the message loop at its next quit check.
extern int QuitRequested;

// Guards the unit tables while a received message is applied. Taken inside ConnectionTableLock,
// never around it (the order: net/connection_table.h).
extern CRITICAL_SECTION PlayerTableLock;

// The frame lock: held by the frame function while it runs, taken by the threads that read the
// loaded stages (the area links); the render lock: held while the world is drawn.
extern CRITICAL_SECTION FrameLock;
extern CRITICAL_SECTION RenderLock;
