// SDL2 keyboard, text, mouse and window events as Windows messages, with Windows numbering:
// virtual keys and the key lParam bits, Alt combinations and F10 as system keys, one WM_CHAR per
// byte of UTF-8 text, double clicks for classes that ask for them, the wheel in units of 120.
#include "window/sdl_events.h"
#include "window/window_state.h"
#include "imm.h"

#include <SDL.h>
#include <cstdlib>

namespace plat::win {
namespace {

// Turns SDL events into queued Windows messages while keeping the shared window state in step.
// TranslateSdlEvent takes the state's lock and picks a handler; the handler chooses a target
// window, updates keys, mouse, focus or size, and then posts. State comes before the post because
// message flags are computed from it. InjectInput is a second way in, for messages already in
// Windows form. Key codes are mapped first, and a key with no Windows counterpart gives 0, which
// OnKey drops.
int VkFromSdl(SDL_Keycode k) {
    // SDL letter codes are lowercase ASCII and virtual keys uppercase: SDLK_c is 2 past SDLK_a and
    // gives 'C'. Digits on the next line have the same value in both.
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return k;
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_LGUI:
        return VK_LWIN;
    case SDLK_RGUI:
        return VK_RWIN;
    case SDLK_APPLICATION:
        return VK_APPS;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_KP_1:
        return VK_NUMPAD1;
    case SDLK_KP_2:
        return VK_NUMPAD2;
    case SDLK_KP_3:
        return VK_NUMPAD3;
    case SDLK_KP_4:
        return VK_NUMPAD4;
    case SDLK_KP_5:
        return VK_NUMPAD5;
    case SDLK_KP_6:
        return VK_NUMPAD6;
    case SDLK_KP_7:
        return VK_NUMPAD7;
    case SDLK_KP_8:
        return VK_NUMPAD8;
    case SDLK_KP_9:
        return VK_NUMPAD9;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_KP_PERIOD:
        return VK_DECIMAL;
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_QUOTE:
        return VK_OEM_7;
    default:
        return 0;
    }
}

// An id that matches no window falls back to the first top-level one, which may itself be null, so
// callers check the result.
HWND TargetWindow(uint32_t sdlId) {
    HWND h = WindowFromSdlId(sdlId);
    return h ? h : FirstTopLevel();
}

// Stored sizes include the frame, while SDL reports the client area. A width of 816 with margins
// of 8 on each side gives 800.
void ClientSizeOf(Window& w, int* cw, int* ch) {
    int l, t, r, b;
    FrameMargins(w.style, w.exStyle, &l, &t, &r, &b);
    *cw = w.width - l - r;
    *ch = w.height - t - b;
}

void OnKey(const SDL_KeyboardEvent& e, bool down) {
    State& s = S();
    int vk = VkFromSdl(e.keysym.sym);
    if (!vk) return;
    bool wasDown = (s.keys[vk] & 0x80) != 0;
    // Read before the table changes: releasing Alt clears its own bit, yet that release must still
    // count as an Alt key and go out as WM_SYSKEYUP. A press uses the updated table instead, so
    // pressing Alt itself is already a system key.
    bool altBefore = (s.keys[VK_MENU] & 0x80) != 0;
    SetKeyDown(vk, down);
    bool alt = down ? (s.keys[VK_MENU] & 0x80) != 0 : altBefore;
    bool ctrl = (s.keys[VK_CONTROL] & 0x80) != 0;
    bool sys = (alt && !ctrl) || vk == VK_F10;
    // Bits 0-15 hold a repeat count of 1, bits 16-23 the scancode, bit 29 Alt, bit 30 "was down
    // before" and bit 31 "released". With scancode 4, a first press gives 0x00040001 and its
    // release 0xC0040001.
    LPARAM lp = 1 | (static_cast<LPARAM>(e.keysym.scancode & 0xFF) << 16);
    if (alt) lp |= 1L << 29;
    if (!down || wasDown || e.repeat) lp |= 1L << 30;
    if (!down) lp |= static_cast<LPARAM>(1u << 31);
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    PostLocked(KeyboardTarget(), msg, static_cast<WPARAM>(vk),
               static_cast<LPARAM>(static_cast<uint32_t>(lp)));
}

void OnText(const char* text) {
    State& s = S();
    HWND target = KeyboardTarget();
    // Text that ends a composition is not sent as characters. It is stored as the result, and the
    // window is told to fetch it with ImmGetCompositionStringA and GCS_RESULTSTR.
    if (s.composing) {
        s.composing = false;
        s.compositionText.clear();
        s.resultText = text;
        PostLocked(target, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
        return;
    }
    // Alt with a letter is a system key, never text (AltGr arrives with Ctrl, as on Windows).
    if ((s.keys[VK_MENU] & 0x80) && !(s.keys[VK_CONTROL] & 0x80)) return;
    // A two-byte character such as C3 A9 makes two messages. The unsigned cast keeps bytes above
    // 0x7F from being sign-extended into a huge wParam.
    for (const char* p = text; *p; ++p)
        PostLocked(target, WM_CHAR, static_cast<unsigned char>(*p), 1);
}

void OnButton(const SDL_MouseButtonEvent& e, bool down) {
    State& s = S();
    int vk;
    UINT downMsg;
    switch (e.button) {
    case SDL_BUTTON_LEFT:
        vk = VK_LBUTTON;
        downMsg = WM_LBUTTONDOWN;
        break;
    case SDL_BUTTON_RIGHT:
        vk = VK_RBUTTON;
        downMsg = WM_RBUTTONDOWN;
        break;
    case SDL_BUTTON_MIDDLE:
        vk = VK_MBUTTON;
        downMsg = WM_MBUTTONDOWN;
        break;
    default:
        return;
    }
    // A captured window gets the button wherever the pointer is; the Find check passes over a
    // capture whose window is gone.
    HWND hwnd = s.capture && Find(s.capture) ? s.capture : TargetWindow(e.windowID);
    if (!hwnd) return;
    s.mouseWindow = hwnd;
    s.mouseX = e.x;
    s.mouseY = e.y;
    // Must precede MouseKeyFlags below, so that a press carries its own button flag and a release
    // no longer does.
    SetKeyDown(vk, down);
    // Windows numbers each button's messages in a row: down, up, double click. For the left button
    // these are 0x201, 0x202 and 0x203, hence the +1 here and the +2 below.
    UINT msg = down ? downMsg : downMsg + 1;
    if (down) {
        Window* w = Find(hwnd);
        DWORD now = GetTickCount();
        // The second press must use the same button in the same window, at most 500 ms later and
        // at most 2 pixels away on each axis. After a press at 1000 ms, one at 1500 can be a
        // double click, one at 1501 cannot.
        bool dbl = w && (w->classStyle & CS_DBLCLKS) && s.lastClickValid && s.lastClickButton == downMsg &&
                   s.lastClickWindow == hwnd && now - s.lastClickTime <= 500 &&
                   std::abs(e.x - s.lastClickX) <= 2 && std::abs(e.y - s.lastClickY) <= 2;
        if (dbl) {
            msg = downMsg + 2;
            s.lastClickValid = false; // a third press starts over
        } else {
            // A press that fails any of the tests becomes the first click of a possible new pair.
            s.lastClickValid = true;
            s.lastClickButton = downMsg;
            s.lastClickTime = now;
            s.lastClickX = e.x;
            s.lastClickY = e.y;
            s.lastClickWindow = hwnd;
        }
    }
    PostLocked(hwnd, msg, MouseKeyFlags(), MAKELPARAM(e.x, e.y));
}

// Only the last queued message can be replaced by a new move, so a click queued between two moves
// keeps both its neighbours and the order stays true.
void OnMotion(const SDL_MouseMotionEvent& e) {
    State& s = S();
    HWND hwnd = s.capture && Find(s.capture) ? s.capture : TargetWindow(e.windowID);
    if (!hwnd) return;
    s.mouseWindow = hwnd;
    s.mouseX = e.x;
    s.mouseY = e.y;
    // Moves are merged as Windows does: the queue holds at most the latest one at its end.
    if (!s.posted.empty() && s.posted.back().message == WM_MOUSEMOVE && s.posted.back().hwnd == hwnd)
        s.posted.pop_back();
    PostLocked(hwnd, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(e.x, e.y));
}

void OnWheel(const SDL_MouseWheelEvent& e) {
    State& s = S();
    int steps = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    // A purely horizontal scroll has no vertical steps and posts nothing.
    if (!steps) return;
    // Unlike buttons and moves, the wheel ignores mouse capture.
    HWND hwnd = TargetWindow(e.windowID);
    if (!hwnd) return;
    Window* w = Find(hwnd);
    int l, t, r, b;
    FrameMargins(w->style, w->exStyle, &l, &t, &r, &b);
    // Client position plus window origin plus frame margin: 100 + 50 + 8 gives 158.
    int sx = s.mouseX + w->x + l, sy = s.mouseY + w->y + t; // the wheel reports screen coordinates
    // One step down is -120, or 0xFF88 in the high word; the casts keep the sign from spilling
    // into the key flags in the low word.
    WPARAM wp = MAKEWPARAM(MouseKeyFlags(), static_cast<WORD>(static_cast<short>(steps * WHEEL_DELTA)));
    PostLocked(hwnd, WM_MOUSEWHEEL, wp, MAKELPARAM(sx, sy));
}

void OnWindow(const SDL_WindowEvent& e) {
    State& s = S();
    HWND hwnd = TargetWindow(e.windowID);
    Window* w = Find(hwnd);
    if (!w) return;
    int l, t, r, b;
    FrameMargins(w->style, w->exStyle, &l, &t, &r, &b);
    int cw, ch;
    switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        ClientSizeOf(*w, &cw, &ch);
        // SDL can report one resize with both events. The first updates the stored size, so the
        // second finds it equal and posts no duplicate WM_SIZE.
        if (cw == e.data1 && ch == e.data2) return;
        w->width = e.data1 + l + r;
        w->height = e.data2 + t + b;
        PostLocked(hwnd, WM_SIZE, (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                   MAKELPARAM(e.data1, e.data2));
        return;
    case SDL_WINDOWEVENT_MAXIMIZED:
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        ClientSizeOf(*w, &cw, &ch);
        PostLocked(hwnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(cw, ch));
        return;
    case SDL_WINDOWEVENT_MINIMIZED:
        // Width and height are left alone, so that SDL_WINDOWEVENT_RESTORED can still report the
        // size from before.
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        PostLocked(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        return;
    case SDL_WINDOWEVENT_RESTORED:
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        ClientSizeOf(*w, &cw, &ch);
        PostLocked(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
        return;
    case SDL_WINDOWEVENT_MOVED:
        // SDL gives the client area's position, the window record holds the outer corner: 108 with
        // a left margin of 8 is stored as 100.
        w->x = e.data1 - l;
        w->y = e.data2 - t;
        return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        s.foreground = hwnd;
        s.active = hwnd;
        PostLocked(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
        // Focus already held by a live window, perhaps a child, is kept, and no WM_SETFOCUS is
        // posted.
        if (!Find(s.focus)) {
            s.focus = hwnd;
            PostLocked(hwnd, WM_SETFOCUS, 0, 0);
        }
        return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // If another window has already become the foreground one, its claim is left in place.
        if (s.foreground == hwnd) s.foreground = nullptr;
        PostLocked(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        // The focus is cleared only after this post, which needs it as the target. Once it is
        // null, the next focus gain gives focus to the window that gained it.
        if (Find(s.focus)) PostLocked(s.focus, WM_KILLFOCUS, 0, 0);
        s.focus = nullptr;
        return;
    case SDL_WINDOWEVENT_CLOSE:
        PostLocked(hwnd, WM_CLOSE, 0, 0);
        return;
    default:
        return;
    }
}

} // namespace
} // namespace plat::win

namespace plat {

void TranslateSdlEvent(const SDL_Event& e) {
    using namespace plat::win;
    // Held for the whole translation. The mutex is not recursive, so handlers must post with
    // PostLocked; PostMessageA would lock it again.
    std::lock_guard<std::mutex> lock(S().mu);
    switch (e.type) {
    case SDL_KEYDOWN:
        OnKey(e.key, true);
        break;
    case SDL_KEYUP:
        OnKey(e.key, false);
        break;
    case SDL_TEXTINPUT:
        OnText(e.text.text);
        break;
    case SDL_TEXTEDITING: {
        State& s = S();
        s.compositionText = e.edit.text;
        // An empty editing text means the composition was cancelled or emptied, so later text
        // input is plain characters again. The message is posted even then, letting the window
        // erase what it showed.
        s.composing = !s.compositionText.empty();
        PostLocked(KeyboardTarget(), WM_IME_COMPOSITION, 0, GCS_COMPSTR);
        break;
    }
    case SDL_MOUSEMOTION:
        OnMotion(e.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
        OnButton(e.button, true);
        break;
    case SDL_MOUSEBUTTONUP:
        OnButton(e.button, false);
        break;
    case SDL_MOUSEWHEEL:
        OnWheel(e.wheel);
        break;
    case SDL_WINDOWEVENT:
        OnWindow(e.window);
        break;
    case SDL_QUIT: // a signal or the last window going: ask the window to close
        if (HWND top = FirstTopLevel()) PostLocked(top, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

// The message is posted to the given window exactly as passed: no target lookup, no double-click
// detection and no merging of moves. Only the key and mouse state is brought in line with it
// first.
void InjectInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace plat::win;
    std::lock_guard<std::mutex> lock(S().mu);
    State& s = S();
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        SetKeyDown(static_cast<int>(wParam), true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        SetKeyDown(static_cast<int>(wParam), false);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetKeyDown(VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
        SetKeyDown(VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        SetKeyDown(VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
        SetKeyDown(VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        SetKeyDown(VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
        SetKeyDown(VK_MBUTTON, false);
        break;
    default:
        break;
    }
    // The range ends before WM_MOUSEWHEEL, whose lParam holds screen coordinates and would spoil
    // the stored client position.
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
        s.mouseWindow = hwnd;
        // These macros sign-extend, so a low word of 0xFFFF is read as -1, as happens when a
        // captured mouse is left of the window.
        s.mouseX = GET_X_LPARAM(lParam);
        s.mouseY = GET_Y_LPARAM(lParam);
    }
    PostLocked(hwnd, message, wParam, lParam);
}

} // namespace plat
