// A recorded camera flight: the position and orientation keys of the camera object of an ASE
// scene, played back by ASE ticks (160 per animation frame). Fitting Euler angles to every key is
// slow, so a loaded track is cached beside the scene in a ".cam" file.
#pragma once

#include "engine/engine_math.h"

#include <cstdint>

// Position key: map units, the scene's z already swapped into y.
struct smCAMERA_POS_KEY {
    int32_t tick;
    float x, y, z;
};
// Rotation key: the fitted angles 0..4095.
struct smCAMERA_ROT_KEY {
    int32_t tick;
    int32_t x, y, z;
};
// The rotation of a key relative to the previous key.
struct smCAMERA_QUAT_KEY {
    int32_t tick;
    int32_t unused;
    double x, y, z, w;
};
static_assert(sizeof(smCAMERA_POS_KEY) == 16 && sizeof(smCAMERA_ROT_KEY) == 16);
static_assert(sizeof(smCAMERA_QUAT_KEY) == 40 && sizeof(smMAT32K) == 64);

constexpr int kCameraTrackMaxCuts = 10;
constexpr int kCameraTicksPerFrame = 160;
// What the ASE reader holds, one slot of each kept for the closing key.
constexpr int kCameraMaxPosSamples = 4095;
constexpr int kCameraMaxRotSamples = 4094;
// Advance reports this tick and later with 2.
constexpr int kCameraTrackFinaleTick = 166000;

class smCAMERA_TRACK {
  public:
    smCAMERA_TRACK();
    ~smCAMERA_TRACK();
    smCAMERA_TRACK(const smCAMERA_TRACK&) = delete;
    smCAMERA_TRACK& operator=(const smCAMERA_TRACK&) = delete;

    void Init();
    void Release();
    // From the ".cam" cache beside the ASE file when it is current, else from the ASE text (the
    // cache is then rewritten). 1 loaded, 0 failed.
    int Load(const char* aseFileName);
    // 1, or 0 when the file cannot be opened or is not a whole cache (the track is then empty).
    int LoadCamFile(const char* fileName);
    // 1, or 0 when the file cannot be written; an old file is replaced only by a whole one.
    int SaveCamFile(const char* fileName);
    // The camera jumps instead of gliding across key segments inside [start, end] (frames).
    // 1, or 0 when 10 cuts exist.
    int AddCut(int startFrame, int endFrame);
    // Moves playback by ticks and sets position, angles and view matrix: 0 at the end, 2 from
    // the finale tick on, else 1.
    int Advance(int ticks);
    // Grid search of key i's angles against the target; the best angles go to high and to
    // rotation key i.
    void FitAngles(int key, const smMAT32K* target, int lowX, int lowY, int lowZ, int step, int* highX,
                   int* highY, int* highZ);

    int32_t currentTick;
    int32_t endTick; // 0 = no track loaded
    smVEC3 position; // world units
    smROT3 angles;   // 0..4095
    smMAT32K viewMatrix;
    int32_t posKeyCount;
    smCAMERA_POS_KEY* posKeys;
    int32_t rotKeyCount;
    smCAMERA_ROT_KEY* rotKeys;
    smCAMERA_QUAT_KEY* quatKeys; // one per rotation key
    smMAT32K* keyMatrices;       // absolute rotation at each rotation key
    int32_t cutCount;
    int32_t cutStart[kCameraTrackMaxCuts];
    int32_t cutEnd[kCameraTrackMaxCuts];

  private:
    bool IsLoaded() const;
    bool InCut(int tick0, int tick1) const;
};

extern smCAMERA_TRACK CameraTrack;

// |d00| + 100 x (|d10| + 2|d20| + 3|d01| + 4|d11| + 5|d21| + 6|d02| + 7|d12| + 8|d22|), d = a - b.
int Mat32KDifference(const smMAT32K* a, const smMAT32K* b);
// A float rotation as a 32K matrix with the Y and Z axes exchanged.
void Mat32KFromMatFSwapYZ(smMAT32K* out, const smMATF* in);
