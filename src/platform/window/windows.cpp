// Window classes and windows: creation, styles, rectangles, text, focus and activation.
#include "window/window_state.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace plat::win {

// The static pointer is set once even when several threads arrive together, and the object is
// never deleted, so the lock and the queues stay usable during process exit.
State& S() {
    static State* state = new State(); // lives for the process; threads may outlast main
    return *state;
}

// Packs the slot number plus one into the low 16 bits and the slot's generation above them: slot 4
// in generation 3 gives 0x30005. The plus one keeps slot 0 from looking like an empty handle. Lock
// held.
HWND HandleOf(int slot) {
    Window& w = S().windows[slot];
    return reinterpret_cast<HWND>((static_cast<uintptr_t>(w.gen) << 16) | static_cast<uintptr_t>(slot + 1));
}

// Undoes HandleOf and checks the generation, so a handle kept from a destroyed window does not
// reach the window that reuses its slot. The pointer is good while the lock is held; after leaving
// the lock, look the handle up again.
Window* Find(HWND hwnd) {
    uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
    int slot = static_cast<int>(v & 0xFFFF) - 1;
    uint16_t gen = static_cast<uint16_t>(v >> 16);
    // Null gives slot -1 and is turned away here. Values with bits above the low 32 were not made
    // by HandleOf.
    if (slot < 0 || slot >= kMaxWindows || (v >> 32) != 0) return nullptr;
    Window& w = S().windows[slot];
    if (!w.used || w.gen != gen) return nullptr;
    return &w;
}

// Goes by slot order, not by stacking or age: a new window can take a low slot freed earlier and
// come first. Visibility is not considered.
HWND FirstTopLevel() {
    for (int i = 0; i < kMaxWindows; ++i) {
        Window& w = S().windows[i];
        if (w.used && !(w.style & WS_CHILD)) return HandleOf(i);
    }
    return nullptr;
}

HWND KeyboardTarget() {
    State& s = S();
    if (Find(s.focus)) return s.focus;
    if (Find(s.active)) return s.active;
    return FirstTopLevel();
}

// With a sizing border and a full caption the margins are 8 left, right and bottom and 31 (8 + 23)
// on top. A plain WS_BORDER child gets 1 all round and no caption.
void FrameMargins(DWORD style, DWORD exStyle, int* left, int* top, int* right, int* bottom) {
    int edge = 0, caption = 0;
    if (style & WS_CHILD) {
        edge = (style & WS_BORDER) ? 1 : 0;
    } else {
        if (style & WS_THICKFRAME)
            edge = 8;
        else if ((style & WS_CAPTION) || (style & WS_BORDER) || (exStyle & WS_EX_DLGMODALFRAME))
            edge = 3;
        // WS_CAPTION is more than one bit and includes WS_BORDER, so the whole mask must match; a
        // non-zero test would give every bordered window a caption bar.
        if ((style & WS_CAPTION) == WS_CAPTION) caption = 23;
    }
    if (exStyle & WS_EX_CLIENTEDGE) edge += 2;
    *left = edge;
    *right = edge;
    *bottom = edge;
    *top = edge + caption;
}

// Changes the margins and leaves the outer rectangle alone, so the client area moves or resizes
// inside it. A caller that wants the client area kept in place must move the rectangle as well, as
// ApplySystemChange does.
void RecalcFrame(Window& w) {
    FrameMargins(w.style, w.exStyle, &w.frameL, &w.frameT, &w.frameR, &w.frameB);
}

// A 640 x 480 window with margins 8, 31, 8, 8 has a client area of 624 x 441. A window smaller
// than its own frame reports 0, never a negative size.
void ClientSizeOf(const Window& w, int* cw, int* ch) {
    *cw = std::max(w.width - w.frameL - w.frameR, 0);
    *ch = std::max(w.height - w.frameT - w.frameB, 0);
}

void ClientOrigin(const Window& w, int* x, int* y) {
    *x = w.x + w.frameL;
    *y = w.y + w.frameT;
}

