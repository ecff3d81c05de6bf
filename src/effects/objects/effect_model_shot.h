// A model that flies from a point toward a target and plays its arrival there: arrows, bombs,
// pikes and webs. Some codes arc under their own weight, some leave a ribbon trail or carry an
// aiming billboard; the arrival starts what the code asks for.
#pragma once

#include "effects/objects/effect_model.h"
#include "effects/objects/effect_primitives.h"
#include "engine/render_pipeline.h"

#include <cstdint>

constexpr int MODEL_SHOT_FLYING = 2000;
constexpr int MODEL_SHOT_ARRIVED = 3000;
constexpr int MODEL_SHOT_TRAIL_MAX = 15;

class HoEffectPatDest : public HoEffectPat {
  public:
    int Main() override;
    int Draw(int x, int y, int z, int ax, int ay, int az) override;
    // From the point toward the target with the model and the code (its speed and look); the
    // follow-up value is passed to what the arrival starts. 0, changing nothing, without a model
    // or while live.
    int Start(int x, int y, int z, int targetX, int targetY, int targetZ, smMODEL* model, int code,
              int followUp);
    // A ribbon trail behind the shot with the animation: -1, the trail left off, when the store
    // lacks it.
    int StartTrail(const char* animationName);

    int32_t followUp = 0;
    int32_t target[3] = {0, 0, 0};
    int32_t flightAngles[3] = {0, 0, 0};
    float verticalSpeed = 0.0f;
    int32_t forwardSpeed = 0;
    HoPrimitiveBillboard billboard;
    int32_t flightState = MODEL_SHOT_FLYING;
    int32_t trailOn = 0;
    // World points, the newest first.
    int32_t trail[MODEL_SHOT_TRAIL_MAX][3] = {};
    int32_t trailCount = 0;
    int32_t trailAnimation = -1;
    int32_t trailKey = 0;
    int32_t trailKeySteps = 0;
    int32_t trailBlend = 0;
    int32_t trailHalfWidth = 0;

  private:
    void ArrivalEffect(const smVEC3& at);
    // The motion and arrival of the step by code: false when the shot ended.
    bool Fly(smVEC3& at);
    void StepTrail(const smVEC3& at);
    void DrawTrail(int x, int y, int z, int ax, int ay, int az);

    smSTAGE_VERTEX trailVertices[(MODEL_SHOT_TRAIL_MAX - 1) * 4] = {};
    smSTAGE_FACE trailFaces[(MODEL_SHOT_TRAIL_MAX - 1) * 2] = {};
    smPIPE_TEXLINK trailUvs[(MODEL_SHOT_TRAIL_MAX - 1) * 2] = {};
    int32_t frameStamp = 0;
};

// A model shot of the effect models read from that file (its path under the model folder) with
// the model's end frame: from the point toward the target. A model the data lacks is logged once
// and the shot is not live.
HoEffectPatDest* ModelFlyer(int x, int y, int z, int targetX, int targetY, int targetZ, const char* dataFile,
                            int code, int followUp);

// The ground under a point: the higher of the two loaded stages' tops there, or the given height
// when no stage is loaded.
int EffectGroundHeight(int x, int z, int fallback);
