// The state behind the window layer: windows, classes, the queue, timers and input state, all
// under one lock. Window procedures are never called while the lock is held.
#pragma once

#include "win32.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace plat::win {

constexpr int kMaxWindows = 256;

// The text model of an EDIT control: bytes of UTF-8, a selection from anchor to caret.
struct EditState {
    std::string text;
    int anchor = 0;
    int caret = 0;
    int limit = 32767;
    std::string pending; // bytes of a UTF-8 sequence still arriving one WM_CHAR at a time
};

struct Window {
    bool used = false;
    uint16_t gen = 0;
    std::string className;
    UINT classStyle = 0;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    int id = 0;
    HINSTANCE instance = nullptr;
    int x = 0, y = 0; // outer rectangle: screen position (child: parent client position)
    int width = 0, height = 0;
    std::string text;
    LONG_PTR userData = 0;
    std::thread::id owner;
    SDL_Window* sdl = nullptr;
    uint32_t sdlId = 0;
    bool framebufferMade = false; // the window's surface was asked for (see PresentToWindow)
    bool sizeSent = false;
    // The frame as last calculated. A style change alone leaves it, and so the client area, as it
    // was until the frame is recalculated (SWP_FRAMECHANGED or a change of size), as on Windows.
    int frameL = 0, frameT = 0, frameR = 0, frameB = 0;
    // Show states: the outer rectangle a maximised or minimised window goes back to, and whether a
    // minimised window was maximised before.
    RECT normal{};
    bool minimizedFromMax = false;
    // A full-screen device owns the display: the window covers it at the device's size, and the
    // window system's own size changes do not apply meanwhile.
    bool fullscreen = false;
    int fullscreenW = 0, fullscreenH = 0;
    RECT windowed{}; // meanwhile, the outer rectangle it takes back afterwards
    std::unique_ptr<EditState> edit;
};

struct ClassInfo {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
};

struct SentMessage {
    DWORD sender; // thread id of the waiting sender; 0 for a notice, which nobody waits for
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    // 1 once answered. A sender that owns no window waits for it off the lock, so it never
    // contends for the lock with the thread that answered it.
    std::atomic<int> done{0};
    // Set by a sender that gave up while the window's thread was running the job, and for a
    // notice from the start: the job is then the runner's to delete when it completes.
    bool abandoned = false;
    // Lock held. Marks the job answered, its sender to be woken (WakeSender) after the lock is
    // left; false when the sender gave up (the job is deleted).
    bool Answer();
    // Answer and wake at once. Lock held; the job may be gone after it.
    void Complete();
};

// A queued message. Device input (keys and mouse buttons from the window system or InjectInput)
// moves the key state that GetKeyState reads when it is taken from the queue; messages posted by
// code do not.
struct QueuedMessage {
    MSG msg;
    bool input = false;
    // A WM_SIZE the layer queued for a change the window system or a full-screen device made: it
    // carries the window's state as it is when taken, so it never reports a size the window has
    // left since.
    bool sizeNotice = false;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    DWORD due;
    TIMERPROC proc;
};

struct State {
    std::mutex mu;
    std::condition_variable cv; // queue changes and completed sends
    Window windows[kMaxWindows];
    std::vector<ClassInfo> classes;
    std::deque<QueuedMessage> posted;
    std::deque<SentMessage*> sent;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 1;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND foreground = nullptr;
    HWND capture = nullptr;
    int cursorCount = 0;
    // Key state: liveKeys follows the device as its events arrive (GetAsyncKeyState, the flags of
    // mouse messages); takenKeys follows the input messages as they are taken from the queue
    // (GetKeyState, GetKeyboardState, TranslateMessage), so a handler sees the keys as they were
    // when its message happened, whatever arrived after it.
    BYTE liveKeys[256] = {};
    BYTE takenKeys[256] = {};
    int mouseX = 0, mouseY = 0; // client coordinates of the window under the mouse
    HWND mouseWindow = nullptr;
    // Double clicks: the last press that could start one.
    bool lastClickValid = false;
    UINT lastClickButton = 0;
    DWORD lastClickTime = 0;
    int lastClickX = 0, lastClickY = 0;
    HWND lastClickWindow = nullptr;
    // IME composition.
    bool composing = false;
    std::string compositionText;
    std::string resultText;
};

