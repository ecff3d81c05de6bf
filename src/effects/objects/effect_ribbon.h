// A ribbon trail: the last few places of a moving point drawn as a strip of quads whose
// transparency falls toward the tail, with the look of an effect animation. The sweeps, shields,
// stun marks and model flyers draw their bands with it.
#pragma once

#include "engine/render_pipeline.h"
#include "engine/stage.h"

#include <cstdint>

class HoEffectObject;

constexpr int RIBBON_POINT_MAX = 15;
constexpr int RIBBON_VERTEX_MAX = (RIBBON_POINT_MAX - 1) * 4;
constexpr int RIBBON_FACE_MAX = (RIBBON_POINT_MAX - 1) * 2;
// The band's half width is its factor times this.
constexpr int RIBBON_WIDTH_SCALE = 20;
// The blend a band holds while its animation runs.
constexpr int RIBBON_RUNNING_BLEND = 250;

struct EffectRibbon {
    // How the strip is drawn: the inner edge lifted, the texture spread over count - 1 pieces
    // instead of count, one alpha all along, and depth writes off around the flush.
    struct Look {
        int32_t lift = 0;
        bool spreadOverGaps = false;
        bool evenAlpha = false;
        bool depthWritesOff = false;
    };

    // Empties the trail and binds the animation (a row of EffectImages): false, changing
    // nothing, when the animation or its image set is not loaded. The material takes the
    // animation's blend mode.
    bool Begin(int animationRow, int maxPoints, float halfWidthFactor, int startBlend);
    // The newest point first; the oldest drops once the trail holds its maximum.
    void Push(int x, int y, int z);
    // One step of the band's animation: the key steps count, the next key follows after the
    // key's delay (key 1 when the next would be the last) and the blend is held at the running
    // blend when a key changes (unless holdBlend is false).
    void StepAnimation(bool holdBlend = true);
    // Builds and submits the strip around the base point (the points are relative to it; pass
    // 0 for world points) from the camera; false when nothing was drawn.
    bool Draw(const int32_t base[3], const Look& look, int x, int y, int z, int ax, int ay, int az);

    int32_t points[RIBBON_POINT_MAX][3] = {};
    int32_t count = 0;
    int32_t maxPoints = RIBBON_POINT_MAX;
    int32_t animation = -1;
    int32_t key = 0;
    int32_t keySteps = 0;
    int32_t blend = 0;
    float halfWidth = 0.0f;
    int32_t frameStamp = 0;
    smSTAGE_VERTEX vertices[RIBBON_VERTEX_MAX] = {};
    smSTAGE_FACE faces[RIBBON_FACE_MAX] = {};
    smPIPE_TEXLINK uvs[RIBBON_FACE_MAX] = {};
};

// What the banded effects share besides: a point turned by angles (4096 per turn; each part held
// inside the range the rotation works on, below 2^17) into out, and an effect's base position,
// truncated.
void RotateHeld(int x, int y, int z, int ax, int ay, int az, int32_t out[3]);
void EffectBasePoint(const HoEffectObject& effect, int32_t out[3]);