void SizeParams(const Window& w, WPARAM* type, LPARAM* size) {
    // Tested first because a minimised window still keeps its old rectangle here; the size
    // reported for it is 0 x 0 whatever that rectangle says.
    if (w.style & WS_MINIMIZE) {
        *type = SIZE_MINIMIZED;
        *size = 0;
        return;
    }
    int cw, ch;
    ClientSizeOf(w, &cw, &ch);
    *type = (w.style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    *size = MAKELPARAM(cw, ch);
}

namespace {

// Class names match without regard to case. The pointer goes into the class vector, so use it
// under the lock and before a class is added or removed.
const ClassInfo* FindClass(const char* name) {
    for (const ClassInfo& c : S().classes)
        if (strcasecmp(c.name.c_str(), name) == 0) return &c;
    return nullptr;
}

// Sends straight to the window's procedure on the calling thread. The procedure is copied under
// the lock and run after it is released: handlers call back into these functions, which take the
// same non-recursive mutex and would deadlock. The handler may destroy the window, so callers must
// look it up again afterwards.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        Window* w = Find(hwnd);
        if (!w) return 0;
        proc = w->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// The outer rectangle the window has on the desktop: while a full-screen device owns the display,
// the one it goes back to afterwards.
RECT DesktopRect(const Window& w) {
    return w.fullscreen ? w.windowed : RECT{w.x, w.y, w.x + w.width, w.y + w.height};
}

// Gives the window an outer rectangle on the desktop. While a full-screen device owns the display
// the window keeps covering it (the client area is the display) and the rectangle waits for later.
void Place(Window& w, const RECT& r, bool recalcFrame) {
    if (recalcFrame) RecalcFrame(w);
    // Puts the client origin at 0,0 with exactly the device's size. With margins 8, 31, 8, 8 and
    // an 800 x 600 device the outer rectangle is at -8,-31 and measures 816 x 639. The requested
    // rectangle is kept in windowed for the return.
    if (w.fullscreen) {
        w.windowed = r;
        w.x = -w.frameL;
        w.y = -w.frameT;
        w.width = w.fullscreenW + w.frameL + w.frameR;
        w.height = w.fullscreenH + w.frameT + w.frameB;
        return;
    }
    w.x = r.left;
    w.y = r.top;
    w.width = std::max(r.right - r.left, 0);
    w.height = std::max(r.bottom - r.top, 0);
}

// Goes through DesktopRect so that a window covered by a full-screen device saves its desktop
// rectangle, not the device-sized one.
void SaveNormal(Window& w) {
    w.normal = DesktopRect(w);
}

// A maximised window's client area covers the screen area; its sizing border hangs off the
// screen, its caption stays on it.
void PlaceMaximized(Window& w) {
    RecalcFrame(w);
    const RECT a = ScreenWorkArea();
    // The top moves up by the bottom margin, not the top one, which leaves the caption on the
    // screen. For a 1920 x 1080 area and margins 8, 31, 8, 8 the rectangle is -8,-8 to 1928,1088,
    // and the client area starts at y 23 and is 1920 x 1057.
    Place(w, RECT{a.left - w.frameL, a.top - w.frameB, a.right + w.frameR, a.bottom + w.frameB}, false);
}

void PlaceNormal(Window& w) {
    // An empty normal rectangle means none was ever saved, for instance when the window was
    // created with WS_MAXIMIZE already in its style; it then stays where it is.
    const bool saved = w.normal.right > w.normal.left && w.normal.bottom > w.normal.top;
    Place(w, saved ? w.normal : DesktopRect(w), true);
}

// Show-state changes (the state is the style's WS_MAXIMIZE and WS_MINIMIZE); each is false when
// the window already was in that state. With moveRect the rectangle follows the state.
bool ToMaximized(Window& w, bool moveRect) {
    if ((w.style & WS_MAXIMIZE) && !(w.style & WS_MINIMIZE)) return false;
    // Saved from the normal state alone. A window minimised from maximised still has the maximised
    // rectangle, and saving that would lose the one to go back to.
    if (!(w.style & (WS_MAXIMIZE | WS_MINIMIZE))) SaveNormal(w);
    // At most one of the two state bits is left set after a change; the tests in these functions
    // and in SizeParams lean on that.
    w.style = (w.style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    if (moveRect) PlaceMaximized(w);
    return true;
}

// The rectangle is not touched: the minimised state lives in the style bit, and the client size
// comes back unchanged when the bit is cleared.
bool ToMinimized(Window& w) {
    if (w.style & WS_MINIMIZE) return false;
    if (!(w.style & WS_MAXIMIZE)) SaveNormal(w);
    // Must be read before the next line clears WS_MAXIMIZE.
    w.minimizedFromMax = (w.style & WS_MAXIMIZE) != 0;
    w.style = (w.style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    return true;
}

// backToMax: a window minimised from maximised comes back maximised (SW_RESTORE), not normal.
bool ToRestored(Window& w, bool backToMax, bool moveRect) {
    if (w.style & WS_MINIMIZE) {
        w.style &= ~WS_MINIMIZE;
        // Back to maximised leaves the normal rectangle as saved, so a later restore still finds
        // it. Without backToMax the window goes directly to that normal rectangle, even if it was
        // maximised before being minimised.
        if (backToMax && w.minimizedFromMax) {
            w.style |= WS_MAXIMIZE;
            if (moveRect) PlaceMaximized(w);
        } else if (moveRect) {
            PlaceNormal(w);
        }
        return true;
    }
    if (!(w.style & WS_MAXIMIZE)) return false;
    w.style &= ~WS_MAXIMIZE;
    if (moveRect) PlaceNormal(w);
    return true;
}

} // namespace

// Updates the records first and then queues a single WM_SIZE if something really changed. It
// cannot call the window procedure itself, since the caller holds the lock.
void ApplySystemChange(HWND hwnd, Window& w, SystemChange change, int cw, int ch, bool moveRect) {
    bool changed = false;
    switch (change) {
    case SystemChange::Resized: {
        // The window system resizes the client area; the frame is recalculated for the new size.
        if (w.fullscreen || (w.style & WS_MINIMIZE)) return;
        // Without moveRect this resize may be the one that comes with a maximise, so the maximised
        // state has to survive it.
        if (moveRect) w.style &= ~WS_MAXIMIZE; // dragging a maximised window's edge restores it
        int oldW, oldH, x, y;
        ClientSizeOf(w, &oldW, &oldH);
        // The client origin is taken with the old frame, before RecalcFrame, and the new outer
        // rectangle is built around it, so the client area stays at the same screen point even if
        // the margins change. A client at 8,31 resized to 800 x 600 with margins 8, 31, 8, 8 gives
        // the rectangle 0,0 to 816,639.
        ClientOrigin(w, &x, &y);
        RecalcFrame(w);
        cw = std::max(cw, 0);
        ch = std::max(ch, 0);
        Place(w, RECT{x - w.frameL, y - w.frameT, x + cw + w.frameR, y + ch + w.frameB}, false);
        changed = cw != oldW || ch != oldH;
        break;
    }
    case SystemChange::Maximized:
        // The full-screen test comes first so that ToMaximized is not run at all and the style
        // keeps its state bits. Minimising and restoring do apply during full screen.
        changed = !w.fullscreen && ToMaximized(w, moveRect);
        break;
    case SystemChange::Minimized:
        changed = ToMinimized(w);
        break;
    case SystemChange::Restored:
        changed = ToRestored(w, true, moveRect);
        break;
    }
    // A change that leaves state and client size as they were queues nothing, so repeated reports
    // from the window system do not reach the program.
    if (changed) PostSizeNoticeLocked(hwnd);
}

} // namespace plat::win

using namespace plat::win;

// Fails with 0 on a missing name or procedure and on a name already taken in any case. EDIT is
// reserved because CreateWindowExA looks for the built-in control first, and a registered class of
// that name would never be used.
ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    std::lock_guard<std::mutex> lock(S().mu);
    if (FindClass(wc->lpszClassName) || strcasecmp(wc->lpszClassName, "EDIT") == 0) return 0;
    S().classes.push_back({wc->lpszClassName, wc->style, wc->lpfnWndProc});
    return static_cast<ATOM>(0xC000 + S().classes.size());
}

// Copies the fields both structures share, in WNDCLASSA's order, and leaves the checks on name and
// procedure to RegisterClassA.
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc) return 0;
    WNDCLASSA a{wc->style, wc->lpfnWndProc, wc->cbClsExtra,    wc->cbWndExtra,   wc->hInstance,
                wc->hIcon, wc->hCursor,     wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName};
    return RegisterClassA(&a);
}

