// Effects aimed from a source at a target: the bands that sweep around the target after a
// spinning strike, the rings of arrows and the models flying to it.
#include "effects/master/effect_master.h"
#include "effects/objects/char_effects.h"
#include "effects/objects/effect_model_shot.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/effect_sweeps.h"
#include "effects/objects/physics_objects.h"
#include "engine/fog_lights.h"
#include "sound/game_sound.h"
#include "win32_sys.h"

namespace aimed_effects {

using namespace effect_recipes;

namespace {

constexpr const char* WIND_ARROW = "WindArrow\\WindArrow.ini";

// The two lines run parallel, the second 500 units above the first and added with a delay of 2.
// Code 6800 picks kind 1, the other code kind 0, and followUp carries the code on. The light
// starts before the lines are added, so it shines even when the group refuses one.
int HitLines(int x1, int y1, int z1, int x2, int y2, int z2, int code) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    StartFadingLight(x1, y1, z1, 255, 100, 100, 255, 200, 3);
    const int kind = code == 6800 ? 1 : 0;
    for (int i = 0; i < 2; ++i) {
        auto* line = new HoEffectHitLine();
        line->followUp = code;
        if (!line->Start(x1, y1 + 500 * i, z1, x2, y2 + 500 * i, z2, kind))
            NoteMissingAnimation(kind ? "SkillTornado2.ini" : "SkillTornado.ini");
        if (!AddToGroup(*g, line, 2 * i)) return 0;
    }
    return 1;
}

// Places a flyer when one was made: false when the group refused it.
bool AddFlyer(EffectObjectGroup& g, HoEffectObject* flyer, int delay) {
    return !flyer || AddToGroup(g, flyer, delay);
}

// Arrows raining on a ring around the target, each from the source.
int ArrowRing(int x1, int y1, int z1, int x2, int y2, int z2, int code, int v) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    // With v = 10 this makes 15 arrows. With v = -20 it gives 0, which has to leave here because
    // the next line divides by n; it counts as done, not as a failure.
    const int n = v / 2 + 10;
    if (n <= 0) return 1;
    // A full turn is 4096. Fifteen arrows stand 273 apart and the last is at 3822, so the
    // remainder widens only the gap that closes the ring.
    const int s = 4096 / n;
    const bool trap = code == 41000;
    const int spread = trap ? 2000 : 500 * v;
    for (int k = 0; k < n; ++k) {
        // The test keeps an empty range from Roll when v is zero or negative. Each axis has its
        // own roll, so the points stray from a true circle.
        const int r = spread > 0 ? Roll(0, spread - 1) : 0;
        const int r2 = spread > 0 ? Roll(0, spread - 1) : 0;
        const int tx = x2 + CosOf(k * s, 4000 + r), tz = z2 + SinOf(k * s, 4000 + r2);
        HoEffectObject* f = ModelFlyer(x1, y1, z1, tx, y2, tz, WIND_ARROW, code, 0);
        // The delay is 0 to 29. A null flyer does not count as a refusal, so its sounds and trap
        // shot still follow.
        if (!AddFlyer(*g, f, win_rand() % 30)) return 0;
        PlayEffectSound(9010, x1, y1, z1, 0);
        PlayEffectSound(4880, x1, y1, z1, 0);
        if (trap) StartCircleTrapShot(x1, y1, z1, tx, y2, tz, win_rand() % 3);
    }
    return 1;
}

// Gives 0 when no group is free or the group refuses the flyer; a flyer that could not be made
// still gives 1.
int OneFlyer(int x1, int y1, int z1, int x2, int y2, int z2, const char* dataFile, int code, int value,
             int delay) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    return AddFlyer(*g, ModelFlyer(x1, y1, z1, x2, y2, z2, dataFile, code, value), delay) ? 1 : 0;
}

// Four sparks drawn in to the source from around it, then the arrow.
int PerfectAim(int x1, int y1, int z1, int x2, int y2, int z2) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    for (int k = 0; k < 4; ++k) {
        auto* spark = new HoPrimitiveBillboard();
        if (!spark->StartLooped(x1, y1, z1, "PerfectAim2.ini", EFFECT_PLAY_LOOP))
            NoteMissingAnimation("PerfectAim2.ini");
        auto* pull = new HoPhysicsDest();
        // The sparks start a quarter turn apart, 70 units out, and end on the source.
        pull->Start(x1 + CosOf(1024 * k, 70), y1, z1 + SinOf(1024 * k, 70), x1, y1, z1, 20);
        // This has to follow StartLooped, which sets the flags to facing alone. The billboard owns
        // the motion from here on.
        spark->AttachPhysics(pull, BILLBOARD_FACING | BILLBOARD_PHYSICS_DEST);
        if (!AddToGroup(*g, spark, 3 * k)) return 0;
    }
    return AddFlyer(*g, ModelFlyer(x1, y1, z1, x2, y2, z2, WIND_ARROW, 0x4010004, 0), 5) ? 1 : 0;
}

} // namespace

} // namespace aimed_effects

// Returns 0 when a recipe could not be placed, and 1 when it was or when the code has no recipe
// here.
int CreateAimedEffect(int x1, int y1, int z1, int x2, int y2, int z2, int code, int v) {
    using namespace aimed_effects;
    switch (code) {
    case 6800:
    case 0x3020002:
        return HitLines(x1, y1, z1, x2, y2, z2, code);
    case 40000:
    case 41000:
        return ArrowRing(x1, y1, z1, x2, y2, z2, code, v);
    case 60752:
        return OneFlyer(x1, y1, z1, x2, y2, z2, "MonsterIBomber\\MonsterIBomber.ini", code, 0, 0);
    case 0x1010002:
        return OneFlyer(x1, y1, z1, x2, y2, z2, "MechanicBomb\\MechanicBomb.ini", code, v, 0);
    case 0x4010003:
    case 0x4020004:
        return OneFlyer(x1, y1, z1, x2, y2, z2, WIND_ARROW, code, 0, 0);
    case 0x4010004:
        return PerfectAim(x1, y1, z1, x2, y2, z2);
    case 0x4020003:
    case 0x4100004:
        return OneFlyer(x1, y1, z1, x2 + 8000, y2, z2, WIND_ARROW, code, v, win_rand() % 30);
    default:
        return 1;
    }
}
