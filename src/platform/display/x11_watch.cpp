#include "display/x11_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <dlfcn.h>

namespace plat::win {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

// One watched window: its X window now (SDL makes a new one when a renderer needs another
// visual, and destroys the old one itself), and whether it was destroyed from outside.
struct Watched {
    std::atomic<SDL_Window*> sdl{nullptr};
    std::atomic<unsigned long> xid{0};
    std::atomic<bool> gone{false};
};

constexpr int kMaxWatched = 8;
Watched g_watched[kMaxWatched];
std::atomic<bool> g_destroyed{false};
std::atomic<bool> g_reported{false};
ErrorHandler g_previous = nullptr;

Watched* FindByXid(unsigned long id) {
    if (id == 0) return nullptr;
    for (Watched& w : g_watched)
        if (w.xid.load() == id) return &w;
    return nullptr;
}

// Errors about a watched window that is gone are expected, not failures: they are kept from
// Xlib's default handler (which would end the process). An error about a watched window that
// still stands is the first sign that it went. Every other error goes where it went before.
int OnXError(Display* display, XErrorEvent* error) {
    Watched* w = error ? FindByXid(error->resourceid) : nullptr;
    if (w && (w->gone.load() || error->error_code == BadWindow || error->error_code == BadDrawable)) {
        w->gone = true;
        g_destroyed = true;
        return 0;
    }
    return g_previous ? g_previous(display, error) : 0;
}

unsigned long XidOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

} // namespace

void WatchForeignDestroy(SDL_Window* window) {
    const unsigned long xid = XidOf(window);
    if (!xid) return;
    Watched* slot = nullptr;
    for (Watched& w : g_watched)
        if (w.sdl.load() == window && !w.gone.load()) slot = &w;
    for (Watched& w : g_watched) {
        if (slot) break;
        SDL_Window* empty = nullptr;
        if (w.sdl.compare_exchange_strong(empty, window)) slot = &w;
    }
    if (!slot) return;
    slot->xid = xid;
    static const bool installed = [] {
        // The library SDL loaded for itself (privately): its handler setter, not a second copy.
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        auto set =
            x11 ? reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(x11, "XSetErrorHandler")) : nullptr;
        if (set) g_previous = set(OnXError);
        if (x11) dlclose(x11);
        return set != nullptr;
    }();
    (void)installed;
}

void ForgetWatchedWindow(SDL_Window* window) {
    for (Watched& w : g_watched)
        if (w.sdl.load() == window && !w.gone.load()) {
            // Its own destruction is not news; a window already gone keeps its entry so that the
            // errors of destroying it once more stay quiet.
            w.xid = 0;
            w.sdl = nullptr;
        }
}

void NoteWindowSystemEvent(const SDL_SysWMmsg* message) {
    if (!message || message->subsystem != SDL_SYSWM_X11 || message->msg.x11.event.type != DestroyNotify)
        return;
    // Only the window as it is now: SDL destroys an X window itself when it makes a new one.
    Watched* w = FindByXid(message->msg.x11.event.xdestroywindow.window);
    if (w && XidOf(w->sdl.load()) == w->xid.load()) {
        w->gone = true;
        g_destroyed = true;
    }
}

bool TakeForeignDestroy() {
    return g_destroyed.load() && !g_reported.exchange(true);
}

bool ForeignDestroyed() {
    return g_destroyed.load();
}

#else

void WatchForeignDestroy(SDL_Window*) {}
void ForgetWatchedWindow(SDL_Window*) {}
void NoteWindowSystemEvent(const SDL_SysWMmsg*) {}
bool TakeForeignDestroy() {
    return false;
}
bool ForeignDestroyed() {
    return false;
}

#endif

} // namespace plat::win
