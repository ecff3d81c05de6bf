// The spark shield: its start, its shots and the line-shaped sparks they draw.
#include "effects/master/effect_starters.h"
#include "effects/master/live_effects.h"
#include "effects/objects/particle_scripts.h"
#include "effects/scripted/effect_types.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/engine_math.h"
#include "units/unit.h"
#include "engine/fog_lights.h"

namespace {

// A green spark drawn from the point along the vector (world units), fading over its life.
void StartSparkFace(const smVEC3& point, const smVEC3& along, int alpha, int life) {
    cASSAEFFECT* e = MakeFileEffect(life, "spark01_01.bmp", nullptr, &point, 0, 0);
    // Without an effect object the spark is simply left out.
    if (!e) return;
    LoadEffectFrameTextures(e);
    e->AniDelay = 3;
    e->Face.r = 150;
    e->Face.g = 255;
    e->Face.b = 150;
    e->Face.a = alpha;
    e->MaxAlpha = alpha;
    e->SizeW = 5000;
    e->FaceMode = FACE_MODE_LINE;
    // This is an offset from the start point, not an end point.
    e->LineDir = along;
}

} // namespace

// The sparks are drawn whether or not the flash is asked for; the flash only adds the script and
// light at the target.
int StartMagneticShotEffect(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int flash) {
    StartParticleScript("magneticShot", fromX, fromY, fromZ, 0.0f);
    if (flash) {
        StartParticleScript("magneticShot", toX, toY, toZ, 0.0f);
        StartFadingLight(toX, toY, toZ, 255, 255, 255, 255, 100, 3);
    }
    const smVEC3 from{fromX, fromY, fromZ};
    // From x 100 to x 400 gives 300 along x.
    const smVEC3 along{toX - fromX, toY - fromY, toZ - fromZ};
    for (int i = 0; i < 2; ++i)
        StartSparkFace(from, along, 255, 100);
    return 1;
}

int StartSparkShieldEffect(smUNIT* c, float seconds, float attackInterval) {
    if (!c) return 1;
    auto* t = new HoEffectType_Magnetic_Sphere();
    t->Init(c, seconds, attackInterval);
    // The manager owns the sphere from here on and deletes it when it ends.
    GetEffectTypeManager()->AddEffect(t);
    // The result arrives in the shared TransformResult, so it must be read before another
    // rotation. The point lies 2560 units (10 map units) ahead.
    smRotatePoint(0, 0, 2560, 0, c->angleY & 4095, 0);
    const smVEC3 at{c->pX + TransformResult.x, c->pY + 8000, c->pZ + TransformResult.z};
    StartParticleScript("Skill3MechanicianSparkShield", at.x, at.y, at.z, 0.2f);
    const struct {
        int life;
        smVEC3 along;
    } sparks[4] = {{90, {30000, 80000, 30000}},
                   {100, {22000, 75000, 22000}},
                   {80, {-30000, 80000, -30000}},
                   {85, {-22000, 75000, -22000}}};
    // The directions are fixed in the world and do not turn with the character. The sparks start
    // at the point computed once above, and their differing lives make them end at different
    // times.
    for (const auto& s : sparks)
        StartSparkFace(at, s.along, 200, s.life);
    return 1;
}
