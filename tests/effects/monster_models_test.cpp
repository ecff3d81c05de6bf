// The monster model effects: slash models 4 steps behind their scripts, the Justice's six models,
// the golem stamps, the quake's darkening light and the flying blades.
#include "monster_fixture.h"

#include "effects/master/file_effects.h"
#include "effects/skill/trails.h"
#include "effects/starters/monster_starters.h"

#include <cmath>

namespace live_effect_test {
namespace {

class MonsterModelsTest : public MonsterFixture {
  protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        // The base set-up comes first because it readies the monster. A test that starts an effect
        // with a script not listed here needs its name added.
        AddScripts({"Ratoo", "RatooHit1", "IceValentoBrandish", "IceKelvezuNormal3", "StoneGolemHit1",
                    "IceGolemHit1", "IceAceintSkill2", "IceValentoPiercing", "Piercing1",
                    "ChaosKaraNormal1_1", "ChaosKaraNormal1_2"});
    }
};

TEST_F(MonsterModelsTest, SlashModelsShowFourStepsAfterTheirScripts) {
    // All three starters share one slash model file, so it is the script's name that tells the
    // cases apart.
    const struct Case {
        const char* name;
        int (*start)(smUNIT*);
        const char* script;
    } cases[] = {{"ratoo", StartRatooAttack, "RatooHit1"},
                 {"valento brandish", StartIceValentoBrandish, "IceValentoBrandish"},
                 {"kelvezu", StartIceKelvezuNormal3, "IceKelvezuNormal3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emitters and model effects are kept in separate stores: Scripts() reads the particle
        // scripts and Files() the effect table. Each has to be emptied on its own, here and at the
        // end of the loop.
        ClearParticleScripts();
        // The starters do not agree on what they return, as one may give 1 and another the number
        // of an emitter, so the test asks only that the result is not negative.
        EXPECT_GE(c.start(monster.get()), 0) << "1 or the script's emitter";
        const auto slashes = Files("m_ratoo.ASE");
        ASSERT_EQ(slashes.size(), 1u);
        // The frame counter begins below zero, which holds the model back for four steps, while
        // the script checked below is already running.
        EXPECT_EQ(slashes[0]->Frame, -4);
        EXPECT_EQ(slashes[0]->AniCount, 20);
        EXPECT_EQ(slashes[0]->AniDelay, 5);
        EXPECT_EQ(Scripts(c.script).size(), 1u) << "the script starts at once";
        ClearTable();
    }
    // A null unit still gives 1, so the return value alone does not tell whether anything was
    // made. The count does, as the table was emptied at the end of the last case.
    EXPECT_EQ(StartIceValentoBrandish(nullptr), 1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(MonsterModelsTest, TheRatooLeavesThreeTracesFurtherBack) {
    StartRatooAttack(monster.get());
    const auto traces = All<cAssaTraceCharMeshParticle>();
    ASSERT_EQ(traces.size(), 3u);
    // Positions are in 1/256 of a unit, so the offsets are 20, 45 and 70 units: each trace lies 25
    // units (6400) further back than the one before and lasts 10 steps less.
    const struct { int steps, zOffset; } expected[] = {{60, -5120}, {50, -11520}, {40, -17920}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(traces[i]->MaxSteps, expected[i].steps);
        EXPECT_EQ(traces[i]->ZOffset, expected[i].zOffset);
        EXPECT_EQ(traces[i]->FollowParticles, 0) << "the particles stay where they were let go";
    }
    const auto trail = All<cAssaMotionBlur>();
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0]->HoldSteps, 2);
    ASSERT_EQ(Lights().size(), 1u);
    // The monster stands at the origin facing 0, which is along +z, so z is the plain distance
    // ahead: 150 units of 256.
    EXPECT_EQ(Lights()[0].z, 38400);
}

// A monster away from the origin, turned and tilted, so that each offset, raise and turn shows in
// the numbers (worked out once from the engine's turn of the offsets).
TEST_F(MonsterModelsTest, EachPieceStandsWhereItsTurnedOffsetPutsIt) {
    struct Light {
        smVEC3 at;
        int r, g, b, a, strength, fadeStep;
    };
    // The field models counts only the effects made from the file in model, while modelAt and
    // modelAngle must hold for every mesh effect the starter makes. A null script skips the script
    // checks, and with lit false no light may exist and light is not read.
    const struct Case {
        const char* name;
        int (*start)(smUNIT*);
        const char* model;
        int models;
        smVEC3 modelAt;
        int modelAngle;
        const char* script;
        smVEC3 scriptAt;
        bool lit;
        Light light;
    } cases[] = {
        {"ratoo",
         StartRatooAttack,
         "m_ratoo.ASE",
         1,
         {26880, 2000, 28880},
         1536,
         "RatooHit1",
         {26880, 7120, 28880},
         true,
         {{26880, 2000, 28880}, 100, 150, 200, 255, 350, 5}},
        {"valento brandish",
         StartValentoBrandishModel,
         "m_ratoo.ASE",
         1,
         {18253, 2000, 20253},
         1536,
         "IceValentoBrandish",
         {18253, 4000, 20253},
         false,
         {}},
        {"kelvezu, height turned too",
         StartIceKelvezuNormal3,
         "m_ratoo.ASE",
         1,
         {45943, -17326, 44325},
         1536,
         "IceKelvezuNormal3",
         {45943, -15326, 44325},
         false,
         {}},
        {"ice golem",
         StartIceGolemHit,
         "m_IceGolem.ASE",
         1,
         {-4177, 2000, -2177},
         1536,
         "IceGolemHit1",
         {16526, 3500, 18526},
         false,
         {}},
        {"quake",
         StartIceAncientQuake,
         "Monster_Diastrophism.ASE",
         1,
         {14032, 4000, 7345},
         3584,
         "IceAceintSkill2",
         {14032, 4000, 7345},
         true,
         {{14032, 4000, 7345}, -150, -150, -255, 255, 250, 2}},
        {"ice valento blade",
         StartIceValentoPiercing,
         "Piercing.ASE",
         1,
         {27065, 17500, 11691},
         1536,
         nullptr,
         {},
         true,
         {{1000, 2000, 3000}, 0, 150, 255, 255, 130, 1}},
        {"spin blade",
         StartPiercingSpin,
         "Piercing.ASE",
         1,
         {18376, 17500, 20379},
         1536,
         nullptr,
         {},
         true,
         {{1000, 2000, 3000}, 0, 150, 255, 255, 130, 1}},
        {"drop blade",
         StartPiercingDrop,
         "Piercing.ASE",
         1,
         {3172, 11356, 828},
         1536,
         nullptr,
         {},
         true,
         {{1000, 2000, 3000}, 0, 150, 255, 255, 130, 1}},
        {"justice, all six at one place",
         StartValentoJusticeEffect,
         "Nt_4-4.ASE",
         2,
         {18376, 2000, 20379},
         1536,
         nullptr,
         {},
         false,
         {}},
        {"glacier",
         StartChaosKaraNormal,
         "chao_glacial.ASE",
         1,
         {1000, 2500, 3000},
         0,
         "ChaosKaraNormal1_1",
         {1000, 2500, 3000},
         false,
         {}},
    };
    // A full turn is 4096, so 512 is an eighth of a turn and spreads a distance ahead equally over
    // x and z. For the Ratoo, 38400 ahead is shortened to about 36600 by the tilt of 200, which
    // gives 25880 on each axis: x 1000 + 25880 = 26880 and z 3000 + 25880 = 28880. Its model keeps
    // the monster's height of 2000.
    monster->pX = 1000;
    monster->pY = 2000;
    monster->pZ = 3000;
    monster->angleY = 512;
    monster->angleX = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases share a model file, so anything left from the case before would spoil the
        // counts. Effects, scripts and lights are three stores and each is cleared by itself.
        ClearTable();
        ClearParticleScripts();
        ClearFadingLights();
        c.start(monster.get());
        const auto models = Files(c.model);
        ASSERT_EQ(models.size(), size_t(c.models));
        // This goes over all mesh effects and not only those of the named file, which is how all
        // six Justice models are checked although the case names one file with two of them.
        for (const cASSAMESH* e : All<cASSAMESH>()) {
            EXPECT_EQ(e->Pos.x, c.modelAt.x) << e->FileName;
            EXPECT_EQ(e->Pos.y, c.modelAt.y) << e->FileName;
            EXPECT_EQ(e->Pos.z, c.modelAt.z) << e->FileName;
            // Angles are kept within 0 to 4095. Most of these models face against the unit: (-512
            // - 2048) & 4095 = 1536. The quake's model is only turned by the negated heading,
            // (-512) & 4095 = 3584, and the glacier's is not turned at all.
            EXPECT_EQ(e->Angle.y, c.modelAngle) << e->FileName;
        }
        if (c.script) {
            ASSERT_EQ(Scripts(c.script).size(), 1u);
            // An emitter holds its position as floats in whole units. At() brings it back to 1/256
            // units and cuts off the fraction, so that it can be compared with the integer
            // positions of the models.
            const smVEC3 at = At(Scripts(c.script)[0]);
            EXPECT_EQ(at.x, c.scriptAt.x);
            EXPECT_EQ(at.y, c.scriptAt.y);
            EXPECT_EQ(at.z, c.scriptAt.z);
        }
        ASSERT_EQ(Lights().size(), c.lit ? 1u : 0u);
        // The cases without a light must leave here, since the next line reads the first element
        // of the list.
        if (!c.lit) continue;
        const smFADELIGHT l = Lights()[0];
        const Light& w = c.light;
        EXPECT_EQ(l.x, w.at.x);
        EXPECT_EQ(l.y, w.at.y);
        EXPECT_EQ(l.z, w.at.z);
        EXPECT_EQ(l.r, w.r);
        EXPECT_EQ(l.g, w.g);
        EXPECT_EQ(l.b, w.b);
        EXPECT_EQ(l.a, w.a);
        EXPECT_EQ(l.strength, w.strength);
        EXPECT_EQ(l.fadeStep, w.fadeStep);
    }
    // Without a free slot the models are not shown; their scripts and lights still are.
    ClearTable();
    // The table has to stay full through the whole loop, so this loop clears only the scripts and
    // lights and never the table.
    FillTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearParticleScripts();
        ClearFadingLights();
        c.start(monster.get());
        if (c.script) EXPECT_EQ(Scripts(c.script).size(), 1u);
        EXPECT_EQ(Lights().size(), c.lit ? 1u : 0u);
    }
}

