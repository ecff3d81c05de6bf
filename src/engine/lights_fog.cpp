// Fading lights, glow sprites, fog colour and clear colour.
#include <cstring>

#include "base/process_globals.h"
#include "engine/fog_lights.h"
#include "engine/render_pipeline.h"
#include "win32.h"

// Two fixed pools of short-lived effects sit in global arrays, where an active flag marks a slot
// as taken. A start call claims a free slot, the step calls age the effects and free finished
// slots, and the submit and draw calls pass what is active to MainPipeline. Stepping and drawing
// are separate, so how fast an effect runs depends on how often the step call is made. The fog and
// clear colours are plain globals set together.
smFADELIGHT FadingLights[FADE_LIGHT_MAX];
smGLOWSPRITE GlowSprites[GLOW_SPRITE_MAX];
int GlowSpriteCursor = 0;
int GlowSpriteSequence = 0;
int32_t FogColor[3] = {0, 0, 0};
uint32_t ClearColor = 0xFF15110E;

// Takes the first free slot and returns 0 when the pool is full; a running light is not displaced.
int StartFadingLight(int x, int y, int z, int r, int g, int b, int a, int strength, int fadeStep) {
    for (smFADELIGHT& l : FadingLights) {
        if (l.active) continue;
        l.x = x;
        l.y = y;
        l.z = z;
        l.r = r;
        l.g = g;
        l.b = b;
        l.a = a;
        l.strength = strength;
        l.fadeStep = fadeStep;
        l.active = 1;
        return 1;
    }
    return 0;
}

int StepFadingLights() {
    for (smFADELIGHT& l : FadingLights) {
        if (!l.active || l.strength <= 0) continue;
        l.strength -= l.fadeStep;
        // With strength 256 and fadeStep 100 the light goes 156, 56, then -44, which is clamped to
        // 0 and frees the slot.
        if (l.strength < 1) {
            l.strength = 0;
            l.active = 0;
        }
    }
    return 1;
}

int SubmitFadingLights() {
    for (smFADELIGHT& l : FadingLights) {
        if (!l.active) continue;
        // Strength 200 gives 100 << 8 = 25600. The floor of 16384 takes over below strength 128,
        // so a fading light dims without its range shrinking further.
        int range = (l.strength >> 1) << 8;
        if (range < 16384) range = 16384;
        MainPipeline.PushLight(l.x, l.y, l.z, (l.strength * l.r) >> 8, (l.strength * l.g) >> 8,
                               (l.strength * l.b) >> 8, (l.strength * l.a) >> 8, range);
        l.range = range;
    }
    return 1;
}

int InitFadingLights() {
    return 1;
}

int ClearFadingLights() {
    for (smFADELIGHT& l : FadingLights)
        l.active = 0;
    return 1;
}

