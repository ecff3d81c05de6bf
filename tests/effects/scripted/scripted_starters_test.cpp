// The starters of the scripted effects: what each adds to the manager, what extends instead of
// starting again, and the particle scripts they start and stop.
#include "scripted_fixture.h"

#include "effects/master/live_effects.h"
#include "effects/scripted/effect_types.h"
#include "effects/scripted/scripted_effects.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "support/effect_guards.h"
#include "units/unit.h"

#include <filesystem>
#include <memory>

namespace scripted_test {
namespace {

class ScriptedStartersTest : public ScriptedFixture {
  protected:
    testing_support::ScopedEffectTypes manager;
    particle_test::ScopedParticleScripts scripts;
    testing_support::ScopedValue<smUNIT*> player{PlayerUnit, nullptr};
    smMOTIONDEF stand;
    std::vector<std::unique_ptr<smUNIT>> units;

    void SetUp() override {
        ScriptedFixture::SetUp();
        stand.stateCode = MOTION_STATE_STAND;
        for (int i = 0; i < 3; ++i) {
            units.push_back(std::make_unique<smUNIT>());
            smUNIT& u = *units.back();
            u.inUse = 1;
            u.motion = &stand;
            u.stageSlot = -1;
            u.serverId = uint32_t(20 + i);
            u.pX = i * 50 * 256;
        }
        std::filesystem::create_directories(game.dir().file("effect"));
        std::filesystem::copy(std::string(testing_support::DataDir()) + "/effect/neweffect",
                              game.dir().file("effect/neweffect"), std::filesystem::copy_options::recursive);
        for (const char* name :
             {"Skill4CelestialChainLightingLight", "Skill4Betserker", "Skill5_Fighter_BloodyBerserker"})
            MainParticleScripts.store.AddScript(R"(ParticleSystem "x" 1 { EventSequence "s" {
                Texture = "white.bmp" NumParticles = 1 EmitRate = 70 Lifetime = 9 Initial Size = 2 } })",
                                                name);
    }
    EffectTypeManager& M() { return *GetEffectTypeManager(); }
    static int LiveScripts() {
        int n = 0;
        for (int i = 0; i < 300; ++i)
            n += IsParticleScriptAlive(i) ? 1 : 0;
        return n;
    }
};

TEST_F(ScriptedStartersTest, ForceOfNatureExtendsTheRunningOneInsteadOfBuildingAnother) {
    smUNIT* c = units[0].get();
    StartForceOfNatureEffect(c, 10.0f);
    ASSERT_EQ(M().Count(), 1);
    StartForceOfNatureEffect(c, 4.0f);
    EXPECT_EQ(M().Count(), 1);
    EXPECT_EQ(M().timed.at(0)->duration, 14.0f);
    EXPECT_EQ(M().timed.at(0)->code, 0x4080004);
    EXPECT_EQ(IsEffectActive(c, 0x4080004), 1);
    StartForceOfNatureEffect(units[1].get(), 4.0f);
    EXPECT_EQ(M().Count(), 2) << "another character gets its own";
}

TEST_F(ScriptedStartersTest, ARegenerationFieldIsExtendedBySecondsPlusOne) {
    smUNIT* c = units[0].get();
    StartRegenerationFieldEffect(c, 4.0f);
    ASSERT_EQ(M().timed.size(), 1u);
    const float before = M().timed[0]->duration;
    StartRegenerationFieldEffect(c, 4.0f);
    EXPECT_EQ(M().Count(), 1);
    EXPECT_EQ(M().timed[0]->duration, before + 5.0f);
}

