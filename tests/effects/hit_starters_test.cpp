// The hit starters: the raised point that moves the caller's point, the turned hits, the thrown
// blades by heading, and the lights and models the element hits show.
#include "skill_class_fixture.h"

#include "effects/master/effect_master.h"
#include "effects/master/hit_starters.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/skill/tier3_auras.h"
#include "engine/camera_state.h"

#include <cmath>
#include <functional>
#include <cstring>

namespace live_effect_test {
namespace {

// Checks the functions that show a hit: given a point, coordinates or a unit, they start particle
// scripts, add fading lights, put models in LiveEffectTable and in one case shake the camera. The
// tests call a starter and then read those global stores back through helpers such as Files,
// Lights and Running. Where a loop runs several starters, the stores it counts exactly are cleared
// between cases. Several starters write the raised height back into the caller's point, so a point
// used again starts higher.
class HitStartersTest : public SkillClassFixture {
  protected:
    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"Skill3Hit3", "Skill3Hit4", "Skill3Hit5", "Skill3Hit7", "FireHit1", "IceHit1",
                    "LightHit1", "Skill3KnightFlameBrandish1", "Skill5_Acher_EvadeShot4",
                    "Skill5_Acher_Evade_ShotEffect", "TwistJavelin2", "Skill5_PikeMan_FinalSpear3",
                    "Skill5_PikeMan_FinalSpear4", "FireHIt2", "FireBigHit1", "ColumnOfWater2",
                    "Skill3MagicianDiastrophism1"});
    }
    // Skips empty slots and compares names exactly, case included. The pointers are the table's
    // own entries in slot order, not copies.
    static std::vector<cASSAEFFECT*> Files(const char* file) {
        std::vector<cASSAEFFECT*> out;
        for (cASSAEFFECT* e : LiveEffectTable)
            if (e && std::strcmp(e->FileName, file) == 0) out.push_back(e);
        return out;
    }
};

TEST_F(HitStartersTest, ARaisedPointMovesTheCallersPointEachTime) {
    const struct Case {
        const char* name;
        int (*start)(smVEC3*);
        int strength;
    } cases[] = {
        {"Skill3Hit3", StartSkill3Hit3, 250},
        {"Skill3Hit7", StartSkill3Hit7, 250},
        {"crescent moon", StartCrescentMoonHit, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lights are cleared for each case but scripts are not, so the count of Skill3Hit3 after
        // the loop covers all three starters.
        ClearFadingLights();
        smVEC3 point{100, 1000, 300};
        EXPECT_EQ(c.start(&point), 1);
        EXPECT_EQ(c.start(&point), 1);
        // Each call adds 3000 to the caller's y and leaves it there: 1000, then 4000, then 7000.
        EXPECT_EQ(point.y, 7000) << "raised twice";
        const std::vector<smFADELIGHT> lights = Lights();
        ASSERT_EQ(lights.size(), 2u);
        EXPECT_EQ(lights[0].y, 4000);
        EXPECT_EQ(lights[1].y, 7000) << "the second burst is 3000 above the first";
        EXPECT_EQ(lights[1].strength, c.strength);
        EXPECT_EQ(c.start(nullptr), 0);
    }
    EXPECT_EQ(Running("Skill3Hit3"), 2);
}

TEST_F(HitStartersTest, TheGrandCrossLightsThePointAndTurnsItsModel) {
    smVEC3 point{0, 0, 0};
    EXPECT_EQ(StartGrandCrossHit(&point, 1000), 1);
    EXPECT_EQ(point.y, 5000) << "4000 for the script, 1000 more for the model";
    const std::vector<smFADELIGHT> lights = Lights();
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].y, 0) << "the light at the point before it rose";
    for (const cASSAEFFECT* cross : Files("Nt3_GrandCross20.ASE")) {
        // The angle is the negated heading wrapped into 0 to 4095: -1000 AND 4095 = 3096.
        EXPECT_EQ(cross->Angle.y, (-1000) & 4095);
        EXPECT_EQ(cross->Pos.y, 5000);
    }
    smVEC3 other{0, 0, 0};
    EXPECT_EQ(StartSkill3Hit4(&other, 512), 1);
    EXPECT_EQ(other.y, 3000);
}

