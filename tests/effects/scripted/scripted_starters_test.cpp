// The starters of the scripted effects: what each adds to the manager, what extends instead of
// starting again, and the particle scripts they start and stop.
#include "scripted_fixture.h"

#include "effects/master/live_effects.h"
#include "effects/master/sky_particles.h"
#include "effects/skill/sky_falls.h"
#include "effects/skill/tier5_effects.h"
#include "effects/scripted/effect_types.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/fog_lights.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "support/effect_guards.h"
#include "units/unit.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace scripted_test {
namespace {

// Three standing units, a fresh effect manager and a private particle store, on top of the scratch
// game folder. Placed and timed effects are read through M(), particle scripts through Emitters()
// and LiveScripts(). Members are destroyed in reverse order, so the units go first and the guards
// above them afterwards.
class ScriptedStartersTest : public ScriptedFixture {
  protected:
    testing_support::ScopedEffectTypes manager;
    particle_test::ScopedParticleScripts scripts;
    testing_support::ScopedValue<smUNIT*> player{PlayerUnit, nullptr};
    // The units share this motion by pointer, so it must be declared before them to outlive them.
    smMOTIONDEF stand;
    std::vector<std::unique_ptr<smUNIT>> units;

    // The base set-up runs first; the sample scripts are then copied into its scratch folder,
    // where a test may overwrite or delete them without touching the data folder.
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
            // Positions are in 256ths of a map unit: the units stand at x 0, 12800 and 25600,
            // which is 0, 50 and 100 in the units the models use. The chain-lightning test relies
            // on the 50.
            u.pX = i * 50 * 256;
        }
        // The parent has to exist beforehand, because a recursive copy creates the target folder
        // itself but not missing folders above it.
        std::filesystem::create_directories(game.dir().file("effect"));
        std::filesystem::copy(std::string(testing_support::DataDir()) + "/effect/neweffect",
                              game.dir().file("effect/neweffect"), std::filesystem::copy_options::recursive);
        // Particle scripts that the tested starters run, put straight into the store without
        // files. A starter whose script is absent here leaves no emitter to find, so a test of a
        // new one must add its name, as the rolling-smash test does.
        for (const char* name :
             {"Skill4CelestialChainLightingLight", "Skill4Betserker", "Skill5_Fighter_BloodyBerserker",
              "GodlyShield", "Skill5_Meca_PowerEnhance_Start", "Skill3Hit3"}) {
            // Each system is named after its script, so an emitter tells which script it runs.
            const std::string text = std::string("ParticleSystem \"") + name + R"(" 1 { EventSequence "s" {
                Texture = "white.bmp" NumParticles = 1 EmitRate = 70 Lifetime = 9 Initial Size = 2 } })";
            MainParticleScripts.store.AddScript(text.c_str(), name);
        }
    }
    EffectTypeManager& M() { return *GetEffectTypeManager(); }
    // The live emitters of the particle script.
    static std::vector<const HoNewParticleEmitter*> Emitters(const char* name) {
        // The result points into the emitter table itself, so read it before the next
        // ResetEmitters().
        std::vector<const HoNewParticleEmitter*> out;
        for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
            if (e.IsAlive() && e.systemName == name) out.push_back(&e);
        return out;
    }
    // Counts by script index over the first 300, whatever the name, so leftovers from an earlier
    // case count too unless the emitters are reset.
    static int LiveScripts() {
        int n = 0;
        for (int i = 0; i < 300; ++i)
            n += IsParticleScriptAlive(i) ? 1 : 0;
        return n;
    }
};

