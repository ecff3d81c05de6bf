#include "items/item_windows.h"

// PLACEHOLDER: waits for the item-use actions, which draw the item windows' particle pools as
// textured quads; no particle is drawn.
int DrawInterfaceParticle(const InterfaceParticle*) {
    return 0;
}
