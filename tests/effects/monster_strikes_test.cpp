// The monster strikes: Hulk types that show nothing, the Devil Bird's falling scripts, the side
// scripts at heading 1024, the Zelt scripts with and without a unit, and the Shelltom weapon hit.
#include "monster_fixture.h"
#include "support/effect_guards.h"

#include "effects/master/effect_master.h"
#include "effects/master/skill_effect_records.h"
#include "effects/objects/effect_model.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_tracker.h"
#include "effects/skill/trails.h"
#include "effects/starters/monster_starters.h"

#include <cstdlib>
#include <cstring>
#include <functional>

namespace live_effect_test {
namespace {

// Fixture for the strikes, which mostly start a named particle script at a point. The tests then
// look the script up by name and compare its place, start delay and rotation.
class MonsterStrikesTest : public MonsterFixture {
  protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        AddScripts({"HulkHit2",
                    "UndeadMinerHit",
                    "DevilBirdSkillHit",
                    "DevilBirdNormal",
                    "IceHIt1",
                    "ZeltSpiderTrooper",
                    "ZeltStingRay",
                    "ShellTomWeaponHit",
                    "ChaosKaraSkillUser",
                    "Bonehoundskill1",
                    "LostMonsterDarkMageHit1",
                    "LostMonsterDarkMageDead",
                    "LostMonsterHellHoundAttack",
                    "IceMisticSpinelSkill1",
                    "IceKelvezuHit",
                    "IceKelvezuNormal1",
                    "IceKelvezuNormal2",
                    "ChaosKaraSkill",
                    "IceGoblin",
                    "IceGoblinHit1"});
    }
};

// Each case starts from no emitters and then checks how many came of the call. Types 1 and 2 share
// one place and differ in script and delay.
TEST_F(MonsterStrikesTest, HulkTypesOtherThanOneAndTwoShowNothing) {
    const struct Case {
        int type;
        const char* script;
        float delay;
    } cases[] = {{0, nullptr, 0}, {1, "HulkHit2", 0.0f}, {2, "UndeadMinerHit", 0.6f}, {3, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ClearParticleScripts();
        // The result is 1 for all four types, also for those that show nothing, so it can't tell
        // them apart. The emitter count on the next line does.
        EXPECT_EQ(StartHulkHit2(monster.get(), c.type), 1);
        EXPECT_EQ(MainParticleScripts.emitters.size(), c.script ? 1u : 0u);
        if (!c.script) continue;
        const auto hit = Scripts(c.script);
        ASSERT_EQ(hit.size(), 1u);
        // With this monster at the default place and heading the hit lies 15360 ahead along z and
        // 7680 up. The tilted test below uses the same two distances.
        EXPECT_EQ(At(hit[0]).z, 15360);
        EXPECT_EQ(At(hit[0]).y, 7680);
        EXPECT_FLOAT_EQ(hit[0]->startDelay, c.delay);
    }
}

TEST_F(MonsterStrikesTest, TheDevilBirdsThreeScriptsFallInSteps) {
    // A height other than 0 proves that the scripts are placed from the unit's own height and not
    // from the ground.
    monster->pY = 100;
    StartDevilBirdSkillHit(monster.get());
    const auto hits = Scripts("DevilBirdSkillHit");
    ASSERT_EQ(hits.size(), 3u);
    const smVEC3 first = At(hits[0]);
    EXPECT_EQ(first.y, 100 + 10240);
    // Each drop is measured from the first script, not from the one before. With the first at 100
    // + 10240 = 10340, the second stands at 4340 and the third at 8840, so the middle one is the
    // lowest.
    const int drops[] = {0, -6000, -1500};
    const float delays[] = {0.0f, 0.15f, 0.3f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(At(hits[size_t(i)]).x, first.x);
        EXPECT_EQ(At(hits[size_t(i)]).z, first.z);
        EXPECT_EQ(At(hits[size_t(i)]).y - first.y, drops[i]);
        EXPECT_FLOAT_EQ(hits[size_t(i)]->startDelay, delays[i]);
    }
}

TEST_F(MonsterStrikesTest, AtHeading1024TheSideScriptsLieAlongTheWorldX) {
    // Angles count 4096 to the full turn, so 1024 is a quarter. The 1280 that the scripts lie away
    // from the unit then falls wholly on x, and z must come out as exactly 0.
    monster->angleY = 1024;
    StartDevilBirdNormal(monster.get());
    StartIceHitAhead(monster.get());
    for (const char* name : {"DevilBirdNormal", "IceHIt1"}) {
        SCOPED_TRACE(name);
        const auto s = Scripts(name);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(At(s[0]).x, 1280);
        EXPECT_EQ(At(s[0]).y, 7680);
        EXPECT_EQ(At(s[0]).z, 0);
    }
    // Without a unit the starter reports 0, whereas the Hulk starter above reports 1 even when it
    // shows nothing. The result means different things from one starter to the next.
    EXPECT_EQ(StartIceHitAhead(nullptr), 0);
}

TEST_F(MonsterStrikesTest, TheZeltScriptsNeedTheirUnit) {
    monster->angleY = 1024;
    // Any result from 0 up is accepted, so the real proof that a script started is the lookup that
    // follows.
    EXPECT_GE(StartSpiderTrooperScript(monster.get()), 0);
    EXPECT_GE(StartStingRayScript(monster.get()), 0);
    const auto spider = Scripts("ZeltSpiderTrooper");
    ASSERT_EQ(spider.size(), 1u);
    EXPECT_EQ(At(spider[0]).x, 11520);
    EXPECT_EQ(At(spider[0]).y, 14000);
    // The at call throws if the script is not there, which fails the test instead of reading past
    // the end of an empty list.
    EXPECT_EQ(At(Scripts("ZeltStingRay").at(0)).y, 8000);
    // Both then face the unit's own heading, not the quarter turn their point was placed by.
    EXPECT_EQ(spider[0]->rotation, (ParticleVec3{0, 1024, 0}));
    EXPECT_EQ(Scripts("ZeltStingRay").at(0)->rotation, (ParticleVec3{0, 1024, 0}));
    // A blow whose monster is already gone starts nothing.
    EXPECT_EQ(StartSpiderTrooperScript(nullptr), 0);
    EXPECT_EQ(StartStingRayScript(nullptr), 0);
    // Still the one emitter from the first call, so the null call above added none.
    EXPECT_EQ(Scripts("ZeltSpiderTrooper").size(), 1u);
}

// The starter makes two things from one point: the script and a fading light. The light keeps the
// point's x and z and is raised by 5632, here from 200 to 5832.
TEST_F(MonsterStrikesTest, TheShelltomHitLightsAboveThePoint) {
    EXPECT_EQ(StartShellTomWeaponHit(100, 200, 300), 1);
    ASSERT_EQ(Scripts("ShellTomWeaponHit").size(), 1u);
    const auto lights = Lights();
    // Stops the test unless there is exactly one light, as the lines below index the first.
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].y, 200 + 5632);
    EXPECT_EQ((std::vector<int>{lights[0].x, lights[0].z}), (std::vector<int>{100, 300}));
    EXPECT_EQ((std::vector<int>{lights[0].r, lights[0].g, lights[0].b, lights[0].a}),
              (std::vector<int>{100, 0, 0, 0}));
    EXPECT_EQ(lights[0].strength, 250);
    EXPECT_EQ(lights[0].fadeStep, 3);
}