// A running effect is recognised by its owner together with its code: the same character extends
// it, while another character with the same code gets a second one.
TEST_F(ScriptedStartersTest, ForceOfNatureExtendsTheRunningOneInsteadOfBuildingAnother) {
    smUNIT* c = units[0].get();
    StartForceOfNatureEffect(c, 10.0f);
    ASSERT_EQ(M().Count(), 1);
    // The new time is added to the old rather than replacing it: 10 + 4 gives the 14 checked
    // below.
    StartForceOfNatureEffect(c, 4.0f);
    EXPECT_EQ(M().Count(), 1);
    EXPECT_EQ(M().timed.at(0)->duration, 14.0f);
    EXPECT_EQ(M().timed.at(0)->code, 0x4080004);
    EXPECT_EQ(IsEffectActive(c, 0x4080004), 1);
    StartForceOfNatureEffect(units[1].get(), 4.0f);
    EXPECT_EQ(M().Count(), 2) << "another character gets its own";
}

// Measured against the duration after the first start, so only the extension is pinned: a second
// call with 4 seconds adds 4 + 1 = 5.
TEST_F(ScriptedStartersTest, ARegenerationFieldIsExtendedBySecondsPlusOne) {
    smUNIT* c = units[0].get();
    StartRegenerationFieldEffect(c, 4.0f);
    ASSERT_EQ(M().timed.size(), 1u);
    const float before = M().timed[0]->duration;
    StartRegenerationFieldEffect(c, 4.0f);
    EXPECT_EQ(M().Count(), 1);
    EXPECT_EQ(M().timed[0]->duration, before + 5.0f);
}

// A character wears at most one wing effect: setting a second colour removes the first, so the
// count stays 1 and only the newer code is active.
TEST_F(ScriptedStartersTest, WingsReplaceEachOtherAndCodeZeroOnlyRemoves) {
    smUNIT* c = units[0].get();
    SetCostumeWingEffect(c, EFFECT_WING_WHITE);
    SetCostumeWingEffect(c, EFFECT_WING_BLUE);
    ASSERT_EQ(M().Count(), 1);
    EXPECT_EQ(M().IsActive(c, EFFECT_WING_BLUE), 1);
    EXPECT_EQ(M().IsActive(c, EFFECT_WING_WHITE), 0);
    SetCostumeWingEffect(c, 0);
    EXPECT_EQ(M().Count(), 0);
    // The table is already empty here, so this shows only that the unknown code starts nothing,
    // not what it would do to a wing already worn.
    SetCostumeWingEffect(c, 0x9010007);
    EXPECT_EQ(M().Count(), 0) << "an unknown item code adds nothing";
}

// A chain of n characters gives n - 1 beams. One character has no neighbour, so neither a beam nor
// a script starts; three give two beams and four live scripts, two for each beam.
TEST_F(ScriptedStartersTest, ChainLightningMakesABeamPerNeighbourPair) {
    smUNIT* list[3] = {units[0].get(), units[1].get(), units[2].get()};
    StartCelestialChainLightningEffect(list, 1);
    EXPECT_EQ(M().Count(), 0);
    EXPECT_EQ(LiveScripts(), 0);
    StartCelestialChainLightningEffect(list, 3);
    EXPECT_EQ(M().Count(), 2);
    EXPECT_EQ(LiveScripts(), 4);
    // The second beam, which runs from units[1] to units[2]. Its start is therefore units[1]'s x,
    // 12800 / 256 = 50.
    auto& beam = static_cast<HoEffectType_Attach_AvaterToAvater&>(*M().placed.at(1));
    EXPECT_EQ(beam.beam.model.animation.files.size(), 3u);
    EXPECT_EQ(beam.beam.model.animation.files[0], "Effect\\NewEffect\\Res\\TextureHit\\B_e201.bmp");
    EXPECT_FLOAT_EQ(beam.beam.model.axisStart[0], 50.0f);
    // 75 steps of 1/70 second make about 1.07 seconds, just past the one-second cycle. A longer
    // cycle needs more steps here.
    for (int i = 0; i < 75; ++i)
        M().Main(1.0f / 70.0f);
    EXPECT_EQ(M().Count(), 0) << "the beams end after their one-second cycle";
}

