// Projectiles from an attacker to its target, each in a group of its own: a tracker carrying a
// particle system, or a moving shot with its particle scripts.
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_particle_systems.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/effect_tracker.h"

namespace {

// The particle textures of the manager by their place in its list.
enum : int { TEXTURE_NONE = -1, TEXTURE_BUBBLE = 1, TEXTURE_RED = 2, TEXTURE_BLUE = 3, TEXTURE_DARK = 7 };

struct TrackerShot {
    int code;
    int texture;
    int systemCode; // 0: the shot's own code
};
const TrackerShot TrackerShots[] = {
    {29002, TEXTURE_BUBBLE, 0}, {29010, TEXTURE_BUBBLE, 29010}, {29016, TEXTURE_BUBBLE, 29010},
    {29012, TEXTURE_NONE, 0},   {35100, TEXTURE_RED, 0},        {35101, TEXTURE_RED, 0},
    {35202, TEXTURE_RED, 0},    {35203, TEXTURE_RED, 0},        {60730, TEXTURE_RED, 0},
    {35102, TEXTURE_DARK, 0},   {35300, TEXTURE_BLUE, 0},       {35301, TEXTURE_BLUE, 0},
    {60601, TEXTURE_BUBBLE, 0}, {60602, TEXTURE_BUBBLE, 0},
};

int TrackerShotEffect(const TrackerShot& s, int x1, int y1, int z1, int x2, int y2, int z2) {
    using namespace effect_recipes;
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    auto* system = new HoParticleSystem();
    const int texture = s.texture == TEXTURE_NONE ? 0 : EffectObjects.particleTextures[s.texture];
    system->StartByCode(x1, y1, z1, texture, s.systemCode ? s.systemCode : s.code);
    auto* tracker = new HoEffectTracker();
    tracker->Start(x1, y1, z1, x2, y2, z2, s.code, system, 1);
    if (!AddToGroup(*g, tracker, 0)) {
        delete system;
        return 0;
    }
    return AddToGroup(*g, system, 0) ? 1 : 0;
}

int MovingShot(int x1, int y1, int z1, int x2, int y2, int z2, int code) {
    using namespace effect_recipes;
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    auto* shot = new HoNewEffectMove();
    shot->StartShot(x1, y1, z1, x2, y2, z2, code);
    return AddToGroup(*g, shot, 0) ? 1 : 0;
}

} // namespace

int EffectObjectManager::CreateShotEffect(int x1, int y1, int z1, int x2, int y2, int z2, int code) {
    for (const TrackerShot& s : TrackerShots)
        if (s.code == code) return TrackerShotEffect(s, x1, y1, z1, x2, y2, z2);
    switch (code) {
    case 60710:
    case 70000:
    case 70001:
    case 70002:
        return MovingShot(x1, y1, z1, x2, y2 - 1000, z2, code);
    default:
        // PLACEHOLDER: the model shots (35000, 35630, 35631, 60720) wait for the flying models;
        // nothing is shown for them.
        return 1;
    }
}