// Windows already created from the class go on working: each holds its own copy of the procedure
// and class style.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    if (!className) return FALSE;
    std::lock_guard<std::mutex> lock(S().mu);
    auto& v = S().classes;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (strcasecmp(it->name.c_str(), className) == 0) {
            v.erase(it);
            return TRUE;
        }
    return FALSE;
}

// Fills a slot under the lock, then sends WM_CREATE and shows the window with the lock released.
// The handle is already valid during WM_CREATE, so the handler can use it. Null means an unknown
// class, a child without a live parent, no free slot, or a handler that refused with -1.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (!className) return nullptr;
    HWND hwnd = nullptr;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        State& s = S();
        WNDPROC proc = nullptr;
        UINT classStyle = 0;
        if (strcasecmp(className, "EDIT") == 0) {
            proc = EditWndProc;
        } else if (const ClassInfo* c = FindClass(className)) {
            proc = c->proc;
            classStyle = c->style;
        } else {
            return nullptr;
        }
        if ((style & WS_CHILD) && !Find(parent)) return nullptr;
        int slot = -1;
        for (int i = 0; i < kMaxWindows; ++i)
            if (!s.windows[i].used) {
                slot = i;
                break;
            }
        if (slot < 0) return nullptr;
        Window& w = s.windows[slot];
        // The generation is read before the slot is reset below, which would otherwise restart it
        // at 0 and make old handles valid again. After 65535 it goes on with 1, so a live window
        // never has generation 0.
        uint16_t gen = static_cast<uint16_t>(w.gen + 1);
        if (!gen) gen = 1;
        w = Window{};
        w.used = true;
        w.gen = gen;
        w.className = className;
        w.classStyle = classStyle;
        w.proc = proc;
        w.style = style;
        w.exStyle = exStyle;
        w.parent = parent;
        // For a child window the menu argument carries the control's id; a top-level window gets
        // id 0.
        w.id = (style & WS_CHILD) ? static_cast<int>(reinterpret_cast<intptr_t>(menu)) : 0;
        w.instance = instance;
        w.x = x == CW_USEDEFAULT ? 0 : x;
        w.y = y == CW_USEDEFAULT ? 0 : y;
        w.width = width == CW_USEDEFAULT ? 640 : (width < 0 ? 0 : width);
        w.height = height == CW_USEDEFAULT ? 480 : (height < 0 ? 0 : height);
        w.text = title ? title : "";
        w.owner = std::this_thread::get_id();
        RecalcFrame(w);
        // An EDIT control starts with its title as content, held in its own text model beside the
        // window's text.
        if (w.proc == EditWndProc) {
            w.edit = std::make_unique<EditState>();
            w.edit->text = w.text;
        }
        hwnd = HandleOf(slot);
        // The real window is made before WM_CREATE is sent, so a handler that needs it finds it.
        // Child windows have none of their own.
        if (!(style & WS_CHILD) && DisplayReady()) DisplayCreateWindow(w);
    }
    CREATESTRUCTA cs{param, instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                     title, className, exStyle};
    // The caller's param reaches the handler in the first field of the structure. A refused window
    // goes through the full DestroyWindow, so it also receives WM_DESTROY.
    if (CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The style bit is already set at this point; the call is there for its other effects, the
    // first WM_SIZE and the activation.
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// Destroys the children first, then sends WM_DESTROY while the window's handle and data still
// work, and frees the slot last together with everything in the shared state that names the
// window.
BOOL DestroyWindow(HWND hwnd) {
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        if (!Find(hwnd)) return FALSE;
        // Handles are gathered first and destroyed after the lock is left, since the recursion
        // takes the lock itself and runs handlers. The test is on parent alone, so top-level
        // windows created with this parent go too.
        for (int i = 0; i < kMaxWindows; ++i)
            if (S().windows[i].used && S().windows[i].parent == hwnd) children.push_back(HandleOf(i));
    }
    for (HWND c : children)
        DestroyWindow(c);
    CallProc(hwnd, WM_DESTROY, 0, 0);
    DisplayForgetWindow(hwnd);
    std::lock_guard<std::mutex> lock(S().mu);
    State& s = S();
    Window* w = Find(hwnd);
    // The WM_DESTROY handler may have destroyed the window itself; the cleanup has then been done.
    if (!w) return TRUE;
    DisplayDestroyWindow(*w);
    // The generation stays in the slot, and the next window created there counts on from it.
    w->used = false;
    // The slot is part of a fixed array and is not destructed here, so the text model has to be
    // released by hand.
    w->edit.reset();
    // Messages and timers of a destroyed window go nowhere; its waiting senders get 0. Input it
    // never took still moves the key state, so no key stays held.
    for (auto it = s.posted.begin(); it != s.posted.end();) {
        if (it->msg.hwnd != hwnd) {
            ++it;
            continue;
        }
        TakeKeyEffect(*it);
        it = s.posted.erase(it);
    }
    for (auto it = s.timers.begin(); it != s.timers.end();)
        it = it->hwnd == hwnd ? s.timers.erase(it) : it + 1;
    for (auto it = s.sent.begin(); it != s.sent.end();) {
        // The handle is compared before the job is completed, as Complete may delete the job.
        // Erasing afterwards drops the pointer without following it.
        if ((*it)->hwnd == hwnd) {
            (*it)->Complete();
            it = s.sent.erase(it);
        } else {
            ++it;
        }
    }
    if (s.focus == hwnd) s.focus = nullptr;
    if (s.active == hwnd) s.active = nullptr;
    if (s.foreground == hwnd) s.foreground = nullptr;
    if (s.capture == hwnd) s.capture = nullptr;
    if (s.mouseWindow == hwnd) s.mouseWindow = nullptr;
    // Wakes threads waiting on the queue or on a send, so they see that the window's entries are
    // gone.
    s.cv.notify_all();
    return TRUE;
}

