// Short-lived fading point lights of hits and spells, glow sprites, the fog colour and the frame
// clear colour.
#pragma once

#include <cstdint>

#include "engine/engine_math.h"

constexpr int FADE_LIGHT_MAX = 80;
constexpr int GLOW_SPRITE_MAX = 500;

struct smFADELIGHT {
    int32_t active;
    int32_t strength; // 256 = full colour; counts down
    int32_t x, y, z;
    int32_t r, g, b, a;
    int32_t range; // last handed to the pipeline
    int32_t fadeStep;
};

struct smGLOWSPRITE {
    int32_t active;
    int32_t firstImage;
    int32_t image;
    int32_t type;
    uint32_t startClock;
    smVEC3 origin;
    smVEC3 position;
    int32_t width, height;
    smVEC3 velocity; // 1/64 world units per step
    int32_t age;
    int32_t angle;
    int32_t lifetime;
    int32_t r, g, b, a;
};

extern smFADELIGHT FadingLights[FADE_LIGHT_MAX];
extern smGLOWSPRITE GlowSprites[GLOW_SPRITE_MAX];
extern int GlowSpriteCursor;
extern int GlowSpriteSequence;
extern int32_t FogColor[3]; // r, g, b
extern uint32_t ClearColor;

int StartFadingLight(int x, int y, int z, int r, int g, int b, int a, int strength, int fadeStep);
int StepFadingLights();
int SubmitFadingLights();
int InitFadingLights();
int ClearFadingLights();
int StartGlowSprite(int x, int y, int z, int firstImage, int type, int heading);
int StepGlowSprites();
int DrawGlowSprites(int x, int y, int z, int ax, int ay, int az);
int ClearGlowSprites();
int SetFogAndClearColor(int r, int g, int b);
