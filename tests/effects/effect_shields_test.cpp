// The shields around a character: their starts, the band's orbit, the sparks on the counter all
// shields share, and the ends by time, by the owner's status and by the owner's going.
#include "recipe_fixture.h"

#include "effects/objects/char_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/effect_shields.h"
#include "engine/engine_math.h"
#include "support/guards.h"
#include "units/unit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace effect_test {
namespace {

// Gives the tests an owner whose status bits keep both kinds of shield alive, and the animations
// that their starts look up. The step counter and the table of bound effects are global, so both
// are saved and put back around each test.
class EffectShieldsTest : public RecipeFixture {
  protected:
    // Two keys that outlast any test: the band holds its look and blend.
    static constexpr const char* kSlowKeys =
        "StartBlendValue=100\nImageNum=0,1\nDelay=1000,1000\nBlendValue=255,255\n";
    // Shields of both kinds count their steps here, so the spark tests can rely on exact step
    // numbers just because it starts at 0.
    testing_support::ScopedValue<int32_t> shieldSteps{ShieldEffectSteps, 0};
    testing_support::ScopedBytes<decltype(CharEffectTable)> table{CharEffectTable};
    smUNIT owner;

    void SetUp() override {
        RecipeFixture::SetUp();
        ClearCharEffectTable();
        owner.inUse = 1;
        // A shield remembers which character it belongs to; a different id later in the same unit
        // means that its owner is gone.
        owner.serverId = 7;
        owner.pX = 1000;
        owner.pY = 2000;
        owner.pZ = 3000;
        owner.statusBits = SHIELD_STATUS_BAND | SHIELD_STATUS_SPARKS;
        LoadAnimation("Shield1", kSlowKeys);
        LoadAnimation("Shield2", kSlowKeys);
        LoadAnimation("ShieldParticle1", kSlowKeys);
        LoadAnimation("ShieldBig", kSlowKeys);
    }
    // A spark takes a group of its own in these tests, so the number of active groups is the
    // number of sparks thrown.
    static int ActiveGroups() {
        int n = 0;
        for (const EffectObjectGroup& g : EffectObjects.groups)
            n += g.active != 0;
        return n;
    }
    // A started shield in a sorted slot of the manager.
    HoEffectShield* Placed(int kind, int tilt = 512, int radius = 3000) {
        // The checks are EXPECT and not ASSERT because an ASSERT cannot be used in a function that
        // returns a value.
        auto* s = new HoEffectShield();
        EXPECT_EQ(s->Start(0, 0, 0, kind, tilt, radius, &owner), 1);
        EXPECT_TRUE(effect_recipes::PlaceSorted(s));
        return s;
    }
};

TEST_F(EffectShieldsTest, AShieldStartsOnlyOnceWithAnOwnerAKindAndItsBand) {
    HoEffectShield s;
    EXPECT_EQ(s.Start(0, 0, 0, SHIELD_KIND_BAND, 512, 3000, nullptr), 0);
    EXPECT_EQ(s.Start(0, 0, 0, 20002, 512, 3000, &owner), 0);
    // The same object starts after two refusals, so a refused start leaves it usable. The height
    // of 99999 is ignored: the shield takes the owner's 2000 plus 3000, while x comes from the
    // argument.
    ASSERT_EQ(s.Start(10, 99999, 30, SHIELD_KIND_BAND, 512, 3500, &owner), 1);
    EXPECT_EQ(s.Start(10, 0, 30, SHIELD_KIND_BAND, 512, 3500, &owner), 0) << "live";
    EXPECT_EQ(owner.areaSkillCode, SHIELD_KIND_BAND);
    EXPECT_FLOAT_EQ(s.position[0], 10.0f);
    EXPECT_FLOAT_EQ(s.position[1], 5000.0f) << "the owner's height, raised";
    EXPECT_FLOAT_EQ(s.offset[2], 3500.0f);
    EXPECT_EQ(s.trail.blend, 100) << "the band starts at its animation's blend";
    EXPECT_FLOAT_EQ(s.trail.halfWidth, 20.0f);
    EXPECT_EQ(s.billboard.live, 1);

    // Dropping the loaded animations takes the band's away. Even the kind that draws no band then
    // refuses to start.
    EffectImages.Reset();
    HoEffectShield bandless;
    EXPECT_EQ(bandless.Start(0, 0, 0, SHIELD_KIND_SPARKS, 512, 3000, &owner), 0);
}

TEST_F(EffectShieldsTest, TheSparkOnTheBandDependsOnTheOwnersClass) {
    // The fixture does not load this animation, and class 4 needs it for its spark; class 3 gets
    // the ordinary one.
    LoadAnimation("Skill5Pikeman_Amplified_ShieldParticle", kSlowKeys);
    const struct {
        int classCode;
        const char* animation;
    } cases[] = {{4, "Skill5Pikeman_Amplified_ShieldParticle.ini"}, {3, "ShieldParticle1.ini"}};
    for (const auto& c : cases) {
        owner.smCharInfo.classCode = c.classCode;
        HoEffectShield s;
        ASSERT_EQ(s.Start(0, 0, 0, SHIELD_KIND_BAND, 512, 3000, &owner), 1);
        EXPECT_EQ(s.billboard.animation, EffectImages.FindAnimation(c.animation)) << c.classCode;
    }
}

TEST_F(EffectShieldsTest, TheBandCirclesTheOwnerOnItsTiltedOrbit) {
    const struct {
        int tilt;
        bool flat; // the orbit lies in a horizontal plane
    } cases[] = {{0, true}, {1024, false}};
    for (const auto& c : cases) {
        HoEffectShield s;
        ASSERT_EQ(s.Start(0, 0, 0, SHIELD_KIND_BAND, c.tilt, 3000, &owner), 1);
        for (int i = 0; i < 10; ++i)
            s.Main();
        // The tilt turns the plane of the orbit but not the speed along it: both cases stand at
        // 680 after ten steps.
        EXPECT_EQ(s.orbitAngle, 680);
        EXPECT_FLOAT_EQ(s.position[1], 5000.0f);
        // Band points are relative to the shield, with the newest at index 0 and the centre of the
        // orbit at a height of 4500.
        const int32_t* p = s.trail.points[0];
        // The distance from that centre must equal the radius of 3000; the tolerance of 4 allows
        // for whole-number coordinates.
        EXPECT_NEAR(
            std::sqrt(double(p[0]) * p[0] + double(p[1] - 4500) * (p[1] - 4500) + double(p[2]) * p[2]),
            3000.0, 4.0);
        if (c.flat) {
            EXPECT_EQ(p[1], 4500) << c.tilt;
        } else {
            EXPECT_NEAR(p[2], 0, 2) << "a quarter turn stands the orbit upright";
        }
        // The spark rides the band's newest point.
        EXPECT_FLOAT_EQ(s.billboard.position[0], float(owner.pX + p[0]));
        // In the flat case this is 2000 + 3000 + 4500 = 9500.
        EXPECT_FLOAT_EQ(s.billboard.position[1], float(owner.pY + 3000 + p[1]));
    }
}

TEST_F(EffectShieldsTest, ShieldsEndByTimeByTheStatusBitOrWhenTheOwnerGoes) {
    // An owner who has gone keeps his areaSkillCode, since the unit may by then stand for another
    // character; the other endings set it to 0. The cases share one owner and that code is not
    // reset between them, so the fourth case starts with what the third one left.
    const struct {
        const char* what;
        int kind;
        int steps;         // before the change
        int statusBits;    // after it
        uint32_t serverId; // after it
        int stepsToEnd;    // from the change
        int areaCodeAfter; // the owner's at the end
    } cases[] = {
        {"band, status cleared", SHIELD_KIND_BAND, 5, SHIELD_STATUS_SPARKS, 7, 1, 0},
        {"sparks, status cleared", SHIELD_KIND_SPARKS, 5, SHIELD_STATUS_BAND, 7, 1, 0},
        {"band, owner gone", SHIELD_KIND_BAND, 5, 0, 8, 1, SHIELD_KIND_BAND},
        {"sparks, owner gone", SHIELD_KIND_SPARKS, 5, 0, 8, 1, SHIELD_KIND_BAND},
        {"band, time", SHIELD_KIND_BAND, 0, SHIELD_STATUS_BAND, 7, SHIELD_MAX_STEPS, 0},
        {"sparks, time", SHIELD_KIND_SPARKS, 0, SHIELD_STATUS_SPARKS, 7, SHIELD_MAX_STEPS, 0},
    };
    for (const auto& c : cases) {
        owner.statusBits = SHIELD_STATUS_BAND | SHIELD_STATUS_SPARKS;
        owner.serverId = 7;
        HoEffectShield s;
        ASSERT_EQ(s.Start(0, 0, 0, c.kind, 512, 3000, &owner), 1) << c.what;
        for (int i = 0; i < c.steps; ++i)
            s.Main();
        ASSERT_EQ(s.live, 1) << c.what;
        owner.statusBits = c.statusBits;
        owner.serverId = c.serverId;
        int steps = 0;
        // The margin of ten steps ends the loop if a shield outlives its time, and the count then
        // shows it.
        while (s.live && steps < SHIELD_MAX_STEPS + 10) {
            s.Main();
            ++steps;
        }
        EXPECT_EQ(steps, c.stepsToEnd) << c.what;
        EXPECT_EQ(owner.areaSkillCode, c.areaCodeAfter) << c.what;
        // Sparks thrown during a case belong to the manager and would otherwise stay there for the
        // cases that follow.
        EffectObjects.DeleteAll();
    }
}

TEST_F(EffectShieldsTest, AnEndingShieldLeavesTheTableOfBoundEffects) {
    HoEffectShield* s = Placed(SHIELD_KIND_BAND);
    ASSERT_TRUE(AddCharEffect(s, &owner));
    // The table entry is matched by owner and by the effect's code, and a start does not set that
    // code, so the shield is not found until SetCode is called.
    EXPECT_EQ(CharEffectOf(CharEffectTable[0], &owner, SHIELD_KIND_BAND), nullptr) << "its code is not set";
    s->SetCode(SHIELD_KIND_BAND);
    EXPECT_EQ(CharEffectOf(CharEffectTable[0], &owner, SHIELD_KIND_BAND), s);
    owner.statusBits = 0;
    EffectObjects.Main();
    // After the manager's step s may no longer be used, so the test asks through the handle in the
    // table, which no longer leads to an object.
    EXPECT_EQ(FindEffect(CharEffectTable[0].effect), nullptr);
    EXPECT_EQ(CharEffectTable[0].character, nullptr);
}

TEST_F(EffectShieldsTest, BandSparksComeEvery25StepsOfAllShieldsTogether) {
    LoadAnimation("PhysicalAbsorbParticle2", kSlowKeys);
    Placed(SHIELD_KIND_BAND);
    Placed(SHIELD_KIND_BAND);
    // 13 manager steps are 26 shield steps: one spark between the two shields, none for each.
    for (int i = 0; i < 13; ++i)
        EffectObjects.Main();
    // Each shield has made 13 steps, too few on its own, but the shared counter has passed 25
    // once.
    EXPECT_EQ(ActiveGroups(), 1);
    const auto* spark = dynamic_cast<const HoPrimitiveBillboard*>(EffectObjects.groups[0].members[0]);
    ASSERT_NE(spark, nullptr) << "effect object 5000";
}

TEST_F(EffectShieldsTest, SparkShieldsThrowTwoFollowSparksEvery20Steps) {
    HoEffectShield* s = Placed(SHIELD_KIND_SPARKS);
    // A single shield moves the shared counter by one per manager step, so nothing is thrown up to
    // 19 and both sparks come at step 20.
    for (int i = 0; i < 19; ++i)
        EffectObjects.Main();
    EXPECT_EQ(ActiveGroups(), 0);
    EffectObjects.Main();
    ASSERT_EQ(ActiveGroups(), 2);
    EXPECT_EQ(s->trail.count, 0) << "this kind draws no band";
    const auto* followed = dynamic_cast<const HoPrimitiveBillboard*>(EffectObjects.groups[0].members[0]);
    const auto* free = dynamic_cast<const HoPrimitiveBillboard*>(EffectObjects.groups[1].members[0]);
    ASSERT_NE(followed, nullptr);
    ASSERT_NE(free, nullptr);
    // The first spark holds a handle that leads back to the shield and so moves with it; a slot of
    // -1 in the second means that it follows nothing.
    EXPECT_EQ(FindEffect(followed->followed), s);
    EXPECT_EQ(free->followed.slot, -1);
}

TEST_F(EffectShieldsTest, TheBandSpreadsItsTextureOverItsGapsAndKeepsDepthWrites) {
    // The band at the camera's height, in front of it.
    owner.pX = 0;
    // With a tilt of 0 the band lies 3000 + 4500 = 7500 above the owner, so this height brings it
    // to 0.
    owner.pY = -7500;
    owner.pZ = 50 * kMap;
    HoEffectShield s;
    ASSERT_EQ(s.Start(0, 0, 0, SHIELD_KIND_BAND, 0, 3000, &owner), 1);
    for (int i = 0; i < 4; ++i)
        s.Main();
    const auto& draws = DrawOne(s);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.front().renderState[D3DRS_ZWRITEENABLE], TRUE);
    // Four points, three pieces: the last one's texture reaches u = 3 / 3.
    EXPECT_FLOAT_EQ(s.trail.uvs[5].u[2], 1.0f);
}