// The answer describes the moment of the call; another thread may destroy the window right after
// it.
BOOL IsWindow(HWND hwnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    return Find(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    Window* w = Find(hwnd);
    return w && (w->style & WS_VISIBLE) ? TRUE : FALSE;
}

// Returns whether the window was visible before, not whether the call worked. State, rectangle and
// real window change under the lock; WM_SIZE and then the activation follow outside it.
BOOL ShowWindow(HWND hwnd, int show) {
    bool wasVisible, activate = false, sendSize = false;
    WPARAM sizeType = 0;
    LPARAM size = 0;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        if (show == SW_HIDE) {
            w->style &= ~WS_VISIBLE;
        } else {
            w->style |= WS_VISIBLE;
            // For a child window the show command changes visibility only: it is neither
            // maximised, minimised nor activated.
            const bool topLevel = !(w->style & WS_CHILD);
            bool minimize = false;
            switch (show) {
            case SW_MAXIMIZE:
                sendSize = topLevel && ToMaximized(*w, true);
                break;
            case SW_MINIMIZE:
            case SW_SHOWMINIMIZED:
                sendSize = topLevel && ToMinimized(*w);
                minimize = true;
                break;
            case SW_RESTORE:
                sendSize = topLevel && ToRestored(*w, true, true);
                break;
            case SW_SHOWNORMAL:
            case SW_SHOWDEFAULT:
                sendSize = topLevel && ToRestored(*w, false, true);
                break;
            default:
                break;
            }
            activate = topLevel && !minimize;
            if (sendSize || !w->sizeSent) { // the first showing reports the size in any case
                w->sizeSent = true;
                sendSize = true;
                // Taken after the state change and still under the lock, so the message matches
                // the new state. A queued size notice is dropped because this one replaces it.
                SizeParams(*w, &sizeType, &size);
                DropSizeNoticeLocked(hwnd);
            }
        }
        DisplayShow(*w, show);
    }
    if (sendSize) CallProc(hwnd, WM_SIZE, sizeType, size);
    if (activate) SetForegroundWindow(hwnd);
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    return IsWindow(hwnd);
}

