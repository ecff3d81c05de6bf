// A fixture for the skill-effect classes: named particle scripts that can be started, a player
// standing on a field with a posed right and left hand, and the name of the script an emitter
// runs.
#pragma once

#include "live_effect_fixture.h"

#include "effects/master/skill_effects.h"
#include "effects/skill/skill_effect.h"
#include "engine/fog_lights.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "units/unit.h"
#include "world/field_record.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace live_effect_test {

// Identity hand bones: a hand-space point (x, y, z) lands at the unit's position plus (x, z, y).
inline void PoseHands(smUNIT* unit, smMESH* right, smMESH* left) {
    Mat256Identity(right->nodeMatrix);
    Mat256Identity(left->nodeMatrix);
    unit->rightHand.bone = right;
    unit->leftHand.bone = left;
    unit->angleY = 2048; // the model's own facing: no turn
}

class SkillClassFixture : public LiveEffectFixture {
  protected:
    ScopedScripts scripts;
    ScopedBytes<decltype(FadingLights)> lightsGuard{FadingLights};
    smMOTIONDEF standing{}, dead{};
    sFIELD town{}, forest{};
    smMODEL body{};
    smMESH rightBone{}, leftBone{};

    void SetUp() override {
        LiveEffectFixture::SetUp();
        ClearFadingLights();
        standing.stateCode = 64;
        dead.stateCode = 288;
        town.FieldType = FIELD_TYPE_TOWN;
        forest.FieldType = FIELD_TYPE_FOREST;
        PlayStagePair.field[0] = &forest;
        PlayStagePair.field[1] = &town;
        Ready(player.get());
    }
    // A unit standing on the forest field, drawn, with a body model and posed hands.
    void Ready(smUNIT* unit) {
        unit->motion = &standing;
        unit->stageSlot = 0;
        unit->drawnCount = 1;
        unit->bodyModel = &body;
        PoseHands(unit, &rightBone, &leftBone);
    }
    void EnterTown(smUNIT* unit) { unit->stageSlot = 1; }

    static void AddScripts(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const std::string text = std::string("ParticleSystem \"") + name +
                                     "\" 1\n{\n EventSequence \"s\"\n {\n NumParticles = 1\n }\n}\n";
            MainParticleScripts.store.AddScript(text.c_str(), name);
        }
    }
    static const HoNewParticleEmitter& Emitter(int index) {
        return MainParticleScripts.emitters[size_t(index)];
    }
    static std::string ScriptName(int index) { return index < 0 ? std::string() : Emitter(index).systemName; }
    static smVEC3 ScriptPos(int index) {
        const HoNewParticleEmitter& e = Emitter(index);
        return {int(e.position[0] * 256.0f), int(e.position[1] * 256.0f), int(e.position[2] * 256.0f)};
    }
    // The number of live emitters running the named script.
    static int Running(const std::string& name) {
        int n = 0;
        for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
            n += e.alive && e.systemName == name;
        return n;
    }
    // Stores an effect the test started in the lowest free slot.
    template <class T> static T* Store(T* effect) {
        return static_cast<T*>(StoreLiveEffect(FindFreeEffectSlot(), effect));
    }
    // Steps until the effect is deleted (at most a bound); the number taken. Whatever it started
    // may still run.
    static int StepsUntilGone(const cASSAEFFECT* effect, int bound = 6000) {
        int slot = 0;
        while (slot < LIVE_EFFECT_MAX && LiveEffectTable[slot] != effect)
            ++slot;
        if (slot == LIVE_EFFECT_MAX) return 0;
        const LiveEffectHandle handle = GetLiveEffectHandle(slot);
        int n = 0;
        while (ResolveLiveEffect(handle) && n < bound) {
            Steps(1);
            ++n;
        }
        return n;
    }
    // The fading lights running, in the order of their slots.
    static std::vector<smFADELIGHT> Lights() {
        std::vector<smFADELIGHT> out;
        for (const smFADELIGHT& l : FadingLights)
            if (l.active) out.push_back(l);
        return out;
    }
    // The live effects of a class.
    template <class T> static int CountOf() {
        return Count([](const cASSAEFFECT& e) { return dynamic_cast<const T*>(&e) != nullptr; });
    }
    // Deletes every live effect.
    static void ClearTable() {
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
    }
    // Steps until the table is empty (at most a bound); the number taken.
    static int StepsToEnd(int bound = 6000) {
        int n = 0;
        while (Count() && n < bound) {
            Steps(1);
            ++n;
        }
        return n;
    }
};

} // namespace live_effect_test
