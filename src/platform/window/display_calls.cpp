// The window layer's calls to the real window behind it, through the display set by the display
// layer (display/); without one (the server, or no display found) they answer as headless. Also
// the calls the game makes that depend on the display: system metrics, the cursor, message boxes.
#include "window/window_state.h"

#include <atomic>
#include <cstdio>

namespace plat::win {
namespace {

std::atomic<const DisplayBackend*> TheDisplay{nullptr};

constexpr int HEADLESS_SCREEN_WIDTH = 1920;
constexpr int HEADLESS_SCREEN_HEIGHT = 1080;

} // namespace

void SetDisplayBackend(const DisplayBackend* backend) {
    TheDisplay.store(backend);
}

const DisplayBackend* CurrentDisplayBackend() {
    return TheDisplay.load();
}

bool DisplayReady() {
    const DisplayBackend* d = TheDisplay.load();
    return d && d->ready();
}

void DisplayCreateWindow(Window& w) {
    if (const DisplayBackend* d = TheDisplay.load()) d->createWindow(w);
}

void DisplayDestroyWindow(Window& w) {
    if (const DisplayBackend* d = TheDisplay.load()) d->destroyWindow(w);
}

void DisplayForgetWindow(HWND hwnd) {
    if (const DisplayBackend* d = TheDisplay.load()) d->forgetWindow(hwnd);
}

void DisplayApplyStyle(Window& w) {
    if (const DisplayBackend* d = TheDisplay.load()) d->applyStyle(w);
}

void DisplayApplyRect(Window& w) {
    if (const DisplayBackend* d = TheDisplay.load()) d->applyRect(w);
}

void DisplayShow(Window& w, int show) {
    if (const DisplayBackend* d = TheDisplay.load()) d->show(w, show);
}

void DisplaySetFullscreen(Window& w, bool fullscreen) {
    if (const DisplayBackend* d = TheDisplay.load()) d->setFullscreen(w, fullscreen);
}

void DisplaySetTitle(Window& w) {
    if (const DisplayBackend* d = TheDisplay.load()) d->setTitle(w);
}

void DisplayPumpEvents() {
    if (const DisplayBackend* d = TheDisplay.load()) d->pumpEvents();
}

RECT ScreenWorkArea() {
    RECT area;
    const DisplayBackend* d = TheDisplay.load();
    if (d && d->ready() && d->workArea(&area)) return area;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

} // namespace plat::win

using namespace plat::win;

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN: {
        int w = HEADLESS_SCREEN_WIDTH, h = HEADLESS_SCREEN_HEIGHT;
        const DisplayBackend* d = TheDisplay.load();
        int dw = 0, dh = 0;
        if (d && d->ready() && d->desktopSize(&dw, &dh)) {
            w = dw;
            h = dh;
        }
        return (index == SM_CXSCREEN || index == SM_CXFULLSCREEN) ? w : h;
    }
    default:
        return 0;
    }
}

int ShowCursor(BOOL show) {
    int count;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        S().cursorCount += show ? 1 : -1;
        count = S().cursorCount;
        const DisplayBackend* d = TheDisplay.load();
        if (d && d->ready()) d->showCursor(count >= 0);
    }
    return count;
}

// The text always goes to the error output too: a message box is how the game reports what
// stops it, and a program without a display has no other place to show it.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    const DisplayBackend* d = TheDisplay.load();
    if (d && d->ready()) d->messageBox(owner, text ? text : "", caption ? caption : "", type);
    return IDOK;
}

namespace plat {

bool WindowHasDisplay() {
    return DisplayReady();
}

} // namespace plat
