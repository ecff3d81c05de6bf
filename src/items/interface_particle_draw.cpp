// The interface particles of the inventory, the status window and the item windows, drawn as
// textured quads of the registered images.
#include "effects/master/crafting_effects.h"
#include "engine/draw_2d.h"
#include "engine/d3d_device.h"
#include "items/item_windows.h"

static_assert(sizeof(InterfaceParticle) == 108, "an interface particle is 108 bytes");

int DrawInterfaceParticle(const InterfaceParticle* particle) {
    if (!particle || !lpD3DDevice) return 0;
    const DWORD colour =
        static_cast<DWORD>(particle->alpha & 0xFF) << 24 | static_cast<DWORD>(particle->red & 0xFF) << 16 |
        static_cast<DWORD>(particle->green & 0xFF) << 8 | static_cast<DWORD>(particle->blue & 0xFF);
    // A colour below 256 would be read as a bare alpha: a transparent particle draws nothing.
    if (colour < 256) return 0;
    return DrawIndexedImage(particle->image, particle->x, particle->y, particle->width, particle->height,
                            colour, 0);
}