TEST_F(EffectShieldsTest, AfterTheBandAndItsSparkTheShieldLeavesDepthWritesOff) {
    owner.pX = 0;
    owner.pY = -7500;
    owner.pZ = 50 * kMap;
    HoEffectShield s;
    ASSERT_EQ(s.Start(0, 0, 0, SHIELD_KIND_BAND, 0, 3000, &owner), 1);
    for (int i = 0; i < 4; ++i)
        s.Main();
    // Without a live spark there would be no second draw, and the state checked at the end is set
    // after that one.
    ASSERT_EQ(s.billboard.live, 1);
    // Switched on first, so that the FALSE read at the end must come from the shield's own
    // drawing.
    device.dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    const auto& draws = DrawOne(s);
    ASSERT_EQ(draws.size(), 2u) << "the band, then the spark on it";
    EXPECT_EQ(draws.front().renderState[D3DRS_ZWRITEENABLE], TRUE) << "the band leaves the state as it is";
    EXPECT_EQ(draws.back().primitiveCount, 2u) << "the spark's quad";
    // Starts as TRUE so that a query that writes nothing cannot pass the check.
    DWORD z = TRUE;
    device.dev->GetRenderState(D3DRS_ZWRITEENABLE, &z);
    EXPECT_EQ(z, DWORD(FALSE)) << "the shield turns depth writes off after its spark";
}

} // namespace
} // namespace effect_test