TEST_F(HitStartersTest, ThrownBladesLeaveSidewaysAndFaceTheUnitsWay) {
    // With the unit at the origin, the length of a blade's position is its distance from the unit.
    player->pX = player->pY = player->pZ = 0;
    player->angleY = 0;
    StartCrescentMoonBlades(player.get());
    const std::vector<cASSAEFFECT*> blades = Files("CresentMoon.ASE");
    EXPECT_EQ(blades.size(), 2u);
    for (const cASSAEFFECT* b : blades) {
        EXPECT_EQ(b->Angle.y, 0) << "(-heading) AND 4095";
        const double r = std::sqrt(double(b->Pos.x) * b->Pos.x + double(b->Pos.y) * b->Pos.y +
                                   double(b->Pos.z) * b->Pos.z);
        // 12288 is 48 map units of 256, and the 64 leaves room for rounding.
        EXPECT_NEAR(r, 12288, 64);
    }
    // The count check above does not stop the test, so the size is tested again before indexing.
    if (blades.size() == 2) {
        EXPECT_EQ(blades[0]->Pos.x, blades[1]->Pos.x) << "both get the same placement";
    }
    ASSERT_FALSE(Lights().empty());
    EXPECT_EQ(Lights().back().strength, 200);
}

TEST_F(HitStartersTest, AtHeading1024TheBladesScatterAtRandomOnTheSphere) {
    player->pX = player->pY = player->pZ = 0;
    player->angleY = 1024;
    StartFlameBrandishEffect(player.get());
    EXPECT_EQ(Files("Brabdish.ASE").size(), 2u);
    for (const cASSAEFFECT* b : Files("Brabdish.ASE")) {
        const double r = std::sqrt(double(b->Pos.x) * b->Pos.x + double(b->Pos.y) * b->Pos.y +
                                   double(b->Pos.z) * b->Pos.z);
        // The direction is drawn at random, so the radius is the part of the placement that can be
        // checked. The models still turn by the heading: -1024 AND 4095 = 3072.
        EXPECT_NEAR(r, 12288, 64);
        EXPECT_EQ(b->Angle.y, (-1024) & 4095);
    }
    EXPECT_EQ(CountOf<AssaSkill3FlameBrandish>(), 1);
    EXPECT_EQ(Lights().size(), 1u);
}

