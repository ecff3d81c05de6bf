// How a presented frame reaches the screen. The Direct3D stand-in presents through the function
// set here; the window layer sets one when it has a real window. Without one, frames stay in
// memory (headless), where tests read them back.
#pragma once

#include "win32_types.h"

namespace plat {
// pixels: A8R8G8B8 rows, top row first; pitch in pixels.
using PresentFn = void (*)(HWND window, const uint32_t* pixels, int width, int height, int pitch);
void SetPresentFn(PresentFn fn);
PresentFn GetPresentFn();
} // namespace plat
