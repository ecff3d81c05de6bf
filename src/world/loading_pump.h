// The message pump that keeps the window responsive during long loads, and the loading lamp that
// a thread of its own blinks on the window while the frame loop stands still.
#pragma once

#include "win32.h"

// Set while PumpLoadingMessages dispatches window messages: the receive dispatcher holds server
// messages back meanwhile and replays them after the next frame.
extern volatile int LoadingBusyFlag;

// Dispatches every pending window message once (Alt-key messages are thrown away); 1.
int PumpLoadingMessages();

// The lamp: two frames of 74 x 20 one above the other in the "IDB_LOADIMG" picture, blitted to
// (screen width / 2 - 37, screen height - 110) every 250 ms while it runs.
struct sLOADING_LAMP_STATE {
    HANDLE thread;
    DWORD threadId;
    volatile int running;
    HBITMAP bitmap[2]; // "IDB_LOADIMG", "IDB_LOADINGLAMP" (loaded, never drawn)
    HDC memoryDc[2];
    volatile int turns;  // frames drawn since the thread started
    volatile int ending; // set before the quit wakes the thread, so that it returns
};
extern sLOADING_LAMP_STATE LoadingLampState;

// The first call only creates the thread (which waits); later calls set it running: 1.
int StartLoadingLamp();
// The thread suspends itself at its next turn: 1.
int StopLoadingLamp();