TEST_F(ScriptedStartersTest, EachBerserkerStopsTheOthersScript) {
    smUNIT* c = units[0].get();
    StartBloodyBerserkerEffect(c, 5.0f);
    ASSERT_EQ(M().Count(), 1);
    // The index is taken before the second start, so the check below doesn't depend on the first
    // effect still being in the list.
    const int bloody = static_cast<HoEffectType_Attach_Avater&>(*M().placed[0]).particleScript;
    // A negative index would turn into a huge one in the size_t cast below, so the test stops here
    // instead.
    ASSERT_GE(bloody, 0);
    StartBerserkerEffect(c, 5.0f);
    // A stopped script cuts its particles short and ends at the next step.
    EXPECT_EQ(MainParticleScripts.emitters[size_t(bloody)].stopNowPending, 1);
}

// The return value doesn't tell whether anything started: the devil bird returns 1 with its script
// missing, so the manager's count is what matters.
TEST_F(ScriptedStartersTest, ScriptedPlacementsStartFromTheSamples) {
    smUNIT* c = units[0].get();
    EXPECT_EQ(StartDevilBirdSkillEffect(c), 1);
    EXPECT_EQ(M().Count(), 0) << "a script the game folder lacks starts nothing";
    StartXRageShotEffect(0, 0, 0, 0, 0, 80 * 256);
    EXPECT_EQ(M().Count(), 1) << "a shot flies even without its models";
    StartFrostJavelinEffect(0, 0, 0, 0, 0, 80 * 256);
    ASSERT_EQ(M().Count(), 2);
    // Index 1, because the X-rage shot still holds index 0. Unlike that one, the javelin finds its
    // sample scripts and so has its flight, hit and trail models.
    auto& shot = static_cast<HoEffectType_Avater_Shot_Default&>(*M().placed[1]);
    EXPECT_TRUE(shot.flight);
    EXPECT_TRUE(shot.hit);
    EXPECT_TRUE(shot.trail);
}

