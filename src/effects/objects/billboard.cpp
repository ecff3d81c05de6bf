// The billboard's step (key animation, following, physics motion) and its draw: a quad built in
// view space, facing the camera or stretched along the motion, submitted as its own batch.
#include "d3d9.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_quads.h"
#include "effects/objects/particle_script_store.h"
#include "effects/objects/physics_objects.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/materials.h"

#include <cmath>
#include <cstdlib>

HoPrimitiveBillboard::HoPrimitiveBillboard() {
    ResetPrimitive();
}

// The billboard owns its motion, whether it came through AttachPhysics or was made by StartFlyer.
HoPrimitiveBillboard::~HoPrimitiveBillboard() {
    delete physics;
}

// Puts the billboard back to a state that can be started again. The key has to return to 0 here,
// since BeginStart reads the current key without resetting it. The sizes and the draw request stay
// as they were until the next start writes them.
void HoPrimitiveBillboard::ResetPrimitive() {
    for (int i = 0; i < 3; ++i) {
        position[i] = offset[i] = 0.0f;
        stepMotion[i] = accumulated[i] = orbitInput[i] = 0;
    }
    angle = angleStep = 0.0f;
    key = keySteps = 0;
    playMode = 0;
    flags = 0;
    animation = -1;
    blend = 255.0f;
    live = 0;
    followed = {};
    // The motion ends with the animation: its object goes with it.
    delete physics;
    physics = nullptr;
}

// The size is kept twice: the floats take the fractional steps and give a streak its length and
// width, while the request holds the converted size that facing quads are built from. Both have to
// change together.
void HoPrimitiveBillboard::SetBillboardSize(float x, float y) {
    sizeX = x;
    sizeY = y;
    request.width = EffectFixedSize(x);
    request.height = EffectFixedSize(y);
}

// Takes ownership and deletes the motion held before, unless it is the same object. The flags are
// replaced, not merged, so the caller passes the facing or stretch bits again. For a kind other
// than these two the old flags stay.
void HoPrimitiveBillboard::AttachPhysics(HoPhysicsObject* object, int flagBits) {
    if (!object) return;
    if (physics != object) delete physics;
    physics = object;
    // Mend: the kind's bit is set, not added. The creators pass values that hold it already (97
    // and 33 hold 0x20), and adding would carry into the bits above: the physics and orbit bits
    // would be lost and the attached motion never run.
    if (object->kind == PHYSICS_KIND_PARTICLE)
        flags = flagBits | BILLBOARD_PHYSICS_PARTICLE;
    else if (object->kind == PHYSICS_KIND_DEST)
        flags = flagBits | BILLBOARD_PHYSICS_DEST;
}

// Keeps a handle instead of a pointer, so Main can find out that the leader is gone. Null ends the
// following.
void HoPrimitiveBillboard::Follow(HoEffectObject* effect) {
    followed = effect ? effect->Handle() : EffectHandle{};
}

void HoPrimitiveBillboard::CurrentPoint(int32_t* out) const {
    for (int i = 0; i < 3; ++i)
        out[i] = ParticleTruncate(double(position[i]) + offset[i]);
}

// Spreads the way from the present values to the key's over its delay: a blend of 255 going to 0
// in 10 steps changes by -25.5 a step. The size step is measured from sizeX alone and added to
// both sides, so a 40 by 20 quad aimed at 60 ends as 60 by 40.
void HoPrimitiveBillboard::AimAtKey(const EffectAnimation& a) {
    const EffectAnimKey& k = *a.Key(key);
    const float steps = float(EffectKeyDelay(k));
    blendStep = (float(k.blend) - blend) / steps;
    const int lists = GetAnimationLists(a);
    if (lists == ANIM_LISTS_SIZED || lists == ANIM_LISTS_TURNED) sizeStep = (float(k.size) - sizeX) / steps;
    if (lists == ANIM_LISTS_TURNED) angleStep = (k.angle - angle) / steps;
}

