// The spark shield's shots and the line-shaped sparks they draw.
#include "effects/master/effect_starters.h"
#include "effects/master/live_effects.h"
#include "effects/objects/particle_scripts.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/fog_lights.h"

namespace {

// A green spark drawn from the point along the vector (world units), fading over its life.
void StartSparkFace(const smVEC3& point, const smVEC3& along, int alpha, int life) {
    cASSAEFFECT* e = MakeFileEffect(life, "spark01_01.bmp", nullptr, &point, 0, 0);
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
    e->LineDir = along;
}

} // namespace

int StartMagneticShotEffect(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int flash) {
    StartParticleScript("magneticShot", fromX, fromY, fromZ, 0.0f);
    if (flash) {
        StartParticleScript("magneticShot", toX, toY, toZ, 0.0f);
        StartFadingLight(toX, toY, toZ, 255, 255, 255, 255, 100, 3);
    }
    const smVEC3 from{fromX, fromY, fromZ};
    const smVEC3 along{toX - fromX, toY - fromY, toZ - fromZ};
    for (int i = 0; i < 2; ++i)
        StartSparkFace(from, along, 255, 100);
    return 1;
}
