// The streak behind a moving point: two crossed triangles from the point back along the motion,
// rebuilt at every draw and queued as stage faces of the effect's own vertex list.
#include "d3d9.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_quads.h"
#include "effects/objects/particle_script_store.h"
#include "effects/objects/physics_objects.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"

namespace {

// Draw multiplies the step's displacement by the tail length, so a path moving 10 units a step has
// its tail 70 units behind. It also multiplies the half width by 5: 23 reaches 115 units to each
// side of the point.
constexpr float PATH_TAIL = 7.0f, PATH_HALF_WIDTH = 23.0f;
constexpr float FALL_TAIL = 10.0f, FALL_HALF_WIDTH = 28.0f;
constexpr float FALL_GRAVITY = -9.0f;
constexpr int FALL_STEPS = 50;
constexpr int16_t TAIL_GREY = 100;

} // namespace

HoPrimitivePolygon::HoPrimitivePolygon() {
    ResetPrimitive();
}

HoPrimitivePolygon::~HoPrimitivePolygon() {
    delete physics;
}

// Used by the constructor and by Main when the last key is over. In the constructor physics is
// still null from its initializer, so the delete does nothing. Later the null left here is what
// makes the next start create a new physics object.
void HoPrimitivePolygon::ResetPrimitive() {
    for (int i = 0; i < 3; ++i)
        position[i] = offset[i] = 0.0f;
    key = keySteps = 0;
    frameStamp = 0;
    playMode = 0;
    for (smSTAGE_VERTEX& v : vertices)
        v = smSTAGE_VERTEX{};
    for (smSTAGE_FACE& f : faces)
        f = smSTAGE_FACE{};
    for (smPIPE_TEXLINK& t : uvs)
        t = smPIPE_TEXLINK{};
    animation = -1;
    blend = 255.0f;
    live = 0;
    delete physics;
    physics = nullptr;
}

// Refuses without a live physics object, because the streak's length of life hangs on it: the keys
// loop while it lives, and Main switches them to play once when it stops. The offset starts at
// zero since Main adds each step's motion to it.
int HoPrimitivePolygon::FinishStart(int x, int y, int z, int anim, float tailLengthValue,
                                    float halfWidthValue) {
    if (!physics || !physics->GetLive()) return 0;
    animation = anim;
    SetPos(x, y, z);
    for (int i = 0; i < 3; ++i)
        offset[i] = 0.0f;
    playMode = EFFECT_PLAY_LOOP;
    tailLength = tailLengthValue;
    halfWidth = halfWidthValue;
    live = 1;
    return 1;
}

int HoPrimitivePolygon::StartOnPath(int x, int y, int z, int targetX, int targetY, int targetZ,
                                    const char* animationName) {
    if (live) return 0;
    // Looked up before the physics object is made, so an unknown name returns with nothing
    // allocated or changed.
    const int anim = EffectImages.FindAnimation(animationName);
    if (anim < 0) return 0;
    if (!physics) {
        auto* path = new HoPhysicsDest();
        path->Start(x, y, z, targetX, targetY, targetZ, 0);
        physics = path;
    }
    return FinishStart(x, y, z, anim, PATH_TAIL, PATH_HALF_WIDTH);
}

int HoPrimitivePolygon::StartFalling(int x, int y, int z, int velocityX, int velocityY, int velocityZ,
                                     const char* animationName) {
    if (live) return 0;
    const int anim = EffectImages.FindAnimation(animationName);
    if (anim < 0) return 0;
    if (!physics) {
        auto* fall = new HoPhysicsParticle();
        fall->Start(velocityX, velocityY, velocityZ);
        // Set after Start, so these two values stand whatever Start puts in the fields.
        fall->verticalSpeed = FALL_GRAVITY;
        fall->stepsLeft = FALL_STEPS;
        physics = fall;
    }
    return FinishStart(x, y, z, anim, FALL_TAIL, FALL_HALF_WIDTH);
}

// One step: key, then blend, then motion. A missing animation or a key past its end returns before
// the physics object moves, so the streak stands still as well.
int HoPrimitivePolygon::Main() {
    if (!live) return 1;
    const EffectAnimation* a = EffectImages.Animation(animation);
    if (!a || a->keys.empty() || key >= a->KeyCount()) return 1;

    // The step that changes the key also counts as the new key's first, so a key lasts exactly its
    // delay in calls.
    if (keySteps >= EffectKeyDelay(*a->Key(key))) {
        keySteps = 0;
        if (playMode == EFFECT_PLAY_ONCE) {
            if (key + 1 >= a->KeyCount()) {
                ResetPrimitive();
                return 1;
            }
            ++key;
        } else if (playMode == EFFECT_PLAY_LOOP) {
            // The loop returns to key 1, not 0: with four keys the order is 0, 1, 1, 1 and so on
            // until the physics object dies, then 2, 3 and the reset. A single key repeats itself.
            key = a->KeyCount() > 1 ? 1 : 0;
        }
        const EffectAnimKey& k = *a->Key(key);
        // Spread over the key's steps from the present value: from 255 to 55 in 10 steps is -20 a
        // step. EffectKeyDelay is at least 1, so the division holds.
        blendStep = (float(k.blend) - blend) / float(EffectKeyDelay(k));
    }
    blend += blendStep;
    ++keySteps;

    if (physics) {
        if (physics->GetLive()) {
            // Moved first, so the vector read next is this step's. Each component is truncated
            // before it is added: 2.9 moves the point by 2.
            physics->Main();
            const float* d = physics->GetVector();
            for (int i = 0; i < 3; ++i)
                offset[i] += float(ParticleTruncate(d[i]));
        }
        // Asked again because the step above may have been its last; the keys then start to run
        // out from this same step.
        if (!physics->GetLive()) playMode = EFFECT_PLAY_ONCE;
    }
    return 1;
}

