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
    // The colour goes to the quad as it stands: the indexed-image helper would take a value below
    // 256 for a bare alpha over white, which a faded-out blue particle is not.
    int x = particle->x, y = particle->y;
    ApplyDrawOffset(&x, &y);
    DrawIndexedImagePartColor(particle->image, float(x), float(y), float(particle->width),
                              float(particle->height), 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, colour);
    return 1;
}
