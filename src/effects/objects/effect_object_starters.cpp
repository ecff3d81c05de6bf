// The free functions through which the rest of the client starts effect objects: callers never
// learn whether the effect found room.
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_scripts.h"

// The creator's result is dropped here, as in the other starters that call EffectObjects: it can
// be 0 for lack of a free slot or group, yet the caller still gets 1. A result of 1 therefore
// means that the request was passed on, not that an effect is running.
int StartEffectObject(int x, int y, int z, int code, int p) {
    EffectObjects.CreateEffectObject(x, y, z, code, p);
    return 1;
}

int StartDustEffect(int x, int y, int z, int width, int height, int code) {
    EffectObjects.CreateDustEffect(x, y, z, width, height, code);
    return 1;
}

int StartBowEffect(int x, int y, int z, int red, int green, int blue, int alpha, int code) {
    EffectObjects.CreateBowEffect(x, y, z, red, green, blue, alpha, code);
    return 1;
}

int StartStunEffect(int x, int y, int z, int code, int value) {
    EffectObjects.CreateStunEffect(x, y, z, code, value);
    return 1;
}

// Uses the unsorted variant, so the billboard keeps the size its animation gives it and is drawn
// in slot order after the depth-sorted effects.
int StartBillboardEffect(int x, int y, int z, const char* animationName) {
    EffectObjects.AddBillboard(x, y, z, animationName);
    return 1;
}

int StartChrMoveEffect(smUNIT* character, int code, int seconds) {
    EffectObjects.CreateChrMoveEffect(character, code, seconds);
    return 1;
}

int StartShotEffectObject(int x1, int y1, int z1, int x2, int y2, int z2, int code) {
    EffectObjects.CreateShotEffect(x1, y1, z1, x2, y2, z2, code);
    return 1;
}

int StartShotEffectObjectEx(int x1, int y1, int z1, int x2, int y2, int z2, int ax, int ay, int az,
                            int code) {
    EffectObjects.CreateShotEffectEx(x1, y1, z1, x2, y2, z2, ax, ay, az, code);
    return 1;
}

// ScreenEffect is a single global object rather than one created for each call, so repeated starts
// act on the same object.
int StartScreenEffect(int x, int y) {
    ScreenEffect.Start(x, y);
    return 1;
}

int StartSkillEffectObject(int x, int y, int z, int ax, int ay, int az, int code, int value) {
    EffectObjects.CreateSkillEffect(x, y, z, ax, ay, az, code, value);
    return 1;
}

int StartCharEffectObject(int x, int y, int z, int ax, int ay, int az, smUNIT* character, int code,
                          int value) {
    // Without a character nothing is created, and this is the one case in which a starter returns
    // 0.
    if (!character) return 0;
    EffectObjects.CreateCharEffect(x, y, z, ax, ay, az, character, code, value);
    return 1;
}

int StartTargetEffectObject(int x1, int y1, int z1, int x2, int y2, int z2, int code, int value) {
    EffectObjects.CreateTargetEffect(x1, y1, z1, x2, y2, z2, code, value);
    return 1;
}

int StartFollowSparkEffect(int x, int y, int z, int code, HoEffectObject* followed) {
    EffectObjects.CreateFollowSparkEffect(x, y, z, code, followed);
    return 1;
}

// Only code 60000 starts the script; another code does nothing and still returns 1.
int StartWaterEffect(int x, int y, int z, int code) {
    if (code == 60000) StartParticleScript("Water", x, y, z, 0.0f);
    return 1;
}
