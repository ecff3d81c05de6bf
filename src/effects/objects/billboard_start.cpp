// The start operations that bind a billboard to an animation, place it and make it live.
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_quads.h"
#include "effects/objects/particle_script_store.h"
#include "effects/objects/physics_objects.h"
#include "win32.h"

#include <cmath>

// The part common to all starts; gives the animation's index, or -1. Every check comes before the
// first write, so a refused call changes nothing here. The offset is cleared, so callers that want
// one set it afterwards.
int HoPrimitiveBillboard::BeginStart(int x, int y, int z, const char* animationName) {
    if (live) return -1;
    const int anim = EffectImages.FindAnimation(animationName);
    if (anim < 0) return -1;
    smMTRL* m = EffectMaterial(EffectImages.AnimationImage(anim));
    if (!m) return -1;

    animation = anim;
    for (int i = 0; i < 3; ++i)
        offset[i] = 0.0f;
    live = 1;
    SetPos(x, y, z);
    request.r = request.g = request.b = request.a = 255;
    request.uLeft = request.vTop = 0.0f;
    request.uRight = request.vBottom = 1.0f;
    request.material = EffectImages.AnimationImage(anim);
    scale[0] = scale[1] = 1.0f;
    const EffectAnimation& a = *EffectImages.Animation(anim);
    blend = float(a.startBlend);
    // Leads from the animation's start blend to the current key's: from 0 to 200 over 10 steps
    // adds 20 a step.
    blendStep = (float(a.Key(key)->blend) - blend) / float(EffectKeyDelay(*a.Key(key)));
    // The material is shared by every billboard of the set: the latest start sets its blend.
    SetEffectBlendMode(m, a.blendType);
    return anim;
}

int HoPrimitiveBillboard::Start(int x, int y, int z, const char* animationName, int mode, int flagBits) {
    if (live) return 0;
    flags = flagBits;
    // Without a flag BuildQuad has no shape to build, so such a start is refused.
    if (!flags) return 0;
    const int anim = BeginStart(x, y, z, animationName);
    if (anim < 0) return 0;
    playMode = mode;
    sizeX = sizeY = 0.0f;
    sizeStep = angleStep = 0.0f;
    // Sized animations grow from nothing to the first key's size over its steps.
    const EffectAnimation& a = *EffectImages.Animation(anim);
    const EffectAnimKey& k = *a.Key(key);
    const int lists = GetAnimationLists(a);
    // AimAtKey later measures from the size actually reached, so a remainder lost in this division
    // does not build up over the keys.
    if (lists == ANIM_LISTS_SIZED || lists == ANIM_LISTS_TURNED) sizeStep = float(k.size / EffectKeyDelay(k));
    if (lists == ANIM_LISTS_TURNED) {
        angle = 0.0f;
        angleStep = k.angle / float(EffectKeyDelay(k));
    }
    SetBillboardSize(sizeX, sizeY);
    return 1;
}

// Flags set earlier are kept and facing is added. The size holds for the first key only: from the
// next one AimAtKey takes it on, if the animation lists sizes.
int HoPrimitiveBillboard::StartSized(int x, int y, int z, int width, int height, const char* animationName,
                                     int mode) {
    if (BeginStart(x, y, z, animationName) < 0) return 0;
    flags |= BILLBOARD_FACING;
    playMode = mode;
    sizeStep = angleStep = 0.0f;
    SetBillboardSize(float(width), float(height));
    return 1;
}

// The mode decides whether it loops, not the name. The flags are overwritten, so a motion is
// attached after this call. The quad has no size until the second key gives it a size step.
int HoPrimitiveBillboard::StartLooped(int x, int y, int z, const char* animationName, int mode) {
    if (BeginStart(x, y, z, animationName) < 0) return 0;
    flags = BILLBOARD_FACING;
    playMode = mode;
    angle = sizeStep = angleStep = 0.0f;
    SetBillboardSize(0.0f, 0.0f);
    return 1;
}

int HoPrimitiveBillboard::StartFlyer(int x, int y, int z, int offsetX, int offsetY, int offsetZ, int targetX,
                                     int targetY, int targetZ, int width, int height,
                                     const char* animationName, int speed, int flagBits) {
    if (live) return 0;
    flags = flagBits;
    if (!flags) return 0;
    const int anim = BeginStart(x, y, z, animationName);
    if (anim < 0) return 0;
    playMode = EFFECT_PLAY_LOOP;
    SetPosOffset(offsetX, offsetY, offsetZ);
    const EffectAnimKey& k = *EffectImages.Animation(anim)->Key(key);
    sizeStep = float(k.size / EffectKeyDelay(k));
    SetBillboardSize(float(width), float(height));
    // A motion attached beforehand is kept. The one made here bypasses AttachPhysics, so flagBits
    // must already hold its physics bit or Main will not run it.
    if (!physics) {
        auto* flight = new HoPhysicsDest();
        flight->Start(ParticleTruncate(double(x) + offsetX), ParticleTruncate(double(y) + offsetY),
                      ParticleTruncate(double(z) + offsetZ), targetX, targetY, targetZ, speed);
        physics = flight;
    }
    // A quad stretched to its tail reaches back to where the flight began.
    for (int i = 0; i < 3; ++i)
        tail[i] = offset[i];
    return 1;
}

int HoEtcPrimitiveBillboardMove::Start(int x, int y, int z, int width, int height, const char* animationName,
                                       int mode) {
    if (!StartSized(x, y, z, width, height, animationName, mode)) return 0;
    // Every fourth step Main takes 3 off this speed: 35, 32 and so on to 5, then it holds at 4.
    // The slide and its direction are not set here.
    speed = 35.0f;
    drift = 0.0f;
    stepCounter = restSteps = 0;
    return 1;
}

int HoEffectCircleLine::Start(int x, int y, int z, int width, int height, const char* animationName,
                              int mode) {
    if (!StartSized(x, y, z, width, height, animationName, mode)) return 0;
    // The speed is 100 to 199, split evenly over the two axes. Main multiplies by its counter of
    // 4, so a speed of 100 moves about 283 units on each axis at every fourth step.
    const float h = float(100 + win_rand() % 100);
    const float diagonal = float(std::cos(3.14159265358979 / 4));
    velocity[0] = h * diagonal;
    velocity[1] = -h * diagonal;
    key = 0;
    stepCounter = 0;
    return 1;
}
