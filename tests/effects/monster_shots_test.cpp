// The monster shots: the kept range of the Snail and ThornCrawler shots, the fans' counts and
// throws, and the spark bursts where the orb and spark shots land.
#include "monster_fixture.h"

#include "effects/master/effect_resources.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/tier3_shots.h"
#include "effects/skill/trails.h"
#include "effects/starters/monster_shots.h"
#include "engine/model.h"

#include <cstdio>
#include <memory>

namespace live_effect_test {
namespace {

class MonsterShotsTest : public MonsterFixture {
  protected:
    std::unique_ptr<smMODEL> shotModel = std::make_unique<smMODEL>();
    int firstShotResource = -1;

    void SetUp() override {
        MonsterFixture::SetUp();
        AddScripts({"Snail", "ThornCrawler", "IronMonsterSadnessShot", "IronMonsterBombHit2", "MonsterIron1",
                    "IceColdEyeStart1", "IceColdEyeHit1", "ClanMonster4", "DivineLightning"});
    }
    // The shot models as the effect files would have them.
    void GiveShotModels() {
        firstShotResource = EffectResourceCount;
        for (const char* name : {"m_snail.ase", "m_thorncrowler.ase"}) {
            EffectResource& r = EffectResources[EffectResourceCount++];
            r = {};
            std::snprintf(r.name, sizeof r.name, "%s", name);
            r.kind = EFFECT_RESOURCE_MODEL;
            r.handle = shotModel.get();
            r.loaded = 1;
        }
    }
    // The test owns the model: the registry lets go of it first.
    void TearDown() override {
        if (firstShotResource >= 0)
            for (int i = firstShotResource; i < firstShotResource + 2; ++i)
                EffectResources[i].handle = nullptr;
        MonsterFixture::TearDown();
    }
};

TEST_F(MonsterShotsTest, AKeptRangeShotIsPulledIntoItsRange) {
    GiveShotModels();
    const struct Case {
        const char* name;
        int (*start)(smUNIT*, smVEC3*);
        int aimed;
        int landsAt; // 0: where aimed
    } cases[] = {
        {"snail, near", StartSnailShot, 30000, 40000},
        {"snail, far", StartSnailShot, 60000, 50000},
        {"snail, in range", StartSnailShot, 45000, 0},
        {"thorn crawler, near", StartThornCrawlerShot, 30000, 40000},
        {"thorn crawler, far", StartThornCrawlerShot, 60000, 50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        smVEC3 to{0, 5000, c.aimed};
        EXPECT_EQ(c.start(monster.get(), &to), 1);
        EXPECT_EQ(to.z, c.landsAt ? c.landsAt : c.aimed) << "the caller's point holds the destination";
        if (c.landsAt) {
            EXPECT_EQ(to.y, 0) << "at the monster's own height";
        }
        const auto shots = All<cAssaTraceMeshDestParticle>();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0]->DestPos.z, to.z);
        EXPECT_EQ(shots[0]->ModelVisible, c.start == StartSnailShot ? 0 : 1);
        ClearTable();
    }
}

TEST_F(MonsterShotsTest, WithoutItsModelAKeptRangeShotRefuses) {
    smVEC3 to{0, 0, 30000};
    EXPECT_EQ(StartSnailShot(monster.get(), &to), 0);
    EXPECT_EQ(to.z, 30000);
    EXPECT_EQ(Count(), 0);
}

TEST_F(MonsterShotsTest, TheFansThrowTheirBalls) {
    StartSadnessShotSpread(monster.get());
    auto balls = All<AssaSkill3BombShotExplision>();
    ASSERT_EQ(balls.size(), 7u);
    for (const auto* b : balls) {
        EXPECT_FLOAT_EQ(b->PieceVelocity[1], -1000.0f) << "thrown down";
        EXPECT_FLOAT_EQ(b->PiecePos[1], 23000.0f);
    }
    ClearTable();
    StartSadnessShotFan(monster.get());
    balls = All<AssaSkill3BombShotExplision>();
    ASSERT_EQ(balls.size(), 5u);
    for (const auto* b : balls)
        EXPECT_FLOAT_EQ(b->PieceVelocity[1], 0.0f) << "level";
    EXPECT_FLOAT_EQ(balls[2]->PieceVelocity[2], 1280.0f) << "the middle ball along the facing, 7680 / 6";
    ClearTable();
    StartIronBombShot(monster.get());
    EXPECT_EQ(All<AssaSkill3BombShotExplision>().size(), 1u);
    EXPECT_EQ(Scripts("MonsterIron1").size(), 1u);
}

TEST_F(MonsterShotsTest, AParticleShotHasAScriptAtEachEnd) {
    EXPECT_EQ(StartIceColdEyeShot({0, 0, 0}, {0, 0, 10000}), 1);
    EXPECT_EQ(All<cASSAPARTSHOT>().size(), 1u);
    ASSERT_EQ(Scripts("IceColdEyeHit1").size(), 1u);
    EXPECT_EQ(At(Scripts("IceColdEyeHit1")[0]).z, 10000);
}

TEST_F(MonsterShotsTest, SparkBurstsThrowTheirSparksWithALightAndAScript) {
    const struct Case {
        int (*start)(int, int, int);
        int sparks, lateMax, red;
        const char* script;
    } cases[] = {{StartDivineLightningSpark, 5, 20, 255, "DivineLightning"},
                 {StartClanMonsterSparkHit, 4, 15, 200, "ClanMonster4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ClearFadingLights();
        EXPECT_EQ(c.start(0, 1000, 0), 1);
        const auto sparks = All<cASSAPARTSPARK>();
        EXPECT_EQ(int(sparks.size()), c.sparks);
        for (const auto* s : sparks) {
            EXPECT_GE(s->Frame, 0);
            EXPECT_LE(s->Frame, c.lateMax);
        }
        ASSERT_EQ(Lights().size(), 1u);
        EXPECT_EQ(Lights()[0].r, c.red);
        EXPECT_EQ(Scripts(c.script).size(), 1u);
        ClearTable();
    }
}

} // namespace
} // namespace live_effect_test
