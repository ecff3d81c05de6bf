// The real window behind a top-level window when a display exists: an SDL2 window that shows the
// presented frames, plus the system metrics, cursor and message boxes that depend on the display.
#include "display/present.h"
#include "display/sdl_events.h"
#include "window/window_state.h"
#include "display/x11_watch.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat::win {
namespace {

std::thread::id g_sdlThread;

// The desktop's clipboard behind the layer's CF_TEXT clipboard (UTF-8 both ways).
char* ClipboardGet() {
    if (std::this_thread::get_id() != g_sdlThread || !SDL_HasClipboardText()) return nullptr;
    char* text = SDL_GetClipboardText();
    if (!text) return nullptr;
    char* copy = strdup(text); // the layer frees it with free()
    SDL_free(text);
    return copy;
}

void ClipboardSet(const char* utf8) {
    if (std::this_thread::get_id() == g_sdlThread) SDL_SetClipboardText(utf8 ? utf8 : "");
}

bool DecideDisplay() {
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (driver && strcmp(driver, "dummy") == 0) return false;
    const char* x = getenv("DISPLAY");
    const char* wl = getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wl || !*wl)) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "window: no display (%s); running without a window\n", SDL_GetError());
        return false;
    }
    // On X the window's surface is shared memory handed to the server, unless asked otherwise
    // (SDL_FRAMEBUFFER_ACCELERATION in the environment): SDL would otherwise back it with an
    // OpenGL texture, which where OpenGL is drawn by the processor (a machine or a virtual display
    // without a graphics card) draws every frame a second time on the processors the game's own
    // rasterizer needs. Other video drivers keep SDL's choice (Wayland has no shared-memory path).
    const char* video = SDL_GetCurrentVideoDriver();
    if (video && strcmp(video, "x11") == 0 && !getenv("SDL_FRAMEBUFFER_ACCELERATION"))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    g_sdlThread = std::this_thread::get_id();
    plat::SetClipboardBackend(ClipboardGet, ClipboardSet);
    SDL_StartTextInput(); // characters always arrive as text; the IME only switches composition
    return true;
}

void ClientRect(const Window& w, int* x, int* y, int* cw, int* ch) {
    ClientOrigin(w, x, y);
    ClientSizeOf(w, cw, ch);
    if (*cw < 1) *cw = 1;
    if (*ch < 1) *ch = 1;
}

// Shows one A8R8G8B8 frame in the window, scaled to its client area. Main thread only: a frame
// from another thread (the loading lamp) is left for the next present of the main thread.
// The frame goes to the window's own surface (see DecideDisplay), not through a renderer of its
// own: the frame is made whole by the processor and only needs handing over.
void PresentToWindow(HWND hwnd, const uint32_t* pixels, int width, int height, int pitch) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return;
    std::lock_guard<std::mutex> lock(S().mu);
    if (std::this_thread::get_id() != g_sdlThread || ForeignDestroyed()) return;
    Window* w = Find(hwnd);
    if (!w || !w->sdl) {
        HWND top = FirstTopLevel();
        w = top ? Find(top) : nullptr;
        if (!w || !w->sdl) return;
    }
    // Lets the display finish mapping a window just shown, so a picture presented before the
    // first message pump (the start-up splash) is not lost; the events stay queued.
    SDL_PumpEvents();
    SDL_Surface* surface = SDL_GetWindowSurface(w->sdl);
    if (!w->framebufferMade) {
        w->framebufferMade = true;
        WatchForeignDestroy(w->sdl); // a texture-backed surface may have come with a new X window
    }
    if (!surface) return;
    const SDL_PixelFormat& f = *surface->format;
    // The usual case, a frame of the window's size on a 32-bit surface without alpha, is copied
    // row by row (the frame's alpha byte lands where the surface keeps none).
    if (surface->w == width && surface->h == height && f.BytesPerPixel == 4 && f.Rmask == 0x00FF0000u &&
        f.Gmask == 0x0000FF00u && f.Bmask == 0x000000FFu && f.Amask == 0 && !SDL_MUSTLOCK(surface)) {
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch),
                        pixels + size_t(y) * size_t(pitch), size_t(width) * 4);
    } else {
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height,
                                                                32, pitch * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!frame) return;
        SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(frame, nullptr, surface, nullptr);
        SDL_FreeSurface(frame);
    }
    SDL_UpdateWindowSurface(w->sdl);
}

bool SdlVideoReady() {
    static const bool ready = DecideDisplay();
    return ready;
}

