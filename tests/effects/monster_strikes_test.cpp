// The monster strikes: Hulk types that show nothing, the Devil Bird's falling scripts, the side
// scripts at heading 1024, the Zelt scripts with and without a unit, and the Shelltom weapon hit.
#include "monster_fixture.h"

#include "effects/master/effect_master.h"
#include "effects/starters/monster_starters.h"

namespace live_effect_test {
namespace {

class MonsterStrikesTest : public MonsterFixture {
  protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        AddScripts({"HulkHit2", "UndeadMinerHit", "DevilBirdSkillHit", "DevilBirdNormal", "IceHIt1",
                    "ZeltSpiderTrooper", "ZeltStingRay", "ShellTomWeaponHit", "ChaosKaraSkillUser"});
    }
};

TEST_F(MonsterStrikesTest, HulkTypesOtherThanOneAndTwoShowNothing) {
    const struct Case {
        int type;
        const char* script;
        float delay;
    } cases[] = {{0, nullptr, 0}, {1, "HulkHit2", 0.0f}, {2, "UndeadMinerHit", 0.6f}, {3, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ClearParticleScripts();
        EXPECT_EQ(StartHulkHit2(monster.get(), c.type), 1);
        EXPECT_EQ(MainParticleScripts.emitters.size(), c.script ? 1u : 0u);
        if (!c.script) continue;
        const auto hit = Scripts(c.script);
        ASSERT_EQ(hit.size(), 1u);
        EXPECT_EQ(At(hit[0]).z, 15360);
        EXPECT_EQ(At(hit[0]).y, 7680);
        EXPECT_FLOAT_EQ(hit[0]->startDelay, c.delay);
    }
}

TEST_F(MonsterStrikesTest, TheDevilBirdsThreeScriptsFallInSteps) {
    monster->pY = 100;
    StartDevilBirdSkillHit(monster.get());
    const auto hits = Scripts("DevilBirdSkillHit");
    ASSERT_EQ(hits.size(), 3u);
    const smVEC3 first = At(hits[0]);
    EXPECT_EQ(first.y, 100 + 10240);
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
    EXPECT_EQ(StartIceHitAhead(nullptr), 0);
}

TEST_F(MonsterStrikesTest, TheZeltScriptsNeedTheirUnit) {
    monster->angleY = 1024;
    EXPECT_GE(StartSpiderTrooperScript(monster.get()), 0);
    EXPECT_GE(StartStingRayScript(monster.get()), 0);
    const auto spider = Scripts("ZeltSpiderTrooper");
    ASSERT_EQ(spider.size(), 1u);
    EXPECT_EQ(At(spider[0]).x, 11520);
    EXPECT_EQ(At(spider[0]).y, 14000);
    EXPECT_EQ(At(Scripts("ZeltStingRay").at(0)).y, 8000);
    // A blow whose monster is already gone starts nothing.
    EXPECT_EQ(StartSpiderTrooperScript(nullptr), 0);
    EXPECT_EQ(StartStingRayScript(nullptr), 0);
    EXPECT_EQ(Scripts("ZeltSpiderTrooper").size(), 1u);
}

TEST_F(MonsterStrikesTest, TheShelltomHitLightsAboveThePoint) {
    EXPECT_EQ(StartShellTomWeaponHit(100, 200, 300), 1);
    ASSERT_EQ(Scripts("ShellTomWeaponHit").size(), 1u);
    const auto lights = Lights();
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].y, 200 + 5632);
    EXPECT_EQ(lights[0].r, 100);
    EXPECT_EQ(lights[0].fadeStep, 3);
}

TEST_F(MonsterStrikesTest, TheAreaSkillMarksEachPlayerItReaches) {
    EXPECT_EQ(StartMonsterAreaEffect(player.get()), 1);
    EXPECT_EQ(StartMonsterAreaEffect(nullptr), 1);
    const auto marks = Scripts("ChaosKaraSkillUser");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(At(marks[0]).y, player->pY + 40000);
    EXPECT_FLOAT_EQ(marks[0]->startDelay, 0.1f);
}

} // namespace
} // namespace live_effect_test
