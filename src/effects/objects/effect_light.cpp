/*
 * Start stores place, colour, strength and fade in an idle object; the next Main passes them to
 * StartFadingLight and clears live, which frees the object for another Start.
 */
#include "effects/objects/effect_light.h"

#include "engine/engine_math.h"
#include "engine/fog_lights.h"

int HoEffectLight::Start(int x, int y, int z, int r, int g, int b, int alpha, int strengthValue, int fade,
                         float) {
    if (live) return 0;
    SetLive(1);
    SetPos(x, y, z);
    SetPosOffset(0, 0, 0);
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = alpha;
    strength = strengthValue;
    fadeStep = fade;
    return 1;
}

int HoEffectLight::Main() {
    if (!live) return 1;
    smVEC3 at{};
    GetCurrentPos(&at);
    StartFadingLight(at.x, at.y, at.z, colour[0], colour[1], colour[2], colour[3], strength, fadeStep);
    live = 0;
    return 1;
}