// Each script shown at a unit stands straight over it at its own height, after its own delay.
TEST_F(MonsterStrikesTest, TheScriptsAtAUnitStandOverItAtTheirHeights) {
    const struct Case {
        const char* script;
        std::function<int(smUNIT*)> start;
        // Added to the unit's own height, so \"Bonehoundskill1\" at 3000 over a unit at 512 is
        // expected at 3512.
        int height;
        float delay;
    } cases[] = {
        {"Bonehoundskill1", StartBonehoundSkill, 3000, 0.0f},
        {"LostMonsterDarkMageHit1", StartDarkMageHit, 3000, 0.0f},
        {"LostMonsterDarkMageDead", StartDarkMageDeath, 3000, 0.0f},
        {"LostMonsterHellHoundAttack", StartHellHoundAttack, 1000, 0.0f},
        {"IceMisticSpinelSkill1", StartMisticSpinelSkill, 7500, 0.0f},
        {"IceKelvezuHit", StartIceKelvezuHit, 7000, 0.0f},
        {"IceKelvezuNormal1", StartIceKelvezuNormal1, 1000, 0.0f},
        {"IceKelvezuNormal2", StartIceKelvezuNormal2, 1000, 0.0f},
        {"ChaosKaraSkill", StartChaosKaraSkill, 40000, 0.0f},
        {"ChaosKaraSkill", StartChaosKaraSkillIfAny, 40000, 0.0f},
        {"ChaosKaraSkillUser", StartChaosKaraSkillUser, 40000, 0.1f},
        {"ChaosKaraSkillUser", StartChaosKaraSkillUserOn, 40000, 0.1f},
    };
    // No coordinate is 0 and the heading is not a quarter turn. A starter that skipped one of the
    // unit's coordinates, or moved its script ahead along the heading, would miss the expected
    // point.
    monster->pX = 2560;
    monster->pY = 512;
    monster->pZ = -5120;
    monster->angleY = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Two scripts appear twice in the table, each with two starters. Without this the second
        // start would find the first one's emitter still there and the count of 1 would fail.
        ClearParticleScripts();
        c.start(monster.get());
        // Counts emitters of any name, so it also shows that the starter began nothing besides the
        // script looked up next.
        ASSERT_EQ(MainParticleScripts.emitters.size(), 1u);
        const auto s = Scripts(c.script);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ((std::vector<int>{At(s[0]).x, At(s[0]).y, At(s[0]).z}),
                  (std::vector<int>{2560, 512 + c.height, -5120}));
        EXPECT_FLOAT_EQ(s[0]->startDelay, c.delay);
    }
}

