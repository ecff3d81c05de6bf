// A fixture for the monster effect starters: a monster standing at the origin facing 0 at normal
// size with a body model, the named scripts they start, the effect objects and the camera shake
// put back after each test, and lookups of what a starter left behind.
#pragma once

#include "effect_fixture.h"
#include "skill_class_fixture.h"

#include "effects/objects/particle_emitters.h"
#include "engine/camera_state.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace live_effect_test {

class MonsterFixture : public SkillClassFixture {
  protected:
    effect_test::ScopedEffectState effectObjects;
    ScopedBytes<sCAMERA_SHAKE> shake{CameraShake};
    std::unique_ptr<smUNIT> monster = MakeUnit(50, 0, 0, 0);

    void SetUp() override {
        SkillClassFixture::SetUp();
        CameraShake = {};
        Ready(monster.get());
        monster->angleY = 0;
        monster->smCharInfo.sizeScale = 256;
    }
    // The live model effects made from the file.
    static std::vector<cASSAEFFECT*> Files(const char* file) {
        std::vector<cASSAEFFECT*> out;
        for (cASSAEFFECT* e : LiveEffectTable)
            if (e && std::strcmp(e->FileName, file) == 0) out.push_back(e);
        return out;
    }
    // The emitters running the script, in the order they were started.
    static std::vector<const HoNewParticleEmitter*> Scripts(const std::string& name) {
        std::vector<const HoNewParticleEmitter*> out;
        for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
            if (e.alive && e.systemName == name) out.push_back(&e);
        return out;
    }
    static smVEC3 At(const HoNewParticleEmitter* e) {
        return {int(e->position[0] * 256.0f), int(e->position[1] * 256.0f), int(e->position[2] * 256.0f)};
    }
    template <class T> static std::vector<T*> All() {
        std::vector<T*> out;
        for (cASSAEFFECT* e : LiveEffectTable)
            if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        return out;
    }
};

} // namespace live_effect_test