// The character and the player face a quarter turn apart, so the axis of the offset shows whose
// heading a starter used: x for the character, z for the player. 7680 is 30 map units of 256, and
// a full turn is 4096, so 1024 is a quarter.
TEST_F(ScriptedStartersTest, EachPlacedScriptLandsAtItsRowsPointAndTurn) {
    smUNIT* c = units[0].get();
    c->pX = 10000;
    c->pY = 2000;
    c->pZ = -4000;
    c->angleY = 1024;     // a quarter turn: the character's "ahead" lies along x
    units[1]->angleY = 0; // the player faces along z
    PlayerUnit = units[1].get();
    // NONE expects the model at the character's own x and z, with neither heading applied.
    enum Ahead { NONE, CHARACTER, PLAYER };
    const struct Row {
        const char* file; // the script, as the game folder holds it
        // The starters share this signature; the destroyer hit takes a point instead, so its row
        // wraps it in a lambda that passes the unit's position.
        int (*start)(smUNIT*);
        Ahead ahead; // 7680 ahead along whose heading
        int rise;
        int angleY;
    } rows[] = {
        {"devilbirdskill.lua", StartDevilBirdSkillEffect, NONE, 0, 1024},
        {"incu_summskill.lua", StartIncuSummonSkillEffect, CHARACTER, 10000, 1024},
        {"skillcelestialglacialspike.lua", StartCelestialGlacialSpikeEffect, NONE, 0, 1024},
        {"skill5_mecanician_hypersonic.lua", StartHyperSonicEffect, NONE, 0, 1024},
        {"skilllancelotchargingstrike1.lua", StartLancelotChargingStrikeEffect, PLAYER, 5000, 1024},
        {"skillmetalioncompulsion1.lua", StartMetalionCompulsionEffect, NONE, 0, 1024},
        {"skillmetalionmetalgolem.lua", StartMetalionMetalGolemEffect, CHARACTER, 10000, 1024},
        {"skillsaintnightswordofustice.lua", StartSwordOfJusticeEffect, NONE, 0, 1024},
        {"skillvalhallahallofvahalla.lua", StartHallOfValhallaEffect, NONE, 10000, 0},
        {"skillwarriordestroyerhit.lua",
         [](smUNIT* u) { return StartDestroyerHitEffect(u->pX, u->pY, u->pZ); }, NONE, 1000, 0},
        {"valentojustice.lua", StartValentoJusticeModel, NONE, 0, 1024},
        {"valentopowerup.lua", StartValentoPowerUpModel, NONE, 0, 1024},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        // Drops the previous row's effect, so placed[0] below belongs to this row.
        M().Clear();
        // One sample stands in for each script under the name its starter asks for, so the rows
        // differ only in where the starter puts the model. Overwriting lets a row replace a file
        // the copied samples already hold.
        std::filesystem::copy_file(game.dir().file("effect/neweffect/flashsample.lua"),
                                   game.dir().file(std::string("effect/neweffect/") + r.file),
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(r.start(c), 1);
        ASSERT_EQ(M().placed.size(), 1u);
        const EffectModel& m = *static_cast<HoEffectType_Default&>(*M().placed[0]).model;
        // The model keeps map units, so its position is multiplied by 256 to compare with the
        // character's.
        const float dx = m.position[0] * 256.0f - float(c->pX);
        const float dz = m.position[2] * 256.0f - float(c->pZ);
        // Only the distance is pinned, not its sign; the margin of 2 allows for rounding in the
        // turn.
        EXPECT_NEAR(std::fabs(dx), r.ahead == CHARACTER ? 7680.0f : 0.0f, 2.0f);
        EXPECT_NEAR(std::fabs(dz), r.ahead == PLAYER ? 7680.0f : 0.0f, 2.0f);
        // For example, a row with a rise of 10000 must end at 2000 + 10000 = 12000.
        EXPECT_FLOAT_EQ(m.position[1] * 256.0f, float(c->pY + r.rise));
        EXPECT_FLOAT_EQ(m.angles[1], float(r.angleY));
    }
}

// The blessing has two independent parts, a particle script and a placed model. Only the model
// depends on the script file, and the call returns 1 either way.
TEST_F(ScriptedStartersTest, GodsBlessStartsTheGodlyShieldFirstAndCarriesItsModelHigh) {
    const struct Case {
        const char* name;
        bool script; // the blessing's script is in the game folder
    } cases[] = {{"with its script", true}, {"without its script", false}};
    // The order of the cases matters: the second deletes the script file that the first one needs.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        M().Clear();
        // Clearing the manager is not relied on to end particle scripts, so the emitters are reset
        // as well; otherwise the first case's shield could be counted in the second.
        MainParticleScripts.ResetEmitters();
        if (!k.script)
            std::filesystem::remove(game.dir().file("effect/neweffect/skillsaintnightgodsbless.lua"));
        smUNIT* c = units[1].get();
        EXPECT_EQ(StartGodsBlessEffect(c, 6.0f), 1);
        EXPECT_EQ(Emitters("GodlyShield").size(), 1u) << "the shield starts whatever the script does";
        ASSERT_EQ(M().Count(), k.script ? 1 : 0);
        if (!k.script) continue;
        ASSERT_EQ(M().placed.size(), 1u);
        auto& t = static_cast<HoEffectType_Attach_Avater&>(*M().placed[0]);
        EXPECT_EQ(t.owner, c);
        EXPECT_EQ(t.duration, 6.0f);
        EXPECT_EQ(t.code, -1) << "no code: it neither extends nor is removed by code";
        // The height is kept in map units: 4500 / 256 is about 17.58.
        EXPECT_FLOAT_EQ(t.heightOffset, 4500.0f / 256.0f);
    }
}

