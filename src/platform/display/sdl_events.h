// The device side of the window layer: SDL2 events become Windows messages in the queue. Tests feed
// synthetic events here (with no display every event goes to the first top-level window).
#pragma once

#include "win32_types.h"

#include <cstdint>

union SDL_Event;

namespace plat {
void TranslateSdlEvent(const SDL_Event& event);
} // namespace plat

namespace plat::win {
// The window an SDL window id belongs to; null for none.
HWND WindowFromSdlId(uint32_t id);
} // namespace plat::win
