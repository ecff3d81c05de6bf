// Effects that carry others through the world: a tracker flies in a straight line to a point
// carrying another effect and starts the impact its code chooses on arrival; a moving shot homes
// in on its target carrying particle scripts and ends with an impact script and a light.
#pragma once

#include "effects/objects/effect_object.h"

#include <cstdint>

class smMODEL;
class smMESH;

class HoEffectTracker : public HoEffectObject {
  public:
    int Main() override;
    // From one point to the other at its code's speed, carrying the effect when the code carries
    // one; the parameter is kept by the codes that pass one on. 1.
    int Start(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int code, HoEffectObject* carried,
              int parameter);

    int32_t nearCounter = 0;
    int32_t nearFlag = 0;
    int32_t sparkCounter = 0;
    int32_t trailCounter = 0;
    int32_t ownTrailCounter = 0;
    int32_t target[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    int32_t followUp = 1;
    // The carried effect lives in its own place; a deleted one reads as gone.
    EffectHandle carried;

  private:
    void StopCarried();
};

// Steps a moving shot lives at most (20 seconds).
constexpr int MOVE_SHOT_STEPS = 1400;

class HoNewEffectMove : public HoEffectObject {
  public:
    int Main() override;
    int Draw(int x, int y, int z, int ax, int ay, int az) override;
    // Aimed at the point: the script codes with their script and a step of 9 map units toward
    // it, the moves of 5; other codes stand still. 0 when live.
    int StartShot(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int code);
    // A shot with a model: the shadow shots (posed by the model's "root" bone, two scripts) and
    // the missiles. 0 when live or without a model.
    int StartModelShot(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, smMODEL* model, int code);
    // A shot launched from the model's "Object13" bone as the model plays. 0 when live.
    int StartLinked(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, smMODEL* model, int code);

    smMODEL* model = nullptr;
    int32_t frame = 159;
    int32_t target[3] = {0, 0, 0};
    int32_t angles[3] = {0, 0, 0};
    int32_t scripts[2] = {-1, -1};
    float velocity[3] = {0, 0, 0}; // map units per step
    int32_t colour = 0;
    int32_t stepCounter = 0;
    int32_t scriptsStarted = 0;
    smMESH* bone = nullptr;
    float startDistance = 0.0f; // map units
    int32_t launch[3] = {0, 0, 0};
    int32_t phase = 0;
    int32_t countdown = 50;

  private:
    // The start data every start shares: live at the point, aimed at the target, at the frame.
    void Launch(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int code, int firstFrame);
    // The launch point and the distance to the target from the bone posed at the frame.
    void TakeLaunchPoint(const int32_t from[3]);
    // The step of the codes that fly a model or the missiles; false for the other codes.
    bool ModelStep();
};

// The unit vector from one world point toward another in whole map units (each difference
// divided by 256, the length truncated); zero when they lie under one map unit apart.
void MapUnitDirection(const int32_t from[3], const int32_t to[3], float out[3]);
// The same difference in whole map units made a true unit vector (the length not truncated): the
// direction a shot steers by each step; zero when the points lie under one map unit apart.
void MapUnitSteering(const int32_t from[3], const int32_t to[3], float out[3]);