// Moves and sizes from the desktop rectangle, so a request made during full screen takes effect
// when the window returns. The insert-after handle is ignored. WM_SIZE is sent at once, after the
// lock is left, and only if the client size changed.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
    bool changed;
    WPARAM type;
    LPARAM size;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        int oldW, oldH;
        ClientSizeOf(*w, &oldW, &oldH);
        RECT r = DesktopRect(*w);
        if (!(flags & SWP_NOMOVE)) {
            // The far edges move by the same distance before left and top are overwritten, which
            // keeps the size: 10..110 moved to x 50 becomes 50..150.
            r.right += x - r.left;
            r.bottom += y - r.top;
            r.left = x;
            r.top = y;
        }
        const bool resized =
            !(flags & SWP_NOSIZE) && (width != r.right - r.left || height != r.bottom - r.top);
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(width, 0);
            r.bottom = r.top + std::max(height, 0);
        }
        // The frame follows the style only when it is recalculated.
        Place(*w, r, (flags & SWP_FRAMECHANGED) || resized);
        if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
        if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
        if (flags & SWP_FRAMECHANGED) DisplayApplyStyle(*w);
        DisplayApplyRect(*w);
        int cw, ch;
        // Compares client sizes rather than outer ones: a frame recalculated for a new style can
        // change the client area while the outer size stays the same, and that too needs a
        // WM_SIZE.
        ClientSizeOf(*w, &cw, &ch);
        changed = cw != oldW || ch != oldH;
        SizeParams(*w, &type, &size);
        if (changed) DropSizeNoticeLocked(hwnd);
    }
    if (changed) CallProc(hwnd, WM_SIZE, type, size);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER);
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect) return FALSE;
    std::lock_guard<std::mutex> lock(S().mu);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    int cw, ch;
    ClientSizeOf(*w, &cw, &ch);
    *rect = RECT{0, 0, cw, ch};
    return TRUE;
}