void SdlCreateWindow(Window& w) {
    int x, y, cw, ch;
    ClientRect(w, &x, &y, &cw, &ch);
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (w.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    if ((w.style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
    w.sdl = SDL_CreateWindow(w.text.c_str(), x, y, cw, ch, flags);
    if (!w.sdl) {
        fprintf(stderr, "window: SDL_CreateWindow failed: %s\n", SDL_GetError());
        return;
    }
    w.sdlId = SDL_GetWindowID(w.sdl);
    WatchForeignDestroy(w.sdl);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    plat::SetPresentFn(PresentToWindow);
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(w.sdl);
    const bool known =
        SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0;
    plat::SetRefreshPeriodMs(1000.0 / (known ? mode.refresh_rate : 60));
}

void SdlDestroyWindow(Window& w) {
    if (w.sdl) ForgetWatchedWindow(w.sdl);
    if (w.sdl) SDL_DestroyWindow(w.sdl); // its surface goes with it
    w.framebufferMade = false;
    w.sdl = nullptr;
    w.sdlId = 0;
}

void SdlApplyRect(Window& w);

void SdlApplyStyle(Window& w) {
    if (!w.sdl) return;
    SDL_SetWindowBordered(w.sdl, (w.style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(w.sdl, (w.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    // A style without the maximised or minimised state takes the window out of it, as the style
    // word is the state on Windows; its rectangle stays the one the layer holds.
    const Uint32 flags = SDL_GetWindowFlags(w.sdl);
    if (((flags & SDL_WINDOW_MAXIMIZED) && !(w.style & WS_MAXIMIZE)) ||
        ((flags & SDL_WINDOW_MINIMIZED) && !(w.style & WS_MINIMIZE))) {
        SDL_RestoreWindow(w.sdl);
        SdlApplyRect(w);
    }
}

void SdlApplyRect(Window& w) {
    if (!w.sdl || w.fullscreen) return; // a full-screen window covers the display
    int x, y, cw, ch;
    ClientRect(w, &x, &y, &cw, &ch);
    SDL_SetWindowPosition(w.sdl, x, y);
    SDL_SetWindowSize(w.sdl, cw, ch);
}

// The layer has already given the window its new state and rectangle; the real window follows.
// Window managers refuse to maximise a window that cannot be resized: such a window is placed
// on the screen area instead.
void SdlShow(Window& w, int show) {
    if (!w.sdl) return;
    switch (show) {
    case SW_HIDE:
        SDL_HideWindow(w.sdl);
        break;
    case SW_MAXIMIZE:
        SDL_ShowWindow(w.sdl);
        if (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_RESIZABLE)
            SDL_MaximizeWindow(w.sdl);
        else
            SdlApplyRect(w);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        SDL_MinimizeWindow(w.sdl);
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        SDL_ShowWindow(w.sdl);
        if (SDL_GetWindowFlags(w.sdl) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
            SDL_RestoreWindow(w.sdl);
        if (!(w.style & WS_MAXIMIZE)) SdlApplyRect(w);
        SDL_RaiseWindow(w.sdl);
        break;
    default:
        SDL_ShowWindow(w.sdl);
        SDL_RaiseWindow(w.sdl);
        break;
    }
}

// Full screen on the desktop's own mode; the presented frames are scaled to it.
void SdlSetFullscreen(Window& w, bool fullscreen) {
    if (!w.sdl || std::this_thread::get_id() != g_sdlThread) return;
    SDL_SetWindowFullscreen(w.sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullscreen) {
        SdlApplyStyle(w);
        SdlApplyRect(w);
    }
}

bool SdlWorkArea(RECT* area) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
    *area = RECT{r.x, r.y, r.x + r.w, r.y + r.h};
    return true;
}

bool SdlDesktopSize(int* width, int* height) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

// The cursor is shown or hidden on the thread that owns the display only.
void SdlShowCursor(bool shown) {
    if (std::this_thread::get_id() == g_sdlThread) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void SdlMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0) == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & 0xF0) == MB_ICONEXCLAMATION)
        flags = SDL_MESSAGEBOX_WARNING;
    SDL_Window* parent = nullptr;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        if (Window* w = Find(owner)) parent = w->sdl;
    }
    SDL_ShowSimpleMessageBox(flags, caption, text, parent);
}

void SdlSetTitle(Window& w) {
    if (w.sdl) SDL_SetWindowTitle(w.sdl, w.text.c_str());
}

void SdlPumpEvents() {
    if (std::this_thread::get_id() != g_sdlThread) return;
    plat::PresentChangedShownImages(); // what GDI drew from other threads (the loading lamp)
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_SYSWMEVENT)
            NoteWindowSystemEvent(e.syswm.msg);
        else
            plat::TranslateSdlEvent(e);
    }
    // A window destroyed from outside is closed as the user would close it: the game goes
    // through its own shutdown.
    if (TakeForeignDestroy()) {
        fprintf(stderr, "window: the game window was destroyed from outside; closing\n");
        std::lock_guard<std::mutex> lock(S().mu);
        if (HWND top = FirstTopLevel()) PostLocked(top, WM_CLOSE, plat::CLOSE_FROM_SYSTEM, 0);
    }
}

const DisplayBackend SdlDisplay = {
    SdlVideoReady, SdlCreateWindow,  SdlDestroyWindow, plat::ForgetShownImage, SdlApplyStyle, SdlApplyRect,
    SdlShow,       SdlSetFullscreen, SdlSetTitle,      SdlPumpEvents,          SdlWorkArea,   SdlDesktopSize,
    SdlShowCursor, SdlMessageBox,
};

// Every program that links the display shows its windows through it.
struct SdlDisplayRegistrar {
    SdlDisplayRegistrar() { SetDisplayBackend(&SdlDisplay); }
} TheSdlDisplayRegistrar;

} // namespace

HWND WindowFromSdlId(uint32_t id) {
    if (!id) return nullptr;
    for (int i = 0; i < kMaxWindows; ++i)
        if (S().windows[i].used && S().windows[i].sdlId == id) return HandleOf(i);
    return nullptr;
}

} // namespace plat::win