// The starter works through two systems: the glow goes into the live-effect table and the burst
// into the particle scripts, so each is looked for in its own place.
TEST_F(ScriptedStartersTest, PowerEnhanceStartAddsItsBurstToTheGlow) {
    testing_support::ScopedLiveEffects live;
    smUNIT* c = units[2].get();
    EXPECT_EQ(StartPowerEnhanceStartEffect(c, 3), 1);
    int glows = 0;
    // A dynamic_cast of a null pointer gives null, so empty slots drop out before Owner is read.
    for (const cASSAEFFECT* e : LiveEffectTable)
        glows += dynamic_cast<const AssaSkill5PowerEnhance*>(e) && e->Owner == c ? 1 : 0;
    EXPECT_EQ(glows, 1);
    const auto burst = Emitters("Skill5_Meca_PowerEnhance_Start");
    ASSERT_EQ(burst.size(), 1u);
    // units[2] stands at 25600, so the burst belongs at x 100.
    EXPECT_FLOAT_EQ(burst[0]->position[0], float(c->pX) / 256.0f);
    // Without a character the call still returns 1, and the burst count stays at the one from
    // before.
    EXPECT_EQ(StartPowerEnhanceStartEffect(nullptr, 3), 1);
    EXPECT_EQ(Emitters("Skill5_Meca_PowerEnhance_Start").size(), 1u);
}

// The hit lies 7680 ahead of the character, but the direction comes from the player when there is
// one. The character faces along z and the player along x, so the axis tells which heading was
// taken.
TEST_F(ScriptedStartersTest, FrontHitLandsAheadAlongThePlayersHeading) {
    smUNIT* c = units[1].get();
    c->pY = 2000;
    c->angleY = 0;
    const struct Case {
        const char* name;
        bool player; // a player whose heading is a quarter turn from the character's
        bool alongX; // the hit lies ahead along x (else along z)
    } cases[] = {{"the player's heading wins", true, true}, {"no player: the character's", false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MainParticleScripts.ResetEmitters();
        smUNIT* p = units[0].get();
        // The turn is set in both cases, but it counts only when PlayerUnit points to this unit.
        p->angleY = 1024;
        PlayerUnit = k.player ? p : nullptr;
        EXPECT_EQ(StartFrontHitEffect(c), 1);
        const auto hit = Emitters("Skill3Hit3");
        ASSERT_EQ(hit.size(), 1u);
        const float dx = hit[0]->position[0] * 256.0f - float(c->pX);
        const float dz = hit[0]->position[2] * 256.0f - float(c->pZ);
        EXPECT_NEAR(std::fabs(k.alongX ? dx : dz), 7680.0f, 2.0f);
        // The other axis must stay at the character's own coordinate, which rules out a heading
        // between the two.
        EXPECT_NEAR(k.alongX ? dz : dx, 0.0f, 2.0f);
        // 5000 up, and the hit's own 3000 above that.
        EXPECT_NEAR(hit[0]->position[1] * 256.0f, float(c->pY + 8000), 1.0f);
    }
    PlayerUnit = nullptr;
    EXPECT_EQ(StartFrontHitEffect(nullptr), 1);
}

// Each start must take exactly one slot in the live table. The shot needs both its units: with a
// null target the count stays at 2.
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

TEST_F(ScriptedStartersTest, RollingSmashScriptsStartAtTheWorldPoint) {
    const struct Case {
        const char* script;
        int (*start)(int, int, int);
    } cases[] = {
        {"Skill5_Meca_RollingSmash_Down", StartRollingSmashDownEffect},
        {"Skill5_Meca_RollingSmash_Hit", StartRollingSmashHitEffect},
    };
    // Both scripts are in the store before either starter runs, so a starter that picked the wrong
    // one would still run and be caught by its systemName.
    for (const Case& c : cases) {
        const std::string text = std::string("ParticleSystem \"") + c.script + R"(" 1 { EventSequence "s" {
                Texture = "white.bmp" NumParticles = 1 EmitRate = 70 Lifetime = 9 Initial Size = 2 } })";
        MainParticleScripts.store.AddScript(text.c_str(), c.script);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        MainParticleScripts.ResetEmitters();
        EXPECT_EQ(c.start(1000, 2000, -3000), 1);
        // With exactly one script alive, the search below can only find the one just started.
        ASSERT_EQ(LiveScripts(), 1);
        int found = -1;
        for (int i = 0; i < 300; ++i)
            if (IsParticleScriptAlive(i)) found = i;
        // A script's index is also its place in the emitter table.
        const auto& e = MainParticleScripts.emitters[size_t(found)];
        EXPECT_EQ(e.systemName, c.script);
        // The emitter keeps map units: the point's x, its height and z, each over 256.
        EXPECT_FLOAT_EQ(e.position[0], 1000.0f / 256.0f);
        EXPECT_FLOAT_EQ(e.position[1], 2000.0f / 256.0f);
        EXPECT_FLOAT_EQ(e.position[2], -3000.0f / 256.0f);
    }
}