// False means that a play-once animation ran out and the billboard was reset, so the caller must
// touch nothing more in that step.
bool HoPrimitiveBillboard::CheckKey(const EffectAnimation& a) {
    if (keySteps < EffectKeyDelay(*a.Key(key))) return true;
    keySteps = 0;
    const int n = a.KeyCount();
    if (playMode == EFFECT_PLAY_ONCE) {
        if (key + 1 >= n) {
            ResetPrimitive();
            return false;
        }
        ++key;
    } else if (playMode == EFFECT_PLAY_LOOP) {
        // The loop runs 1 .. n-2 again and never shows the last key.
        int next = key + 1;
        // With five keys the order is 0, 1, 2, 3, 1, 2, 3. With two keys the loop settles on key
        // 1.
        if (next >= n - 1) next = 1;
        // An animation of one key has no key 1: it stays on its only key.
        key = next < n ? next : n - 1;
    }
    AimAtKey(a);
    return true;
}

void HoPrimitiveBillboard::StepKey(const EffectAnimation& a) {
    blend += blendStep;
    const int lists = GetAnimationLists(a);
    if (lists == ANIM_LISTS_SIZED || lists == ANIM_LISTS_TURNED) {
        sizeX += sizeStep;
        sizeY += sizeStep;
        request.width = EffectFixedSize(sizeX);
        request.height = EffectFixedSize(sizeY);
    }
    if (lists == ANIM_LISTS_TURNED) angle += angleStep;
    ++keySteps;
}

