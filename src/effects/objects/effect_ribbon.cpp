/*
 * Keeps a short trail of points, newest first, and turns it into a strip of textured quads for the
 * render pipeline. A successful Begin has to come first; after that Push feeds points,
 * StepAnimation moves the animation key and Draw rebuilds the geometry from whatever the trail
 * holds. The vertices, faces and texture links live in the ribbon itself and are overwritten by
 * the next draw. The two helpers at the end give banded effects their rotated points and
 * whole-number base position.
 */
#include "effects/objects/effect_ribbon.h"

#include "d3d9.h"
#include "effects/objects/effect_image_store.h"
#include "effects/objects/effect_quads.h"
#include "effects/objects/particle_script_store.h"
#include "effects/objects/effect_object.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/materials.h"

#include <cmath>

bool EffectRibbon::Begin(int animationRow, int maxPointCount, float halfWidthFactor, int startBlend) {
    const EffectAnimation* a = EffectImages.Animation(animationRow);
    if (!a || a->keys.empty()) return false;
    smMTRL* m = EffectMaterial(EffectImages.AnimationImage(animationRow));
    if (!m) return false;
    animation = animationRow;
    // The upper limit keeps Push inside points and Draw inside its vertex and face arrays. A
    // maximum of 1 is accepted, but such a trail draws nothing, since a strip needs two points.
    maxPoints = maxPointCount < 1 ? 1 : maxPointCount > RIBBON_POINT_MAX ? RIBBON_POINT_MAX : maxPointCount;
    count = 0;
    key = keySteps = 0;
    blend = startBlend;
    halfWidth = halfWidthFactor;
    SetEffectBlendMode(m, a->blendType);
    return true;
}

void EffectRibbon::Push(int x, int y, int z) {
    // The number of old points that survive. With 3 of 15 held, 3 are kept and count becomes 4;
    // with 15 held, 14 are kept and the oldest is overwritten.
    const int keep = count < maxPoints ? count : maxPoints - 1;
    // Runs from the tail to the head so that each point is copied before its place is overwritten.
    for (int i = keep; i > 0; --i)
        for (int k = 0; k < 3; ++k)
            points[i][k] = points[i - 1][k];
    points[0][0] = x;
    points[0][1] = y;
    points[0][2] = z;
    count = keep + 1;
}

void EffectRibbon::StepAnimation(bool holdBlend) {
    const EffectAnimation* a = EffectImages.Animation(animation);
    if (!a || key >= a->KeyCount()) return;
    ++keySteps;
    if (keySteps < EffectKeyDelay(*a->Key(key))) return;
    keySteps = 0;
    // With 5 keys the order is 0, 1, 2, 3, 1, 2, 3; a single key stays at 0.
    int next = key + 1;
    // The band loops over its middle keys and never reaches the last one.
    if (next >= a->KeyCount() - 1) next = a->KeyCount() > 1 ? 1 : 0;
    key = next;
    if (holdBlend) blend = RIBBON_RUNNING_BLEND;
}

