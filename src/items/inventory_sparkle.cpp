// The inventory's small animations that are not items: the growing, fading ring that marks a
// place of the window, and the particle pictures the window loads for them.
#include "items/inventory_window.h"

#include "engine/draw_2d.h"
#include "engine/materials.h"

#include <algorithm>
#include <cstdio>

sRING_SPARKLE RingSparkles[RING_SPARKLES] = {};
int32_t InventoryParticleImages[INVENTORY_PARTICLE_IMAGES] = {};
int32_t InventoryRingImage = 0;

namespace {

// RING_GROWTH has to stay even: half of it is taken off x and y at each step, and an odd value
// would make the centre drift.
constexpr int RING_START_SIZE = 20, RING_GROWTH = 2, RING_FADE = 6, RING_OFFSET_X = 12;

// A failed registration is stored as 0, the value DrawRingSparkles skips.
int32_t Registered(const char* file) {
    const int image = RegisterImage(file, nullptr, 0, 0, 0, 1);
    return image > 0 ? image : 0;
}

} // namespace

int LoadInventoryParticleImages() {
    for (int i = 0; i < INVENTORY_PARTICLE_IMAGES; ++i) {
        char file[80];
        std::snprintf(file, sizeof file, "Image\\DovArada\\Effect\\Particle\\InvenPaticle%d.tga", i);
        InventoryParticleImages[i] = Registered(file);
    }
    InventoryRingImage = Registered("image\\Dovarada\\Effect\\InterEffect\\UC-hall.tga");
    return 1;
}

// Starts the same ring in every slot that is free, not just the first, and returns how many; 0
// means all were still running.
int SpawnRingSparkle(int x, int y, int alternate) {
    int started = 0;
    for (sRING_SPARKLE& ring : RingSparkles) {
        if (ring.alive) continue;
        ring = {};
        ring.alive = 1;
        ring.lifetime = RING_SPARKLE_LIFETIME;
        ring.image = alternate ? InventoryParticleImages[0] : InventoryRingImage;
        ring.x = x + RING_OFFSET_X;
        ring.y = y;
        ring.alpha = 255;
        ring.width = ring.height = RING_START_SIZE;
        ++started;
    }
    return started;
}

int StepRingSparkles() {
    for (sRING_SPARKLE& ring : RingSparkles) {
        if (!ring.alive) continue;
        // The count is raised before the test, so a ring takes exactly lifetime steps and its slot
        // is freed on the call after them.
        if (++ring.steps > ring.lifetime) {
            ring = {};
            continue;
        }
        // It grows about its centre while it fades.
        ring.width += RING_GROWTH;
        ring.height += RING_GROWTH;
        ring.x -= RING_GROWTH / 2;
        ring.y -= RING_GROWTH / 2;
        // From 255, 42 steps leave 3; the next would give -3, which the cast to DWORD in
        // DrawRingSparkles would turn into a huge alpha, so it stops at 0.
        ring.alpha = std::max(0, ring.alpha - RING_FADE);
    }
    return 1;
}

// shiftY moves only the drawing, and the stored place stays as it was.
int DrawRingSparkles(int shiftY) {
    for (const sRING_SPARKLE& ring : RingSparkles)
        if (ring.alive && ring.image)
            DrawIndexedImage(ring.image, ring.x, ring.y + shiftY, ring.width, ring.height,
                             static_cast<DWORD>(ring.alpha), 0);
    return 1;
}
