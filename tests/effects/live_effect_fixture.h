// Guards and fixtures for the live-effect tests: the live-effect table, the resource registry, the
// particle pool and the starters' counters emptied for a test and put back after it (with what the
// test made deleted), a player with life, units to own effects, and an effect class that records
// what the table does with it.
#pragma once

#include "base/shell_state.h"
#include "app/frame_loop.h"
#include "effects/master/effect_particles.h"
#include "effects/master/effect_resources.h"
#include "effects/master/file_effects.h"
#include "effects/master/live_effects.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_scripts.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "units/unit.h"
#include "world/world_services.h"

#include "particle_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace live_effect_test {

using testing_support::ScopedBytes;
using testing_support::ScopedLiveEffects;
using testing_support::ScopedScripts;
using testing_support::ScopedValue;

constexpr int kMap = 256; // world units per map unit

// A fresh image-material set in place of the game's.
using ScopedImages = particle_test::ScopedImageMaterials;

// What the recording effects did, in order: "main 3", "draw 3", "gone 3" for the effect with id 3.
inline std::vector<std::string>& EffectLog() {
    static std::vector<std::string> log;
    return log;
}

// An effect that records its steps, draws and deletion, and can end itself at a frame.
class RecordingEffect : public cASSAEFFECT {
  public:
    explicit RecordingEffect(int id, int life = 100) : id_(id) { Life = life; }
    ~RecordingEffect() override { EffectLog().push_back("gone " + std::to_string(id_)); }
    void Main() override {
        EffectLog().push_back("main " + std::to_string(id_));
        if (endAt && Frame == endAt) Frame = Life;
    }
    void Draw(smVEC3*, smROT3*) override { EffectLog().push_back("draw " + std::to_string(id_)); }
    int endAt = 0;

  private:
    int id_;
};

// A unit of its own (not in a table) standing where asked, in use, with an id.
inline std::unique_ptr<smUNIT> MakeUnit(uint32_t id, int x = 0, int y = 0, int z = 0) {
    auto u = std::make_unique<smUNIT>();
    u->inUse = 1;
    u->ready = 1;
    u->serverId = id;
    u->pX = x;
    u->pY = y;
    u->pZ = z;
    u->stageSlot = -1;
    u->smCharInfo.life = u->smCharInfo.lifeMax = 100;
    return u;
}

class LiveEffectFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { InitSinCosTables(); }

    testing_support::ScopedGameDir game;
    ScopedLiveEffects effects;
    testing_support::ScopedRandState seed{4242};
    std::unique_ptr<smUNIT> player = MakeUnit(1);
    ScopedValue<smUNIT*> playerGuard{PlayerUnit, player.get()};
    ScopedValue<smUNITINFO*> playerInfoGuard{PlayerInfo, &player->smCharInfo};
    ScopedBytes<sPLAY_STAGE_PAIR> stagesGuard{PlayStagePair};

    void SetUp() override { EffectLog().clear(); }

    static void Steps(int n) {
        for (int i = 0; i < n; ++i)
            UpdateLiveEffects();
    }
    static int Count(const std::function<bool(const cASSAEFFECT&)>& match = nullptr) {
        int n = 0;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (e && (!match || match(*e))) ++n;
        return n;
    }
    static int CountOwned(const smUNIT* owner, int kind) {
        return Count([&](const cASSAEFFECT& e) { return e.Owner == owner && e.Kind == kind; });
    }
    static int CountFile(const char* file) {
        return Count([&](const cASSAEFFECT& e) { return std::strcmp(e.FileName, file) == 0; });
    }
    // Puts a recording effect into the lowest free slot.
    static RecordingEffect* Add(int id, int life = 100) {
        return static_cast<RecordingEffect*>(
            StoreLiveEffect(FindFreeEffectSlot(), new RecordingEffect(id, life)));
    }
    // Every slot taken by plain effects that live long.
    static void FillTable() {
        for (int i = 0; i < LIVE_EFFECT_MAX; ++i)
            if (!LiveEffectTable[i]) {
                LiveEffectTable[i] = new cASSAEFFECT();
                LiveEffectTable[i]->Life = 100000;
            }
    }
};

} // namespace live_effect_test
