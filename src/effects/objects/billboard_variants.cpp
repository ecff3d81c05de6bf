// The billboard's two variants: a quad that sways while it falls (its motion and keys move on
// every fourth step), and a quad that slides in from the side of the view and then sinks.
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_quads.h"
#include "engine/materials.h"

namespace {

constexpr int CIRCLE_LINE_CYCLE = 4;
constexpr float CIRCLE_LINE_BOUND = 100.0f;
constexpr float CIRCLE_LINE_FLOOR = -70000.0f;
constexpr int MOVE_CYCLE = 4;
constexpr int MOVE_REST_STEPS = 44;

} // namespace

int HoEffectCircleLine::Main() {
    if (!live || playMode == 0) return 1;
    const EffectAnimation* a = EffectImages.Animation(animation);
    if (!a || a->keys.empty()) return 1;
    ++stepCounter;
    if (stepCounter >= CIRCLE_LINE_CYCLE) {
        const float n = float(stepCounter);
        offset[0] += n * velocity[0];
        offset[2] += n * velocity[1];
        velocity[0] -= n * sway;
        if (offset[0] <= -CIRCLE_LINE_BOUND && sway > 0.0f)
            sway = -0.5f * n;
        else if (offset[0] >= CIRCLE_LINE_BOUND && sway < 0.0f)
            sway = 0.5f * n;
        if (!CheckKey(*a)) return 1;
        blend += blendStep;
        // Once it has fallen far enough the loop gives way to the end of the keys.
        if (offset[2] < CIRCLE_LINE_FLOOR) playMode = EFFECT_PLAY_ONCE;
        stepCounter = 0;
    }
    ++keySteps;
    return 1;
}

int HoEtcPrimitiveBillboardMove::Main() {
    if (!live || playMode == 0) return 1;
    const EffectAnimation* a = EffectImages.Animation(animation);
    if (!a || a->keys.empty()) return 1;
    if (playMode == EFFECT_PLAY_ONCE && !CheckKey(*a)) return 1;
    blend += blendStep;
    ++keySteps;

    if (++stepCounter >= MOVE_CYCLE) {
        stepCounter = 0;
        if (slide != 0.0f) {
            if (direction == 1) {
                slide += speed;
                if (slide >= 0.0f) slide = 0.0f;
            } else if (direction == 3) {
                slide -= speed;
                if (slide <= 0.0f) slide = 0.0f;
            }
        }
        speed -= 3.0f;
        if (speed < 5.0f) speed = 4.0f;
    }
    if (slide == 0.0f && ++restSteps > MOVE_REST_STEPS) drift -= 2.0f;
    return 1;
}

int HoEtcPrimitiveBillboardMove::Draw(int x, int y, int z, int ax, int ay, int az) {
    if (!PrepareDraw(x, y, z, ax, ay, az)) return 1;
    EffectMaterial(request.material)->twoSided = 1;
    smPIPELINE& p = MainPipeline;
    const smBILLBOARD bb{request.x,     request.y,      request.z,    request.width,   request.height,
                         request.uLeft, request.uRight, request.vTop, request.vBottom, request.material,
                         request.a,     request.r,      request.g,    request.b};
    const int first = p.vertexCount;
    lastFace = p.QueueBillboard(&bb);
    if (!lastFace) return 1;
    // The slide and the sinking move the quad across the view after it is built.
    for (int n = first; n < p.vertexCount; ++n) {
        smPIPE_VERTEX& v = p.vertices[n];
        const EffectViewPoint moved = EffectViewOffset({v.x, v.y, v.z}, slide, drift);
        v.x = moved.x;
        v.y = moved.y;
        v.clipFlags = p.InsideFlags(v.x, v.y, v.z);
    }
    for (int n = p.faceCount - 2; n < p.faceCount; ++n) {
        smPIPE_FACE& f = p.faces[n];
        f.flags = f.v[0]->clipFlags | f.v[1]->clipFlags | f.v[2]->clipFlags;
    }
    p.SetClipMask(EFFECT_SIDE_PLANES);
    p.ClipAndSort();
    p.ShadeVertices(0);
    p.Flush();
    return 1;
}
