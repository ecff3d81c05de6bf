// Guards of the effect systems' globals: the live-effect table with the resource registry, the
// particle pool and the starters' counters, and the particle-script manager, each emptied for a
// test and put back after it, with what the test made deleted.
#pragma once

#include "effects/master/effect_master.h"
#include "effects/master/effect_particles.h"
#include "effects/master/effect_resources.h"
#include "effects/master/file_effects.h"
#include "effects/master/live_effects.h"
#include "effects/master/older_effect_starters.h"
#include "effects/master/skill_effect_records.h"
#include "effects/objects/particle_emitters.h"
#include "effects/scripted/effect_types.h"

#include <cstring>
#include <memory>
#include <utility>

namespace testing_support {

// The scripted effect types' manager, emptied for the test; what the test started is deleted.
class ScopedEffectTypes {
  public:
    ScopedEffectTypes() : saved_(ReplaceEffectTypeManager(nullptr)) {}
    ~ScopedEffectTypes() { ReplaceEffectTypeManager(std::move(saved_)); }
    ScopedEffectTypes(const ScopedEffectTypes&) = delete;
    ScopedEffectTypes& operator=(const ScopedEffectTypes&) = delete;

  private:
    std::unique_ptr<EffectTypeManager> saved_;
};

// The older skill-effect records and the call counters of their starters, emptied for the test;
// what the test made is ended (its quads freed).
class ScopedSkillEffectRecords {
  public:
    ScopedSkillEffectRecords()
        : table_(std::make_unique<SkillEffectRecord[]>(SKILL_EFFECT_RECORD_MAX)),
          counters_{MonsterSparkTrailCalls, MonsterLightGlowCalls, BurstTrailCalls, ShieldGlowCalls,
                    ShieldGlowSteps} {
        std::memcpy(static_cast<void*>(table_.get()), SkillEffectRecords, sizeof SkillEffectRecords);
        std::memset(static_cast<void*>(SkillEffectRecords), 0, sizeof SkillEffectRecords);
        MonsterSparkTrailCalls = MonsterLightGlowCalls = BurstTrailCalls = ShieldGlowCalls = ShieldGlowSteps =
            0;
    }
    ~ScopedSkillEffectRecords() {
        ClearSkillEffectRecords();
        std::memcpy(static_cast<void*>(SkillEffectRecords), table_.get(), sizeof SkillEffectRecords);
        MonsterSparkTrailCalls = counters_[0];
        MonsterLightGlowCalls = counters_[1];
        BurstTrailCalls = counters_[2];
        ShieldGlowCalls = counters_[3];
        ShieldGlowSteps = counters_[4];
    }
    ScopedSkillEffectRecords(const ScopedSkillEffectRecords&) = delete;
    ScopedSkillEffectRecords& operator=(const ScopedSkillEffectRecords&) = delete;

  private:
    std::unique_ptr<SkillEffectRecord[]> table_;
    int32_t counters_[5];
};

// The table, the registry (with the files it loaded), the particle pool, the effect master's images,
// the starters' globals, the older skill-effect records and the scripted effect types.
class ScopedLiveEffects {
  public:
    ScopedLiveEffects()
        : table_(std::make_unique<cASSAEFFECT*[]>(LIVE_EFFECT_MAX)),
          registry_(std::make_unique<EffectResource[]>(EFFECT_RESOURCE_MAX)),
          registryCount_(EffectResourceCount), preload_(EffectResourcePreload), lastSlot_(LastEffectSlot),
          groundCalls_(GroundRingAuraCalls),
          particles_(std::make_unique<EffectParticleRecord[]>(EFFECT_PARTICLE_MAX)),
          masterImages_{ReturnImage, CircleImage, LineImage, ParticleImage}, testModel_(EffectTestModel) {
        std::memcpy(table_.get(), LiveEffectTable, sizeof LiveEffectTable);
        std::memset(LiveEffectTable, 0, sizeof LiveEffectTable);
        std::memcpy(registry_.get(), EffectResources, sizeof EffectResources);
        ClearEffectResources();
        std::memcpy(particles_.get(), EffectParticle, sizeof EffectParticle);
        std::memset(EffectParticle, 0, sizeof EffectParticle);
        std::memcpy(sparks_, SparkImages, sizeof sparks_);
        ReturnImage = CircleImage = LineImage = ParticleImage = 0;
        EffectTestModel = nullptr;
        GroundRingAuraCalls = 0;
        EffectResourcePreload = 1;
    }
    ~ScopedLiveEffects() {
        // The records may draw models of the registry's file cache: they end first.
        records_.reset();
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
        FreeEffectResourceCache();
        std::memcpy(LiveEffectTable, table_.get(), sizeof LiveEffectTable);
        std::memcpy(EffectResources, registry_.get(), sizeof EffectResources);
        EffectResourceCount = registryCount_;
        EffectResourcePreload = preload_;
        LastEffectSlot = lastSlot_;
        GroundRingAuraCalls = groundCalls_;
        std::memcpy(EffectParticle, particles_.get(), sizeof EffectParticle);
        std::memcpy(SparkImages, sparks_, sizeof sparks_);
        ReturnImage = masterImages_[0];
        CircleImage = masterImages_[1];
        LineImage = masterImages_[2];
        ParticleImage = masterImages_[3];
        EffectTestModel = testModel_;
    }
    ScopedLiveEffects(const ScopedLiveEffects&) = delete;
    ScopedLiveEffects& operator=(const ScopedLiveEffects&) = delete;

  private:
    std::unique_ptr<cASSAEFFECT*[]> table_;
    std::unique_ptr<EffectResource[]> registry_;
    int registryCount_;
    int preload_;
    int lastSlot_;
    int groundCalls_;
    std::unique_ptr<EffectParticleRecord[]> particles_;
    int32_t sparks_[SPARK_IMAGE_COUNT];
    int32_t masterImages_[4];
    smMODEL* testModel_;
    ScopedEffectTypes types_;
    std::unique_ptr<ScopedSkillEffectRecords> records_ = std::make_unique<ScopedSkillEffectRecords>();
};

// The particle-script manager emptied for the test.
class ScopedScripts {
  public:
    ScopedScripts() : saved_(std::move(MainParticleScripts)) {
        MainParticleScripts = ParticleScriptManager();
    }
    ~ScopedScripts() { MainParticleScripts = std::move(saved_); }
    ScopedScripts(const ScopedScripts&) = delete;
    ScopedScripts& operator=(const ScopedScripts&) = delete;

  private:
    ParticleScriptManager saved_;
};

} // namespace testing_support
