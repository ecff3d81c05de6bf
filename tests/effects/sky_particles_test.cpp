// The sky falls' starters: the kinds that fall, the spiral's targets and delays, the meteor rain,
// and the impacts' shake by the player's distance (none past its reach).
#include "monster_fixture.h"

#include "effects/master/sky_particles.h"
#include "effects/skill/sky_falls.h"

#include <iterator>

namespace live_effect_test {
namespace {

// Starts falls through the free functions of the sky particles and reads them back from the live
// table by type, without running a step: FallPos, FallVelocity and StartDelay already settle the
// whole path. The impact tests call the impact functions directly and look at the emitters, the
// lights and the camera shake. The player stands at the origin, so an impact's x is also its
// distance from him.
class SkyParticlesTest : public MonsterFixture {
  protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        AddScripts({"FireBigHit1", "PressOfDeity1", "IronMonsterBombHit1"});
        player->pX = player->pY = player->pZ = 0;
    }
};

TEST_F(SkyParticlesTest, OnlyKindZeroAndThePressOfDeityFall) {
    const smVEC3 from{0, 130000, 0}, to{0, 0, 0};
    // The choice of kinds is made by this function and not by the effect class, whose own Start
    // takes a kind of 5 and falls. Here kind 5 adds nothing to the table.
    StartSkyParticle(from, to, 0, 5);
    EXPECT_EQ(Count(), 0);
    StartSkyParticle(from, to, 0, 0);
    StartSkyParticle(from, to, 0, SKY_KIND_PRESS_OF_DEITY);
    const auto falls = All<AssaSkyParticle>();
    // The size is asserted before the entries are read, as a missing fall would make the indexing
    // below run past the end.
    ASSERT_EQ(falls.size(), 2u);
    EXPECT_EQ(falls[0]->SkyKind, 0);
    EXPECT_EQ(falls[1]->SkyKind, SKY_KIND_PRESS_OF_DEITY) << "the kind is handed on";
}

TEST_F(SkyParticlesTest, TheSpiralGoesOnceRoundTheMonster) {
    monster->pX = 1000;
    StartMeteorSpiral(monster.get());
    const auto falls = All<AssaSkyParticle>();
    ASSERT_EQ(falls.size(), 8u);
    // In map units these are 260, 210, 160 and 210, then the same again, so the ring of landing
    // points is not a circle but swings in and out twice in a turn.
    const int distances[] = {66560, 53760, 40960, 53760, 66560, 53760, 40960, 53760};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const AssaSkyParticle* f = falls[size_t(k)];
        // The eight falls start 10 steps apart, the last with a delay of 70.
        EXPECT_EQ(f->StartDelay, 10 * k);
        EXPECT_FLOAT_EQ(f->FallPos[1], 130000.0f);
        EXPECT_FLOAT_EQ(f->FallPos[2], 50000.0f);
        // The fall heads for the point an eighth of a turn on each time.
        smRotatePoint(0, 0, distances[k], 0, 512 * k, 1);
        // smRotatePoint leaves its result in the shared TransformResult, so it has to be read
        // before the next call. The rotation is about the origin, and the monster's x of 1000 is
        // added afterwards.
        const smVEC3 to{1000 + TransformResult.x, TransformResult.y, TransformResult.z};
        // Only the direction is compared: dividing the sideways part by the downward one cancels
        // the speed. For k = 2 the point lies 40960 toward +x, so the ratio is 40960 / -130000 =
        // -0.315, and with a downward velocity that makes the x velocity positive.
        const float ratioX = float(to.x - 1000) / float(to.y - 130000);
        const float ratioZ = float(to.z - 50000) / float(to.y - 130000);
        EXPECT_NEAR(f->FallVelocity[0] / f->FallVelocity[1], ratioX, 1e-3f);
        EXPECT_NEAR(f->FallVelocity[2] / f->FallVelocity[1], ratioZ, 1e-3f);
    }
    EXPECT_GT(falls[2]->FallVelocity[0], 0.0f) << "a quarter turn on, the fall leans toward +x";
    EXPECT_LT(falls[6]->FallVelocity[0], 0.0f);
}

