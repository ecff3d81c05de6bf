// The input state the window procedure keeps and the game reads: the key table, the mouse
// positions and buttons, and the chat edit control with the IME.
#pragma once

#include "win32_types.h"

// Held keys by virtual-key code (non-zero while held).
extern BYTE KeyDownTable[256];
// 1 from a key's going down until the next frame's opening screen has looked: a key pressed and let
// go between two frames is gone from KeyDownTable by then.
extern int KeyPressedSinceFrame;
extern int RawMouseX, RawMouseY;
extern int MousePosX, MousePosY;
extern int MouseViewX, MouseViewY;
extern int PrevMouseX, PrevMouseY;
extern int MouseDeltaX, MouseDeltaY;
extern int MouseTravel;
extern DWORD LastMouseMoveClock;
extern int LeftButtonHeld, RightButtonHeld, MiddleButtonHeld;
// A left click the clan windows have not taken yet: 1 from the button's going down in the game
// to its coming up, or until a clan window acts on it (a scroll-bar drag leaves it set).
extern int leftClickPending;
// A left double click: 1 from WM_LBUTTONDBLCLK to the button's coming up, or until the clan
// member list acts on it.
extern int leftDoubleClick;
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

// Opens (1) or closes (0) the IME of the game window and sets both contexts' conversion mode.
int SetImeOpen(int open);
// Opens the chat box with the text in the chat edit, which takes the typed text, and the IME open.
int BeginChatInput(const char* text);