TEST_F(MonsterModelsTest, TheJusticeMakesEachOfItsThreeModelsTwice) {
    EXPECT_EQ(StartValentoJusticeEffect(monster.get()), 1);
    // The frames and steps are those expected in AniCount and AniDelay. They differ from file to
    // file, so models with swapped settings would show.
    const struct {
        const char* file;
        int frames, steps;
    } models[] = {{"Nt_4-4.ASE", 16, 2}, {"Nt_4-41.ASE", 18, 3}, {"Nt_4-42.ASE", 20, 4}};
    for (const auto& m : models) {
        SCOPED_TRACE(m.file);
        const auto made = Files(m.file);
        // Only the first of the two is looked at below; for the second this test checks no more
        // than that it exists.
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0]->AniCount, m.frames);
        EXPECT_EQ(made[0]->AniDelay, m.steps);
        EXPECT_EQ(made[0]->Owner, monster.get());
        // With the monster facing 0 this is (0 - 2048) & 4095, half a turn away from its heading.
        EXPECT_EQ(made[0]->Angle.y, 2048);
    }
    EXPECT_EQ(StartValentoJusticeEffect(nullptr), 1);
}

TEST_F(MonsterModelsTest, GolemStampsLieBehindAndHitAhead) {
    // Both golems share one layout and differ only in the model and script they use, so the
    // positions are written once in the loop.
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
        // Facing 0 looks along +z from the origin, so a negative z is behind the monster: the
        // stamp lies 30 units back (7680 / 256) and the hit script stands 90 units ahead (23040 /
        // 256).
        EXPECT_EQ(stamp[0]->Pos.z, -7680);
        EXPECT_EQ(stamp[0]->NoFadeIn, 1);
        const auto hit = Scripts(c.script);
        ASSERT_EQ(hit.size(), 1u);
        EXPECT_EQ(At(hit[0]).z, 23040);
        EXPECT_EQ(At(hit[0]).y, 1500);
        // The scripts may stay, because the two cases use different script names and the count is
        // taken by name.
        ClearTable();
    }
}