// Kind 0 drops four strikes, 30 apart in delay, that land 10000 from the point on each side along
// z and x. Kind 0x50100002 drops one on the point itself, and kind 7 drops none although the call
// still returns 1.
TEST_F(ScriptedStartersTest, LightningStrikesFallByKind) {
    testing_support::ScopedLiveEffects live;
    constexpr int x = 5000, y = 700, z = -3000;
    // Each fall starts 130000 above its landing point and 50000 further along z, so the strikes
    // come down parallel.
    struct Fall {
        smVEC3 from, to;
        int delay;
    };
    const struct Case {
        int kind;
        std::vector<Fall> falls;
    } cases[] = {
        {0,
         {{{x, y + 130000, z + 60000}, {x, y, z + 10000}, 0},
          {{x, y + 130000, z + 40000}, {x, y, z - 10000}, 30},
          {{x + 10000, y + 130000, z + 50000}, {x + 10000, y, z}, 60},
          {{x - 10000, y + 130000, z + 50000}, {x - 10000, y, z}, 90}}},
        {0x50100002, {{{x, y + 130000, z + 50000}, {x, y, z}, 0}}},
        {7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The loop takes the slot by reference so that it can be emptied after the delete; a
        // pointer left behind would be read by the scan below.
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
        EXPECT_EQ(StartLightningStrikeEffect(x, y, z, c.kind), 1);
        // Collected in table order and compared by index, so the expected falls must be listed in
        // the order the starter creates them.
        std::vector<const AssaSkyParticle*> made;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const auto* f = dynamic_cast<const AssaSkyParticle*>(e)) made.push_back(f);
        ASSERT_EQ(made.size(), c.falls.size());
        for (size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(i);
            const Fall& want = c.falls[i];
            const AssaSkyParticle& f = *made[i];
            EXPECT_EQ(f.StartDelay, want.delay);
            EXPECT_EQ(f.SkyKind, c.kind);
            EXPECT_FLOAT_EQ(f.FallPos[0], float(want.from.x));
            EXPECT_FLOAT_EQ(f.FallPos[1], float(want.from.y));
            EXPECT_FLOAT_EQ(f.FallPos[2], float(want.from.z));
            // It heads for its own landing point.
            const float down = float(want.to.y - want.from.y);
            // Only the direction is checked, not the speed: sideways over downward must match the
            // path. Along z that is -50000 / -130000, about 0.385, and along x it is 0.
            EXPECT_NEAR(f.FallVelocity[0] / f.FallVelocity[1], float(want.to.x - want.from.x) / down, 1e-3f);
            EXPECT_NEAR(f.FallVelocity[2] / f.FallVelocity[1], float(want.to.z - want.from.z) / down, 1e-3f);
        }
    }
}

