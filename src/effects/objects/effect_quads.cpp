/*
 * Turns effect values into what the render pipeline takes: sizes, colours, materials and
 * view-space quads. A quad's centre goes through EffectToView, which may refuse it, its corners
 * are spread with EffectViewOffset, and EffectQueueQuad submits them as two textured faces.
 */
#include "effects/objects/effect_quads.h"

#include "effects/objects/effect_primitives.h"
#include "effects/objects/particle_script_store.h"
#include "engine/materials.h"

namespace {

// View coordinates are held here, far outside any screen, so sums stay inside 32 bits.
constexpr int64_t EFFECT_VIEW_LIMIT = int64_t(1) << 30;

// NaN fails every comparison and would reach the integer cast, so it is turned into 0 first.
int32_t Hold(double v) {
    if (v != v) return 0;
    return int32_t(v < -double(EFFECT_VIEW_LIMIT)  ? -EFFECT_VIEW_LIMIT
                   : v > double(EFFECT_VIEW_LIMIT) ? EFFECT_VIEW_LIMIT
                                                   : int64_t(v));
}

} // namespace

int32_t EffectFixedSize(float size) {
    // Truncated before the shift: 1.5 becomes 256, not 384.
    return int32_t(uint32_t(ParticleTruncate(size)) << 8);
}

int32_t EffectColour(float blend) {
    const int32_t c = ParticleTruncate(blend);
    return c < -32768 ? -32768 : c > 32767 ? 32767 : c;
}

smMTRL* EffectMaterial(int index) {
    if (!ImageMaterials || index < 0 || index >= ImageMaterials->count) return nullptr;
    return &ImageMaterials->materials[index];
}

void SetEffectBlendMode(smMTRL* material, int blendType) {
    static const int32_t modes[4] = {2, 1, 4, 3};
    if (material && blendType >= 0 && blendType < 4) material->blendType = modes[blendType];
}

bool EffectToView(const smPIPELINE& p, const int32_t* world, EffectViewPoint* out) {
    p.ToView(world[0], world[1], world[2], &out->x, &out->y, &out->z);
    // Widened to 64 bits so the subtraction cannot overflow. A depth of 10240 becomes 4096 and
    // passes; 10239 is refused, with out->z left unpulled.
    const int64_t z = int64_t(out->z) - EFFECT_QUAD_PULL;
    if (z < EFFECT_NEAR_LIMIT) return false;
    out->z = int32_t(z);
    return true;
}

EffectViewPoint EffectViewOffset(const EffectViewPoint& v, double dx, double dy) {
    return {Hold(double(v.x) + dx), Hold(double(v.y) + dy), v.z};
}

void EffectQueueQuad(smPIPELINE& p, const EffectViewPoint (&c)[4], const EffectQuadRequest& r) {
    // Channels go in as blue, green, red, alpha.
    const int16_t colour[4] = {int16_t(r.b), int16_t(r.g), int16_t(r.r), int16_t(r.a)};
    smPIPE_VERTEX* v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = p.QueueViewVertex(c[k].x, c[k].y, c[k].z, colour, 0, 0, 0);
    // The two faces share the diagonal between corners 2 and 4.
    smPIPE_FACE* f1 = p.QueueViewFace(v[0], v[1], v[3], r.material, nullptr);
    smPIPE_FACE* f2 = p.QueueViewFace(v[1], v[2], v[3], r.material, nullptr);
    p.AttachUV(f1, 0, r.uLeft, r.vBottom, r.uRight, r.vBottom, r.uLeft, r.vTop);
    p.AttachUV(f2, 0, r.uRight, r.vBottom, r.uRight, r.vTop, r.uLeft, r.vTop);
}
