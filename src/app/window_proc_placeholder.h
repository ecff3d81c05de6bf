// The game window's procedure and the input state it keeps.
#pragma once

#include "win32.h"

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

extern HWND ActiveChatEdit;
extern int MousePosX;
extern int MousePosY;
extern int LeftButtonHeld;
extern int RightButtonHeld;
extern int MiddleButtonHeld;
extern int MouseViewX; // game-view pixels, never remapped
extern int MouseViewY;
extern int MouseDeltaX; // previous minus new position of the last move
extern int MouseDeltaY;