TEST_F(HitStartersTest, ElementHitsLightThePoint) {
    const struct Case {
        const char* name;
        // The pointer type picks the overload taking three coordinates; other tests here call
        // StartIceHit1 and StartFireBigHit with a point.
        int (*start)(int, int, int);
        int red, strength;
        // Null leaves the script unchecked, here for the big fire, whose FireBigHit1 is checked
        // with the point form further down.
        const char* script;
    } cases[] = {
        {"fire", StartFireHit1, 255, 120, "FireHit1"},
        {"big fire", StartFireBigHit, 255, 200, nullptr},
        {"ice", StartIceHit1, 150, 120, "IceHit1"},
        {"light", StartLightHit1, 255, 150, "LightHit1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearFadingLights();
        MainParticleScripts.ResetEmitters();
        EXPECT_EQ(c.start(10, 20, 30), 1);
        const std::vector<smFADELIGHT> lights = Lights();
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_EQ(lights[0].r, c.red);
        EXPECT_EQ(lights[0].strength, c.strength);
        EXPECT_EQ(lights[0].x, 10);
        if (c.script) {
            EXPECT_EQ(Running(c.script), 1);
        }
    }
}

TEST_F(HitStartersTest, UnitHitsDoNothingWithoutAUnit) {
    // The list works because these functions share one signature; StartTwistJavelinDelayed takes
    // two units and a delay and so is called apart.
    for (auto start :
         {StartFireHit2OnUnit, StartCrescentMoonBlades, StartFlameBrandishEffect, StartDiastrophismEffect,
          StartEvadeShotScript, StartEvadeShotEffect, StartFinalSpearHit})
        EXPECT_EQ(start(nullptr), 0);
    EXPECT_EQ(StartTwistJavelinDelayed(nullptr, nullptr, 1.0f), 0);
    // Returning 0 is not enough: no entry may be left in LiveEffectTable and no light lit.
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(Lights().empty());
}

TEST_F(HitStartersTest, TheDiastrophismDarkensThePoint) {
    StartDiastrophismEffect(player.get());
    const std::vector<smFADELIGHT> lights = Lights();
    ASSERT_EQ(lights.size(), 1u);
    // The colours are negative, which is how the point is darkened through the same list of lights
    // the bright hits use.
    EXPECT_EQ(lights[0].r, -150);
    EXPECT_EQ(lights[0].b, -255);
    EXPECT_EQ(lights[0].strength, 300);
}

TEST_F(HitStartersTest, UnitScriptsStandAtTheirDistanceHeightAndDelay) {
    player->pX = 1000;
    player->pY = 2000;
    player->pZ = 3000;
    player->angleX = 0;
    auto second = MakeUnit(7);
    const struct Case {
        const char* script;
        // Lambdas give the starters one signature, so that the delayed javelin can take its second
        // unit while the rest ignore it.
        int (*start)(smUNIT* unit, smUNIT* second);
        int ahead; // along the ground from the unit
        int up;
        float delay;
    } cases[] = {
        {"Skill5_Acher_EvadeShot4", [](smUNIT* u, smUNIT*) { return StartEvadeShotScript(u); }, 25600, 2560,
         1.2f},
        {"Skill5_Acher_Evade_ShotEffect", [](smUNIT* u, smUNIT*) { return StartEvadeShotEffect(u); }, 0, 3000,
         0.0f},
        {"TwistJavelin2", [](smUNIT* u, smUNIT* s) { return StartTwistJavelinDelayed(u, s, 0.7f); }, 0, 2000,
         0.7f},
        {"Skill5_PikeMan_FinalSpear3", [](smUNIT* u, smUNIT*) { return StartFinalSpearHit(u); }, 0, 0, 0.0f},
    };
    // The expected values hold for all three headings because the test measures distance and not
    // direction.
    for (int heading : {0, 1024, 3000}) {
        player->angleY = heading;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.script << " at " << heading);
            MainParticleScripts.ResetEmitters();
            EXPECT_EQ(c.start(player.get(), second.get()), 1);
            int found = 0;
            for (size_t i = 0; i < MainParticleScripts.emitters.size(); ++i) {
                // Skips dead emitters and other scripts; StartFinalSpearHit, for one, starts a
                // second script beside the one looked for.
                if (!MainParticleScripts.emitters[i].alive || ScriptName(int(i)) != c.script) continue;
                ++found;
                const smVEC3 at = ScriptPos(int(i));
                // Ground distance, height left out: 25600 is 100 map units of 256, and the
                // tolerance is one such unit.
                EXPECT_NEAR(std::hypot(double(at.x - player->pX), double(at.z - player->pZ)), c.ahead, 256);
                EXPECT_NEAR(at.y, player->pY + c.up, 256);
                EXPECT_FLOAT_EQ(Emitter(int(i)).startDelay, c.delay);
            }
            EXPECT_EQ(found, 1);
        }
    }
}

