// Projectiles from an attacker to its target, each in a group of its own: a tracker carrying a
// particle system, a moving shot with its particle scripts or its model, or a model flying to its
// target.
#include "effects/objects/char_effects.h"
#include "effects/objects/effect_model_shot.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_particle_systems.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/effect_tracker.h"
#include "engine/stage.h"
#include "world/world_services.h"

#include <algorithm>

namespace {

// The particle textures of the manager by their place in its list.
enum : int { TEXTURE_NONE = -1, TEXTURE_BUBBLE = 1, TEXTURE_RED = 2, TEXTURE_BLUE = 3, TEXTURE_DARK = 7 };

struct TrackerShot {
    int code;
    int texture;
    int systemCode; // 0: the shot's own code
};
// A row with its own system code borrows another shot's particles: 29016 starts system 29010,
// while its tracker still receives 29016. Codes found here do not reach the switch in
// CreateShotEffect.
const TrackerShot TrackerShots[] = {
    {29002, TEXTURE_BUBBLE, 0}, {29010, TEXTURE_BUBBLE, 29010}, {29016, TEXTURE_BUBBLE, 29010},
    {29012, TEXTURE_NONE, 0},   {35100, TEXTURE_RED, 0},        {35101, TEXTURE_RED, 0},
    {35202, TEXTURE_RED, 0},    {35203, TEXTURE_RED, 0},        {60730, TEXTURE_RED, 0},
    {35102, TEXTURE_DARK, 0},   {35300, TEXTURE_BLUE, 0},       {35301, TEXTURE_BLUE, 0},
    {60601, TEXTURE_BUBBLE, 0}, {60602, TEXTURE_BUBBLE, 0},
};

// Builds the particle system first because the tracker is started with a pointer to it, then puts
// both in one group without delay. The result is 0 when no group is free or an object is refused.
int TrackerShotEffect(const TrackerShot& s, int x1, int y1, int z1, int x2, int y2, int z2) {
    using namespace effect_recipes;
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    auto* system = new HoParticleSystem();
    // TEXTURE_NONE is -1 and must not be used as an index, so it becomes texture 0.
    const int texture = s.texture == TEXTURE_NONE ? 0 : EffectObjects.particleTextures[s.texture];
    system->StartByCode(x1, y1, z1, texture, s.systemCode ? s.systemCode : s.code);
    auto* tracker = new HoEffectTracker();
    tracker->Start(x1, y1, z1, x2, y2, z2, s.code, system, 1);
    if (!AddToGroup(*g, tracker, 0)) {
        // The system is not in the group yet, so it has to be freed here; the tracker was already
        // handed to AddToGroup.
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

// A moving shot with a model of the effect models (null: the missile), or linked to the bone of
// its playing model.
int ModelMove(int x1, int y1, int z1, int x2, int y2, int z2, const char* dataFile, int code, bool linked) {
    using namespace effect_recipes;
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    // A null file selects the missile model. A named file without a loaded model is noted, and the
    // shot still starts, with a null model.
    smMODEL* model = EffectObjects.missileModel;
    if (dataFile) {
        const int slot = FindEffectModelSlot(dataFile);
        model = slot >= 0 ? EffectObjects.models[slot] : nullptr;
        if (!model) NoteMissingAnimation(dataFile);
    }
    auto* shot = new HoNewEffectMove();
    if (linked)
        shot->StartLinked(x1, y1, z1, x2, y2, z2, model, code);
    else
        shot->StartModelShot(x1, y1, z1, x2, y2, z2, model, code);
    return AddToGroup(*g, shot, 0) ? 1 : 0;
}

} // namespace

// The table is searched before the switch. A code known to neither returns 1, so 0 is left to mean
// that a known shot could not be placed.
int EffectObjectManager::CreateShotEffect(int x1, int y1, int z1, int x2, int y2, int z2, int code) {
    for (const TrackerShot& s : TrackerShots)
        if (s.code == code) return TrackerShotEffect(s, x1, y1, z1, x2, y2, z2);
    switch (code) {
    case 60710:
    case 70000:
    case 70001:
    case 70002:
        return MovingShot(x1, y1, z1, x2, y2 - 1000, z2, code);
    case 35000: {
        // The group is claimed before the flyer is built, so nothing has to be freed when no group
        // is available.
        EffectObjectGroup* g = effect_recipes::FreeGroup();
        if (!g) return 0;
        HoEffectPatDest* web = ModelFlyer(x1, y1, z1, x2, y2, z2, "MonsterWeb\\WebShot.ini", 35000, 0);
        return effect_recipes::AddToGroup(*g, web, 0) ? 1 : 0;
    }
    case 35630:
        return ModelMove(x1, y1, z1, x2, y2, z2, nullptr, 35630, false);
    case 35631:
        return ModelMove(x1, y1 + 1000, z1, x2, y2 - 3840, z2, nullptr, 35631, false);
    // Reuses shot code 35630 on another path: it starts 5000 higher and aims 3840 lower, which is
    // 15 map units of 256.
    case 60720:
        return ModelMove(x1, y1 + 5000, z1, x2, y2 - 3840, z2, nullptr, 35630, false);
    default:
        return 1;
    }
}

// The three angles are accepted but not used; the path comes from the two points alone.
int EffectObjectManager::CreateShotEffectEx(int x1, int y1, int z1, int x2, int y2, int z2, int, int, int,
                                            int code) {
    switch (code) {
    case 29014:
    case 35639:
        return ModelMove(x1, y1, z1, x2, y2 - 5000, z2, "Shadow\\ShadowShot1.ini", code, false);
    case 35633:
        return ModelMove(x1, y1 + 1000, z1, x2, y2, z2, "Stygianlord\\StygianlordShot1.ini", 35633, true);
    default:
        return 1;
    }
}

int EffectObjectManager::CreateTargetEffect(int x1, int y1, int z1, int x2, int y2, int z2, int code, int v) {
    using namespace effect_recipes;
    if (code == 0x1020004 || code == 0x7100001) {
        EffectObjectGroup* g = FreeGroup();
        if (!g) return 0;
        auto* tracker = new HoEffectTracker();
        // This tracker carries no particle system, and the caller's v takes the place of the 1
        // passed for the other trackers.
        tracker->Start(x1, y1, z1, x2, y2, z2, code, nullptr, v);
        return AddToGroup(*g, tracker, 0) ? 1 : 0;
    }
    if (code == 6000) {
        // Three bolts fall from high above the target onto the ground around it.
        int ground = y2;
        // Tells the first loaded stage from later ones. The first height replaces y2 even when it
        // is lower, then the higher one wins: y2 of 900 with stages at 500 and 700 gives 700, and
        // with no stage loaded it stays 900.
        bool staged = false;
        for (smSTAGE* stage : PlayStagePair.stage) {
            if (!stage) continue;
            const int top = stage->TopHeight(x2, z2);
            ground = staged ? std::max(ground, top) : top;
            staged = true;
        }
        EffectObjectGroup* g = FreeGroup();
        if (!g) return 0;
        // All three bolts leave from this one point, 55000 above the ground and 3000 to the side
        // on both axes.
        const int sx = x2 + 3000, sy = ground + 55000, sz = z2 + 3000;
        for (int k = 0; k < 3; ++k) {
            auto* system = new HoParticleSystem();
            system->StartByCode(sx, sy, sz, EffectObjects.particleTextures[TEXTURE_BUBBLE], 6000);
            auto* tracker = new HoEffectTracker();
            // 1365 is a third of 4096 rounded down, so the targets lie at angles 0, 1365 and 2730
            // on a circle of radius 9000. Aiming 5000 below the ground carries the path through
            // the surface.
            tracker->Start(sx, sy, sz, x2 + CosOf(1365 * k, 9000), ground - 5000, z2 + SinOf(1365 * k, 9000),
                           6000, system, 1);
            // The tracker and its system get the same delay, 0, 10 or 20, so each pair starts
            // together. Bolts already added stay in the group if a later one is refused.
            if (!AddToGroup(*g, tracker, 10 * k)) {
                delete system;
                return 0;
            }
            if (!AddToGroup(*g, system, 10 * k)) return 0;
        }
        return 1;
    }
    // Codes not handled above go on to the aimed effects with their arguments unchanged.
    return CreateAimedEffect(x1, y1, z1, x2, y2, z2, code, v);
}
