// The sky: sets of textured dome models drawn behind the world, chosen by a sky code from the
// field and the game hour, cross-faded on every change, with the area light, the Direct3D fog and
// the weather (lightning, snow) that belong to each set.
#pragma once

#include <cstdint>

class smMODEL;
struct smVEC3;

constexpr int SKY_SET_MAX = 64;   // sets in the sky file
constexpr int SKY_LAYER_MAX = 16; // dome layers of one set
constexpr int SKY_WORD_MAX = 64;  // a word of the sky file, with its terminating zero
constexpr int SKY_LINE_MAX = 255; // characters of a line of the sky file
constexpr int SKY_LIGHT_DELAY = 300;
constexpr int SKY_FOG_LIMIT = 750;
constexpr int SKY_INDOOR_CODE = 10000; // + the field number while in an indoor field

// Field types in which the sky is not drawn and the light is fixed per field.
constexpr int FIELD_TYPE_INDOOR_A = 1280;
constexpr int FIELD_TYPE_INDOOR_B = 2048;

// The weather's particles belong to the effects, above the engine: they set these where they keep
// them (effects/master/sky_particles_placeholder.cpp, effects/objects/particle_emitters.cpp).
// Unset, the weather starts none.
struct sSKY_PARTICLE_STARTERS {
    // A lightning strike falling from one world point to another.
    void (*strike)(const smVEC3& from, const smVEC3& to, int startValue, int kind);
    // The snow: a particle script started by name (its index, -1 none), moved and stopped.
    int (*startScript)(const char* name, int x, int y, int z, float delay);
    void (*moveScript)(int index, float x, float y, float z);
    void (*stopScript)(int index);
};
extern sSKY_PARTICLE_STARTERS SkyParticleStarters;

struct smSKY_LAYER {
    char fileName[SKY_WORD_MAX];     // the ASE model
    int32_t alphaGroup;              // 0 group A, other group B: which fade applies
    smMODEL* model;                  // owned; none until loaded or when loading failed
    int32_t red, green, blue, alpha; // 255 leaves the model's colours as they are
};

struct smSKY_SET {
    int32_t lightRed, lightGreen, lightBlue;
    int32_t darkness;
    int32_t lightDelay; // logic steps from the change to the area-light change
    uint8_t fogOn;
    int32_t fogRed, fogGreen, fogBlue, fogAlpha;
    int32_t fogStart, fogEnd; // Direct3D fog distances; used / 4, limited to 750
    int32_t clipping;         // 1: clip the domes at five planes, 0: near and top only
    smSKY_LAYER layers[SKY_LAYER_MAX];
    int32_t layerCount;
};

class smSKY {
  public:
    smSKY() = default;
    ~smSKY();
    smSKY(const smSKY&) = delete;
    smSKY& operator=(const smSKY&) = delete;

    // Resets the manager; the sets stay.
    void Init();
    // Releases every layer's model and empties the set list.
    void ReleaseSets();
    // Reads the sky file named by the colour depth and loads the dome models: 1, or 0 when the
    // file cannot be opened (no sets, not loaded).
    int Load();
    int LoadFile(const char* fileName);

    // Starts the change to a set: the new current index, or -1 (the code is recorded anyway).
    int SetSky(int index, int code);
    // The next set, wrapping to 0; the code stays.
    int Next();
    // One logic step: lightning, snow, fades, the pending area light, the fog easing.
    int Step();
    int Draw(int x, int y, int z, int ax, int ay, int az);
    int DrawSet(int x, int y, int z, int ax, int ay, int az, int index, int fadeA, int fadeB);
    // One lightning strike falling beyond the player as seen from the camera.
    void StartStrike();
    // Where a strike starts and ends: 0 when there is no player to strike near.
    int GetStrikePath(smVEC3* start, smVEC3* end) const;

    smSKY_SET sets[SKY_SET_MAX] = {};
    int32_t setCount = 0;
    int32_t code = -1;
    int32_t current = -1, previous = -1;
    int32_t fadeACurrent = 100, fadeAPrevious = 0, fadeBCurrent = 0, fadeBPrevious = 0;
    int32_t fadeBDone = 0;
    int32_t step = 0;
    int32_t fogRed = 0, fogGreen = 0, fogBlue = 0, fogAlpha = 0;
    int32_t fogRedTarget = 0, fogGreenTarget = 0, fogBlueTarget = 0, fogAlphaTarget = 0;
    int32_t fogStart = 1000, fogStartTarget = 1000, fogEnd = 3000, fogEndTarget = 3000;
    int32_t lightDelay = -1; // the step at which the pending area light applies
    int32_t lightningCountdown = 200;
    int32_t flashBrightness = 65;
    int32_t flashOn = 0, flashToggle = 0, flashCount = 0, strikeCount = 0;
    int32_t snowEmitter = -1;
    int32_t snowStarted = 0;
    int32_t lightRed = 0, lightGreen = 0, lightBlue = 0; // the pending area light
    int32_t loaded = 0;
    int32_t testMode = 0;

  private:
    void SetFogTargets(const smSKY_SET& set);
    void SetPendingLight(const smSKY_SET& set);
    void StartCrossFade();
    void StepLightning();
    void StepSnow();
    void StepFades();
    void StepFog();
    void LoadModels();
};

extern smSKY MainSky;

// The area light and darkness the sky steers; the play logic moves each current value one unit
// toward its target (darkness every 4 logic steps, each colour component every 8). Red, green,
// blue.
extern int32_t AreaLightColor[3];
extern int32_t AreaLightTarget[3];
extern int32_t DarknessLevel;
extern int32_t DarknessTarget;

// The set a sky code selects, -1 for a code without one.
int GetSkySetForCode(int code);

int InitSky();
int ReleaseSky();
int SelectSkyForCode(int code);
int UpdateSkyAndAreaLight();
// In an indoor field the light and darkness are fixed per field, set once on entering it: 1 when
// they were set now.
int ApplyIndoorFieldLight(int fieldType, int fieldNumber);
int DrawSky(int x, int y, int z, int ax, int ay, int az);
int DrawSkyAlways(int x, int y, int z, int ax, int ay, int az);
