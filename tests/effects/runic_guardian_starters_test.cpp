// The Runic Guardian starters: the boss hit's side by hit frame, the fan of boss shots, the skill
// hit's shake by the player's distance (none past its reach), the links and the lightning.
#include "../engine/image_files.h"
#include "monster_fixture.h"

#include "effects/master/runic_guardian_starters.h"
#include "effects/skill/runic_guardian.h"

#include <cmath>
#include <strings.h>
#include <vector>
#include <string>

namespace live_effect_test {
namespace {

// Fixture for the functions that place the Runic Guardian effects. A test calls one starter, then
// looks in LiveEffectTable, the particle scripts, the fading lights or the camera shake for what
// it placed; apart from a few links and shots it runs no steps, so the values read are those at
// the start.
class RunicGuardianStartersTest : public MonsterFixture {
  protected:
    ScopedImages images;

    void SetUp() override {
        MonsterFixture::SetUp();
        AddScripts({"IronMonsterRunicGuardianSkillHit1", "IronMonsterRunicGuardian",
                    "IronMonsterRunicGuardianLight1", "IronMonsterRunicGuardianLight2"});
        RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
        // The textures have to be on disk before InitLiveEffects runs, since the effects get their
        // images through it.
        for (const char* name : {"shield1.bmp", "flare.bmp"})
            game.dir().write(std::string("effect/assaeffect/") + name, image_files::SolidBmp(2, 2, 0xFFFFFF));
        InitLiveEffects();
        // The shake is measured from the player, so with the player at the origin a hit's z is its
        // distance.
        player->pX = player->pY = player->pZ = 0;
    }
};

TEST_F(RunicGuardianStartersTest, TheFirstHitFrameLeavesToTheLeft) {
    auto target = MakeUnit(7, 0, 0, 100000);
    const struct Case {
        int hitCount;
        bool left;
    } cases[] = {{1, true}, {2, false}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitCount);
        // The hit count is the one input that differs between the cases, so a change of side can
        // come from nothing else.
        monster->motionHitCount = c.hitCount;
        const int slot = StartRunicGuardianBossHit(monster.get(), target.get(), nullptr, 0);
        ASSERT_GE(slot, 0);
        auto* shot = dynamic_cast<AssaRunicGuardianBossHit*>(LiveEffectTable[slot]);
        ASSERT_NE(shot, nullptr);
        // Heading 0 faces +z; a quarter turn back (-512) is to the left, toward -x here.
        smRotatePoint(0, 0, 1000, 0, c.left ? 4096 - 512 : 512, 0);
        // smRotatePoint leaves its answer in the global TransformResult, so it is read before
        // another call can replace it. Comparing signs pins the side the shot leaves to, not its
        // exact angle.
        const bool towardX = TransformResult.x > 0;
        EXPECT_EQ(shot->FlightVelocity[0] > 0.0f, towardX);
        EXPECT_EQ(shot->HitCount, 0);
        // Leaves 15000 over the boss, flat, at twice the turned length of 512..1023 over 256.
        EXPECT_FLOAT_EQ(shot->FlightPos[1], 15000.0f);
        EXPECT_FLOAT_EQ(shot->FlightVelocity[1], 0.0f);
        const float speed = std::hypot(shot->FlightVelocity[0], shot->FlightVelocity[2]);
        // A length of 512 gives 2 * 512 / 256 = 4 and 1023 gives just under 8; the bounds 500 and
        // 1035 leave room for the rounding of the turn.
        EXPECT_GE(speed, 2.0f * 500 / 256);
        EXPECT_LE(speed, 2.0f * 1035 / 256);
        ClearTable();
    }
    // Without a boss there is nothing to leave from, and the answer is -1 in place of a slot.
    EXPECT_EQ(StartRunicGuardianBossHit(nullptr, target.get(), nullptr, 0), -1);
}

TEST_F(RunicGuardianStartersTest, TheFirstBossShotFallsOnTheBossAndAloneStrikes) {
    // Off the origin, so that a landing point not measured from the boss would show.
    monster->pX = 5000;
    const int last = StartRunicGuardianBossShots(monster.get(), RUNIC_GUARDIAN_SHOT_STRIKE);
    const auto shots = All<AssaRunicGuardianBossShot>();
    ASSERT_EQ(shots.size(), 5u);
    // The answer is the slot of the last shot of the fan, not of the marked first one.
    EXPECT_EQ(LiveEffectTable[last], shots[4]);
    EXPECT_EQ(shots[0]->HitFlag, 1);
    EXPECT_FLOAT_EQ(shots[0]->FlightDest[0], 5000.0f);
    EXPECT_FLOAT_EQ(shots[0]->FlightDest[2], 0.0f);
    EXPECT_FLOAT_EQ(shots[0]->FlightPos[1], 30000.0f);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The direction is the turned (0, 3072, -1280) over 256: its height and length are fixed.
        const float* v = shots[i]->FlightVelocity;
        // 3072 / 256 = 12 in height and 1280 / 256 = 5 along the ground; the turn spreads the 5
        // over x and z, with a little rounding.
        EXPECT_FLOAT_EQ(v[1], 12.0f);
        EXPECT_NEAR(std::hypot(v[0], v[2]), 5.0f, 0.05f);
        EXPECT_FLOAT_EQ(shots[i]->FlightPos[1], 30000.0f);
        if (!i) continue;
        EXPECT_EQ(shots[i]->HitFlag, 0);
        EXPECT_FLOAT_EQ(shots[i]->FlightDest[1], 0.0f) << "at the boss's height";
        // The fan lands 8 turned lengths out from the boss, along the shot's own direction.
        EXPECT_NEAR(shots[i]->FlightDest[0] - 5000.0f, 8 * 256 * v[0], 8.0f);
        EXPECT_NEAR(shots[i]->FlightDest[2], 8 * 256 * v[2], 8.0f);
    }
}