TEST_F(HitStartersTest, HitModelsPlayAtTheirPointWithTheirFramesAndScript) {
    player->pX = 1000;
    player->pY = 2000;
    player->pZ = 3000;
    // The same place as the player, so hits started from the point and from the unit share one
    // expected position.
    const smVEC3 point{1000, 2000, 3000};
    const struct Case {
        const char* name;
        std::function<int()> start;
        const char* model;
        int aniCount, aniDelay, frame;
        const char* script;
    } cases[] = {
        {"ice", [&] { return StartIceHit1(&point); }, "EW-ice.ASE", 20, 1, 0, "IceHit1"},
        {"column of water", [&] { return StartColumnOfWaterHit(&point); }, "ColumnOfWaterHit.ASE", 20, 4, 0,
         "ColumnOfWater2"},
        {"final spear", [&] { return StartFinalSpearHit(player.get()); }, "pk5_FinalSpear.ASE", 24, 3, -2,
         "Skill5_PikeMan_FinalSpear3"},
        {"diastrophism", [&] { return StartDiastrophismEffect(player.get()); }, "Mg3_Diastrophism24.ASE", 24,
         3, 0, "Skill3MagicianDiastrophism1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        MainParticleScripts.ResetEmitters();
        EXPECT_EQ(c.start(), 1);
        const std::vector<cASSAEFFECT*> models = Files(c.model);
        ASSERT_EQ(models.size(), 1u);
        EXPECT_EQ(models[0]->AniCount, c.aniCount);
        EXPECT_EQ(models[0]->AniDelay, c.aniDelay);
        // Nothing updates the table before this, so it is the frame the model was created with: -2
        // for the final spear, 0 for the others.
        EXPECT_EQ(models[0]->Frame, c.frame);
        EXPECT_EQ(models[0]->Pos.x, 1000);
        EXPECT_EQ(models[0]->Pos.y, 2000);
        EXPECT_EQ(models[0]->Pos.z, 3000);
        EXPECT_EQ(Running(c.script), 1);
    }
    // The loop ends on another hit, so the final spear is started afresh to look for its second
    // script.
    ClearTable();
    MainParticleScripts.ResetEmitters();
    StartFinalSpearHit(player.get());
    EXPECT_EQ(Running("Skill5_PikeMan_FinalSpear4"), 1) << "the second script at the drawn position";
}

TEST_F(HitStartersTest, PlainHitsShowTheirOwnScriptAndLight) {
    const struct Case {
        const char* name;
        std::function<int(smVEC3*)> start;
        const char* script;
        int red, green, blue, alpha, strength, fadeStep;
    } cases[] = {
        {"fire 2", [](smVEC3* p) { return StartFireHit2(p); }, "FireHIt2", 0, 0, 0, 0, 0, 0},
        {"big fire", [](smVEC3* p) { return StartFireBigHit(p); }, "FireBigHit1", 255, 200, 100, 255, 200, 2},
        {"skill3 hit 4", [](smVEC3* p) { return StartSkill3Hit4(p, 0); }, "Skill3Hit4", 50, 100, 255, 0, 200,
         4},
        {"skill3 hit 7", [](smVEC3* p) { return StartSkill3Hit7(p); }, "Skill3Hit7", 50, 50, 200, 0, 250, 10},
        {"skill3 hit 3", [](smVEC3* p) { return StartSkill3Hit3(p); }, "Skill3Hit3", 100, 50, 0, 0, 250, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearFadingLights();
        MainParticleScripts.ResetEmitters();
        // A fresh point for each case, since some of these starters write the raised height back
        // into it.
        smVEC3 point{10, 20, 30};
        EXPECT_EQ(c.start(&point), 1);
        EXPECT_EQ(Running(c.script), 1);
        const std::vector<smFADELIGHT> lights = Lights();
        // Strength 0 in the table means the hit must add no light, as with fire 2; the checks
        // below would have no light to index.
        if (!c.strength) {
            EXPECT_TRUE(lights.empty());
            continue;
        }
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_EQ(lights[0].r, c.red);
        EXPECT_EQ(lights[0].g, c.green);
        EXPECT_EQ(lights[0].b, c.blue);
        EXPECT_EQ(lights[0].a, c.alpha);
        EXPECT_EQ(lights[0].strength, c.strength);
        EXPECT_EQ(lights[0].fadeStep, c.fadeStep);
    }
    ClearFadingLights();
    MainParticleScripts.ResetEmitters();
    player->pX = 500;
    EXPECT_EQ(StartFireHit2OnUnit(player.get()), 1);
    EXPECT_EQ(Running("FireHIt2"), 1);
}

TEST_F(HitStartersTest, TheDiastrophismShakesOnlyThePlayersOwnCamera) {
    // Puts the global camera shake back when the test ends, so it cannot leak into other tests.
    ScopedBytes<sCAMERA_SHAKE> shake{CameraShake};
    auto other = MakeUnit(7);
    Ready(other.get());
    CameraShake = {};
    // Started first, while the shake is still zeroed, since the player's own hit writes into the
    // same global.
    StartDiastrophismEffect(other.get());
    EXPECT_EQ(CameraShake.active, 0);
    StartDiastrophismEffect(player.get());
    EXPECT_EQ(CameraShake.amplitude, 160);
    EXPECT_EQ(CameraShake.period, 1);
}

} // namespace
} // namespace live_effect_test
