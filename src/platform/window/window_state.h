// The state behind the window layer: windows, classes, the queue, timers and input state, all
// under one lock. Window procedures are never called while the lock is held.
#pragma once

#include "win32.h"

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
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureW = 0, textureH = 0;
    bool sizeSent = false;
    std::unique_ptr<EditState> edit;
};

struct ClassInfo {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
};

struct SentMessage {
    DWORD sender; // thread id of the waiting sender
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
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
    std::deque<MSG> posted;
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
    // Input state kept by the device translation.
    BYTE keys[256] = {};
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
// Posts with the lock held.
void PostLocked(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The built-in EDIT window procedure.
LRESULT CALLBACK EditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Key-state bookkeeping of the device translation (lock held).
void SetKeyDown(int vk, bool down);
WPARAM MouseKeyFlags();
// SDL side: display, window creation and event pumping (GUI thread only).
bool SdlVideoReady();
void SdlCreateWindow(Window& w);
void SdlDestroyWindow(Window& w);
void SdlApplyStyle(Window& w);
void SdlApplyRect(Window& w);
void SdlShow(Window& w, int show);
void SdlSetTitle(Window& w);
void SdlPumpEvents();
HWND WindowFromSdlId(uint32_t id);

} // namespace plat::win