int StartGlowSprite(int x, int y, int z, int firstImage, int type, int heading) {
    int slot = -1;
    for (int n = 0; n < GLOW_SPRITE_MAX; ++n) {
        // The search resumes after the last slot claimed and makes at most one full lap, so a full
        // pool leaves the cursor where it was.
        GlowSpriteCursor = (GlowSpriteCursor + 1) % GLOW_SPRITE_MAX;
        if (!GlowSprites[GlowSpriteCursor].active) {
            slot = GlowSpriteCursor;
            break;
        }
    }
    if (slot < 0) return 0;
    smGLOWSPRITE& s = GlowSprites[slot];
    s.type = type;
    s.firstImage = s.image = firstImage;
    s.active = 1;
    s.age = 0;
    s.lifetime = 1024;
    s.startClock = GameClock;
    s.origin = s.position = smVEC3{x, y, z};
    switch (type) {
    case 1: {
        static const int colours[4][3] = {{255, 255, 255}, {128, 128, 255}, {255, 128, 128}, {128, 255, 128}};
        const int* c = colours[GlowSpriteSequence & 3];
        s.width = s.height = 4096;
        s.r = c[0];
        s.g = c[1];
        s.b = c[2];
        s.a = 255;
        s.lifetime = 128;
        // One sequence step is 16 ms, and 16 << 6 is 1024, so sprites started in the same
        // millisecond with consecutive numbers sit a quarter turn apart on the 4096-unit circle.
        s.angle = int(((timeGetTime() - uint32_t(GlowSpriteSequence & 255) * 16) << 6) & 4095);
        break;
    }
    case 16:
        s.width = s.height = 6144;
        s.r = s.g = s.b = s.a = 255;
        break;
    case 17: {
        s.width = s.height = 512;
        s.r = s.g = s.b = s.a = 255;
        const int r1 = win_rand() % 512, r2 = win_rand() % 512;
        const int h = (heading - 256 + r1) & 4095, pitch = (r2 - 256) & 4095;
        // The result comes back in the global TransformResult, so it must be used before the
        // second call overwrites it.
        smRotatePoint(0, 0, -2048, pitch, h, 0);
        s.position.x += TransformResult.x;
        s.position.y += TransformResult.y;
        s.position.z += TransformResult.z;
        smRotatePoint(0, 0, 32768, pitch, h, 0);
        s.velocity = TransformResult;
        break;
    }
    default:
        break;
    }
    ++GlowSpriteSequence;
    return 1;
}

int StepGlowSprites() {
    for (smGLOWSPRITE& s : GlowSprites) {
        if (!s.active) continue;
        if (s.type == 1) {
            s.angle &= 4095;
            s.position.x = s.origin.x + ((SinTable[s.angle] >> 8) * 16);
            s.position.z = s.origin.z + ((CosTable[s.angle] >> 8) * 16);
            s.position.y = s.origin.y;
            // The rise goes into origin because position is worked out afresh from it on the next
            // step.
            s.origin.y += 128;
            s.angle += 32;
            if (s.width > 256) s.width -= 32;
            s.height = s.width;
        }
        if (s.type == 17) {
            s.position.x += s.velocity.x >> 6;
            s.position.y += s.velocity.y >> 6;
            s.position.z += s.velocity.z >> 6;
        }
        if (s.type == 16 || s.type == 17) {
            // Each image lasts four steps: ages 0 to 3 show the first, 12 to 15 the fourth, and
            // age 16 frees the slot long before the lifetime of 1024.
            s.image = s.firstImage + (s.age >> 2);
            if (s.image >= s.firstImage + 4) {
                s.active = 0;
                continue;
            }
        }
        ++s.age;
        if (s.age > s.lifetime) s.active = 0;
    }
    return 1;
}

int DrawGlowSprites(int x, int y, int z, int ax, int ay, int az) {
    smPIPELINE& p = MainPipeline;
    p.BeginFrame();
    p.SetView(x, y, z, ax, ay, az);
    int queued = 0;
    for (const smGLOWSPRITE& s : GlowSprites) {
        if (!s.active) continue;
        const smBILLBOARD bb = {s.position.x, s.position.y, s.position.z, s.width, s.height, 0.0f, 1.0f,
                                0.0f,         1.0f,         s.image,      s.a,     s.r,      s.g,  s.b};
        if (p.QueueBillboard(&bb)) ++queued;
    }
    // With nothing queued the clip, shade and flush stages are skipped.
    if (queued) {
        p.SetClipMask(60);
        p.ClipAndSort();
        p.ShadeVertices(0);
        p.Flush();
    }
    return 1;
}

int ClearGlowSprites() {
    std::memset(GlowSprites, 0, sizeof(GlowSprites));
    return 1;
}

int SetFogAndClearColor(int r, int g, int b) {
    FogColor[0] = r;
    FogColor[1] = g;
    FogColor[2] = b;
    // Each channel is cut to its low byte here, while FogColor keeps the full values. For example
    // 16, 32, 48 gives 0xFF102030.
    ClearColor = 0xFF000000u | uint32_t(r & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(b & 255);
    return 1;
}
