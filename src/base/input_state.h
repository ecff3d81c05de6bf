// The input state the window procedure keeps and the game reads: the key table, the mouse
// positions and buttons, and the chat edit control with the IME.
#pragma once

#include "win32_types.h"

// Held keys by virtual-key code (non-zero while held).
extern BYTE KeyDownTable[256];
extern int RawMouseX, RawMouseY;
extern int MousePosX, MousePosY;
extern int MouseViewX, MouseViewY;
extern int PrevMouseX, PrevMouseY;
extern int MouseDeltaX, MouseDeltaY;
extern int MouseTravel;
extern DWORD LastMouseMoveClock;
extern int LeftButtonHeld, RightButtonHeld, MiddleButtonHeld;
// The buttons as recorded for the guide map while the mouse is outside its game-view box.
extern int GuideMapLeftHeld, GuideMapRightHeld, GuideMapMiddleHeld;
extern int GuideMapMouseOutside;
// The mouse as the frame took it before its logic steps.
extern int FrameMouseX;
extern int FrameMouseY;

// The chat edit control, the edit control that takes typed text (null when none) and whether the
// chat box is open.
extern HWND ChatEdit;
extern HWND ActiveChatEdit;
extern int ChatBoxOpen;
// The input contexts of the game window and of the chat edit, and whether the IME is open.
extern HIMC MainImc;
extern HIMC ChatImc;
extern int ImeOpen;
