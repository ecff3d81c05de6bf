// A bench for the effects made by code: the billboard bench with the fading lights and the
// particle scripts guarded, the names logged as missing forgotten before and after, and counts of
// what a recipe placed.
#pragma once

#include "billboard_fixture.h"

#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_script_store.h"
#include "engine/fog_lights.h"
#include "support/effect_guards.h"

#include <string>
#include <vector>

namespace effect_test {

class RecipeFixture : public BillboardFixture {
  protected:
    static void SetUpTestSuite() { InitSinCosTables(); }
    testing_support::ScopedBytes<decltype(FadingLights)> lights{FadingLights};
    testing_support::ScopedScripts scripts;

    void SetUp() override {
        BillboardFixture::SetUp();
        ClearFadingLights();
        effect_recipes::ClearMissingAnimations();
    }
    void TearDown() override {
        effect_recipes::ClearMissingAnimations();
        BillboardFixture::TearDown();
    }

    // A one-particle script stored under the name.
    static void Script(const char* name) {
        const std::string text =
            "ParticleSystem \"p\" 1\n{\n EventSequence \"s\"\n {\n NumParticles = 1\n }\n}\n";
        MainParticleScripts.store.AddScript(text.c_str(), name);
    }
    static int Members(const EffectObjectGroup& g) {
        int n = 0;
        for (HoEffectObject* m : g.members)
            n += m != nullptr;
        return n;
    }
    static std::vector<int> Delays(const EffectObjectGroup& g) {
        std::vector<int> out;
        for (int i = 0; i < EFFECT_GROUP_MEMBERS; ++i)
            if (g.members[i]) out.push_back(g.delays[i]);
        return out;
    }
    static std::vector<const smFADELIGHT*> Lights() {
        std::vector<const smFADELIGHT*> out;
        for (const smFADELIGHT& l : FadingLights)
            if (l.active) out.push_back(&l);
        return out;
    }
    static void AllGroupsBusy(int value) {
        for (EffectObjectGroup& g : EffectObjects.groups)
            g.active = value;
    }
};

} // namespace effect_test
