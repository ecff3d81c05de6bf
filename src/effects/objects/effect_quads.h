// Helpers the effect primitives share: key delays, fixed-point sizes, colours, materials of the
// image set, and quads built in view space.
#pragma once

#include "effects/objects/effect_image_store.h"
#include "engine/render_pipeline.h"

#include <cstdint>

struct smMTRL;
struct EffectQuadRequest;

// The four side planes: effects are not cut at the near plane, their quads are refused there.
constexpr uint32_t EFFECT_SIDE_PLANES = PIPE_CLIP_LEFT | PIPE_CLIP_RIGHT | PIPE_CLIP_TOP | PIPE_CLIP_BOTTOM;
// How far a quad is pulled toward the viewer (24 map units), and the nearest depth it may have.
constexpr int EFFECT_QUAD_PULL = 6144;
constexpr int EFFECT_NEAR_LIMIT = 4096;

// The steps a key lasts. Mend: a key of no steps (or fewer) from a file lasts one, so that no
// blend, size or turn step divides by zero.
inline int EffectKeyDelay(const EffectAnimKey& k) {
    return k.delay > 0 ? k.delay : 1;
}

// A size in map units as the quad's fixed point (truncated, 8 fractional bits).
int32_t EffectFixedSize(float size);
// A blend value as a vertex colour channel.
int32_t EffectColour(float blend);
// The material of an ImageMaterials index, or null for one the set does not hold.
smMTRL* EffectMaterial(int index);
// The blend mode of an animation's blend type (0 colour, 1 alpha, 2 lamp, 3 shadow) on the
// material; other types leave it.
void SetEffectBlendMode(smMTRL* material, int blendType);

struct EffectViewPoint {
    int32_t x, y, z;
};
// A world point in view space, pulled toward the viewer: false when it then lies nearer than
// the near limit.
bool EffectToView(const smPIPELINE& p, const int32_t* world, EffectViewPoint* out);
// A view point moved in x and y, held inside the range the pipeline works in.
EffectViewPoint EffectViewOffset(const EffectViewPoint& v, double dx, double dy);
// Corners 1..4 (left bottom, right bottom, right top, left top of the texture) as the faces
// (1, 2, 4) and (2, 3, 4) in the request's material, colour and texture rectangle.
void EffectQueueQuad(smPIPELINE& p, const EffectViewPoint (&corners)[4], const EffectQuadRequest& request);
