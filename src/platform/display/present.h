// How a presented frame reaches the screen. The Direct3D stand-in presents through the function
// set here; the window layer sets one when it has a real window. Without one, frames stay in
// memory (headless), where tests read them back.
//
// Each window also has a shown image: the last frame presented to it, with whatever GDI drew
// into it since (the start-up splash, the loading lamp). GDI draws there and the image goes to
// the screen at once on the main thread, or from the main thread's next message pump.
#pragma once

#include "win32_types.h"

#include <vector>

namespace plat {
// pixels: A8R8G8B8 rows, top row first; pitch in pixels.
using PresentFn = void (*)(HWND window, const uint32_t* pixels, int width, int height, int pitch);
void SetPresentFn(PresentFn fn);
PresentFn GetPresentFn();

// The screen's refresh period in milliseconds, which a device asked for a presentation interval
// paces its presents to; 0 (the default, and headless) paces nothing. The window layer sets it
// from the display's mode when it makes a real window.
void SetRefreshPeriodMs(double ms);
double RefreshPeriodMs();

// Paces one present to the refresh period: returns at the earliest one period after the previous
// paced present (a present that came later starts the count again from itself). Nothing is waited
// for without a period or while the platform clock is driven by hand.
class RefreshPacer {
  public:
    void Wait();

  private:
    double nextDue_ = 0; // steady-clock milliseconds
};

// A frame presented to window: becomes its shown image and goes to the present function.
void PresentFrame(HWND window, const uint32_t* pixels, int width, int height, int pitch);
// The same from a thread that may not show it (the rasterizer's, finishing a frame the game
// presented): it becomes the shown image at once and goes to the present function with the
// changed images (PresentChangedShownImages).
void PresentFrameLater(HWND window, const uint32_t* pixels, int width, int height, int pitch);
// Copies a block of pixels into the shown image at (x, y), clipped to it. A window that has shown
// nothing yet starts from a black image of its client size. False when there is nothing to draw
// into (no such window, empty block).
bool BlitToShownImage(HWND window, int x, int y, const uint32_t* pixels, int width, int height, int pitch);
// Shows the images GDI changed since they were last shown; the window layer calls it from the
// main thread's message pump.
void PresentChangedShownImages();
// The same for one window's image (a frame presented later, from the thread that presented it).
void PresentChangedShownImage(HWND window);
// Drops a window's shown image (the window layer calls it when the window is destroyed).
void ForgetShownImage(HWND window);
// A copy of the shown image (tests, screen capture). False when the window has none.
bool ReadShownImage(HWND window, std::vector<uint32_t>* pixels, int* width, int* height);
} // namespace plat
