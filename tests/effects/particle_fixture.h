// Guards and a fixture for the particle-script tests: the global manager, the random sequence and
// the image materials are put back when a test ends, and the debug log of the test's game folder
// is read line by line.
#pragma once

#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_scripts.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "support/effect_guards.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace particle_test {

constexpr float kStep = PARTICLE_STEP_SECONDS;

// The global manager, emptied for the test and given back afterwards.
using ScopedParticleScripts = testing_support::ScopedScripts;

// The random sequence seeded for the test and put back where it was.
class ScopedRandSeed {
  public:
    explicit ScopedRandSeed(unsigned seed) : saved_(plat::RandState()) { win_srand(seed); }
    ~ScopedRandSeed() { win_srand(saved_); }
    ScopedRandSeed(const ScopedRandSeed&) = delete;
    ScopedRandSeed& operator=(const ScopedRandSeed&) = delete;

  private:
    unsigned saved_;
};

// A fresh image-material set in place of the game's for the test.
class ScopedImageMaterials {
  public:
    explicit ScopedImageMaterials(int capacity = 400)
        : savedSet_(ImageMaterials), savedArray_(ImageMaterialArray), set_(new smMTRL_SET(capacity)) {
        ImageMaterials = set_;
        ImageMaterialArray = set_->materials;
    }
    ~ScopedImageMaterials() {
        delete set_;
        ImageMaterials = savedSet_;
        ImageMaterialArray = savedArray_;
    }
    ScopedImageMaterials(const ScopedImageMaterials&) = delete;
    ScopedImageMaterials& operator=(const ScopedImageMaterials&) = delete;
    smMTRL_SET& set() { return *set_; }
    // Replaces the set with a new one (as each entry into play does).
    void Renew(int capacity = 400) {
        delete set_;
        set_ = new smMTRL_SET(capacity);
        ImageMaterials = set_;
        ImageMaterialArray = set_->materials;
    }

  private:
    smMTRL_SET* savedSet_;
    smMTRL* savedArray_;
    smMTRL_SET* set_;
};

// A scratch game folder with an empty manager, a seeded random sequence and the debug log.
class ParticleFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { InitSinCosTables(); }

    testing_support::ScopedGameDir game;
    ScopedParticleScripts scripts;
    ScopedRandSeed seed{12345};

    // The debug-log lines written since the last call.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> lines;
        if (!game.dir().exists("debug.log")) return lines;
        std::istringstream in(game.dir().read("debug.log"));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        std::remove(game.dir().file("debug.log").c_str());
        return lines;
    }
    bool Logged(const std::string& text) {
        for (const std::string& l : TakeLog())
            if (l == text) return true;
        return false;
    }

    // Stores a script under a name and starts it at the origin (world units).
    int Start(const std::string& text, const char* name = "T", float delay = 0.0f, int x = 0, int y = 0,
              int z = 0) {
        if (!MainParticleScripts.store.FindScript(name))
            MainParticleScripts.store.AddScript(text.c_str(), name);
        return StartParticleScript(name, x, y, z, delay);
    }
    HoNewParticleEmitter& Emitter(int index) { return MainParticleScripts.emitters[size_t(index)]; }
    HoNewParticleEventSequence& Sequence(int index, int s = 0) {
        return *Emitter(index).sequences[size_t(s)];
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            MainParticleScripts.Update();
    }
    // The live particles of a sequence.
    static std::vector<HoNewParticle*> Live(HoNewParticleEventSequence& s) {
        std::vector<HoNewParticle*> out;
        if (!s.pool) return out;
        for (int i = 0; i < s.pool->capacity; ++i)
            if (s.pool->IsUsed(i)) out.push_back(&s.pool->At(i));
        return out;
    }
};

// A one-sequence script around a block of properties and events.
inline std::string OneSequence(const std::string& body) {
    return "ParticleSystem \"test\" 1\n{\n EventSequence \"s\"\n {\n" + body + "\n }\n}\n";
}

} // namespace particle_test