int HoPrimitivePolygon::Draw(int x, int y, int z, int ax, int ay, int az) {
    if (!live) return 1;
    const EffectAnimation* a = EffectImages.Animation(animation);
    const int image = EffectImages.AnimationImage(animation);
    smMTRL* m = EffectMaterial(image);
    if (!a || a->keys.empty() || !m) return 1;
    m->twoSided = 1;
    smPIPELINE& p = MainPipeline;
    p.SetMaterials(ImageMaterials);
    p.BeginFrame();
    ImageMaterials->SetFrameMode(m, a->Key(key)->image);
    p.SetView(x, y, z, ax, ay, az);

    // C the current point, T behind it along the step's displacement.
    double c[3], t[3];
    const float* d = physics ? physics->GetVector() : nullptr;
    for (int i = 0; i < 3; ++i) {
        c[i] = double(ParticleTruncate(double(position[i]) + offset[i]));
        // The tail uses the untruncated displacement. Without a physics object it falls on the
        // current point and both triangles have no area.
        t[i] = c[i] - (d ? double(d[i]) * tailLength : 0.0);
    }
    const double w5 = 5.0 * halfWidth;
    // The first pair spans y, the second z. Two planes are needed because one triangle can
    // collapse: motion purely along z flattens the z pair's triangle to a line, while the y pair's
    // keeps its area.
    const double ends[4][3] = {
        {c[0], c[1] - w5, c[2]}, {c[0], c[1] + w5, c[2]}, {c[0], c[1], c[2] + w5}, {c[0], c[1], c[2] - w5}};
    const uint32_t stamp = uint32_t(frameStamp);
    // EffectColour already holds the value inside the 16-bit range, so the cast changes nothing.
    const int16_t alpha = int16_t(EffectColour(blend));
    const int16_t white[4] = {255, 255, 255, alpha};
    const int16_t grey[4] = {TAIL_GREY, TAIL_GREY, TAIL_GREY, alpha};
    // Vertices 0, 1 and 2 the upright triangle, 3, 4 and 5 the flat one; the tail last in each.
    for (int tri = 0; tri < 2; ++tri) {
        for (int k = 0; k < 3; ++k) {
            smSTAGE_VERTEX& v = vertices[tri * 3 + k];
            const double* at = k < 2 ? ends[tri * 2 + k] : t;
            v.drawStamp = stamp + 1; // not yet transformed in this draw
            v.transformed = nullptr;
            v.x = ParticleTruncate(at[0]);
            v.y = ParticleTruncate(at[1]);
            v.z = ParticleTruncate(at[2]);
            for (int n = 0; n < 4; ++n)
                v.colour[n] = k < 2 ? white[n] : grey[n];
        }
        smPIPE_TEXLINK& uv = uvs[tri];
        uv = smPIPE_TEXLINK{{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 0, nullptr};
        smSTAGE_FACE& f = faces[tri];
        f = smSTAGE_FACE{};
        f.drawStamp = stamp + 1;
        f.v[0] = uint16_t(tri * 3);
        f.v[1] = uint16_t(tri * 3 + 1);
        f.v[2] = uint16_t(tri * 3 + 2);
        f.material = uint16_t(image);
        f.texLinks = &uv;
    }
    p.BeginFrameEx(vertices, int32_t(stamp));
    for (int tri = 0; tri < 2; ++tri) {
        // Only the side planes clip effects: a triangle reaching behind the near plane would
        // project through the viewer.
        smPIPE_FACE* f = p.QueueStageFace(&faces[tri]);
        if (f && (f->flags & PIPE_CLIP_NEAR)) f->flags |= PIPE_FACE_DROPPED;
    }
    p.SetClipMask(EFFECT_SIDE_PLANES);
    p.ClipAndSort();
    p.ShadeVertices(1);
    p.Flush();
    // Advanced only by draws that got this far, so each of them marks its vertices and faces with
    // a new stamp.
    ++frameStamp;
    return 1;
}