TEST_F(RunicGuardianStartersTest, TheSkillHitShakesByDistanceAndNotPastItsReach) {
    const struct Case {
        int mapUnits;
        int shake;
    } cases[] = {{0, 39}, {500, 20}, {999, 0}, {1000, 0}, {1500, 0}, {20000, 0}};
    // Scripts of earlier cases stay, so their number grows by one a case, while the shake and the
    // lights are cleared by hand.
    size_t hits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapUnits);
        // Without this a far case, which expects no shake, would read the one left by the near
        // case before it.
        CameraShake = {};
        ClearFadingLights();
        StartRunicGuardianSkillHit({0, 0, c.mapUnits * kMap});
        EXPECT_EQ(CameraShake.amplitude, c.shake);
        EXPECT_EQ(CameraShake.active, c.shake ? 1 : 0);
        if (c.shake) {
            EXPECT_EQ(CameraShake.period, 1);
        }
        // The light is placed at any of these distances, even 20000 map units away; the reach
        // limits the shake alone.
        ASSERT_EQ(Lights().size(), 1u);
        // Negative colours darken the surroundings instead of lighting them.
        EXPECT_EQ(Lights()[0].r, -150);
        EXPECT_EQ(Lights()[0].g, -150);
        EXPECT_EQ(Lights()[0].b, -255);
        EXPECT_EQ(Lights()[0].a, 255);
        EXPECT_EQ(Lights()[0].strength, 300);
        EXPECT_EQ(Lights()[0].fadeStep, 4);
        EXPECT_EQ(Scripts("IronMonsterRunicGuardianSkillHit1").size(), ++hits);
    }
}

TEST_F(RunicGuardianStartersTest, ALinkJoinsEachTwoNeighboursOfTheList) {
    auto a = MakeUnit(2), b = MakeUnit(3), c = MakeUnit(4);
    smUNIT* list[] = {a.get(), b.get(), c.get()};
    // A list of one has no neighbour to join; n characters give n - 1 links.
    StartRunicGuardianLightChain(list, 1);
    EXPECT_EQ(Count(), 0);
    StartRunicGuardianLightChain(list, 3);
    const auto links = All<AssaRunicGuardianLight>();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->UnitA, a.get());
    EXPECT_EQ(links[1]->UnitB, c.get());
}

