// The effect master's particle pool: small camera-facing sparks, started by code, that rise, slow,
// fall and drift while they cycle through their images and fade. One kind exists, the yellow
// spark a running monster of one kind sheds.
#pragma once

#include "effects/master/live_effects.h"
#include "engine/render_pipeline.h"

#include <cstdint>

constexpr int EFFECT_PARTICLE_MAX = 1000;
constexpr int PARTICLE_YELLOW_SPARK = 0x1000001;
constexpr int PARTICLE_IMAGE_SET_SPARKS = 1;
constexpr int SPARK_IMAGE_COUNT = 4;

struct EffectParticleRecord {
    int32_t Code;
    int32_t ImageSet; // 1: SparkImages
    int32_t InUse;
    smBILLBOARD Face;
    int32_t StepX, StepZ; // the horizontal step of the last update
    int32_t RiseSpeed;    // per step, world units
    int32_t Roll;         // 0: upright
    int32_t Age;
    int32_t Life;
    int32_t ImageFrame; // 0..3
    int32_t Direction;  // of the horizontal drift, 0..4095
    int32_t DriftSpeed;
    int32_t AlphaMode; // 0 steady, 6 fading out
};

extern EffectParticleRecord EffectParticle[EFFECT_PARTICLE_MAX];
// The four spark images ("Partyellow1..4"), as image indexes.
extern int32_t SparkImages[SPARK_IMAGE_COUNT];
extern EffectDepthEntry ParticleSortList[EFFECT_PARTICLE_MAX];
extern int ParticleSortCount;

// Registers the spark images (once per material set).
int LoadSparkImages();
// Starts one particle in the first free record: its index plus one, or 0 when the pool is full or
// a yellow spark is given a size below 1. Another code takes a record that the next step frees.
// The angle is not used by the yellow spark.
int StartParticleByCode(int code, int x, int y, int z, int size, int imageSet, int angle);
// One logic step of every particle in use.
int UpdateEffectParticles();
// Frees every particle.
int ClearEffectParticles();
// Every particle in use, farthest first, from the camera (kept as the frame camera).
int DrawEffectParticles(const smVEC3* cameraPos, const smROT3* cameraAngle);
// One face as a draw of its own with the frame camera; depth writes on. Shared with the older
// skill-effect records.
int DrawEffectFace(const smBILLBOARD* face, int roll);
