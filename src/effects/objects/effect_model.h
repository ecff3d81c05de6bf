// Effects that are animated 3D models: the model (a resource of the effect-object manager, not
// owned) plays at a point with three angles, in frames of 160ths, and fades out over its last
// steps; played once it ends, else it loops at full brightness.
#pragma once

#include "effects/objects/effect_object.h"

#include <cstdint>

class smMODEL;
struct smVEC3;

// Draws the model at its frame, placed at the point with the angles, every shaded vertex's
// colour and alpha raised by the colour value, without depth writes (effects blend over the
// scene); the camera is at (x, y, z) with angles (ax, ay, az). With alphaOnly only the alpha is
// raised.
void DrawEffectModel(smMODEL* model, int frame, const smVEC3& at, const int angles[3], int colour, int x,
                     int y, int z, int ax, int ay, int az, bool alphaOnly = false);

constexpr int32_t EFFECT_MODEL_FRAME = 160;

class HoEffectPat : public HoEffectObject {
  public:
    int Main() override;
    int Draw(int x, int y, int z, int ax, int ay, int az) override;
    virtual void Reset();
    // At the point with the angles (the heading is turned to face the model's way), starting at
    // the first model frame, dim; the value is the play mode. 1.
    int Start(int x, int y, int z, int ax, int ay, int az, smMODEL* model, int value);

    smMODEL* model = nullptr;
    int32_t frame = 0;
    int32_t frameStep = 80;
    int32_t colour = 0;
    int32_t angleX = 0, heading = 0, angleZ = 0;
    int32_t playMode = 0; // 100 plays once, anything else loops
    int32_t endFrame = 0;
};
