/*
 * Defines the shared input globals, all zero or null at start, and switches the IME for typing.
 * BeginChatInput makes the chat edit the active one and fills it before it calls SetImeOpen.
 */
#include "base/input_state.h"

#include "imm.h"
#include "win32.h"

BYTE KeyDownTable[256] = {};
int KeyPressedSinceFrame = 0;
int RawMouseX = 0, RawMouseY = 0;
int MousePosX = 0, MousePosY = 0;
int MouseViewX = 0, MouseViewY = 0;
int PrevMouseX = 0, PrevMouseY = 0;
int MouseDeltaX = 0, MouseDeltaY = 0;
int MouseTravel = 0;
DWORD LastMouseMoveClock = 0;
int LeftButtonHeld = 0, RightButtonHeld = 0, MiddleButtonHeld = 0;
int leftClickPending = 0;
int leftDoubleClick = 0;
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

int SetImeOpen(int open) {
    // Only exactly 1 opens; any other value, 2 included, closes.
    if (open == 1) {
        ImeOpen = 1;
        ImmSetOpenStatus(MainImc, TRUE);
        ImmSetConversionStatus(MainImc, IME_CMODE_NATIVE, IME_SMODE_PLAURALCLAUSE);
        ImmSetConversionStatus(ChatImc, IME_CMODE_NATIVE, IME_SMODE_PLAURALCLAUSE);
    } else {
        // Both conversion modes are reset while the main context has not yet been closed. The open
        // status is set on MainImc alone; ChatImc gets only the modes.
        ImmSetConversionStatus(MainImc, 0, 0);
        ImmSetConversionStatus(ChatImc, 0, 0);
        ImmSetOpenStatus(MainImc, FALSE);
        ImeOpen = 0;
    }
    return 1;
}

int BeginChatInput(const char* text) {
    ActiveChatEdit = ChatEdit;
    ChatBoxOpen = 1;
    SetWindowTextA(ChatEdit, text);
    SetImeOpen(1);
    return 1;
}