bool EffectRibbon::Draw(const int32_t base[3], const Look& look, int x, int y, int z, int ax, int ay,
                        int az) {
    if (count < 2) return false;
    const EffectAnimation* a = EffectImages.Animation(animation);
    const int image = EffectImages.AnimationImage(animation);
    smMTRL* m = EffectMaterial(image);
    if (!a || a->keys.empty() || !m) return false;

    const uint32_t stamp = uint32_t(frameStamp);
    // With 5 points there are 4 pieces: spread over the gaps, u runs from 0 to 1, otherwise it
    // ends at 4/5.
    const float spread = float(look.spreadOverGaps ? count - 1 : count);
    const double width = double(halfWidth) * RIBBON_WIDTH_SCALE;
    // Whole-number division: blend 250 with 15 points gives 250 / 24 = 10, so the last piece has
    // alpha 250 - 13 * 10 = 120.
    const int fade = blend / (count + 9);
    const int pieces = count - 1;
    for (int i = 0; i < pieces; ++i) {
        const int32_t* p0 = points[i];
        const int32_t* p1 = points[i + 1];
        // The band's outward direction at this piece: for a band circling its centre the two
        // points' sum points away from it.
        double n[3] = {double(p0[0]) + p1[0], double(p0[1]) + p1[1], double(p0[2]) + p1[2]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Two points that cancel out give no direction; zero is used instead of dividing by zero,
        // and the piece then has no width.
        for (double& c : n)
            c = length > 0.0 ? c / length : 0.0;
        const int16_t alpha = int16_t(look.evenAlpha ? blend : blend - i * fade);
        const int32_t* ends[2] = {p0, p1};
        for (int e = 0; e < 2; ++e) {
            for (int side = 0; side < 2; ++side) {
                // Vertices of a piece: inner i, outer i, inner i+1, outer i+1.
                smSTAGE_VERTEX& v = vertices[i * 4 + e * 2 + side];
                const double sign = side == 0 ? -1.0 : 1.0;
                const int lift = side == 0 ? look.lift : 0;
                v = smSTAGE_VERTEX{};
                v.drawStamp = stamp + 1; // not yet transformed in this draw
                v.x = ParticleTruncate(double(base[0]) + ends[e][0] + sign * n[0] * width);
                v.y = ParticleTruncate(double(base[1]) + ends[e][1] + sign * n[1] * width + lift);
                v.z = ParticleTruncate(double(base[2]) + ends[e][2] + sign * n[2] * width);
                v.colour[0] = v.colour[1] = v.colour[2] = 255;
                v.colour[3] = alpha;
            }
        }
        const float u0 = float(i) / spread, u1 = float(i + 1) / spread;
        const uint16_t inner0 = uint16_t(i * 4), outer0 = uint16_t(i * 4 + 1), inner1 = uint16_t(i * 4 + 2),
                       outer1 = uint16_t(i * 4 + 3);
        // Both triangles share the edge from outer0 to inner1 and wind the same way. Here u
        // follows the trail, and v is 0 on the inner edge and 1 on the outer.
        const struct {
            uint16_t v[3];
            smPIPE_TEXLINK uv;
        } tris[2] = {{{inner0, outer0, inner1}, {{u0, u0, u1}, {0.0f, 1.0f, 0.0f}, 0, nullptr}},
                     {{inner1, outer0, outer1}, {{u1, u0, u1}, {0.0f, 1.0f, 1.0f}, 0, nullptr}}};
        for (int t = 0; t < 2; ++t) {
            smSTAGE_FACE& f = faces[i * 2 + t];
            uvs[i * 2 + t] = tris[t].uv;
            f = smSTAGE_FACE{};
            f.drawStamp = stamp + 1;
            for (int k = 0; k < 3; ++k)
                f.v[k] = tris[t].v[k];
            f.material = uint16_t(image);
            // The face holds a pointer into this ribbon, so uvs must stay in place until the
            // flush.
            f.texLinks = &uvs[i * 2 + t];
        }
    }

    m->twoSided = 1;
    smPIPELINE& p = MainPipeline;
    p.SetMaterials(ImageMaterials);
    p.BeginFrame();
    ImageMaterials->SetFrameMode(m, a->Key(key)->image);
    p.SetView(x, y, z, ax, ay, az);
    p.BeginFrameEx(vertices, int32_t(stamp));
    for (int f = 0; f < pieces * 2; ++f) {
        // Only the side planes clip effects: a face reaching behind the near plane would project
        // through the viewer.
        smPIPE_FACE* queued = p.QueueStageFace(&faces[f]);
        if (queued && (queued->flags & PIPE_CLIP_NEAR)) queued->flags |= PIPE_FACE_DROPPED;
    }
    p.SetClipMask(EFFECT_SIDE_PLANES);
    p.ClipAndSort();
    p.ShadeVertices(0);
    if (look.depthWritesOff && lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    p.Flush();
    if (look.depthWritesOff && lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // Moves on so that the stamps written in this draw are not taken for those of the next.
    ++frameStamp;
    return true;
}

void RotateHeld(int x, int y, int z, int ax, int ay, int az, int32_t out[3]) {
    constexpr int LIMIT = (1 << 17) - 1;
    auto held = [](int v) { return v < -LIMIT ? -LIMIT : v > LIMIT ? LIMIT : v; };
    // The rotation leaves its result in the shared TransformResult, so it is copied out before
    // another rotation can replace it.
    smRotatePoint(held(x), held(y), held(z), ax & ANGLE_MASK, ay & ANGLE_MASK, az & ANGLE_MASK);
    out[0] = TransformResult.x;
    out[1] = TransformResult.y;
    out[2] = TransformResult.z;
}

void EffectBasePoint(const HoEffectObject& effect, int32_t out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = ParticleTruncate(effect.position[i]);
}