TEST_F(ScriptedStartersTest, WingsReplaceEachOtherAndCodeZeroOnlyRemoves) {
    smUNIT* c = units[0].get();
    SetCostumeWingEffect(c, EFFECT_WING_WHITE);
    SetCostumeWingEffect(c, EFFECT_WING_BLUE);
    ASSERT_EQ(M().Count(), 1);
    EXPECT_EQ(M().IsActive(c, EFFECT_WING_BLUE), 1);
    EXPECT_EQ(M().IsActive(c, EFFECT_WING_WHITE), 0);
    SetCostumeWingEffect(c, 0);
    EXPECT_EQ(M().Count(), 0);
    SetCostumeWingEffect(c, 0x9010007);
    EXPECT_EQ(M().Count(), 0) << "an unknown item code adds nothing";
}

TEST_F(ScriptedStartersTest, ChainLightningMakesABeamPerNeighbourPair) {
    smUNIT* list[3] = {units[0].get(), units[1].get(), units[2].get()};
    StartCelestialChainLightningEffect(list, 1);
    EXPECT_EQ(M().Count(), 0);
    EXPECT_EQ(LiveScripts(), 0);
    StartCelestialChainLightningEffect(list, 3);
    EXPECT_EQ(M().Count(), 2);
    EXPECT_EQ(LiveScripts(), 4);
    auto& beam = static_cast<HoEffectType_Attach_AvaterToAvater&>(*M().placed.at(1));
    EXPECT_EQ(beam.beam.model.animation.files.size(), 3u);
    EXPECT_EQ(beam.beam.model.animation.files[0], "Effect\\NewEffect\\Res\\TextureHit\\B_e201.bmp");
    EXPECT_FLOAT_EQ(beam.beam.model.axisStart[0], 50.0f);
    for (int i = 0; i < 75; ++i)
        M().Main(1.0f / 70.0f);
    EXPECT_EQ(M().Count(), 0) << "the beams end after their one-second cycle";
}

TEST_F(ScriptedStartersTest, EachBerserkerStopsTheOthersScript) {
    smUNIT* c = units[0].get();
    StartBloodyBerserkerEffect(c, 5.0f);
    ASSERT_EQ(M().Count(), 1);
    const int bloody = static_cast<HoEffectType_Attach_Avater&>(*M().placed[0]).particleScript;
    ASSERT_GE(bloody, 0);
    StartBerserkerEffect(c, 5.0f);
    // A stopped script cuts its particles short and ends at the next step.
    EXPECT_EQ(MainParticleScripts.emitters[size_t(bloody)].stopNowPending, 1);
}

TEST_F(ScriptedStartersTest, ScriptedPlacementsStartFromTheSamples) {
    smUNIT* c = units[0].get();
    EXPECT_EQ(StartDevilBirdSkillEffect(c), 1);
    EXPECT_EQ(M().Count(), 0) << "a script the game folder lacks starts nothing";
    StartXRageShotEffect(0, 0, 0, 0, 0, 80 * 256);
    EXPECT_EQ(M().Count(), 1) << "a shot flies even without its models";
    StartFrostJavelinEffect(0, 0, 0, 0, 0, 80 * 256);
    ASSERT_EQ(M().Count(), 2);
    auto& shot = static_cast<HoEffectType_Avater_Shot_Default&>(*M().placed[1]);
    EXPECT_TRUE(shot.flight);
    EXPECT_TRUE(shot.hit);
    EXPECT_TRUE(shot.trail);
}

TEST_F(ScriptedStartersTest, OlderEffectStartersTakeAFreeLiveSlot) {
    testing_support::ScopedLiveEffects live;
    auto taken = [] {
        int n = 0;
        for (const cASSAEFFECT* e : LiveEffectTable)
            n += e ? 1 : 0;
        return n;
    };
    StartWeaponBlurEffect(units[0].get(), 2.0f);
    EXPECT_EQ(taken(), 1);
    StartSkillShotEffect(units[0].get(), units[1].get());
    EXPECT_EQ(taken(), 2);
    StartSkillShotEffect(units[0].get(), nullptr);
    EXPECT_EQ(taken(), 2);
}

} // namespace
} // namespace scripted_test