// For starters that put a model file into the live-effect table and may light a fading light; both
// tables start empty for each test.
class OlderModelStartersTest : public ScriptedStartersTest {
  protected:
    testing_support::ScopedLiveEffects live;
    testing_support::ScopedBytes<decltype(FadingLights)> lights{FadingLights};
    void SetUp() override {
        ScriptedStartersTest::SetUp();
        ClearFadingLights();
    }
    static std::vector<cASSAEFFECT*> Files(const char* file) {
        // Matches the exact file name, case included, and keeps table order. The pointers last
        // only as long as the effects stay in their slots.
        std::vector<cASSAEFFECT*> out;
        for (cASSAEFFECT* e : LiveEffectTable)
            if (e && std::strcmp(e->FileName, file) == 0) out.push_back(e);
        return out;
    }
    // Returns copies, so the result still holds after the lights are cleared.
    static std::vector<smFADELIGHT> Lights() {
        std::vector<smFADELIGHT> out;
        for (const smFADELIGHT& l : FadingLights)
            if (l.active) out.push_back(l);
        return out;
    }
};

// Three headings, one of them off the axes, show that the two models follow the character's turn
// rather than a fixed direction.
TEST_F(OlderModelStartersTest, PowerDashThrowsTwoModelsAsideFacingTheCharactersWay) {
    const int headings[] = {0, 1024, 3000};
    for (int heading : headings) {
        SCOPED_TRACE(heading);
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
        ClearFadingLights();
        smUNIT* c = units[1].get();
        c->pY = 500;
        c->angleY = heading;
        EXPECT_EQ(StartPowerDashEffect(c), 1);
        const std::vector<cASSAEFFECT*> dash = Files("PowerDash.ASE");
        ASSERT_EQ(dash.size(), 2u);
        for (const cASSAEFFECT* e : dash) {
            EXPECT_EQ(e->Owner, c);
            EXPECT_EQ(e->AniCount, 20);
            EXPECT_EQ(e->AniDelay, 2);
            // The model turns the opposite way to the heading, wrapped into 0 to 4095: 1024 gives
            // 3072 and 3000 gives 1096.
            EXPECT_EQ(e->Angle.y, -heading & 4095);
            // One step of 1024 away from the character, level with it.
            const double dx = e->Pos.x - c->pX, dy = e->Pos.y - c->pY, dz = e->Pos.z - c->pZ;
            // The margin of 8 allows for rounding in the whole-number positions.
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 1024.0, 8.0);
        }
        const std::vector<smFADELIGHT> l = Lights();
        // Calling back() on an empty vector is undefined, so the test must stop here if no light
        // was lit.
        ASSERT_FALSE(l.empty());
        // The lights were cleared for this heading, so the last active one is taken as the second
        // model's and must share its x and z.
        const smFADELIGHT& last = l.back();
        EXPECT_EQ(last.x, dash[1]->Pos.x);
        EXPECT_EQ(last.z, dash[1]->Pos.z);
        EXPECT_EQ(last.r, 255);
        EXPECT_EQ(last.g, 120);
        EXPECT_EQ(last.b, 0);
        EXPECT_EQ(last.strength, 200);
    }
    EXPECT_EQ(StartPowerDashEffect(nullptr), 1);
}

// The tornado belongs to no character: it starts at the given world point, so the owner is null
// and the position equals the arguments unchanged.
TEST_F(OlderModelStartersTest, TheTornadoRisesAndTurnsAtThePoint) {
    EXPECT_EQ(StartTornadoEffect(256, 512, 768), 1);
    const std::vector<cASSAEFFECT*> t = Files("Tornado.ASE");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->Owner, nullptr);
    EXPECT_EQ(t[0]->Pos.x, 256);
    EXPECT_EQ(t[0]->Pos.y, 512);
    EXPECT_EQ(t[0]->Pos.z, 768);
    EXPECT_EQ(t[0]->AniCount, 20);
    EXPECT_EQ(t[0]->AniDelay, 3);
    // Read before the updates, since the same object is changed in place.
    const int y = t[0]->Pos.y, spin = t[0]->SpinAngle.y;
    UpdateLiveEffects();
    UpdateLiveEffects();
    EXPECT_GT(t[0]->Pos.y, y) << "it rises";
    EXPECT_NE(t[0]->SpinAngle.y, spin) << "and turns";
}

} // namespace
} // namespace scripted_test