TEST_F(MonsterModelsTest, TheQuakeDarkensWhereItsModelLands) {
    monster->angleY = 1024;
    EXPECT_EQ(StartIceAncientQuake(monster.get()), 1);
    const auto quake = Files("Monster_Diastrophism.ASE");
    ASSERT_EQ(quake.size(), 1u);
    // The mask wraps the negative angle into the engine's range: -1024 becomes 3072.
    EXPECT_EQ(quake[0]->Angle.y, (-1024) & 4095);
    ASSERT_EQ(Lights().size(), 1u);
    EXPECT_EQ(Lights()[0].r, -150);
    // The light and the script are compared with the model's own height instead of a fixed number,
    // so all three have to move together if the landing height is changed.
    EXPECT_EQ(Lights()[0].y, quake[0]->Pos.y);
    EXPECT_EQ(At(Scripts("IceAceintSkill2").at(0)).y, quake[0]->Pos.y);
}

TEST_F(MonsterModelsTest, BladesFlyWithTheirScripts) {
    // All four starters throw the same model file, so the script carried by the blade is what
    // tells them apart. Three of them share one script and only the spin has its own.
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
        // The lights are cleared here as well, since ClearTable() below is called for the blades
        // and the test expects exactly one light for each case.
        ClearParticleScripts();
        ClearFadingLights();
        EXPECT_EQ(c.start(monster.get()), 1);
        const auto blades = Files("Piercing.ASE");
        ASSERT_EQ(blades.size(), 1u);
        EXPECT_EQ(blades[0]->Kind, EFFECT_THRUST_SCRIPT);
        EXPECT_EQ(blades[0]->Life, 30);
        // For an effect of this kind the face's material field refers to a particle script and not
        // to a texture, so the name is looked up from it.
        EXPECT_EQ(ScriptName(blades[0]->Face.material), c.script);
        EXPECT_EQ(Lights().size(), 1u);
        ClearTable();
    }
    // The two starters answer a null unit differently: the "IfAny" one reports 1 and the drop
    // reports 0. A caller that tests the result depends on which of them it uses.
    EXPECT_EQ(StartIceValentoPiercingIfAny(nullptr), 1);
    EXPECT_EQ(StartPiercingDrop(nullptr), 0);
}

