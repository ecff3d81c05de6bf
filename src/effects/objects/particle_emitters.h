// Running particle scripts: an emitter per start, holding the script's event sequences, and the
// one manager that starts, steps and draws them and keeps the script store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/objects/particle_script_store.h"
#include "effects/objects/particle_sequences.h"

constexpr int PARTICLE_EMITTER_MAX = 300;
constexpr float PARTICLE_STEP_SECONDS = 1.0f / 70.0f;

class HoNewParticleEmitter {
  public:
    HoNewParticleEmitter() = default;
    virtual ~HoNewParticleEmitter() = default;
    // A copy takes over the sequences of the emitter it was made from.
    HoNewParticleEmitter(HoNewParticleEmitter&&) = default;
    HoNewParticleEmitter& operator=(HoNewParticleEmitter&&) = default;

    virtual void Reset();
    virtual void StopEmit() { stopEmitting = 1; }
    virtual void StopNow() {
        stopEmitting = 1;
        stopNowPending = 1;
    }
    virtual void SetVisible(int32_t value) { visible = value; }
    virtual void Start(float seconds) {
        startDelay = seconds;
        alive = 1;
    }
    virtual void Kill() { alive = 0; }
    virtual void KillAndClear();
    virtual bool IsAlive() const { return alive != 0; }
    virtual int32_t IsVisible() const { return visible; }
    virtual void Update(float dt);
    virtual void FreeArrays();
    virtual void CreateArrays();

    // Builds the sequences from the script's tokens (resetting the emitter first); true when the
    // whole script parsed, and only then do the sequences get their pools and textures.
    bool ParseScript(const CompiledParticleScript& script);

    uint8_t alive = 0;
    uint8_t follow = 0;
    uint8_t stopEmitting = 0;
    uint8_t stopNowPending = 0;
    uint8_t stopNowDone = 0;
    std::string statusText;
    std::string systemName;
    ParticleVecRange positionRange;
    ParticleVec3 position = {0, 0, 0};
    float startDelay = 0.0f;
    int32_t visible = 1;
    ParticleVec3 rotation = {0, 0, 0};
    std::vector<std::unique_ptr<HoNewParticleEventSequence>> sequences;

  private:
    enum class BlockResult { Done, Failed, EndOfFile };
    bool ParseSystemBlock(ParticleScriptReader& reader);
    BlockResult ParseSequenceBlock(ParticleScriptReader& reader, HoNewParticleEventSequence& sequence);
    BlockResult ParseSequenceProperty(ParticleScriptReader& reader, HoNewParticleEventSequence& sequence);
    BlockResult ParseEvent(ParticleScriptReader& reader, HoNewParticleEventSequence& sequence);
};

class ParticleScriptManager {
  public:
    ParticleScriptManager();

    int Start(const char* name, int x, int y, int z, float delay);
    // The alive emitter of an index, or null for an index that names none.
    HoNewParticleEmitter* Live(int index);
    void Update();
    void Draw(int x, int y, int z, int ax, int ay, int az);
    void ResetEmitters();
    void Clear();

    int32_t count = 0;
    std::vector<HoNewParticleEmitter> emitters;
    ParticleScriptStore store;

  private:
    void ReportMissing(const char* name);
    std::vector<std::string> reportedMissing_;
};

extern ParticleScriptManager MainParticleScripts;
