// The monster shots: the kept range of the Snail and ThornCrawler shots, the fans' counts and
// throws, and the spark bursts where the orb and spark shots land.
#include "../engine/image_files.h"
#include "monster_fixture.h"

#include "effects/master/class_skill_starters.h"
#include "effects/master/effect_resources.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/tier3_shots.h"
#include "effects/skill/trails.h"
#include "effects/starters/monster_shots.h"
#include "engine/materials.h"
#include "engine/model.h"

#include <cstdio>
#include <string>
#include <memory>
#include <vector>

namespace live_effect_test {
namespace {

class MonsterShotsTest : public MonsterFixture {
  protected:
    // One model serves both shot files, since the tests look only at whether a model is registered
    // and never at its contents.
    std::unique_ptr<smMODEL> shotModel = std::make_unique<smMODEL>();
    // The index of the first of the two registry entries, or -1 as long as GiveShotModels() has
    // not run, in which case TearDown() leaves the registry alone.
    int firstShotResource = -1;

    void SetUp() override {
        MonsterFixture::SetUp();
        AddScripts({"Snail", "ThornCrawler", "IronMonsterSadnessShot", "IronMonsterBombHit2", "MonsterIron1",
                    "IceColdEyeStart1", "IceColdEyeHit1", "RedEyeHit3", "RedEyeHit1", "ClanMonster4",
                    "DivineLightning"});
    }
    // The shot models as the effect files would have them.
    void GiveShotModels() {
        // Taken before the loop raises the count, because TearDown() finds the entries again from
        // this index.
        firstShotResource = EffectResourceCount;
        for (const char* name : {"m_snail.ase", "m_thorncrowler.ase"}) {
            EffectResource& r = EffectResources[EffectResourceCount++];
            // The entry is cleared first, so that nothing an earlier use left in its other fields
            // remains.
            r = {};
            std::snprintf(r.name, sizeof r.name, "%s", name);
            r.kind = EFFECT_RESOURCE_MODEL;
            r.handle = shotModel.get();
            r.loaded = 1;
        }
    }
    // The test owns the model: the registry lets go of it first.
    void TearDown() override {
        // The two entries lie one after the other, as GiveShotModels() added them. The number here
        // must follow the number of names there, or a handle to the deleted model would stay
        // behind.
        if (firstShotResource >= 0)
            for (int i = firstShotResource; i < firstShotResource + 2; ++i)
                EffectResources[i].handle = nullptr;
        MonsterFixture::TearDown();
    }
};

TEST_F(MonsterShotsTest, AKeptRangeShotIsPulledIntoItsRange) {
    // Needed before any start: without a registered model these starters refuse, as the next test
    // shows.
    GiveShotModels();
    const struct Case {
        const char* name;
        int (*start)(smUNIT*, smVEC3*);
        // The z of the point aimed at. The monster stands at the origin facing 0, so this is the
        // distance straight ahead, and the kept range runs from 40000 to 50000.
        int aimed;
        int landsAt; // 0: where aimed
        int aimedY = 5000;
    } cases[] = {
        {"snail, near", StartSnailShot, 30000, 40000},
        {"snail, far", StartSnailShot, 60000, 50000},
        {"snail, in range", StartSnailShot, 45000, 0},
        // Measured from its start 1280 behind the monster the point is 50280 away.
        {"snail, measured from behind", StartSnailShot, 49000, 50000},
        {"thorn crawler, near", StartThornCrawlerShot, 30000, 40000},
        {"thorn crawler, far", StartThornCrawlerShot, 60000, 50000},
        // 42426 from the monster's feet, 36619 from the raised start.
        {"thorn crawler, measured from the raised start", StartThornCrawlerShot, 30000, 40000, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, because the starter writes the point it settled on back into
        // it.
        smVEC3 to{0, c.aimedY, c.aimed};
        EXPECT_EQ(c.start(monster.get(), &to), 1);
        EXPECT_EQ(to.z, c.landsAt ? c.landsAt : c.aimed) << "the caller's point holds the destination";
        if (c.landsAt) {
            EXPECT_EQ(to.y, 0) << "at the monster's own height";
        }
        const auto shots = All<cAssaTraceMeshDestParticle>();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0]->DestPos.z, to.z);
        // The Snail's shot hides its model and shows only its particles, although it cannot start
        // without that model. The ThornCrawler's shot shows it.
        EXPECT_EQ(shots[0]->ModelVisible, c.start == StartSnailShot ? 0 : 1);
        ClearTable();
    }
}

TEST_F(MonsterShotsTest, WithoutItsModelAKeptRangeShotRefuses) {
    // 30000 is nearer than the kept range, so a shot that started would move the point to 40000.
    // That it is unchanged shows that a refusal leaves the caller's point alone.
    smVEC3 to{0, 0, 30000};
    EXPECT_EQ(StartSnailShot(monster.get(), &to), 0);
    EXPECT_EQ(to.z, 30000);
    EXPECT_EQ(Count(), 0);
}

TEST_F(MonsterShotsTest, TheFansThrowTheirBalls) {
    StartSadnessShotSpread(monster.get());
    // The list holds plain pointers to the effects in the table, so it has to be fetched again
    // after each ClearTable() before it is used.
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
    // Five balls are thrown from one side to the other, so index 2 is the one without a sideways
    // turn and its whole speed lies along z.
    EXPECT_FLOAT_EQ(balls[2]->PieceVelocity[2], 1280.0f) << "the middle ball along the facing, 7680 / 6";
    ClearTable();
    StartIronBombShot(monster.get());
    EXPECT_EQ(All<AssaSkill3BombShotExplision>().size(), 1u);
    EXPECT_EQ(Scripts("MonsterIron1").size(), 1u);
}

// Where each fan's balls start and how each is thrown, ball by ball in the order thrown.
TEST_F(MonsterShotsTest, EachFanThrowsItsBallsFromItsPointInItsOrder) {
    // pZ stays 0, so the z of each start point is the offset ahead itself, while x and y include
    // the monster's place: the spread starts at 2000 + 23000 = 25000.
    monster->pX = 1000;
    monster->pY = 2000;
    // A ball's velocity is a vector of length reach, turned by its offset and divided by divisor.
    // The offsets are angles with 4096 to the turn, so 341 is about 30 degrees and 227 about 20.
    // Spread and fan reach the same speed by different numbers, 256 / 0.2 = 1280 and 7680 / 6 =
    // 1280, and the iron bomb gets 7680 / 15 = 512.
    const struct Case {
        const char* name;
        void (*start)(smUNIT*);
        smVEC3 from;
        std::vector<int> offsets;
        int reach, spin;
        float divisor, down;
    } cases[] = {
        {"spread",
         StartSadnessShotSpread,
         {1000, 25000, 40960},
         {-682, -341, -227, 0, 341, 227, 682},
         256,
         1,
         0.2f,
         -1000.0f},
        {"fan", StartSadnessShotFan, {1000, 12000, 7680}, {-341, -227, 0, 341, 227}, 7680, 0, 6.0f, 0.0f},
        {"iron bomb", StartIronBombShot, {1000, 12000, 12800}, {0}, 7680, 0, 15.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start(monster.get());
        const auto balls = All<AssaSkill3BombShotExplision>();
        // Stops the test on a wrong count, as the loop uses the same index for the balls and the
        // offsets.
        ASSERT_EQ(balls.size(), c.offsets.size());
        for (size_t i = 0; i < balls.size(); ++i) {
            SCOPED_TRACE(c.offsets[i]);
            EXPECT_FLOAT_EQ(balls[i]->PiecePos[0], float(c.from.x));
            EXPECT_FLOAT_EQ(balls[i]->PiecePos[1], float(c.from.y));
            EXPECT_FLOAT_EQ(balls[i]->PiecePos[2], float(c.from.z));
            // The expected direction comes from the engine's own turn, so its integer rounding
            // matches. The mask brings a negative offset into the range of angles, and the result
            // is left in the global TransformResult, which must be read before the next turn
            // overwrites it.
            smRotatePoint(0, 0, c.reach, 0, c.offsets[i] & ANGLE_MASK, c.spin);
            EXPECT_FLOAT_EQ(balls[i]->PieceVelocity[0], float(TransformResult.x) / c.divisor);
            EXPECT_FLOAT_EQ(balls[i]->PieceVelocity[1], c.down);
            EXPECT_FLOAT_EQ(balls[i]->PieceVelocity[2], float(TransformResult.z) / c.divisor);
        }
        ClearTable();
    }
}

// The carried model spins along the flight and the shot flies as the Twist Javelin's.
TEST_F(MonsterShotsTest, AModelCarryingShotTurnsItsModelAlongTheFlight) {
    // The target stands at height 0 and the shot is expected to aim 7680 above that, which is the
    // destination height used for the angles and for DestPos below.
    std::unique_ptr<smUNIT> target = MakeUnit(60, 20000, 0, 20000);
    const struct Case {
        const char* name;
        void (*start)(smUNIT*, smUNIT*);
        const char* file;
        // The height at which the model starts. The arrow starts level with its destination at
        // 7680, while the ball starts at 3000 and so has to be pitched.
        int fromUp;
    } cases[] = {{"arrow", StartArrowModelShot, "arrow.ASE", 7680},
                 {"ball", StartBallModelShot, "bball.ASE", 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start(monster.get(), target.get());
        const auto models = Files(c.file);
        ASSERT_EQ(models.size(), 1u);
        const cASSAEFFECT* m = models[0];
        EXPECT_EQ(m->Pos.y, c.fromUp);
        EXPECT_EQ(m->Frame, 0);
        EXPECT_EQ(m->AniCount, 60);
        EXPECT_EQ(m->AniDelay, 4);
        EXPECT_EQ(uint32_t(m->MoveCode), 0xF00u);
        EXPECT_EQ(m->NoFadeIn, 1);
        EXPECT_EQ(m->SpinSpeed.z, 100);
        // Worked out from the model's start to the shot's destination, so the pitch differs
        // between the two cases. The result is in the global TransformResult and has to be read
        // before another engine call changes it.
        smAnglesTo(0, c.fromUp, 0, 20000, 7680, 20000);
        EXPECT_EQ(m->Angle.x, TransformResult.x);
        // The yaw is negated, moved on by 11 and wrapped: a heading of 512 would give (11 - 512) &
        // 4095 = 3595.
        EXPECT_EQ(m->Angle.y, (11 - TransformResult.y) & 4095);
        EXPECT_EQ(m->Angle.z, 0);
        const auto shots = All<cASSAPARTSHOT>();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0]->ShotKind, 0x6020002);
        // The shot must hold the very model found above and not another one of the same file, so
        // the pointers are compared.
        EXPECT_EQ(shots[0]->Carried, m);
        EXPECT_EQ(shots[0]->DestPos.y, 7680);
        EXPECT_EQ(shots[0]->DestPos.z, 20000);
        ClearTable();
    }
}

TEST_F(MonsterShotsTest, AParticleShotHasAScriptAtEachEnd) {
    EXPECT_EQ(StartIceColdEyeShot({0, 0, 0}, {0, 0, 10000}), 1);
    EXPECT_EQ(All<cASSAPARTSHOT>().size(), 1u);
    ASSERT_EQ(Scripts("IceColdEyeHit1").size(), 1u);
    EXPECT_EQ(At(Scripts("IceColdEyeHit1")[0]).z, 10000);
}

// Each particle shot's kind and the scripts at its two ends, by name.
TEST_F(MonsterShotsTest, EachParticleShotHasItsKindAndItsScriptsAtItsEnds) {
    // The two ends have different heights, so a script started at the wrong end shows in its y
    // alone.
    const smVEC3 from{0, 1000, 0}, to{0, 2000, 10000};
    const struct Case {
        int (*start)(const smVEC3&, const smVEC3&);
        int kind;
        const char* atFrom;
        const char* atTo;
    } cases[] = {{StartIceColdEyeShot, 180, "IceColdEyeStart1", "IceColdEyeHit1"},
                 {StartRedEyeShot, 210, "RedEyeHit3", "RedEyeHit1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ClearParticleScripts();
        EXPECT_EQ(c.start(from, to), 1);
        const auto shots = All<cASSAPARTSHOT>();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0]->ShotKind, c.kind);
        ASSERT_EQ(Scripts(c.atFrom).size(), 1u);
        EXPECT_EQ(At(Scripts(c.atFrom)[0]).y, from.y);
        ASSERT_EQ(Scripts(c.atTo).size(), 1u);
        EXPECT_EQ(At(Scripts(c.atTo)[0]).y, to.y);
        ClearTable();
    }
    // Only this shot is started from a unit instead of two points. The raised monster shows that
    // the landing height counts from the unit and not from the ground: 300 + 5000 = 5300.
    monster->pY = 300;
    EXPECT_EQ(StartSkySparkShot(monster.get()), 1);
    const auto sky = All<cASSAPARTSHOT>();
    ASSERT_EQ(sky.size(), 1u);
    EXPECT_EQ(sky[0]->ShotKind, 200);
    EXPECT_EQ(sky[0]->DestPos.y, 5300) << "from 100000 above down to 5000 above the unit";
}