State& S();

// Window lookup; the lock must be held. Null for a stale or foreign handle.
Window* Find(HWND hwnd);
HWND HandleOf(int slot);
// The top-level window that receives keyboard input: focus, then active, then the first one.
HWND KeyboardTarget();
HWND FirstTopLevel();
// The outer-frame margins that a style adds around the client area.
void FrameMargins(DWORD style, DWORD exStyle, int* left, int* top, int* right, int* bottom);
// Window geometry (lock held): the frame recalculated from the style, the client size and the
// client's screen position by the frame as last calculated.
void RecalcFrame(Window& w);
void ClientSizeOf(const Window& w, int* cw, int* ch);
void ClientOrigin(const Window& w, int* x, int* y);
// What the window system (the user through the window manager) does to a top-level window. With
// moveRect the layer also sizes the window as a window manager would (no display to do it);
// otherwise sizes come with their own Resized change. Posts the WM_SIZE that follows. Lock held.
enum class SystemChange { Resized, Maximized, Minimized, Restored };
void ApplySystemChange(HWND hwnd, Window& w, SystemChange change, int cw, int ch, bool moveRect);
// Posts with the lock held; the input form marks device input (see QueuedMessage).
void PostLocked(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostInputLocked(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// An auto-repeated key-down that finds the key's down message still waiting at the end of the
// queue joins it (its repeat count grows) instead of queueing behind it, as on Windows: a program
// slower than the key repeat never builds up a backlog. False when there is none to join.
bool MergeKeyRepeatLocked(HWND hwnd, UINT message, WPARAM key);
// Queues the WM_SIZE that tells a window its new state, in place of one still waiting; a size
// sent at once drops the one waiting (DropSizeNotice).
void PostSizeNoticeLocked(HWND hwnd);
void DropSizeNoticeLocked(HWND hwnd);
// The WM_SIZE parameters of the window's state now (lock held).
void SizeParams(const Window& w, WPARAM* type, LPARAM* size);
// The built-in EDIT window procedure.
LRESULT CALLBACK EditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Key-state bookkeeping (lock held). A press sets the high bit and flips the toggle bit.
void SetKeyDown(BYTE* table, int vk, bool down);
// The key or button a keyboard or mouse-button message presses or releases; false for others.
bool KeyEffect(UINT message, WPARAM wParam, int* vk, bool* down);
// Applies what a queued input message does to the taken-key state (when it is taken or dropped).
void TakeKeyEffect(const QueuedMessage& m);
WPARAM MouseKeyFlags();
// The real window behind each top-level window, set by the display layer (display/) of a program
// that shows one. A program without it (the server) or a process without a display keeps its
// windows in the layer's records only: nothing is shown and the pump fetches no device events.
// GUI thread only, as the calls that lead to them.
struct DisplayBackend {
    bool (*ready)(); // a display exists and is open
    void (*createWindow)(Window& w);
    void (*destroyWindow)(Window& w);
    void (*forgetWindow)(HWND hwnd); // a window being destroyed, before the lock is taken
    void (*applyStyle)(Window& w);
    void (*applyRect)(Window& w);
    void (*show)(Window& w, int show);
    void (*setFullscreen)(Window& w, bool fullscreen);
    void (*setTitle)(Window& w);
    void (*pumpEvents)();
    bool (*workArea)(RECT* area); // the display's usable area
    bool (*desktopSize)(int* width, int* height);
    void (*showCursor)(bool shown);
    void (*messageBox)(HWND owner, const char* text, const char* caption, UINT type);
};
void SetDisplayBackend(const DisplayBackend* backend);
const DisplayBackend* CurrentDisplayBackend();
// The layer's calls into the display; each does nothing (or answers as headless) while none is set.
bool DisplayReady();
void DisplayCreateWindow(Window& w);
void DisplayDestroyWindow(Window& w);
void DisplayForgetWindow(HWND hwnd);
void DisplayApplyStyle(Window& w);
void DisplayApplyRect(Window& w);
void DisplayShow(Window& w, int show);
void DisplaySetFullscreen(Window& w, bool fullscreen);
void DisplaySetTitle(Window& w);
void DisplayPumpEvents();
// The screen area a maximised window covers: the display's usable area (1920 x 1080 headless).
RECT ScreenWorkArea();

} // namespace plat::win
