#include "app/window_proc_placeholder.h"

#include "app/frame_loop.h"
#include "world/world_services.h"

// PLACEHOLDER: the input state waits for the window procedure.
HWND ActiveChatEdit = nullptr;
int MousePosX = 0;
int MousePosY = 0;
int LeftButtonHeld = 0;
int RightButtonHeld = 0;
int MiddleButtonHeld = 0;
int MouseViewX = 0;
int MouseViewY = 0;
int MouseDeltaX = 0;
int MouseDeltaY = 0;

// PLACEHOLDER: waits for the window procedure (input routing, clock timer, resize, socket and
// connection messages). Only what keeps the loop and the quit path working is handled here.
LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        TryQuitGame();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_KILLFOCUS:
        SetFocus(hwnd);
        return 0;
    case WM_TIMER:
        if (wParam == 0xCC11) RunFrame();
        return 0;
    case WM_MOUSEMOVE:
        MousePosX = GET_X_LPARAM(lParam);
        MousePosY = GET_Y_LPARAM(lParam);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F10) PostMessageA(hwnd, WM_KEYDOWN, wParam, lParam);
        return 0;
    case WM_SYSKEYUP:
        if (wParam == VK_F10) PostMessageA(hwnd, WM_KEYUP, wParam, lParam);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}