// During full screen this is the covering rectangle, with negative left and top when there is a
// frame, and not the desktop rectangle SetWindowPos works from.
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) return FALSE;
    std::lock_guard<std::mutex> lock(S().mu);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    *rect = RECT{w->x, w->y, w->x + w->width, w->y + w->height};
    return TRUE;
}

// The reverse of ClientSizeOf: the outer rectangle for a wanted client area. With a sizing border
// and caption, 0,0 to 800,600 becomes -8,-31 to 808,608. The menu argument adds no height.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
    if (!rect) return FALSE;
    int l, t, r, b;
    FrameMargins(style, exStyle, &l, &t, &r, &b);
    rect->left -= l;
    rect->top -= t;
    rect->right += r;
    rect->bottom += b;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

// Null for either argument matches anything, and the lowest slot wins when several windows fit.
// The name compared is the spelling given at creation, so a window created as "Edit" is not found
// as "EDIT".
HWND FindWindowA(LPCSTR className, LPCSTR title) {
    std::lock_guard<std::mutex> lock(S().mu);
    for (int i = 0; i < kMaxWindows; ++i) {
        Window& w = S().windows[i];
        if (!w.used || (w.style & WS_CHILD)) continue;
        // Class names are compared byte for byte (the game's own ends with a non-ASCII byte).
        if (className && w.className != className) continue;
        if (title && w.text != title) continue;
        return HandleOf(i);
    }
    return nullptr;
}

HWND GetParent(HWND hwnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    Window* w = Find(hwnd);
    return w ? w->parent : nullptr;
}

// Goes by message so that the window's own procedure decides where the text lives; DefWindowProcA
// stores it in the window record. Null is sent as an empty text.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd)) return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Ended first, so the caller has a valid empty string even when the window is gone. The size
    // sent on includes the terminator.
    buffer[0] = 0;
    if (!IsWindow(hwnd)) return 0;
    return static_cast<int>(
        SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
    if (!IsWindow(hwnd)) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    std::lock_guard<std::mutex> lock(S().mu);
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_STYLE:
        // Passes through a signed 32-bit value, so a style with the top bit set comes back
        // negative; cast it to DWORD before comparing.
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    case GWL_ID:
        return w->id;
    case GWL_USERDATA:
        return w->userData;
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    default:
        return 0;
    }
}

// Returns the previous value, or 0 for a dead window or an index that cannot be set. A replaced
// procedure is used from the next message on, and the returned one can be chained to through
// CallWindowProcA.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    std::lock_guard<std::mutex> lock(S().mu);
    Window* w = Find(hwnd);
    if (!w) return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWL_WNDPROC:
        // A null procedure is refused and the old one stays.
        if (!value) return 0;
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_STYLE:
        old = static_cast<LONG>(w->style);
        // The recorded frame and client size do not change here; that waits for SetWindowPos with
        // SWP_FRAMECHANGED or a new size.
        w->style = static_cast<DWORD>(value);
        DisplayApplyStyle(*w);
        break;
    case GWL_EXSTYLE:
        old = static_cast<LONG>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_ID:
        old = w->id;
        w->id = static_cast<int>(value);
        break;
    case GWL_USERDATA:
        old = w->userData;
        w->userData = value;
        break;
    default:
        return 0;
    }
    return old;
}