// The Ice Goblin's hammer carries a script whose particles stay where they fell, for 130 steps;
// its hit lands ahead of the goblin 1.2 s later.
TEST_F(MonsterStrikesTest, TheIceGoblinsHammerTrailsAndItsHitComesLater) {
    auto* hammer = new smMESH(); // the body model owns it
    std::strcpy(hammer->name, "Bip-hammer");
    // An identity matrix gives the bone a known place, at the model's origin without a turn.
    Mat256Identity(hammer->nodeMatrix);
    // The bone has to be in the body before the start, because the trace must come back holding
    // this very mesh.
    body.AddMesh(hammer);
    EXPECT_EQ(StartIceGoblinHit(monster.get()), 1);
    const auto traces = All<cAssaTraceCharMeshParticle>();
    ASSERT_EQ(traces.size(), 1u);
    // Compares the address, so another mesh with the same name would not pass.
    EXPECT_EQ(traces[0]->TraceBone, hammer);
    EXPECT_EQ(ScriptName(traces[0]->Script), "IceGoblin");
    EXPECT_EQ(traces[0]->FollowParticles, 0);
    EXPECT_EQ(traces[0]->MaxSteps, 130);
    const auto hit = Scripts("IceGoblinHit1");
    ASSERT_EQ(hit.size(), 1u);
    // Seen from an unturned monster: 25600 ahead along z and 2560 up. Unlike the hammer's trace,
    // this script has a fixed point from the start and merely waits out its delay.
    EXPECT_EQ((std::vector<int>{At(hit[0]).x, At(hit[0]).y, At(hit[0]).z}),
              (std::vector<int>{0, 2560, 25600}));
    EXPECT_FLOAT_EQ(hit[0]->startDelay, 1.2f);
}

