// The monster model effects: slash models 4 steps behind their scripts, the Justice's six models,
// the golem stamps, the quake's darkening light and the flying blades.
#include "monster_fixture.h"

#include "effects/master/file_effects.h"
#include "effects/skill/trails.h"
#include "effects/starters/monster_starters.h"

namespace live_effect_test {
namespace {

class MonsterModelsTest : public MonsterFixture {
  protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        AddScripts({"Ratoo", "RatooHit1", "IceValentoBrandish", "IceKelvezuNormal3", "StoneGolemHit1",
                    "IceGolemHit1", "IceAceintSkill2", "IceValentoPiercing", "Piercing1",
                    "ChaosKaraNormal1_1", "ChaosKaraNormal1_2"});
    }
};

TEST_F(MonsterModelsTest, SlashModelsShowFourStepsAfterTheirScripts) {
    const struct Case {
        const char* name;
        int (*start)(smUNIT*);
        const char* script;
    } cases[] = {{"ratoo", StartRatooAttack, "RatooHit1"},
                 {"valento brandish", StartIceValentoBrandish, "IceValentoBrandish"},
                 {"kelvezu", StartIceKelvezuNormal3, "IceKelvezuNormal3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearParticleScripts();
        EXPECT_GE(c.start(monster.get()), 0) << "1 or the script's emitter";
        const auto slashes = Files("m_ratoo.ASE");
        ASSERT_EQ(slashes.size(), 1u);
        EXPECT_EQ(slashes[0]->Frame, -4);
        EXPECT_EQ(slashes[0]->AniCount, 20);
        EXPECT_EQ(slashes[0]->AniDelay, 5);
        EXPECT_EQ(Scripts(c.script).size(), 1u) << "the script starts at once";
        ClearTable();
    }
    EXPECT_EQ(StartIceValentoBrandish(nullptr), 1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(MonsterModelsTest, TheRatooLeavesThreeTracesFurtherBack) {
    StartRatooAttack(monster.get());
    const auto traces = All<cAssaTraceCharMeshParticle>();
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[0]->ZOffset, -5120);
    EXPECT_EQ(traces[2]->ZOffset, -17920);
    const auto trail = All<cAssaMotionBlur>();
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0]->HoldSteps, 2);
    ASSERT_EQ(Lights().size(), 1u);
    EXPECT_EQ(Lights()[0].z, 38400);
}

TEST_F(MonsterModelsTest, TheJusticeMakesEachOfItsThreeModelsTwice) {
    EXPECT_EQ(StartValentoJusticeEffect(monster.get()), 1);
    const struct {
        const char* file;
        int frames, steps;
    } models[] = {{"Nt_4-4.ASE", 16, 2}, {"Nt_4-41.ASE", 18, 3}, {"Nt_4-42.ASE", 20, 4}};
    for (const auto& m : models) {
        SCOPED_TRACE(m.file);
        const auto made = Files(m.file);
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0]->AniCount, m.frames);
        EXPECT_EQ(made[0]->AniDelay, m.steps);
        EXPECT_EQ(made[0]->Owner, monster.get());
        EXPECT_EQ(made[0]->Angle.y, 2048);
    }
    EXPECT_EQ(StartValentoJusticeEffect(nullptr), 1);
}

TEST_F(MonsterModelsTest, GolemStampsLieBehindAndHitAhead) {
    const struct Case {
        int (*start)(smUNIT*);
        const char* model;
        const char* script;
    } cases[] = {{StartStoneGolemHit, "m_StoneGolem.ASE", "StoneGolemHit1"},
                 {StartIceGolemHit, "m_IceGolem.ASE", "IceGolemHit1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(c.start(monster.get()), 1);
        const auto stamp = Files(c.model);
        ASSERT_EQ(stamp.size(), 1u);
        EXPECT_EQ(stamp[0]->Pos.z, -7680);
        EXPECT_EQ(stamp[0]->NoFadeIn, 1);
        const auto hit = Scripts(c.script);
        ASSERT_EQ(hit.size(), 1u);
        EXPECT_EQ(At(hit[0]).z, 23040);
        EXPECT_EQ(At(hit[0]).y, 1500);
        ClearTable();
    }
}

TEST_F(MonsterModelsTest, TheQuakeDarkensWhereItsModelLands) {
    monster->angleY = 1024;
    EXPECT_EQ(StartIceAncientQuake(monster.get()), 1);
    const auto quake = Files("Monster_Diastrophism.ASE");
    ASSERT_EQ(quake.size(), 1u);
    EXPECT_EQ(quake[0]->Angle.y, (-1024) & 4095);
    ASSERT_EQ(Lights().size(), 1u);
    EXPECT_EQ(Lights()[0].r, -150);
    EXPECT_EQ(Lights()[0].y, quake[0]->Pos.y);
    EXPECT_EQ(At(Scripts("IceAceintSkill2").at(0)).y, quake[0]->Pos.y);
}

TEST_F(MonsterModelsTest, BladesFlyWithTheirScripts) {
    const struct Case {
        const char* name;
        int (*start)(smUNIT*);
        const char* script;
    } cases[] = {{"ice valento", StartIceValentoPiercing, "IceValentoPiercing"},
                 {"ice valento, if any", StartIceValentoPiercingIfAny, "IceValentoPiercing"},
                 {"spin", StartPiercingSpin, "Piercing1"},
                 {"drop", StartPiercingDrop, "IceValentoPiercing"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearParticleScripts();
        ClearFadingLights();
        EXPECT_EQ(c.start(monster.get()), 1);
        const auto blades = Files("Piercing.ASE");
        ASSERT_EQ(blades.size(), 1u);
        EXPECT_EQ(blades[0]->Kind, EFFECT_THRUST_SCRIPT);
        EXPECT_EQ(blades[0]->Life, 30);
        EXPECT_EQ(ScriptName(blades[0]->Face.material), c.script);
        EXPECT_EQ(Lights().size(), 1u);
        ClearTable();
    }
    EXPECT_EQ(StartIceValentoPiercingIfAny(nullptr), 1);
    EXPECT_EQ(StartPiercingDrop(nullptr), 0);
}

TEST_F(MonsterModelsTest, TheGlacierComesWithTwoScripts) {
    EXPECT_EQ(StartChaosKaraNormalIfAny(monster.get()), 1);
    EXPECT_EQ(Files("chao_glacial.ASE").size(), 1u);
    ASSERT_EQ(Scripts("ChaosKaraNormal1_2").size(), 1u);
    EXPECT_EQ(At(Scripts("ChaosKaraNormal1_2")[0]).y, 1500);
    EXPECT_FLOAT_EQ(Scripts("ChaosKaraNormal1_2")[0]->startDelay, 0.3f);
    EXPECT_EQ(StartChaosKaraNormalIfAny(nullptr), 1);
}

} // namespace
} // namespace live_effect_test
