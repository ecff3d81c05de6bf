// SDL2 keyboard, text, mouse and window events as Windows messages, with Windows numbering:
// virtual keys and the key lParam bits, Alt combinations and F10 as system keys, one WM_CHAR per
// byte of UTF-8 text, double clicks for classes that ask for them, the wheel in units of 120.
#include "display/sdl_events.h"
#include "window/typed_text.h"
#include "window/window_state.h"
#include "imm.h"

#include <SDL.h>
#include <cstdlib>

namespace plat::win {
namespace {

// Works from the key symbol, so the keyboard layout decides the virtual key. Returns 0 for a key
// without one, which OnKey drops.
int VkFromSdl(SDL_Keycode k) {
    // Virtual keys for letters are the capital ASCII codes, while SDL's symbols are the small
    // ones: SDLK_c gives 'C'. Digits have the same value in both.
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
    // Left and right modifiers share one virtual key, so messages tell them apart only by the scan
    // code in lParam.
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

// Events with an unknown or zero id go to the first top-level window. Callers still check the
// result, as there may be no window at all.
HWND TargetWindow(uint32_t sdlId) {
    HWND h = WindowFromSdlId(sdlId);
    return h ? h : FirstTopLevel();
}

// Mouse positions come in the real window's pixels; a full-screen window shows the client area
// scaled to the display, so they are scaled back to client pixels.
void ToClient(HWND hwnd, int* x, int* y) {
    Window* w = Find(hwnd);
    if (!w || !w->fullscreen || !w->sdl) return;
    int sw = 0, sh = 0, cw, ch;
    SDL_GetWindowSize(w->sdl, &sw, &sh);
    ClientSizeOf(*w, &cw, &ch);
    // A size of zero would divide by zero below. The products are taken in 64 bits so that they
    // can't overflow. On a 1920-wide display with a 640-wide client area, x = 960 becomes 960 *
    // 640 / 1920 = 320.
    if (sw <= 0 || sh <= 0) return;
    *x = static_cast<int>(static_cast<long long>(*x) * cw / sw);
    *y = static_cast<int>(static_cast<long long>(*y) * ch / sh);
}

// Updates the live key state, then posts the matching message to the keyboard's target window. The
// caller holds the state lock.
void OnKey(const SDL_KeyboardEvent& e, bool down) {
    State& s = S();
    int vk = VkFromSdl(e.keysym.sym);
    if (!vk) return;
    const BYTE* keys = s.liveKeys;
    // Both old states must be read before SetKeyDown, because keys points at the very array it
    // changes.
    bool wasDown = (keys[vk] & 0x80) != 0;
    bool altBefore = (keys[VK_MENU] & 0x80) != 0;
    SetKeyDown(s.liveKeys, vk, down);
    // On a release the state from before counts: when Alt itself goes up, the array no longer
    // shows it down, yet its release must still be a system key message.
    bool alt = down ? (keys[VK_MENU] & 0x80) != 0 : altBefore;
    bool ctrl = (keys[VK_CONTROL] & 0x80) != 0;
    // Ctrl with Alt is how AltGr arrives, so that pair gives ordinary key messages. F10 is a
    // system key even without Alt.
    bool sys = (alt && !ctrl) || vk == VK_F10;
    // Repeat count 1 in the low word, SDL's scan code in bits 16 to 23. For scan code 4 without
    // Alt, the first press gives 0x00040001, a repeat 0x40040001 and the release 0xC0040001.
    LPARAM lp = 1 | (static_cast<LPARAM>(e.keysym.scancode & 0xFF) << 16);
    if (alt) lp |= 1L << 29;
    // Bit 30 says the key was down before this message, which holds for a release as well as for a
    // repeat.
    if (!down || wasDown || e.repeat) lp |= 1L << 30;
    if (!down) lp |= static_cast<LPARAM>(1u << 31);
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // A repeat that could be merged into the queue needs no message of its own, so a held key
    // doesn't fill the queue while the program is slow to read it.
    if (down && (wasDown || e.repeat) && MergeKeyRepeatLocked(KeyboardTarget(), msg, static_cast<WPARAM>(vk)))
        return;
    PostInputLocked(KeyboardTarget(), msg, static_cast<WPARAM>(vk),
                    static_cast<LPARAM>(static_cast<uint32_t>(lp)));
}

// Delivers typed text in one of two ways: as the result of a running composition, or as separate
// characters.
void OnText(const char* typed) {
    State& s = S();
    const std::string text = TonesAsCodePage(typed);
    HWND target = KeyboardTarget();
    // Text that arrives during a composition ends it. The whole string is kept in resultText and
    // announced by a single message, and no WM_CHAR is posted for it.
    if (s.composing) {
        s.composing = false;
        s.compositionText.clear();
        s.resultText = text;
        PostLocked(target, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
        return;
    }
    // Alt with a letter is a system key, never text (AltGr arrives with Ctrl, as on Windows).
    if ((s.liveKeys[VK_MENU] & 0x80) && !(s.liveKeys[VK_CONTROL] & 0x80)) return;
    // The cast to unsigned char keeps bytes from 0x80 up positive: where char is signed, 0xC3
    // would otherwise be sign-extended into a huge wParam.
    for (const char c : text)
        PostLocked(target, WM_CHAR, static_cast<unsigned char>(c), 1);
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
    // A window that has captured the mouse gets the button whichever window it happened in, as
    // long as it still exists.
    HWND hwnd = s.capture && Find(s.capture) ? s.capture : TargetWindow(e.windowID);
    if (!hwnd) return;
    int x = e.x, y = e.y;
    ToClient(hwnd, &x, &y);
    s.mouseWindow = hwnd;
    s.mouseX = x;
    s.mouseY = y;
    SetKeyDown(s.liveKeys, vk, down);
    // Windows numbers each button's messages down, up, double click in a row: for the left button
    // 0x201, 0x202 and 0x203. Hence + 1 here and + 2 below.
    UINT msg = down ? downMsg : downMsg + 1;
    if (down) {
        Window* w = Find(hwnd);
        DWORD now = GetTickCount();
        // The second press must come within 500 ms and 2 pixels each way, with the same button in
        // the same window: (100, 50) then (102, 49) after 300 ms counts. The unsigned subtraction
        // stays right when the tick count wraps around.
        bool dbl = w && (w->classStyle & CS_DBLCLKS) && s.lastClickValid && s.lastClickButton == downMsg &&
                   s.lastClickWindow == hwnd && now - s.lastClickTime <= 500 &&
                   std::abs(x - s.lastClickX) <= 2 && std::abs(y - s.lastClickY) <= 2;
        if (dbl) {
            msg = downMsg + 2;
            s.lastClickValid = false; // a third press starts over
        } else {
            // A press that isn't a double click becomes the first of a possible new pair.
            s.lastClickValid = true;
            s.lastClickButton = downMsg;
            s.lastClickTime = now;
            s.lastClickX = x;
            s.lastClickY = y;
            s.lastClickWindow = hwnd;
        }
    }
    PostInputLocked(hwnd, msg, MouseKeyFlags(), MAKELPARAM(x, y));
}

// Only a move at the very end of the queue and for the same window is replaced, so a click posted
// between two moves keeps its place among them.
void OnMotion(const SDL_MouseMotionEvent& e) {
    State& s = S();
    HWND hwnd = s.capture && Find(s.capture) ? s.capture : TargetWindow(e.windowID);
    if (!hwnd) return;
    int x = e.x, y = e.y;
    ToClient(hwnd, &x, &y);
    // OnWheel later builds its position from these coordinates.
    s.mouseWindow = hwnd;
    s.mouseX = x;
    s.mouseY = y;
    // Moves are merged as Windows does: the queue holds at most the latest one at its end.
    if (!s.posted.empty() && s.posted.back().msg.message == WM_MOUSEMOVE && s.posted.back().msg.hwnd == hwnd)
        s.posted.pop_back();
    PostInputLocked(hwnd, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(x, y));
}

void OnWheel(const SDL_MouseWheelEvent& e) {
    State& s = S();
    // SDL reports a flipped direction when the system reverses scrolling; negating undoes that. A
    // purely horizontal scroll has y = 0 and posts nothing.
    int steps = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    if (!steps) return;
    // Capture is not consulted here, unlike for buttons and moves.
    HWND hwnd = TargetWindow(e.windowID);
    if (!hwnd) return;
    int cx, cy;
    ClientOrigin(*Find(hwnd), &cx, &cy);
    int sx = s.mouseX + cx, sy = s.mouseY + cy; // the wheel reports screen coordinates
    // The high word holds the signed distance: one step back is -120, stored as 0xFF88. The low
    // word holds the key flags.
    WPARAM wp = MAKEWPARAM(MouseKeyFlags(), static_cast<WORD>(static_cast<short>(steps * WHEEL_DELTA)));
    PostInputLocked(hwnd, WM_MOUSEWHEEL, wp, MAKELPARAM(sx, sy));
}

void OnWindow(const SDL_WindowEvent& e) {
    State& s = S();
    HWND hwnd = TargetWindow(e.windowID);
    Window* w = Find(hwnd);
    if (!w) return;
    // Sizes come with their own events: the state changes alone leave the rectangle.
    switch (e.event) {
    // SDL sends both events for a resize from outside, so the same size can be applied twice in a
    // row.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        ApplySystemChange(hwnd, *w, SystemChange::Resized, e.data1, e.data2, false);
        return;
    case SDL_WINDOWEVENT_MAXIMIZED:
        ApplySystemChange(hwnd, *w, SystemChange::Maximized, 0, 0, false);
        return;
    case SDL_WINDOWEVENT_MINIMIZED:
        ApplySystemChange(hwnd, *w, SystemChange::Minimized, 0, 0, false);
        return;
    case SDL_WINDOWEVENT_RESTORED:
        ApplySystemChange(hwnd, *w, SystemChange::Restored, 0, 0, false);
        return;
    case SDL_WINDOWEVENT_MOVED:
        // SDL reports where the client area is, while x and y include the frame: a position of 100
        // with a left frame of 4 gives 96. In full screen the stored position is left alone, so it
        // is still there on the way back to a window.
        if (!w->fullscreen) {
            w->x = e.data1 - w->frameL;
            w->y = e.data2 - w->frameT;
        }
        return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        s.foreground = hwnd;
        s.active = hwnd;
        PostLocked(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
        // A window that still holds the focus keeps it. After a loss the focus is null, so it
        // comes back to the top-level window, not to a child that had it before.
        if (!Find(s.focus)) {
            s.focus = hwnd;
            PostLocked(hwnd, WM_SETFOCUS, 0, 0);
        }
        return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Cleared only if this window still holds it, so a loss arriving after another window's
        // gain doesn't undo that gain.
        if (s.foreground == hwnd) s.foreground = nullptr;
        PostLocked(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        if (Find(s.focus)) PostLocked(s.focus, WM_KILLFOCUS, 0, 0);
        s.focus = nullptr;
        return;
    case SDL_WINDOWEVENT_CLOSE:
        // Only asks: the window procedure decides whether the window is really destroyed.
        PostLocked(hwnd, WM_CLOSE, 0, 0);
        return;
    default:
        return;
    }
}

} // namespace
} // namespace plat::win

namespace plat {

// Takes the state lock once for the whole event. The handlers above run with it held and must not
// take it again.
void TranslateSdlEvent(const SDL_Event& e) {
    using namespace plat::win;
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
        s.compositionText = TonesAsCodePage(e.edit.text);
        // An empty text means the composition is over or cancelled. This flag decides how OnText
        // delivers the next text.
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
    // The last window's close box (it follows that window's close event; the process's own
    // termination signals are the window layer's, set before the library could take them): the
    // player's close, as the close box's own message is.
    case SDL_QUIT:
        if (HWND top = FirstTopLevel()) PostLocked(top, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

// Feeds in a ready-made Windows message, keeping the key state and mouse position in step with it
// as a real event would.
void InjectInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace plat::win;
    std::lock_guard<std::mutex> lock(S().mu);
    State& s = S();
    int vk;
    bool down;
    // vk and down have no value until KeyEffect fills them, so they may be used only when it
    // returns true.
    if (KeyEffect(message, wParam, &vk, &down)) SetKeyDown(s.liveKeys, vk, down);
    const bool repeat = (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && (lParam & (1L << 30));
    if (repeat && MergeKeyRepeatLocked(hwnd, message, wParam)) return;
    // The range ends before WM_MOUSEWHEEL, whose lParam holds screen coordinates and would spoil
    // the stored client position.
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
        s.mouseWindow = hwnd;
        s.mouseX = GET_X_LPARAM(lParam);
        s.mouseY = GET_Y_LPARAM(lParam);
    }
    PostInputLocked(hwnd, message, wParam, lParam);
}

void InjectWindowChange(HWND hwnd, WindowChange change, int width, int height) {
    using namespace plat::win;
    std::lock_guard<std::mutex> lock(S().mu);
    Window* w = Find(hwnd);
    // Only top-level windows can be changed this way; an unknown handle or a child window is
    // ignored.
    if (!w || (w->style & WS_CHILD)) return;
    // Indexed by the numeric value of WindowChange, so the order here must match that enumeration,
    // and a new value there needs an entry here.
    static constexpr SystemChange kChanges[] = {SystemChange::Resized, SystemChange::Maximized,
                                                SystemChange::Minimized, SystemChange::Restored};
    ApplySystemChange(hwnd, *w, kChanges[static_cast<int>(change)], width, height, true);
}

} // namespace plat
