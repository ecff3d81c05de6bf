// Particle systems without a script: an emitter of up to 200 particles with its parameters set by
// a start operation (short coloured bursts, emitters that move along shots, an emitter that flies
// to a target), run and drawn as an effect object.
#pragma once

#include "effects/objects/effect_object.h"
#include "engine/render_pipeline.h"

#include <cstdint>

constexpr int PARTICLE_SYSTEM_PARTICLE_MAX = 200;

class HoParticleSystem;

struct HoEffectParticle {
    float previous[3];
    float position[3];
    float velocity[3];
    float colour[3];
    float colourRate[3];
    float age; // seconds; negative: the record is free
    float lifetime;
    float size, sizeRate;
    float alpha, alphaRate;
    float gravity, gravityRate;
    float stepCount;
    HoParticleSystem* owner;
};

class HoParticleSystem : public HoEffectObject {
  public:
    HoParticleSystem();

    int Main() override;
    int Draw(int x, int y, int z, int ax, int ay, int az) override;
    // Ends the emission; the system ends once its particles are gone.
    void SetLive(int value) override;
    // Moves the emission point (new particles spread along the way it moved).
    void SetPos(int x, int y, int z) override;
    virtual void ResetSystem() { live = 0; }

    // The continuous emitters of shots and targets by preset code (texture: ImageMaterials
    // index); 1, leaving the system not live for a code without a preset.
    int StartByCode(int x, int y, int z, int textureIndex, int code);

    int32_t capacity = PARTICLE_SYSTEM_PARTICLE_MAX;
    int32_t presetCode = 0;
    int32_t countdown = 0; // 0: emits until told to stop
    int32_t texture = -1;
    int32_t liveParticles = 0;
    int32_t rate = 0; // particles per second
    float previousPoint[3] = {0, 0, 0};
    float emissionPoint[3] = {0, 0, 0};
    float gravityStart = 0, gravityEnd = 0;
    float sizeStart = 0, sizeEnd = 0;
    float alphaStart = 0, alphaEnd = 0;
    float colourStart[3] = {0, 0, 0};
    float colourEnd[3] = {0, 0, 0};
    float spread = 0; // degrees from straight up
    float speed = 0;  // world units per step
    float lifetime = 0;
    float carry = 0;
    float emissionTime = 0; // seconds left; negative: over
    float stepCount = 0;
    HoEffectParticle particles[PARTICLE_SYSTEM_PARTICLE_MAX];
    smBILLBOARD drawRecord{};

  protected:
    // The step with the capacity given and the emission time always running down or not.
    int Step(int count, bool runDown);
    // The start steps every start shares.
    void BeginEmission(int x, int y, int z);

  private:
    void StartParticle(HoEffectParticle& p);
    bool StepParticle(HoEffectParticle& p);
};

class HoParticleBow : public HoParticleSystem {
  public:
    int Main() override;
    // Short coloured bursts (0 when the system is already live).
    int StartBurst(int x, int y, int z, int red, int green, int blue, int alpha, int textureIndex);
    int StartShortBurst(int x, int y, int z, int red, int green, int blue, int alpha, int textureIndex);
};

class HoParticleDest : public HoParticleSystem {
  public:
    int Main() override;
    // An emitter that flies toward the destination; type 0, 1 (spiralling) or 2; another type
    // leaves it not live.
    int Start(int x, int y, int z, int destX, int destY, int destZ, int textureIndex, int type);

    int32_t destination[3] = {0, 0, 0};
    int32_t spiralAngle = 0;
    int32_t spiral = 0;
};
