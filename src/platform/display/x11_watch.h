// A game window destroyed from outside (another X client, a window manager gone wrong): X then
// answers every later request on it with an error, and Xlib's default handler ends the process
// with status 1. The watch keeps those errors, so the game can close through its own shutdown.
// Kept apart from the other window code because Xlib's macros (None, Bool, Status) would clash.
#pragma once

struct SDL_Window;
struct SDL_SysWMmsg;

namespace plat::win {
// Watches this window (X11 only; nothing on other video drivers). Called again after SDL may have
// made a new X window for it (a renderer that needs another visual).
void WatchForeignDestroy(SDL_Window* window);
// Before the game destroys the window itself.
void ForgetWatchedWindow(SDL_Window* window);
// Looks at one raw window-system event (SDL_SYSWMEVENT) for the destruction of a watched window.
void NoteWindowSystemEvent(const SDL_SysWMmsg* message);
// True once, at the first call after a watched window was found destroyed from outside.
bool TakeForeignDestroy();
// True from then on: nothing more is drawn into it.
bool ForeignDestroyed();
} // namespace plat::win