TEST_F(RunicGuardianStartersTest, TheLightningDropsTwoLinesAfterASecond) {
    auto target = MakeUnit(7, 0, 0, 20000);
    StartRunicGuardianLightning(monster.get(), target.get());
    EXPECT_EQ(Scripts("IronMonsterRunicGuardian").size(), 1u);
    ASSERT_EQ(Scripts("IronMonsterRunicGuardianLight2").size(), 1u);
    EXPECT_EQ(At(Scripts("IronMonsterRunicGuardianLight2")[0]).y, 5000);
    int lines = 0;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e && e->FaceMode == FACE_MODE_LINE) {
            ++lines;
            // A negative Frame is a start delay: the lines wait 70 steps.
            EXPECT_EQ(e->Frame, -70);
            // The direction is the end less the start: from 40000 high down to 5000 over the
            // target, and 20000 along z to reach it.
            EXPECT_EQ(e->LineDir.y, 5000 - 40000);
            EXPECT_EQ(e->LineDir.z, 20000);
        }
    EXPECT_EQ(lines, 2);
    StartRunicGuardianShot(monster.get(), target.get());
    const auto shots = All<AssaRunicGuardianShot>();
    ASSERT_EQ(shots.size(), 1u);
    // The shot starts 7680 - 6144 = 1536 units above its destination, so it sinks on its way.
    EXPECT_EQ(shots[0]->Pos.y, 7680);
    EXPECT_EQ(shots[0]->DestPos.y, 6144);
}

TEST_F(RunicGuardianStartersTest, TheBossSkillGathersAHundredStreaksHighOverTheBoss) {
    monster->pX = 1000;
    monster->pY = 500;
    monster->pZ = 2000;
    StartRunicGuardianBossSkill(monster.get());
    const auto skills = All<AssaRunicGuardianBossSkill>();
    ASSERT_EQ(skills.size(), 1u);
    EXPECT_EQ(skills[0]->Owner, monster.get());
    std::vector<const cASSAEFFECT*> streaks;
    // The name is compared without regard to case, as the file was written in small letters.
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e && strcasecmp(e->FileName, "Shield1.bmp") == 0) streaks.push_back(e);
    ASSERT_EQ(streaks.size(), 100u);
    for (size_t i = 0; i < streaks.size(); ++i) {
        SCOPED_TRACE(i);
        const cASSAEFFECT* e = streaks[i];
        // Streak i waits i steps, so the last begins 99 steps after the first.
        EXPECT_EQ(-e->Frame, int(i)) << "one a step";
        EXPECT_EQ(e->Life, 50);
        EXPECT_EQ(e->FaceMode, FACE_MODE_LINE);
        EXPECT_EQ(e->Face.r, 255);
        EXPECT_EQ(e->Face.g, 150);
        EXPECT_EQ(e->Face.b, 50);
        // The streaks lie in a shell around a point 26000 over the boss, 500 + 26000 = 26500,
        // between 19000 and 20000 from it; the 3 allows for rounding to whole units.
        const double r = std::sqrt(double(e->Pos.x - 1000) * (e->Pos.x - 1000) +
                                   double(e->Pos.y - 26500) * (e->Pos.y - 26500) +
                                   double(e->Pos.z - 2000) * (e->Pos.z - 2000));
        EXPECT_GE(r, 19000 - 3);
        EXPECT_LE(r, 20000 + 3);
    }
    // The table is emptied first, so that a count of 0 shows the call without a boss placed
    // nothing.
    ClearTable();
    StartRunicGuardianBossSkill(nullptr);
    EXPECT_EQ(Count(), 0);
}

} // namespace
} // namespace live_effect_test