TEST_F(MonsterModelsTest, TheGlacierComesWithTwoScripts) {
    EXPECT_EQ(StartChaosKaraNormalIfAny(monster.get()), 1);
    EXPECT_EQ(Files("chao_glacial.ASE").size(), 1u);
    ASSERT_EQ(Scripts("ChaosKaraNormal1_2").size(), 1u);
    // The monster stands at height 0, so this is the raise itself. The first script is raised by
    // 500 (2500 for a monster at 2000 in the table of positions), which puts the second 1000 above
    // it.
    EXPECT_EQ(At(Scripts("ChaosKaraNormal1_2")[0]).y, 1500);
    EXPECT_FLOAT_EQ(Scripts("ChaosKaraNormal1_2")[0]->startDelay, 0.3f);
    EXPECT_EQ(StartChaosKaraNormalIfAny(nullptr), 1);
}

// Facing along the angle 1024 leaves a thrown model without angles, so its scatter takes random
// ones: the Justice models land at the scatter's length from the unit, but not all on the
// unturned point.
TEST_F(MonsterModelsTest, AModelThrownWithoutAnglesScattersAtRandom) {
    // The fixed seed makes the random angles the same in every run, so the test cannot pass once
    // and fail the next time.
    testing_support::ScopedRandState rand(4242);
    monster->pX = 1000;
    monster->pY = 2000;
    monster->pZ = 3000;
    // The shared set-up sets only angleY, so the other two are set here to make sure that the
    // heading is the only turn.
    monster->angleX = 0;
    monster->angleZ = 0;
    monster->angleY = 1024;
    StartValentoJusticeEffect(monster.get());
    const auto models = All<cASSAMESH>();
    ASSERT_EQ(models.size(), 6u);
    int unturned = 0;
    for (const cASSAMESH* e : models) {
        // Taken as doubles, so that squaring and adding the distances cannot overflow an int.
        const double dx = e->Pos.x - 1000, dy = e->Pos.y - 2000, dz = e->Pos.z - 3000;
        // Whatever the angles, a turn keeps the length of the offset, so each model must lie 24576
        // (96 units) from the monster. The tolerance of 64 is a quarter of a unit and leaves room
        // for the rounding of the integer turns.
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 24576.0, 64.0) << e->FileName;
        // Adds 1 for a model on the point it would reach without scatter. A heading of 1024 is a
        // quarter of a turn and points along +x, so that point is x 1000 + 24576 = 25576 with y
        // and z unchanged.
        unturned += e->Pos.x == 1000 + 24576 && e->Pos.y == 2000 && e->Pos.z == 3000;
        // The scatter changes only where the model lands and not its facing: (-1024 - 2048) & 4095
        // = 1024 for all six.
        EXPECT_EQ(e->Angle.y, (-1024 - 2048) & 4095) << "then faces the unit's way";
    }
    // A random angle may happen to put a model on the unturned point, so the test asks only that
    // not all six are there.
    EXPECT_LT(unturned, 6);
}

} // namespace
} // namespace live_effect_test