TEST_F(MonsterShotsTest, SparkBurstsThrowTheirSparksWithALightAndAScript) {
    const struct Case {
        int (*start)(int, int, int);
        // lateMax is the highest frame at which a spark may begin. The start frame varies from
        // spark to spark, so the test checks a range and not a value.
        int sparks, lateMax, red;
        const char* script;
    } cases[] = {{StartDivineLightningSpark, 5, 20, 255, "DivineLightning"},
                 {StartClanMonsterSparkHit, 4, 15, 200, "ClanMonster4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The lights are not in the effect table, so the light of the first burst would still be
        // counted in the second without this.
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

// Each travelling effect object leaves from its offset turned to the monster's heading, with its
// own code: a wrong offset or code is the wrong shot.
TEST_F(MonsterShotsTest, EachShotObjectLeavesFromItsOffsetWithItsCode) {
    std::unique_ptr<smUNIT> target = MakeUnit(60, 20000, 1000, 30000);
    monster->pX = 1000;
    monster->pY = 2000;
    monster->pZ = 3000;
    // A quarter of a turn moves the offset ahead from z onto x, so a shot that ignored the heading
    // would start in the wrong place.
    monster->angleY = 1024;
    const struct Case {
        void (*start)(smUNIT*, smUNIT*);
        // The start point relative to the monster before it is turned to the heading: the height
        // and the distance ahead. Only the distance ahead is moved by the turn, as the turn is
        // about the vertical axis.
        int up, ahead, code;
        int raised = 0; // what the effect object adds to the start it is given
        int runsAs = 0; // the code it runs under, when not the one it was started with
    } cases[] = {{StartShotObject29002, 7680, 5120, 29002},
                 {StartShotObject60601, 15360, 5120, 60601},
                 {StartShotObject60602, 15360, 5120, 60602},
                 {StartShotObject60710, 7680, 5120, 60710},
                 {StartShotObject60720, 7680, 2560, 60720, 5000, 35630}};
    // 60720 flies the effect objects' missile model.
    smMODEL missile;
    // The guard is declared after the model, so it is undone first and the shared pointer does not
    // outlive the local model it points to.
    testing_support::ScopedValue<smMODEL*> missileGuard{EffectObjects.missileModel, &missile};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The shot is looked up in the first place of the first group, so the groups have to be
        // empty before each start.
        EffectObjects.DeleteAll();
        c.start(monster.get(), target.get());
        HoEffectObject* shot = EffectObjects.groups[0].members[0];
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->GetCode(), c.runsAs ? c.runsAs : c.code);
        smRotatePoint(0, c.up, c.ahead, 0, 1024, 0);
        float at[3];
        shot->GetPos(at);
        EXPECT_FLOAT_EQ(at[0], float(1000 + TransformResult.x));
        EXPECT_FLOAT_EQ(at[1], float(2000 + TransformResult.y + c.raised));
        EXPECT_FLOAT_EQ(at[2], float(3000 + TransformResult.z));
        // The valid shot already takes the first group, so an object made by either of these calls
        // is looked for in the second.
        c.start(nullptr, target.get());
        c.start(monster.get(), nullptr);
        EXPECT_EQ(EffectObjects.groups[1].members[0], nullptr) << "nothing without both units";
    }
    // Runs while the local missile model still exists, so no effect object that uses it is left
    // over once the test ends.
    EffectObjects.DeleteAll();
}

// The spark images on disk, so that each spark's texture can be told apart.
class SparkBurstTest : public MonsterShotsTest {
  protected:
    ScopedImages images;

    void SetUp() override {
        MonsterShotsTest::SetUp();
        // Takes the first place among the images, so that the sparks' textures get numbers above
        // 0, which the check on material below relies on.
        RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
        // Written before InitLiveEffects() runs, so that the files are already on disk when the
        // effects are set up.
        for (const char* name : {"spark01_01.bmp", "spark04_01.bmp"})
            game.dir().write(std::string("effect/assaeffect/") + name, image_files::SolidBmp(2, 2, 0xFFFFFF));
        InitLiveEffects();
    }
};

// Each burst where a shot lands: its sparks with their texture, each some steps into its life, one
// light of its colour at the point and its script there.
TEST_F(SparkBurstTest, EachBurstThrowsItsSparksLightsAndStartsItsScript) {
    // All three coordinates differ and one is negative, so swapped axes or a lost sign would show.
    const smVEC3 at{3000, 6000, -2000};
    const struct Case {
        const char* name;
        // The lambdas give the starters one shape, as two of them take three numbers and the third
        // takes a pointer to the point.
        int (*start)(const smVEC3&);
        int sparks;
        const char* texture;
        int lateMax;
        int r, g, b, a;
        const char* script;
    } cases[] = {
        {"divine lightning spark", [](const smVEC3& p) { return StartDivineLightningSpark(p.x, p.y, p.z); },
         5, "spark04_01.bmp", 20, 255, 255, 255, 255, "DivineLightning"},
        {"clan monster spark hit", [](const smVEC3& p) { return StartClanMonsterSparkHit(p.x, p.y, p.z); }, 4,
         "spark01_01.bmp", 15, 200, 255, 255, 200, "ClanMonster4"},
        // The divine lightning hit of the Priestess's shots throws the plain spark.
        {"divine lightning hit", [](const smVEC3& p) { return StartDivineLightningHit(&p); }, 5,
         "spark01_01.bmp", 20, 255, 255, 255, 255, "DivineLightning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        ClearFadingLights();
        ClearParticleScripts();
        EXPECT_EQ(c.start(at), 1);
        const auto sparks = All<cASSAPARTSPARK>();
        ASSERT_EQ(int(sparks.size()), c.sparks);
        // Asking for the texture by name gives the number that the sparks' faces must carry. This
        // tells apart the two bursts that share the "DivineLightning" script but throw different
        // sparks.
        const int material = GetEffectImage(c.texture, 4);
        ASSERT_GT(material, 0);
        for (const auto* spark : sparks) {
            EXPECT_EQ(spark->Face.material, material);
            // The coordinates are compared as vectors so that a failure prints all three at once.
            // The extra brackets keep the commas inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ((std::vector<int>{spark->Pos.x, spark->Pos.y, spark->Pos.z}),
                      (std::vector<int>{at.x, at.y, at.z}));
            EXPECT_GE(spark->Frame, 0);
            EXPECT_LE(spark->Frame, c.lateMax);
        }
        const auto lights = Lights();
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_EQ((std::vector<int>{lights[0].x, lights[0].y, lights[0].z}),
                  (std::vector<int>{at.x, at.y, at.z}));
        EXPECT_EQ((std::vector<int>{lights[0].r, lights[0].g, lights[0].b, lights[0].a}),
                  (std::vector<int>{c.r, c.g, c.b, c.a}));
        // Strength and fade step are the same for all three bursts, so they are written here and
        // not in the table.
        EXPECT_EQ(lights[0].strength, 100);
        EXPECT_EQ(lights[0].fadeStep, 2);
        const auto scripts = Scripts(c.script);
        ASSERT_EQ(scripts.size(), 1u);
        EXPECT_EQ(At(scripts[0]).y, at.y);
    }
    ClearTable();
}

} // namespace
} // namespace live_effect_test
