/*
 * Builds effect objects for the recipes and hands them to the effect manager's groups and slots. A
 * builder returns a new object even when its start was refused, so callers need no null check; the
 * name it could not find is logged once. The caller owns the object until AddToGroup, PlaceSorted
 * or PlaceUnsorted takes it, and those delete it when there is no room.
 */
#include "effects/objects/effect_recipe_parts.h"

#include "base/logger.h"
#include "effects/objects/effect_image_store.h"
#include "effects/objects/effect_light.h"
#include "effects/objects/effect_model.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/physics_objects.h"
#include "engine/engine_math.h"
#include "win32_sys.h"

#include <cmath>
#include <set>
#include <string>

namespace effect_recipes {

namespace {

std::set<std::string>& MissingAnimations() {
    static std::set<std::string> names;
    return names;
}

// The billboard as made; a refused start leaves it not live, and the manager deletes it at its
// next step.
HoPrimitiveBillboard* Checked(HoPrimitiveBillboard* b, int started, const char* animation) {
    // A start can be refused for other reasons, so the name is looked up again and noted only when
    // it is really unknown.
    if (!started && EffectImages.FindAnimation(animation) < 0) NoteMissingAnimation(animation);
    return b;
}

} // namespace

// Both ends are included: Roll(10, 12) adds a remainder of 0 to 2. An empty or reversed range
// gives lo without drawing a random number.
int Roll(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + win_rand() % (hi - lo + 1);
}

// Table values are scaled by 65536: an entry of 32768 with value 100 gives 50. The mask wraps
// headings, negative ones too, and the 64-bit product cannot overflow.
int CosOf(int heading, int value) {
    return int(int64_t(CosTable[heading & ANGLE_MASK]) * value / 65536);
}
int SinOf(int heading, int value) {
    return int(int64_t(SinTable[heading & ANGLE_MASK]) * value / 65536);
}

SphereDirection DrawSphereDirection() {
    constexpr double Pi = 3.14159265358979323846;
    // A difference of two draws lies near 0 more often than at its ends, so theta favours 0 and
    // the directions crowd toward +y rather than covering the sphere evenly.
    const int r1 = win_rand(), r2 = win_rand(), r3 = win_rand(), r4 = win_rand();
    const double theta = Pi * (r1 - r2) / 32767.0;
    const double phi = Pi * (r3 - r4) / 32767.0;
    return {std::sin(theta) * std::cos(2 * phi), std::cos(theta), std::sin(theta) * std::sin(2 * phi)};
}

HoPrimitiveBillboard* OneShot(int x, int y, int z, const char* animation) {
    auto* b = new HoPrimitiveBillboard();
    return Checked(b, b->Start(x, y, z, animation, EFFECT_PLAY_ONCE, BILLBOARD_FACING), animation);
}

HoPrimitiveBillboard* Sized(int x, int y, int z, int width, int height, const char* animation) {
    auto* b = new HoPrimitiveBillboard();
    return Checked(b, b->StartSized(x, y, z, width, height, animation, EFFECT_PLAY_ONCE), animation);
}

HoPrimitiveBillboard* Burst(int x, int y, int z, const BurstShape& s) {
    auto* b = new HoPrimitiveBillboard();
    Checked(b, b->StartLooped(x, y, z, s.animation, EFFECT_PLAY_LOOP), s.animation);
    // Heading and speed are drawn once and kept, so the cosine and sine parts belong to the same
    // horizontal vector.
    const int heading = win_rand() % 4096;
    const int h = Roll(s.hLo, s.hHi);
    auto* particle = new HoPhysicsParticle();
    particle->Start(CosOf(heading, h), Roll(s.vLo, s.vHi), SinOf(heading, h));
    particle->verticalSpeed = float(Roll(s.gLo, s.gHi));
    particle->stepsLeft = Roll(s.lifeLo, s.lifeHi);
    // 97 is facing, particle and orbit together (1 + 32 + 64); only that combination gets a drift.
    if (s.flag == 97) particle->SetDrift(0, s.orbit, 0);
    b->AttachPhysics(particle, s.flag);
    b->SetBillboardSize(float(s.width), float(s.height));
    return b;
}

HoPrimitiveBillboard* Flyer(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int width, int height,
                            const char* animation, int speed, int flag) {
    auto* b = new HoPrimitiveBillboard();
    const int started =
        b->StartFlyer(fromX, fromY, fromZ, 0, 0, 0, toX, toY, toZ, width, height, animation, speed, flag);
    return Checked(b, started, animation);
}

HoEffectPat* ModelAnimation(int x, int y, int z, int ax, int ay, int az, const char* dataFile, int value) {
    const int slot = FindEffectModelSlot(dataFile);
    auto* pat = new HoEffectPat();
    smMODEL* model = slot >= 0 ? EffectObjects.models[slot] : nullptr;
    if (!model) NoteMissingAnimation(dataFile);
    pat->Start(x, y, z, ax, ay, az, model, value);
    // An unknown file gives a null model and end frame 0.
    pat->endFrame = slot >= 0 ? EffectObjects.endFrames[slot] : 0;
    return pat;
}

HoEffectLight* LightObject(int x, int y, int z, int r, int g, int b, int a, int strength, int kind) {
    auto* light = new HoEffectLight();
    light->Start(x, y, z, r, g, b, a, strength, 1, float(kind));
    return light;
}

// On false the effect is already deleted, so the caller must not touch the pointer again.
bool AddToGroup(EffectObjectGroup& group, HoEffectObject* effect, int delay) {
    if (!group.Add(effect, delay)) {
        delete effect;
        return false;
    }
    group.Start();
    return true;
}

// The pointer goes into the manager's own array and must not be deleted. Nothing is reserved here.
EffectObjectGroup* FreeGroup() {
    const int g = FindFreeGroup();
    return g < 0 ? nullptr : &EffectObjects.groups[g];
}

bool PlaceSorted(HoEffectObject* effect) {
    const int slot = FindFreeSortedSlot();
    if (slot < 0) {
        delete effect;
        return false;
    }
    EffectObjects.sorted[slot] = effect;
    return true;
}

bool PlaceUnsorted(HoEffectObject* effect) {
    const int slot = FindFreeUnsortedSlot();
    if (slot < 0) {
        delete effect;
        return false;
    }
    EffectObjects.unsorted[slot] = effect;
    return true;
}

void NoteMissingAnimation(const char* name) {
    // insert reports whether the name was new, which keeps a repeated failure out of the log.
    // Model files share this set with animations, so the count covers both.
    if (!name || !MissingAnimations().insert(name).second) return;
    Logger::Instance()->Log(LOG_ERROR, "Effect animation refused (not in the data): %.200s", name);
}
void ClearMissingAnimations() {
    MissingAnimations().clear();
}
int CountMissingAnimations() {
    return int(MissingAnimations().size());
}

} // namespace effect_recipes