// The point ahead of a blow leans with the monster: a quarter-turn tilt swings the whole
// distance into the height.
TEST_F(MonsterStrikesTest, ABlowAheadOfATiltedMonsterLeansWithIt) {
    // A quarter turn about x carries the forward distance into y. For the goblin's hit z falls
    // from 25600 to about 0, while y becomes 2560 plus or minus 25600.
    monster->angleX = 1024;
    StartIceGoblinHit(monster.get());
    StartHulkHit2(monster.get(), 1);
    const struct {
        const char* script;
        int ahead, up;
    } cases[] = {{"IceGoblinHit1", 25600, 2560}, {"HulkHit2", 15360, 7680}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto s = Scripts(c.script);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_NEAR(At(s[0]).x, 0, 8);
        EXPECT_NEAR(At(s[0]).z, 0, 8);
        // The upward part is taken off unturned, so the test holds the starters to tilting only
        // the forward distance. The absolute value leaves open whether the tilt points up or down.
        EXPECT_NEAR(std::abs(At(s[0]).y - c.up), c.ahead, 8); // the turn is in table steps
    }
}

// The blows' effect objects by code: the two hits' moves carry their own codes, the roar 60741
// makes its models for value 10, and 60740 lights 7000 over the unit.
TEST_F(MonsterStrikesTest, TheBlowsEffectObjectsCarryTheirCodes) {
    monster->pY = 300;
    for (const auto& [code, start] : {std::pair<int, int (*)(smUNIT*)>{60680, StartHitEffect60680},
                                      std::pair<int, int (*)(smUNIT*)>{60681, StartHitEffect60681}}) {
        SCOPED_TRACE(code);
        // Emptying the groups for each code keeps the index below right: the move is the second
        // member of group 0 only when nothing older is in it.
        EffectObjects.DeleteAll();
        EXPECT_EQ(start(monster.get()), 1);
        // The cast gives null if that member is of another type, and the assertion after it stops
        // the test before the code is read.
        auto* move = dynamic_cast<HoNewEffectMove*>(EffectObjects.groups[0].members[1]);
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->GetCode(), code);
    }
    EffectObjects.DeleteAll();
    EXPECT_EQ(StartEffectObject60741(monster.get()), 1);
    // Group 0 also takes members that are not models, so the models are picked out by type and not
    // by the group's size.
    int models = 0;
    for (HoEffectObject* m : EffectObjects.groups[0].members)
        models += dynamic_cast<HoEffectPat*>(m) != nullptr;
    EXPECT_EQ(models, 6);
    EffectObjects.DeleteAll();
    // The starters above may have left lights of their own; the single light expected below must
    // come from 60740 alone.
    ClearFadingLights();
    EXPECT_EQ(StartEffectObject60740(monster.get()), 1);
    const auto lights = Lights();
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ((std::vector<int>{lights[0].y, lights[0].r, lights[0].g}),
              (std::vector<int>{300 + 7000, 230, 150}));
}

TEST_F(MonsterStrikesTest, AStunnedUnitsStarsCircleForNinetySteps) {
    // The stars go into the global SkillEffectRecords table, so this is held for as long as the
    // test reads it.
    testing_support::ScopedSkillEffectRecords records;
    EXPECT_EQ(StartStunStars90(monster.get()), 1);
    int stars = 0;
    for (const SkillEffectRecord& r : SkillEffectRecords) {
        // Slots that are free or belong to another owner are passed over, so records from
        // elsewhere can't disturb the count.
        if (!r.InUse || r.Owner != monster.get()) continue;
        ++stars;
        EXPECT_EQ(r.Life, 90);
    }
    // Guards the loop above: with no star at all its check of the life would not run once, and the
    // test would pass without proving anything.
    EXPECT_GT(stars, 0);
}

TEST_F(MonsterStrikesTest, TheAreaSkillMarksEachPlayerItReaches) {
    EXPECT_EQ(StartMonsterAreaEffect(player.get()), 1);
    // Null gives 1 as well but starts no script, which is why exactly one mark is expected after
    // the two calls. It has the height 40000 and the 0.1 s delay of \"ChaosKaraSkillUser\" in the
    // table above.
    EXPECT_EQ(StartMonsterAreaEffect(nullptr), 1);
    const auto marks = Scripts("ChaosKaraSkillUser");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(At(marks[0]).y, player->pY + 40000);
    EXPECT_FLOAT_EQ(marks[0]->startDelay, 0.1f);
}

} // namespace
} // namespace live_effect_test