// The 32-bit forms cannot carry a procedure address; the game uses the pointer forms for that.
LONG GetWindowLongA(HWND hwnd, int index) {
    // Returning 0 is better than half an address. Other values, user data among them, are cut to
    // 32 bits.
    if (index == GWL_WNDPROC || index == GWL_HINSTANCE) return 0;
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    if (index == GWL_WNDPROC || index == GWL_HINSTANCE) return 0;
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Handles the messages a window procedure passes on. Unknown ones return 0, which also lets
// creation continue when WM_CREATE ends up here.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT: {
        std::lock_guard<std::mutex> lock(S().mu);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        // The characters are copied into the record, so the caller's buffer need not outlive the
        // call.
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        DisplaySetTitle(*w);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* out = reinterpret_cast<char*>(lParam);
        int size = static_cast<int>(wParam);
        if (!out || size <= 0) return 0;
        std::lock_guard<std::mutex> lock(S().mu);
        Window* w = Find(hwnd);
        int n = w ? static_cast<int>(w->text.size()) : 0;
        // One byte is kept for the terminator, then the cut moves back to the start of a sequence.
        // The bytes 61 C3 A9 with size 3 are first cut to two; the byte at the cut, A9, is a
        // continuation, so n drops to 1 and just 61 is copied.
        if (n > size - 1) {
            n = size - 1;
            while (n > 0 && (static_cast<unsigned char>(w->text[n]) & 0xC0) == 0x80)
                --n; // whole sequences only
        }
        if (n > 0) memcpy(out, w->text.data(), static_cast<size_t>(n));
        out[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::mutex> lock(S().mu);
        Window* w = Find(hwnd);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_IME_CHAR: {
        // An ANSI window receives the character's bytes as WM_CHAR.
        char utf8[4];
        // The code point is written as UTF-8: U+1EA1 becomes E1 BA A1, three WM_CHAR messages. A
        // value from 0x110000 up yields no bytes and posts nothing.
        unsigned cp = static_cast<unsigned>(wParam);
        int n = 0;
        if (cp < 0x80)
            utf8[n++] = static_cast<char>(cp);
        else if (cp < 0x800) {
            utf8[n++] = static_cast<char>(0xC0 | (cp >> 6));
            utf8[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            utf8[n++] = static_cast<char>(0xE0 | (cp >> 12));
            utf8[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            utf8[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x110000) {
            utf8[n++] = static_cast<char>(0xF0 | (cp >> 18));
            utf8[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            utf8[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            utf8[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        // One lock covers all the bytes, so no other thread's message can land between them and
        // split the sequence the receiver is putting together.
        std::lock_guard<std::mutex> lock(S().mu);
        for (int i = 0; i < n; ++i)
            PostLocked(hwnd, WM_CHAR, static_cast<unsigned char>(utf8[i]), lParam);
        return 0;
    }
    default:
        return 0;
    }
}

HWND GetForegroundWindow() {
    std::lock_guard<std::mutex> lock(S().mu);
    return Find(S().foreground) ? S().foreground : nullptr;
}

// Records the new foreground and active window before any message goes out, so handlers already
// see it. The old window hears WM_ACTIVATE first, then the new one; if the window was active
// already, neither message is sent.
BOOL SetForegroundWindow(HWND hwnd) {
    HWND oldActive;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        while (w->style & WS_CHILD) { // the top-level window of a child comes forward
            hwnd = w->parent;
            w = Find(hwnd);
            if (!w) return FALSE;
        }
        S().foreground = hwnd;
        oldActive = S().active;
        S().active = hwnd;
    }
    if (oldActive != hwnd) {
        if (oldActive) CallProc(oldActive, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
        CallProc(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(oldActive));
        HWND focus;
        {
            // Read after the WM_ACTIVATE handlers, which may have set the focus, to a child for
            // example. The window takes the focus itself only if no live window has it.
            std::lock_guard<std::mutex> lock(S().mu);
            focus = S().focus;
        }
        if (!IsWindow(focus)) SetFocus(hwnd);
    }
    return TRUE;
}

HWND GetActiveWindow() {
    std::lock_guard<std::mutex> lock(S().mu);
    return Find(S().active) ? S().active : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
    // Read first, because the next call replaces it.
    HWND old = GetActiveWindow();
    SetForegroundWindow(hwnd);
    return old;
}

// Returns the previous focus. Null clears the focus, and a dead handle changes nothing. The old
// window still holds the focus while it handles WM_KILLFOCUS; the new one already holds it when
// WM_SETFOCUS arrives.
HWND SetFocus(HWND hwnd) {
    HWND old;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        old = Find(S().focus) ? S().focus : nullptr;
        if (hwnd && !Find(hwnd)) return nullptr;
        if (hwnd == old) return old;
    }
    if (old) CallProc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    {
        std::lock_guard<std::mutex> lock(S().mu);
        // A handler of WM_KILLFOCUS may have moved the focus itself; the later call wins.
        HWND now = Find(S().focus) ? S().focus : nullptr;
        if (now != old) return old;
        S().focus = hwnd;
    }
    if (hwnd) CallProc(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    std::lock_guard<std::mutex> lock(S().mu);
    return Find(S().focus) ? S().focus : nullptr;
}

// Records no region and queues no paint message; the result merely says whether the window exists.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    return IsWindow(hwnd);
}

HWND SetCapture(HWND hwnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    HWND old = S().capture;
    S().capture = hwnd;
    return old;
}

BOOL ReleaseCapture() {
    std::lock_guard<std::mutex> lock(S().mu);
    S().capture = nullptr;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
    if (!pt) return FALSE;
    std::lock_guard<std::mutex> lock(S().mu);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    int x, y;
    // Uses the frame as last calculated. A window at 100,50 with margins 8 and 31 has its client
    // origin at 108,81, so screen point 110,90 becomes 2,9.
    ClientOrigin(*w, &x, &y);
    pt->x -= x;
    pt->y -= y;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
    if (!pt) return FALSE;
    std::lock_guard<std::mutex> lock(S().mu);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    int x, y;
    ClientOrigin(*w, &x, &y);
    pt->x += x;
    pt->y += y;
    return TRUE;
}

BOOL GetCursorPos(LPPOINT pt) {
    if (!pt) return FALSE;
    HWND hwnd;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        // The stored position is relative to the window under the mouse; before any window has
        // been recorded, the first top-level one stands in.
        hwnd = S().mouseWindow ? S().mouseWindow : FirstTopLevel();
        *pt = POINT{S().mouseX, S().mouseY};
    }
    // Called after the lock is left, since ClientToScreen takes it again.
    if (hwnd) ClientToScreen(hwnd, pt);
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    std::lock_guard<std::mutex> lock(S().mu);
    S().mouseX = x;
    S().mouseY = y;
    return TRUE;
}

// Icons, cursors and stock objects are never drawn through these handles: any non-null value does.
HICON LoadIconA(HINSTANCE, LPCSTR name) {
    return reinterpret_cast<HICON>(reinterpret_cast<uintptr_t>(name) ? 0x7001 : 0);
}
HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    return reinterpret_cast<HCURSOR>(reinterpret_cast<uintptr_t>(name) ? 0x7002 : 0);
}
HCURSOR SetCursor(HCURSOR cursor) {
    return cursor;
}
BOOL DestroyIcon(HICON) {
    return TRUE;
}
// Gives each index from 0 to 20 its own non-null value, 0x7100 plus the index; others get null.
HGDIOBJ GetStockObject(int object) {
    return object >= 0 && object <= 20 ? reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x7100 + object))
                                       : nullptr;
}

namespace plat {

// A full-screen device covers the display at its own size, as a display-mode change does; the
// window system's size changes are ignored until the device goes back to a window.
void SetWindowFullscreen(HWND hwnd, bool fullscreen, int width, int height) {
    // The old client size is taken before anything changes, for the comparison at the end. A
    // full-screen request without a positive width and height is treated as a return to the
    // window.
    std::lock_guard<std::mutex> lock(S().mu);
    Window* w = Find(hwnd);
    if (!w || (w->style & WS_CHILD)) return;
    int oldW, oldH, cw, ch;
    ClientSizeOf(*w, &oldW, &oldH);
    if (fullscreen && width > 0 && height > 0) {
        // Read before the flag is set, as DesktopRect would then return windowed, which is not
        // filled yet. On a second call with another device size it does return windowed, so the
        // original desktop rectangle is kept.
        const RECT desktop = DesktopRect(*w);
        w->fullscreen = true;
        w->fullscreenW = width;
        w->fullscreenH = height;
        Place(*w, desktop, false);
    } else {
        if (!w->fullscreen) return;
        const RECT desktop = w->windowed;
        // Cleared before Place, which would otherwise store the rectangle for later again and
        // leave the window covering the display.
        w->fullscreen = false;
        Place(*w, desktop, false);
    }
    DisplaySetFullscreen(*w, w->fullscreen);
    // Queued rather than sent: the device is in the middle of its reset.
    ClientSizeOf(*w, &cw, &ch);
    if (cw != oldW || ch != oldH) PostSizeNoticeLocked(hwnd);
}

} // namespace plat
