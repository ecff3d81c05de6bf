// Every monster starter, with no unit and with a standard monster at normal size and a seeded
// random: none crashes, none makes anything without its unit, and each leaves at most the pieces
// it states (live effects; scripts and effect objects are counted by their own tests).
#include "../engine/pipeline_fixture.h"
#include "monster_fixture.h"

#include "effects/master/effect_master.h"
#include "effects/master/runic_guardian_starters.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_scripts.h"
#include "effects/objects/physics_objects.h"
#include "effects/master/sky_particles.h"
#include "effects/starters/fireworks.h"
#include "effects/starters/monster_shots.h"
#include "effects/starters/monster_starters.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace live_effect_test {
namespace {

namespace fs = std::filesystem;

// One row of the table that the smoke test and the draw test both walk. Each callable takes just
// the unit and carries its other arguments inside, so one loop can run starters with very
// different parameter lists.
struct StarterCase {
    // Labels the row in failure traces and is also the key of the draw test's tally. The three
    // names looked up at the end of that test must match rows here: a renamed row would leave its
    // old key at 0 and fail there. Two rows with one name would share one sum.
    const char* name;
    // The return type is void, so whatever a starter returns is dropped and only its effects are
    // judged. The smoke test also calls this with null, so a lambda may pass the unit on but must
    // not read it.
    std::function<void(smUNIT*)> start;
    // An upper bound, not an exact count: a starter that makes fewer still passes. A row with 0 is
    // exact, though, since the count can't go below it.
    int most; // live effects at most with a unit
};

// Every unit starter, shooting (where it shoots) at the target t.
std::vector<StarterCase> UnitStarters(smUNIT* t) {
    // The lambdas that shoot copy the raw pointer t, so the target has to outlive the returned
    // vector. Both callers hold it in a unique_ptr declared before their loop.
    return {
        {"FuryEyeAura", [](smUNIT* u) { StartFuryEyeAura(u); }, 2},
        {"ClanMonsterAura", [](smUNIT* u) { StartClanMonsterAura(u); }, 4},
        {"PigonFireAura", StartPigonFireAura, 3},
        {"ChainGolemAura", StartChainGolemAura, 2},
        {"RunicGuardianBossAura", StartRunicGuardianBossAura, 2},
        {"RunicGuardianHandAura", StartRunicGuardianHandAura, 2},
        {"DoomGuardWeaponTrail", [](smUNIT* u) { StartDoomGuardWeaponTrail(u); }, 2},
        {"DoomGuardAttack", [](smUNIT* u) { StartDoomGuardAttack(u); }, 2},
        {"DoomGuardSkill", [](smUNIT* u) { StartDoomGuardSkill(u); }, 2},
        {"HeavyGoblinAttack", [](smUNIT* u) { StartHeavyGoblinAttack(u); }, 1},
        {"MorgonAttack", [](smUNIT* u) { StartMorgonAttack(u); }, 0},
        {"MorgoniaSkill", [](smUNIT* u) { StartMorgoniaSkill(u); }, 0},
        {"FuryHit", [](smUNIT* u) { StartFuryHit(u); }, 1},
        {"FuryHitB", [](smUNIT* u) { StartFuryHitB(u); }, 1},
        {"FuryHitG", [](smUNIT* u) { StartFuryHitG(u); }, 1},
        {"EvilMapleAttack", [](smUNIT* u) { StartEvilMapleAttack(u); }, 1},
        {"EvilPlantAttack", [](smUNIT* u) { StartEvilPlantAttack(u); }, 2},
        {"NatureSplashAttack", [](smUNIT* u) { StartNatureSplashAttack(u); }, 1},
        {"CaveMummyAttack", [](smUNIT* u) { StartCaveMummyAttack(u); }, 2},
        {"StoneGolemAttack", [](smUNIT* u) { StartStoneGolemAttack(u); }, 1},
        {"BlueMountainHit", [](smUNIT* u) { StartBlueMountainHit(u); }, 0},
        {"BlueMountainSideHits", [](smUNIT* u) { StartBlueMountainSideHits(u); }, 0},
        {"MountainHit", [](smUNIT* u) { StartMountainHit(u); }, 0},
        {"MountainSideHits", [](smUNIT* u) { StartMountainSideHits(u); }, 0},
        {"OmuHit", [](smUNIT* u) { StartOmuHit(u); }, 0},
        {"TarantulikaHit", [](smUNIT* u) { StartTarantulikaHit(u); }, 0},
        {"DeadZoneDeath", [](smUNIT* u) { StartDeadZoneDeath(u); }, 0},
        {"HyperDeath", [](smUNIT* u) { StartHyperDeath(u); }, 0},
        {"ShotObject70000", [t](smUNIT* u) { StartMonsterShotObject70000(u, t); }, 0},
        {"ShotObject70001", [t](smUNIT* u) { StartMonsterShotObject70001(u, t); }, 0},
        {"ShotObject35630",
         [](smUNIT* u) {
             // The goal is a fixed point instead of the unit t, so this row works the same
             // wherever the caller puts its target.
             StartMonsterShotObject35630(u, {0, 0, 9000});
         },
         0},
        {"ShotObject35630B",
         [](smUNIT* u) {
             StartMonsterShotObject35630B(u, {0, 0, 9000});
         },
         0},
        {"IronBombPair", [](smUNIT* u) { StartIronBombPair(u); }, 2},
        {"IronBomb", [](smUNIT* u) { StartIronBomb(u); }, 1},
        {"SadnessShot", [](smUNIT* u) { StartSadnessShot(u); }, 1},
        {"ArhdyraBodyAura", StartArhdyraBodyAura, 1},
        {"DraxosBodyAura", StartDraxosBodyAura, 1},
        {"FaugnBodyAura", StartFaugnBodyAura, 1},
        {"GreedyBodyAura", StartGreedyBodyAura, 2},
        {"YagdithaBodyAura", StartYagdithaBodyAura, 1},
        {"ChaosKaraStaffAura", StartChaosKaraStaffAura, 1},
        {"ChaosKaraBodyAura", StartChaosKaraBodyAura, 11},
        {"IceValentoBodyAura", StartIceValentoBodyAura, 7},
        {"MidrandaBodyAura", StartMidrandaBodyAura, 5},
        {"IceKelvezuBossAura", StartIceKelvezuBossAura, 2},
        {"ZeltPosionAura", [](smUNIT* u) { StartZeltPosionAura(u, 5); }, 1},
        {"SerqbusStateAura", [](smUNIT* u) { StartSerqbusStateAura(u, 10); }, 1},
        {"SerqbusState2Aura", [](smUNIT* u) { StartSerqbusState2Aura(u, 10); }, 1},
        {"SerqbusState3Aura", [](smUNIT* u) { StartSerqbusState3Aura(u, 10); }, 1},
        {"ShelltomWeaponEffect", [](smUNIT* u) { StartShelltomWeaponEffect(u, 700, 1); }, 1},
        {"AswBoneTrail", StartAswBoneTrail, 1},
        {"WeaponBoneTrail", [](smUNIT* u) { StartWeaponBoneTrail(u, 70); }, 1},
        {"FingerTrails", [](smUNIT* u) { StartFingerTrails(u, 70); }, 3},
        {"TailTrails", [](smUNIT* u) { StartTailTrails(u, 90); }, 2},
        {"WingTrails", [](smUNIT* u) { StartWingTrails(u, 200); }, 4},
        {"GhoBoneTrail", [](smUNIT* u) { StartGhoBoneTrail(u, 70); }, 1},
        {"DevilBirdTrails", StartDevilBirdTrails, 3},
        {"BonehoundSkill", [](smUNIT* u) { StartBonehoundSkill(u); }, 0},
        {"DarkMageHit", [](smUNIT* u) { StartDarkMageHit(u); }, 0},
        {"DarkMageDeath", [](smUNIT* u) { StartDarkMageDeath(u); }, 0},
        {"HellHoundAttack", [](smUNIT* u) { StartHellHoundAttack(u); }, 0},
        {"MisticSpinelSkill", [](smUNIT* u) { StartMisticSpinelSkill(u); }, 0},
        {"IceKelvezuHit", [](smUNIT* u) { StartIceKelvezuHit(u); }, 0},
        {"IceKelvezuNormal1", [](smUNIT* u) { StartIceKelvezuNormal1(u); }, 0},
        {"IceKelvezuNormal2", [](smUNIT* u) { StartIceKelvezuNormal2(u); }, 0},
        {"ChaosKaraSkillIfAny", [](smUNIT* u) { StartChaosKaraSkillIfAny(u); }, 0},
        {"ChaosKaraSkillUserOn", [](smUNIT* u) { StartChaosKaraSkillUserOn(u); }, 0},
        {"DevilBirdNormal", [](smUNIT* u) { StartDevilBirdNormal(u); }, 0},
        {"DevilBirdSkillHit", [](smUNIT* u) { StartDevilBirdSkillHit(u); }, 0},
        {"IceHitAhead", [](smUNIT* u) { StartIceHitAhead(u); }, 0},
        {"SpiderTrooperScript", [](smUNIT* u) { StartSpiderTrooperScript(u); }, 0},
        {"StingRayScript", [](smUNIT* u) { StartStingRayScript(u); }, 0},
        {"HulkHit2", [](smUNIT* u) { StartHulkHit2(u, 1); }, 0},
        {"IceGoblinHit", [](smUNIT* u) { StartIceGoblinHit(u); }, 1},
        {"HitEffect60680", [](smUNIT* u) { StartHitEffect60680(u); }, 0},
        {"HitEffect60681", [](smUNIT* u) { StartHitEffect60681(u); }, 0},
        {"EffectObject60741", [](smUNIT* u) { StartEffectObject60741(u); }, 0},
        {"EffectObject60740", [](smUNIT* u) { StartEffectObject60740(u); }, 0},
        {"StunStars90", [](smUNIT* u) { StartStunStars90(u); }, 0},
        {"MonsterAreaEffect", [](smUNIT* u) { StartMonsterAreaEffect(u); }, 0},
        {"SnailShot",
         [](smUNIT* u) {
             // The starter takes the point by address, and this local ends with the lambda. The
             // row therefore suits only a starter that is done with the address when it returns;
             // one that kept it would read a dead variable in the steps that follow.
             smVEC3 to{0, 0, 30000};
             StartSnailShot(u, &to);
         },
         1},
        {"ThornCrawlerShot",
         [](smUNIT* u) {
             // The same arrangement as the snail's row: a local point 30000 along z, valid only
             // for the length of the call.
             smVEC3 to{0, 0, 30000};
             StartThornCrawlerShot(u, &to);
         },
         1},
        {"SadnessShotSpread", StartSadnessShotSpread, 7},
        {"SadnessShotFan", StartSadnessShotFan, 5},
        {"IronBombShot", StartIronBombShot, 1},
        {"ArrowModelShot", [t](smUNIT* u) { StartArrowModelShot(u, t); }, 2},
        {"BallModelShot", [t](smUNIT* u) { StartBallModelShot(u, t); }, 2},
        {"ShotObject29002", [t](smUNIT* u) { StartShotObject29002(u, t); }, 0},
        {"ShotObject60601", [t](smUNIT* u) { StartShotObject60601(u, t); }, 0},
        {"ShotObject60602", [t](smUNIT* u) { StartShotObject60602(u, t); }, 0},
        {"ShotObject60710", [t](smUNIT* u) { StartShotObject60710(u, t); }, 0},
        {"ShotObject60720", [t](smUNIT* u) { StartShotObject60720(u, t); }, 0},
        {"SkySparkShot", [](smUNIT* u) { StartSkySparkShot(u); }, 1},
        {"MutantTreeShot",
         [](smUNIT* u) {
             // The point comes first and the unit second here. With a null unit the point is still
             // valid, so the row checks that the starter refuses for want of the unit and not for
             // want of a place.
             StartMutantTreeShot({0, 2048, 6144}, u);
         },
         1},
        {"RunicGuardianBossHit", [t](smUNIT* u) { StartRunicGuardianBossHit(u, t, nullptr, 0); }, 1},
        {"RunicGuardianBossSkill", StartRunicGuardianBossSkill, 101},
        {"RunicGuardianBossShots", [](smUNIT* u) { StartRunicGuardianBossShots(u, 4); }, 5},
        {"RunicGuardianLightning", [t](smUNIT* u) { StartRunicGuardianLightning(u, t); }, 2},
        {"RunicGuardianShot", [t](smUNIT* u) { StartRunicGuardianShot(u, t); }, 1},
        {"FireMeteorFall", [](smUNIT* u) { StartFireMeteorFall(u, 0); }, 1},
        {"IceMeteorFall", [](smUNIT* u) { StartIceMeteorFall(u, 1); }, 1},
        {"FireMeteorFallFlagged", StartFireMeteorFallFlagged, 1},
        {"MeteorSpiral", StartMeteorSpiral, 8},
        {"ChaosKaraMeteorRainOn", [](smUNIT* u) { StartChaosKaraMeteorRainOn(u); }, 4},
        {"RatooAttack", [](smUNIT* u) { StartRatooAttack(u); }, 5},
        {"StoneGolemHit", [](smUNIT* u) { StartStoneGolemHit(u); }, 1},
        {"IceGolemHit", [](smUNIT* u) { StartIceGolemHit(u); }, 1},
        {"IceValentoBrandish", [](smUNIT* u) { StartIceValentoBrandish(u); }, 1},
        {"IceKelvezuNormal3", [](smUNIT* u) { StartIceKelvezuNormal3(u); }, 1},
        {"IceAncientQuake", [](smUNIT* u) { StartIceAncientQuake(u); }, 1},
        {"IceValentoPiercing", [](smUNIT* u) { StartIceValentoPiercing(u); }, 1},
        {"IceValentoPiercingIfAny", [](smUNIT* u) { StartIceValentoPiercingIfAny(u); }, 1},
        {"PiercingSpin", [](smUNIT* u) { StartPiercingSpin(u); }, 1},
        {"PiercingDrop", [](smUNIT* u) { StartPiercingDrop(u); }, 1},
        {"ValentoJusticeEffect", [](smUNIT* u) { StartValentoJusticeEffect(u); }, 6},
        {"ValentoPowerUpIfAny", [](smUNIT* u) { StartValentoPowerUpIfAny(u); }, 0},
        {"ChaosKaraNormalIfAny", [](smUNIT* u) { StartChaosKaraNormalIfAny(u); }, 1},
        {"FireCracker", [](smUNIT* u) { StartFireCracker(u, 3); }, 0},
    };
}

// Adds nothing to MonsterFixture; it gives these tests a suite name of their own. The table test
// and the point starters' test further down share it.
class MonsterStartersSmokeTest : public MonsterFixture {};

// Runs each row twice, first with null and then with the monster. The null call must come first:
// the table is empty then, so a count of 0 proves that the call added nothing.
TEST_F(MonsterStartersSmokeTest, EveryStarterRunsWithAndWithoutItsUnit) {
    // One target serves all the rows. It stands 20000 along z and lives until the test ends, after
    // the last lambda that points at it has run.
    std::unique_ptr<smUNIT> target = MakeUnit(60, 0, 0, 20000);
    // The vector is a temporary, but a range-for keeps it alive for the whole loop, so the
    // reference c stays valid.
    for (const StarterCase& c : UnitStarters(target.get())) {
        SCOPED_TRACE(c.name);
        c.start(nullptr);
        EXPECT_EQ(Count(), 0) << "nothing without the unit";
        c.start(monster.get());
        // The bound is checked before any step, so it covers what the starter itself makes. Pieces
        // added later by those pieces are not held to it.
        EXPECT_LE(Count(), c.most);
        // Three steps let the new pieces run their first updates. Nothing is compared afterwards;
        // the row passes if they get through without a crash.
        Steps(3);
        // The table must be empty again before the next row, whose null call expects a count of 0.
        // An effect left over here would be reported under the wrong name. Scripts and lights are
        // emptied too, so they don't pile up over the many rows.
        ClearTable();
        ClearParticleScripts();
        ClearFadingLights();
    }
}

// The recording device installed as the game's for a monster test: the pipeline bench, opened
// after the monster fixture and closed before it.
class StarterDrawBench : public pipeline_test::PipelineFixture {
  public:
    // A gtest fixture is abstract until it has a TestBody. This empty one allows the bench to be
    // built as a plain member of another fixture, and it is not meant to be run.
    void TestBody() override {}
    // gtest calls SetUp and TearDown only on the running test's own object, not on a member. Open
    // and Close hand that control to the owner, which can then choose the order.
    void Open() { SetUp(); }
    void Close() { TearDown(); }
    // The device calls of one frame of every effect body, seen from far behind the monster.
    size_t Frame() {
        // Both draw calls below get the same eye and zero angles, so the two groups of effects are
        // seen as parts of one frame.
        const smVEC3 eye{0, 8000, -120000};
        plat::D3D9SetRecording(device.dev, true);
        EffectMaster::Draw(eye.x, eye.y, eye.z, 0, 0, 0);
        DrawEffectSystems(eye.x, eye.y, eye.z, 0, 0, 0);
        // The count is taken while recording is still on, so it doesn't depend on what switching
        // it off does to the records.
        const size_t n = plat::D3D9Records(device.dev).size();
        plat::D3D9SetRecording(device.dev, false);
        return n;
    }
};

// The monster starters over the sample game folder's particle scripts, drawn into the bench.
class MonsterStartersDrawTest : public MonsterFixture {
  protected:
    // A member and not a line in SetUp, so the setting is already 1 when SetUp runs and stays so
    // until the fixture is destroyed.
    testing_support::ScopedValue<int32_t> effectsSwitch{SettingsWindow::Options[SET_EFFECTS].applied, 1};
    // Building the member opens no device yet; that waits for Open in SetUp, after the monster
    // fixture is ready.
    StarterDrawBench bench;
    ScopedImages images{1000}; // after the bench: its textures go before the device

