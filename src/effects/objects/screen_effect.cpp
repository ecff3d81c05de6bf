// The 2D screen effect: a strip as wide as the interface that falls in hops from where it was
// started and is cut, not squeezed, at the bottom of the interface.
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_quads.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"

HoEtc2dPrimitive ScreenEffect;

namespace {

// The fall's hops: at these heights the strip jumps back up by the given amount.
struct FallStage {
    // Screen y grows downward, so the strip falls as y rises. A strip at 430 goes back 85 and on
    // by 25 in the same key change, ending at 370.
    float from;
    float back;
};
constexpr FallStage FallStageTable[3] = {{430.0f, 85.0f}, {510.0f, 60.0f}, {590.0f, 30.0f}};
// Negative because Main subtracts it: y -= -25 moves the strip 25 down.
constexpr int32_t FALL_SPEED = -25;
constexpr int32_t RESTING_FALL_SPEED = -8;
constexpr float RISE_STEP = 10.0f;
constexpr float RISE_TOP = 400.0f;
constexpr int MODE_RISE = 1;
constexpr int MODE_FALL = 2;

} // namespace

HoEtc2dPrimitive::HoEtc2dPrimitive() {
    ResetPrimitive();
}

void HoEtc2dPrimitive::ResetPrimitive() {
    store.Reset();
    live = 0;
}

// Restarts the fall at (x, y) whatever state the last one ended in. The vertices hold offsets from
// that point; Draw2D adds the position, so Main moves the strip by changing the position alone.
int HoEtc2dPrimitive::Start(int x, int y) {
    position[0] = float(x);
    position[1] = float(y);
    const float corners[4][2] = {{0, 0},
                                 {0, SCREEN_EFFECT_HEIGHT},
                                 {SCREEN_EFFECT_WIDTH, 0},
                                 {SCREEN_EFFECT_WIDTH, SCREEN_EFFECT_HEIGHT}};
    for (int k = 0; k < 4; ++k) {
        EffectScreenVertex& v = vertices[k];
        v.x = corners[k][0];
        v.y = corners[k][1];
        v.z = 0.0f;
        v.rhw = 1.0f;
        v.diffuse = 0xFFFFFFFFu;
        v.specular = 0;
        // The width spans two image widths, the height one.
        v.u = corners[k][0] == 0 ? 0.0f : 2.0f;
        v.v = corners[k][1] == 0 ? 0.0f : 1.0f;
    }
    vertexCount = 4;
    key = keySteps = 0;
    animation = 0;
    mode = MODE_FALL;
    fallSpeed = FALL_SPEED;
    fallStage = 0;
    live = 1;
    return 1;
}

int HoEtc2dPrimitive::Main() {
    if (!live) return 1;
    const EffectAnimation* a = store.Animation(animation);
    if (!a || a->keys.empty()) return 1;
    // Movement is tied to the key change: the strip stands still for the key's delay and then
    // moves one step, so longer key delays also slow the fall.
    if (keySteps >= EffectKeyDelay(*a->Key(key))) {
        keySteps = 0;
        key = key + 1 >= a->KeyCount() ? 0 : key + 1;
        float& y = position[1];
        if (mode == MODE_FALL) {
            // At most one hop is taken per key change, and the stages are passed in table order,
            // each once per start.
            if (fallStage < 3 && y >= FallStageTable[fallStage].from) {
                y -= FallStageTable[fallStage].back;
                ++fallStage;
            }
            y -= float(fallSpeed);
            // The position is the strip's top edge, so the fall ends only when the whole strip is
            // under the bottom.
            if (y >= float(SCREEN_EFFECT_BOTTOM)) {
                animation = 0;
                live = 0;
                mode = 0;
                fallSpeed = RESTING_FALL_SPEED;
                fallStage = 0;
            }
        } else if (mode == MODE_RISE) {
            y -= RISE_STEP;
            if (y < RISE_TOP) y = RISE_TOP;
        }
    }
    ++keySteps;
    return 1;
}

void HoEtc2dPrimitive::Draw2D(int offsetX, int offsetY) {
    if (!live || vertexCount != 4) return;
    const EffectAnimation* a = store.Animation(animation);
    const smMTRL* m = EffectMaterial(store.AnimationImage(animation));
    if (!a || a->keys.empty() || !m) return;
    const int frame = a->Key(key)->image;
    // A key may name a frame the material does not have; nothing is drawn then.
    const smTEXTURE_ENTRY* e = frame >= 0 && frame < m->frameCount ? m->Frame(frame) : nullptr;
    if (!e || !e->texture) return;

    D2D_VERTEX quad[4];
    for (int k = 0; k < 4; ++k) {
        const EffectScreenVertex& s = vertices[k];
        float x = s.x + position[0], y = s.y + position[1], v = s.v;
        // With the lower corner 40 below the last row, v becomes (height - 40) / height, so the
        // image keeps its scale while its lower part disappears.
        if (y >= float(SCREEN_EFFECT_BOTTOM)) {
            // The strip goes under the bottom edge: the lower corners show less of the image.
            if (s.y == float(SCREEN_EFFECT_HEIGHT))
                v = (float(SCREEN_EFFECT_HEIGHT) - (y - float(SCREEN_EFFECT_BOTTOM - 1))) /
                    float(SCREEN_EFFECT_HEIGHT);
            y = float(SCREEN_EFFECT_BOTTOM - 1);
        }
        quad[k] = {x + float(offsetX), y + float(offsetY), s.z, s.rhw, s.diffuse, s.specular, s.u, v};
    }
    DrawTexturedQuad(e->texture, quad, true);
}
