// The device side of the window layer: SDL2 events become Windows messages in the queue. Tests feed
// synthetic events here (with no display every event goes to the first top-level window).
#pragma once

union SDL_Event;

namespace plat {
void TranslateSdlEvent(const SDL_Event& event);
} // namespace plat
