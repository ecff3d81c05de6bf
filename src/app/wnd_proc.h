// The game window's procedure: input state, key and mouse routing, the clock timer, resize, and
// the socket and connection messages.
#pragma once

#include "base/process_globals.h"
#include "win32.h"

#include "net/server_links.h" // DisconnectReason and DisconnectTime

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// In-game key handling: 0 when the key is used up, else 1.
int GameKeyDown(HWND hwnd, UINT message, WPARAM key, LPARAM lParam);
bool IsPointInChatArea(int x, int y);
// The end of a logic step: the keys let go before the step saw them go up in the key table, and
// every key pressed so far counts as seen.
void EndKeyStep();
// Lays the game out for a client area of w x h and resets the device to it: a resize of the
// window, or a switch to full screen at another size.
void ApplyClientSize(int windowed, int w, int h);

constexpr UINT_PTR SIZE_MOVE_TIMER_ID = 0xCC11;
constexpr int DISCONNECT_NOTICE_LOST = 4;

extern int BorderlessWindow;
extern int WindowSizing;
