// Process entry: start-up in order, the message loop with its quit check, and shutdown.
#pragma once

#include "base/process_globals.h"
#include "win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int showCmd);

// The window procedure installed on the chat edit: passes everything to the control's own.
LRESULT CALLBACK ChatEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The two interface text fonts on the device.
int CreateTextFonts();

// One pass of the quit check of the message loop: 1 when the loop is to end.
int CheckQuitRequest();
// Opens ExitLaunchPath at exit when it is an http or https address: 1 when handed to the shell.
int OpenExitLaunchPath();
// Takes one message: 0 when the queue was empty, 2 when it was an Alt combination that is dropped,
// 1 when it was dispatched.
int PumpOneMessage(MSG* msg);
// One turn of the message loop: a message taken (or, the queue empty, a frame run), then the quit
// check unless the message was a dropped Alt combination. 1 when the loop is to end.
int MessageLoopTurn(MSG* msg);

extern HINSTANCE AppInstance;
extern int BackgroundSleepMs;
extern DWORD QuitHoldUntil;

// The class name ends with one byte 0xA0; names are compared byte for byte.
extern const char MainWindowClassName[];
extern const char MainWindowTitle[];