TEST_F(SkyParticlesTest, TheMeteorRainFallsFourTimesThirtyStepsApart) {
    // The result is 1 for a null unit as well, further down, so it does not tell a caller whether
    // any meteor was started.
    EXPECT_EQ(StartChaosKaraMeteorRainOn(monster.get()), 1);
    const auto falls = All<ZeltAssaChaosKaraMeteo>();
    ASSERT_EQ(falls.size(), 4u);
    EXPECT_FLOAT_EQ(falls[0]->FallPos[2], 60000.0f);
    EXPECT_FLOAT_EQ(falls[2]->FallPos[0], 10000.0f);
    EXPECT_FLOAT_EQ(falls[3]->FallPos[0], -10000.0f);
    ClearTable();
    EXPECT_EQ(StartChaosKaraMeteorRainOn(nullptr), 1);
    EXPECT_EQ(Count(), 0);
}

// The rain gathers where the unit was last drawn (lifted off its feet while a link pull holds
// it); a unit not drawn since its record was set up has no such place, and its feet stand in.
TEST_F(SkyParticlesTest, TheMeteorRainFallsRoundWhereTheUnitIsDrawn) {
    monster->pX = 1000;
    monster->pY = 2000;
    monster->pZ = 3000;
    const struct Case {
        const char* name;
        // With 1 the drawn place is the centre, even where it differs from the unit's present
        // position; with 0 the drawn zeros are passed over and the centre is 1000, 2000, 3000.
        int placed;
        smVEC3 drawn, centre;
    } cases[] = {
        {"drawn on its feet", 1, {1000, 2000, 3000}, {1000, 2000, 3000}},
        {"drawn hanging", 1, {1000, 9000, 3000}, {1000, 9000, 3000}},
        {"drawn before it moved", 1, {-4000, 2000, 500}, {-4000, 2000, 500}},
        {"never drawn", 0, {0, 0, 0}, {1000, 2000, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        monster->drawnPlaced = c.placed;
        monster->drawnX = c.drawn.x;
        monster->drawnY = c.drawn.y;
        monster->drawnZ = c.drawn.z;
        EXPECT_EQ(StartChaosKaraMeteorRainOn(monster.get()), 1);
        const auto falls = All<ZeltAssaChaosKaraMeteo>();
        ASSERT_EQ(falls.size(), 4u);
        // The first fall: from 130000 above and 60000 behind the centre.
        EXPECT_FLOAT_EQ(falls[0]->FallPos[0], float(c.centre.x));
        // For the unit drawn hanging at 9000 the first fall starts at 139000, not at the 132000
        // its feet would give.
        EXPECT_FLOAT_EQ(falls[0]->FallPos[1], float(c.centre.y + 130000));
        EXPECT_FLOAT_EQ(falls[0]->FallPos[2], float(c.centre.z + 60000));
        EXPECT_FLOAT_EQ(falls[2]->FallPos[0], float(c.centre.x + 10000));
        EXPECT_FLOAT_EQ(falls[3]->FallPos[0], float(c.centre.x - 10000));
    }
}

// The fall's heading as the ratio of its sideways steps to its downward ones.
void ExpectFallsToward(const AssaSkyParticle* f, const smVEC3& to) {
    // This is negative for a fall, as is FallVelocity[1], so the two ratios agree in sign. The
    // target must not lie at the fall's own height, or the division has no meaning.
    const float down = float(to.y) - f->FallPos[1];
    EXPECT_NEAR(f->FallVelocity[0] / f->FallVelocity[1], (float(to.x) - f->FallPos[0]) / down, 1e-3f);
    EXPECT_NEAR(f->FallVelocity[2] / f->FallVelocity[1], (float(to.z) - f->FallPos[2]) / down, 1e-3f);
}

TEST_F(SkyParticlesTest, EachMeteorOfTheRainFallsFromItsPointToItsPointAfterItsDelay) {
    const smVEC3 at{1000, 2000, 3000};
    const struct Row {
        smVEC3 from, to;
        int delay;
    } rows[] = {{{1000, 132000, 63000}, {1000, 2000, 13000}, 0},
                {{1000, 132000, 43000}, {1000, 2000, -7000}, 30},
                {{11000, 132000, 53000}, {11000, 2000, 3000}, 60},
                {{-9000, 132000, 53000}, {-9000, 2000, 3000}, 90}};
    StartChaosKaraMeteorRain(at);
    const auto falls = All<ZeltAssaChaosKaraMeteo>();
    ASSERT_EQ(falls.size(), std::size(rows));
    for (size_t i = 0; i < falls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(falls[i]->FallPos[0], float(rows[i].from.x));
        EXPECT_FLOAT_EQ(falls[i]->FallPos[1], float(rows[i].from.y));
        EXPECT_FLOAT_EQ(falls[i]->FallPos[2], float(rows[i].from.z));
        EXPECT_EQ(falls[i]->StartDelay, rows[i].delay);
        ExpectFallsToward(falls[i], rows[i].to);
    }
}

TEST_F(SkyParticlesTest, AMeteorFallsFromHighBehindTheUnitToJustBehindIt) {
    monster->pX = 700;
    monster->pY = 100;
    monster->pZ = -400;
    // The start is 130000 above and 51000 behind the unit, here z -400 + 51000 = 50600, and the
    // target 1000 behind it, at 600. The meteor is of type 0, the same as StartFireMeteorFall
    // gives for flag 1.
    StartFireMeteorFallFlagged(monster.get());
    const auto meteors = All<AssaSkyMeteoParticle>();
    ASSERT_EQ(meteors.size(), 1u);
    EXPECT_EQ(meteors[0]->MeteorType, 0);
    EXPECT_EQ(meteors[0]->StartDelay, 0);
    EXPECT_FLOAT_EQ(meteors[0]->FallPos[0], 700.0f);
    EXPECT_FLOAT_EQ(meteors[0]->FallPos[1], 130100.0f);
    EXPECT_FLOAT_EQ(meteors[0]->FallPos[2], 50600.0f);
    ExpectFallsToward(meteors[0], {700, 100, 600});
}

// The script each impact starts where it lands, by its kind or type.
TEST_F(SkyParticlesTest, EachImpactStartsItsScript) {
    const struct Case {
        void (*impact)(const smVEC3&, int);
        int value;
        const char* script; // null: none
    } cases[] = {{StartSkyParticleImpact, 0, "FireBigHit1"},
                 {StartSkyParticleImpact, SKY_KIND_PRESS_OF_DEITY, "PressOfDeity1"},
                 {StartSkyMeteoImpact, 0, "FireBigHit1"},
                 {StartSkyMeteoImpact, 1, "IronMonsterBombHit1"},
                 {StartSkyMeteoImpact, 2, nullptr},
                 {StartSkyMeteoImpact, 3, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Two of the cases start FireBigHit1, so the emitters are cleared to let the count of 1
        // hold for each.
        ClearParticleScripts();
        ClearFadingLights();
        const size_t before = MainParticleScripts.emitters.size();
        c.impact({0, 0, 0}, c.value);
        EXPECT_EQ(MainParticleScripts.emitters.size() - before, c.script ? 1u : 0u);
        if (c.script) EXPECT_EQ(Scripts(c.script).size(), 1u);
        // The light does not depend on the script: the ice types, which start none, give the same
        // one.
        ASSERT_EQ(Lights().size(), 1u);
        EXPECT_EQ(Lights()[0].r, 255);
        EXPECT_EQ(Lights()[0].g, 200);
        EXPECT_EQ(Lights()[0].b, 100);
        EXPECT_EQ(Lights()[0].a, 255);
        EXPECT_EQ(Lights()[0].strength, 250);
        EXPECT_EQ(Lights()[0].fadeStep, 2);
    }
}

TEST_F(SkyParticlesTest, MeteorsFallOntoTheUnitByFlag) {
    const struct Case {
        void (*start)(smUNIT*, int);
        int flag;
        // The flag picks between two types of each element: 1 gives 0 for fire and 2 for ice, 0
        // gives 1 and 3.
        int type;
    } cases[] = {{StartFireMeteorFall, 1, 0},
                 {StartFireMeteorFall, 0, 1},
                 {StartIceMeteorFall, 1, 2},
                 {StartIceMeteorFall, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        c.start(monster.get(), c.flag);
        const auto meteors = All<AssaSkyMeteoParticle>();
        ASSERT_EQ(meteors.size(), 1u);
        EXPECT_EQ(meteors[0]->MeteorType, c.type);
        EXPECT_FLOAT_EQ(meteors[0]->FallPos[2], 51000.0f);
        // The table is emptied so that the next case finds just its own meteor.
        ClearTable();
    }
}

// Within 500 map units an impact's shake, of whatever strength, takes the place of the one
// running; farther impacts leave it running.
TEST_F(SkyParticlesTest, AnImpactShakesTheCameraByTheDistanceAndNotPastItsReach) {
    const struct Case {
        int mapUnits;
        bool shakes;
        // The amplitude is (500 - distance) / 15 in whole numbers: 33 at 0, 15 / 15 = 1 at 485 and
        // 14 / 15 = 0 at 486. A shake of amplitude 0 still replaces the running one up to and
        // including 500; from 501 on nothing is touched.
        int amplitude; // of the impact's shake
    } cases[] = {{0, true, 33},  {50, true, 30},  {485, true, 1},   {486, true, 0},
                 {500, true, 0}, {501, false, 0}, {1000, false, 0}, {5000, false, 0}};
    const sCAMERA_SHAKE running{40, 0, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapUnits);
        CameraShake = running;
        ClearFadingLights();
        StartSkyParticleImpact({c.mapUnits * kMap, 0, 0}, 0);
        EXPECT_EQ(CameraShake.amplitude, c.shakes ? c.amplitude : running.amplitude);
        // None of the running shake's values is 2, so the period shows which shake is in place
        // even where the impact's amplitude is 0.
        EXPECT_EQ(CameraShake.period, c.shakes ? 2 : running.period);
        EXPECT_EQ(CameraShake.active, 1);
        // The light has no such reach: it is there at 5000 map units too.
        ASSERT_EQ(Lights().size(), 1u);
        EXPECT_EQ(Lights()[0].g, 200);
    }
    ClearParticleScripts();
    StartSkyParticleImpact({0, 0, 0}, SKY_KIND_PRESS_OF_DEITY);
    EXPECT_EQ(Scripts("PressOfDeity1").size(), 1u);
    StartSkyMeteoImpact({0, 0, 0}, 1);
    EXPECT_EQ(Scripts("IronMonsterBombHit1").size(), 1u);
    const size_t before = MainParticleScripts.emitters.size();
    StartSkyMeteoImpact({0, 0, 0}, 2);
    EXPECT_EQ(MainParticleScripts.emitters.size(), before) << "an ice meteor lands without a script";
}

// A monster leaning forward tilts the spiral's landing points with it.
TEST_F(SkyParticlesTest, TheSpiralTiltsWithTheMonster) {
    // A full turn is 4096, so 256 is a sixteenth of one, or 22.5 degrees.
    monster->angleX = 256;
    StartMeteorSpiral(monster.get());
    const auto falls = All<AssaSkyParticle>();
    ASSERT_EQ(falls.size(), 8u);
    const int distances[] = {66560, 53760, 40960, 53760, 66560, 53760, 40960, 53760};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        smRotatePoint(0, 0, distances[k], 256, 512 * k, 1);
        // The tilt lifts and lowers the landing points, so their y is no longer 0 and has to be
        // part of the expected direction. The monster is at the origin, and the rotated point is
        // the target as it stands.
        ExpectFallsToward(falls[size_t(k)], {TransformResult.x, TransformResult.y, TransformResult.z});
    }
}

} // namespace
} // namespace live_effect_test