// Each step follows the leader, moves the keys on, runs the motion and last adds the step to the
// offset. The result is 1 on every path, so the end shows in live and not in the return value.
int HoPrimitiveBillboard::Main() {
    if (!live || playMode == 0) return 1;
    const EffectAnimation* a = EffectImages.Animation(animation);
    if (!a || a->keys.empty()) return 1;

    // Following moves the position and leaves the offset alone, so the billboard's own motion goes
    // on relative to the leader. Once the leader is gone it stays at the last place copied.
    if (followed.slot >= 0) {
        HoEffectObject* leader = FindEffect(followed);
        if (leader && leader->live) {
            float at[3];
            leader->GetPos(at);
            for (int i = 0; i < 3; ++i)
                position[i] = float(ParticleTruncate(at[i]));
        } else {
            followed = {};
        }
    }

    if (key >= a->KeyCount()) return 1;
    // A reset inside CheckKey has already deleted the motion and cleared the play mode.
    if (!CheckKey(*a)) return 1;
    StepKey(*a);

    if (physics && (flags & BILLBOARD_PHYSICS_FLAGS)) {
        physics->Main();
        const float* v = physics->GetVector();
        for (int i = 0; i < 3; ++i)
            stepMotion[i] = ParticleTruncate(v[i]);
        // stepMotion keeps its last vector after the motion is deleted, so the offset goes on
        // drifting by it while the last key plays.
        if (!physics->GetLive()) {
            // The motion is over: the last key plays out, from the blend of the key before it.
            const int last = a->KeyCount() - 1;
            playMode = EFFECT_PLAY_ONCE;
            key = last;
            blend = float(a->Key(last - 1)->blend);
            blendStep = (float(a->Key(last)->blend) - blend) / float(EffectKeyDelay(*a->Key(last)));
            delete physics;
            physics = nullptr;
        } else if (flags & BILLBOARD_ORBIT) {
            const float* s = physics->GetStep();
            for (int i = 0; i < 3; ++i)
                orbitInput[i] = ParticleTruncate(s[i]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        // The sum is made unsigned so that a long orbit wraps round instead of overflowing a
        // signed value; BuildQuad masks the angle anyway.
        accumulated[i] = int32_t(uint32_t(accumulated[i]) + uint32_t(orbitInput[i]));
        offset[i] += float(stepMotion[i]);
    }
    return 1;
}

// The checks and pipeline setup that Draw shares with the sliding variant. The frame image is set
// on a material other billboards use too, so the caller has to flush its quad before another one
// prepares.
bool HoPrimitiveBillboard::PrepareDraw(int x, int y, int z, int ax, int ay, int az) {
    if (!live) return false;
    const EffectAnimation* a = EffectImages.Animation(animation);
    if (!a || a->keys.empty()) return false;
    smMTRL* m = EffectMaterial(request.material);
    if (!m) return false;
    smPIPELINE& p = MainPipeline;
    // The set goes in first, so that the batch empties the lists of this set's materials.
    p.SetMaterials(ImageMaterials);
    p.BeginFrame();
    ImageMaterials->SetFrameMode(m, a->Key(key)->image);
    p.SetView(x, y, z, ax, ay, az);
    // The point is written through the address of x, so x, y and z must remain three adjacent
    // int32_t members of the request.
    CurrentPoint(&request.x);
    const int32_t c = EffectColour(blend);
    request.r = request.g = request.b = request.a = c;
    return true;
}

int HoPrimitiveBillboard::Draw(int x, int y, int z, int ax, int ay, int az) {
    if (!PrepareDraw(x, y, z, ax, ay, az)) return 1;
    smPIPELINE& p = MainPipeline;
    if (!BuildQuad(p)) return 1;
    p.SetClipMask(EFFECT_SIDE_PLANES);
    p.ClipAndSort();
    p.ShadeVertices(0);
    // Depth writes are off just for this flush, so the see-through quad does not block what is
    // drawn behind it later. They have to come back on for the draws that follow.
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    p.Flush();
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    return 1;
}

// Stretching takes precedence over facing, and without either kind of flag nothing is queued.
bool HoPrimitiveBillboard::BuildQuad(smPIPELINE& p) {
    EffectViewPoint c[4];
    if (flags & (BILLBOARD_STRETCH_MOTION | BILLBOARD_STRETCH_TAIL)) {
        const int32_t head[3] = {request.x, request.y, request.z};
        int32_t tailPoint[3];
        // sizeX counts steps of motion here: a step of 10 and a sizeX of 3 put the tail 30 units
        // behind the head. The other kind reaches back to the tail point stored at the start.
        for (int i = 0; i < 3; ++i)
            tailPoint[i] = (flags & BILLBOARD_STRETCH_MOTION)
                               ? ParticleTruncate(double(head[i]) - double(stepMotion[i]) * sizeX)
                               : ParticleTruncate(double(position[i]) + tail[i]);
        EffectViewPoint h, t;
        if (!EffectToView(p, head, &h) || !EffectToView(p, tailPoint, &t)) return false;
        const double dx = double(h.x) - t.x, dy = double(h.y) - t.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Head and tail on one spot of the screen give the streak no direction.
        if (length == 0.0) return false;
        // sizeY is half the streak's width. With the head 30 across and 40 up from the tail and
        // sizeY 10, px is 6 and py is 8: the tail moves back by those, and the sides lie at 8, -6
        // and -8, 6 from each end.
        const double px = dx / length * sizeY, py = dy / length * sizeY;
        if (std::fabs(px) > 1.0) t = EffectViewOffset(t, -px, 0);
        if (std::fabs(py) > 1.0) t = EffectViewOffset(t, 0, -py);
        c[0] = EffectViewOffset(h, py, -px);
        c[1] = EffectViewOffset(h, -py, px);
        c[2] = EffectViewOffset(t, -py, px);
        c[3] = EffectViewOffset(t, py, -px);
    } else if (flags & BILLBOARD_FACING) {
        int32_t centre[3] = {request.x, request.y, request.z};
        // Turns the offset about the vertical axis through the position; the height stays. After a
        // quarter turn an offset of 100 along x lies along z.
        if (flags & BILLBOARD_ORBIT) {
            const int turn = accumulated[1] & ANGLE_MASK;
            const double s = SinTable[turn] / 65536.0, co = CosTable[turn] / 65536.0;
            centre[0] = ParticleTruncate(position[0] + offset[0] * co - offset[2] * s);
            centre[2] = ParticleTruncate(position[2] + offset[2] * co + offset[0] * s);
        }
        EffectViewPoint o;
        if (!EffectToView(p, centre, &o)) return false;
        const int turn = ParticleTruncate(angle) & ANGLE_MASK;
        const double s = SinTable[turn] / 65536.0, co = CosTable[turn] / 65536.0;
        const double hw = request.width / 2, hh = request.height / 2;
        const double corner[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        // The corners turn about the centre in view space, which keeps the quad facing the camera
        // at any angle.
        for (int k = 0; k < 4; ++k)
            c[k] = EffectViewOffset(o, corner[k][0] * co - corner[k][1] * s,
                                    corner[k][0] * s + corner[k][1] * co);
    } else {
        return false;
    }
    EffectQueueQuad(p, c, request);
    return true;
}
