#include "base/input_state.h"

BYTE KeyDownTable[256] = {};
int RawMouseX = 0, RawMouseY = 0;
int MousePosX = 0, MousePosY = 0;
int MouseViewX = 0, MouseViewY = 0;
int PrevMouseX = 0, PrevMouseY = 0;
int MouseDeltaX = 0, MouseDeltaY = 0;
int MouseTravel = 0;
DWORD LastMouseMoveClock = 0;
int LeftButtonHeld = 0, RightButtonHeld = 0, MiddleButtonHeld = 0;
int GuideMapLeftHeld = 0, GuideMapRightHeld = 0, GuideMapMiddleHeld = 0;
int GuideMapMouseOutside = 0;
int FrameMouseX = 0;
int FrameMouseY = 0;

HWND ChatEdit = nullptr;
HWND ActiveChatEdit = nullptr;
int ChatBoxOpen = 0;
HIMC MainImc = nullptr;
HIMC ChatImc = nullptr;
int ImeOpen = 0;