    void SetUp() override {
        MonsterFixture::SetUp();
        bench.Open();
        // The scripts and their images are copied from the sample data into the test's own game
        // folder, so the loader finds them by its usual paths and the sample itself is left
        // untouched.
        for (const char* folder : {"effect", "game"}) {
            fs::create_directories(game.dir().file(folder));
            // The options matter: without recursive the subfolders would be left out, and without
            // overwrite_existing the copy would throw on a file that the folder already holds.
            fs::copy(fs::path(GAME_DATA_DIR) / folder, game.dir().file(folder),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        // Has to follow the copy, because it reads the folder that the loop above fills.
        LoadParticleScripts();
    }
    // Takes things down in the reverse order of their making: first the effects, then the images
    // they draw with, then the device that holds those images, and last the monster fixture.
    void TearDown() override {
        Clear();
        EffectImages.Reset(); // its textures live on the bench's device
        bench.Close();
        MonsterFixture::TearDown();
    }
    // Empties each global store that the draw test fills. It runs between rows as well as in
    // TearDown, since a leftover piece would be drawn in the next row's frames and counted under
    // that row's name.
    static void Clear() {
        ClearTable();
        ClearParticleScripts();
        ClearFadingLights();
        // Effect objects and physics objects are cleared here as well, because the draw test steps
        // both of them.
        EffectObjects.DeleteAll();
        ClearPhysicsObjects();
    }
};

// Each starter's pieces, stepped through their first two seconds and drawn every step: nothing
// reads or writes out of bounds on the way to the device (the sanitizers watch), and the starters
// whose scripts the sample folder has reach it.
TEST_F(MonsterStartersDrawTest, EveryStarterDrawsThroughTheDevice) {
    std::unique_ptr<smUNIT> target = MakeUnit(60, 0, 0, 20000);
    Ready(target.get());
    // Indexing the map creates a missing entry as 0, so the first += on a name needs no setup.
    std::map<std::string, size_t> drawn;
    for (const StarterCase& c : UnitStarters(target.get())) {
        SCOPED_TRACE(c.name);
        c.start(monster.get());
        // The 140 steps are the two seconds named above, at 70 steps a second.
        for (int step = 0; step < 140; ++step) {
            // Each of the four systems has its own step and all must run before the frame is
            // drawn. With one left out, its pieces would stay at their first state and the later
            // frames would test nothing new of them.
            EffectMaster::Main();
            EffectObjects.Main();
            MainPhysicsObjects();
            MainParticleScripts.Update();
            // Summed over all 140 frames, so a script with a start delay still counts. A delay of
            // 1.2 s, for instance, ends after 84 steps and leaves 56 frames to draw in.
            drawn[c.name] += bench.Frame();
        }
        Clear();
    }
    // "MonsterHit1" (a doom guard of normal size), "Piercing1", and the firework's rocket and
    // "FireCrackerAll" burst are in the sample.
    for (const char* name : {"DoomGuardAttack", "PiercingSpin", "FireCracker"})
        EXPECT_GT(drawn[name], 0u) << name;
}

// Covers the starters that are given points instead of a unit. Where a result is compared it must
// be 1; for the rest it is enough that the call and the steps after it don't crash.
TEST_F(MonsterStartersSmokeTest, PointStartersRunAnywhere) {
    // The two points differ on every axis, and q has a negative x, so the paths between them run
    // both up and down the axes.
    const smVEC3 p{1000, 2000, 3000}, q{-5000, 0, 9000};
    EXPECT_EQ(StartMorgoniaHit(p), 1);
    EXPECT_EQ(StartHulkHit1(p), 1);
    EXPECT_EQ(StartFuryHeadHitAt(p, {0, 1024, 0}), 1);
    EXPECT_EQ(StartIronBombHit(p.x, p.y, p.z), 1);
    EXPECT_EQ(StartShellTomWeaponHit(p.x, p.y, p.z), 1);
    EXPECT_EQ(StartIceColdEyeShot(p, q), 1);
    EXPECT_EQ(StartRedEyeShot(p, q), 1);
    EXPECT_EQ(StartDivineLightningSpark(p.x, p.y, p.z), 1);
    EXPECT_EQ(StartClanMonsterSparkHit(p.x, p.y, p.z), 1);
    // Sweeps the type from -1 to 4 and drops the results, so it shows only that each of these
    // values can be passed.
    for (const int type : {-1, 0, 1, 2, 3, 4})
        StartShelltomShot(p, q, type);
    StartSkyParticle(p, q, 0, 0);
    StartSkyParticleImpact(p, 0);
    StartSkyMeteo(p, q, 0, 2);
    StartSkyMeteoImpact(p, 3);
    StartChaosKaraMeteorRain(p);
    StartChaosKaraMeteo(p, q, 0);
    StartRunicGuardianSkillHit(p);
    // Run with null in place of the unit, which the call has to accept without a crash.
    StartRunicGuardianLightChain(nullptr, 5);
    // All that was started above now runs together for 200 steps, nearly three seconds. That is
    // long enough for shots to travel and for many pieces to reach their end.
    Steps(200);
    ClearTable();
}

} // namespace
} // namespace live_effect_test
