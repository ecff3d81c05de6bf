// The sky falls through the live-effect step on a flat stage: the straight fall of 8 map units a
// step and the impact it starts, the start kinds and delays, the fuse without ground, the Chaos
// Kara meteor's own impact, and the fall and impact sounds scaled by the player's distance.
#include "../engine/stage_fixture.h"
#include "effect_sound_fixture.h"
#include "skill_class_fixture.h"

#include "base/shell_state.h"
#include "effects/skill/sky_falls.h"
#include "engine/camera_state.h"
#include "engine/fog_lights.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace live_effect_test {
namespace {

// Drops an effect onto a small flat ground at height 0 and steps it until it ends. The tests keep
// the index of its falling script, count the steps, then read what the strike left in shared
// state: the emitters of MainParticleScripts, the FadingLights and the CameraShake. That state
// outlives the effect, so a test that runs several cases clears it between them or compares with a
// count taken before. The player's place matters as much as the fall's, because shake and volume
// are worked out from his distance.
class SkyFallTest : public SkillClassFixture {
  protected:
    ScopedBytes<sCAMERA_SHAKE> shake{CameraShake};
    ScopedBytes<decltype(FadingLights)> lights{FadingLights};
    // Mode 2 lets the sounds play; the sound test switches to 1 for its silent case.
    ScopedValue<int> mode{GameMode, 2};
    std::unique_ptr<smSTAGE> ground = stage_test::NewStage(64, 64);

    void SetUp() override {
        SkillClassFixture::SetUp();
        CameraShake = {};
        AddScripts({"TerrainFire", "TerrainFireSmall", "IceWorm1", "IceWorm2", "ChaosKaraMeteo",
                    "PressOfDeity2", "ChaosKaraMeteoHit", "FireBigHit1", "PressOfDeity1",
                    "IronMonsterBombHit1"});
        stage_test::Flat(*ground, -4 * stage_test::kCell, -4 * stage_test::kCell, 4 * stage_test::kCell,
                         4 * stage_test::kCell, 0);
        stage_test::Finish(*ground);
        // The ground goes into the first slot and the second stays empty, so a test that sets
        // stage[0] to null leaves a fall nothing to land on.
        PlayStagePair.stage[0] = ground.get();
        PlayStagePair.stage[1] = nullptr;
        // At 100 map units from the origin the player is inside the 500 an impact's shake reaches,
        // so a strike there gives a shake of known strength.
        player->pX = 100 * kMap;
    }
};

TEST_F(SkyFallTest, AFallFromHighAboveStrikesTheGroundInItsSixtyFourthStepOfFall) {
    const smVEC3 top{0, 130000, 0}, foot{0, 0, 0};
    const struct Case {
        const char* name;
        std::function<cAssaSkillEffect*()> start;
        const char* script; // started at once, "" when delayed
        const char* delayed;
        // A delay of 0 still costs one step: the script then starts in the first step rather than
        // inside Start. A delay of 30 is over in the 30th step.
        int wait;           // steps before the delayed script starts
        const char* impact; // the impact's script, "" for none
        int unused;
    } cases[] = {
        {"falling fire, start kind 1",
         [&] {
             auto* e = Store(new AssaSkyParticle());
             e->Start(&top, &foot, 1, 0);
             return e;
         },
         "TerrainFire", "", 0, "FireBigHit1", 0},
        {"the Chaos Kara meteor as a sky particle, start kind 2",
         [&] {
             auto* e = Store(new AssaSkyParticle());
             e->Start(&top, &foot, 2, 5);
             return e;
         },
         "ChaosKaraMeteo", "", 0, "FireBigHit1", 0},
        {"start kind 0: the delayed script in the first step",
         [&] {
             auto* e = Store(new AssaSkyParticle());
             e->Start(&top, &foot, 0, 0);
             return e;
         },
         "", "TerrainFire", 1, "FireBigHit1", 0},
        {"start kind 30: hangs for 30 steps",
         [&] {
             auto* e = Store(new AssaSkyParticle());
             e->Start(&top, &foot, 30, 0);
             return e;
         },
         "", "TerrainFire", 30, "FireBigHit1", 0},
        {"the Press of Deity",
         [&] {
             auto* e = Store(new AssaSkyParticle());
             e->Start(&top, &foot, 0, SKY_KIND_PRESS_OF_DEITY);
             return e;
         },
         "", "PressOfDeity2", 1, "PressOfDeity1", 0},
        {"a fire meteor of type 0",
         [&] {
             auto* e = Store(new AssaSkyMeteoParticle());
             // Types 0 to 3 start their script inside Start, so the delay of 5 has no effect here,
             // while type 7 below waits for the same 5.
             e->Start(&top, &foot, 5, 0);
             return e;
         },
         "TerrainFire", "", 0, "FireBigHit1", 0},
        {"a small fire meteor of type 1",
         [&] {
             auto* e = Store(new AssaSkyMeteoParticle());
             e->Start(&top, &foot, 0, 1);
             return e;
         },
         "TerrainFireSmall", "", 0, "IronMonsterBombHit1", 0},
        {"an ice meteor of type 2",
         [&] {
             auto* e = Store(new AssaSkyMeteoParticle());
             // The ice types strike without an impact script, yet the light and the shake are
             // still expected of them below.
             e->Start(&top, &foot, 0, 2);
             return e;
         },
         "IceWorm1", "", 0, "", 0},
        {"an ice meteor of type 3",
         [&] {
             auto* e = Store(new AssaSkyMeteoParticle());
             e->Start(&top, &foot, 0, 3);
             return e;
         },
         "IceWorm2", "", 0, "", 0},
        {"a meteor of another type waits its delay",
         [&] {
             auto* e = Store(new AssaSkyMeteoParticle());
             e->Start(&top, &foot, 5, 7);
             return e;
         },
         "", "TerrainFire", 5, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearFadingLights();
        CameraShake = {};
        // Several cases share FireBigHit1 and earlier emitters are not cleared, so the impact is
        // checked as a difference from this count.
        const int impactsBefore = Running(c.impact);
        cAssaSkillEffect* e = c.start();
        EXPECT_EQ(e->Life, 2000);
        EXPECT_EQ(ScriptName(e->Script), c.script);
        if (c.wait) {
            // One step short of the delay there is still no script. The next step starts it but
            // does not move it, so the fall's own 64 steps are counted from there.
            Steps(c.wait - 1);
            EXPECT_EQ(e->Script, -1) << "still waiting";
            Steps(1);
            EXPECT_EQ(ScriptName(e->Script), c.delayed);
            EXPECT_EQ(ScriptPos(e->Script).y, 130000) << "it hung at its start";
        }
        // The index is kept because the falling script's emitter is checked after the effect has
        // ended.
        const int script = e->Script;
        // At 2048 a step, 63 steps cover 129024 of the 130000 and leave 976 above the ground; the
        // 64th ends 1072 below it and strikes.
        EXPECT_EQ(StepsToEnd(), 64);
        EXPECT_EQ(Emitter(script).stopEmitting, 1);
        EXPECT_EQ(Running(c.impact) - impactsBefore, *c.impact ? 1 : 0);
        int impactLights = 0;
        for (const smFADELIGHT& l : FadingLights)
            impactLights += l.active && l.r == 255 && l.g == 200 && l.b == 100;
        EXPECT_EQ(impactLights, 1);
        // Integer division gives 400 / 15 = 26. The strike lies about 4 map units deep, which
        // lengthens the distance to only 100.1, so the result stays 26.
        EXPECT_EQ(CameraShake.amplitude, (500 - 100) / 15) << "the player stands 100 map units away";
    }
}

TEST_F(SkyFallTest, TheChaosKaraMeteorStrikesWithItsOwnLightScriptAndShake) {
    const struct Case {
        const char* name;
        int playerAt; // map units from the impact
        int shake;
    } cases[] = {{"beside the player (the strike lies 7.6 map units deep)", 0, 32},
                 {"200 away", 200, 19},
                 {"600 away: no shake", 600, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraShake = {};
        player->pX = c.playerAt * kMap;
        // Three steps of 2048 leave the meteor 100 above the ground and the fourth puts it 1948
        // below, which is 7.6 map units. The distance is measured to that point: beside the player
        // (500 - 7.6) / 15 gives 32 and not 33, and at 200 away it is slightly over 200, so 19 and
        // not 20.
        const smVEC3 top{0, 2048 * 3 + 100, 0}, foot{0, 0, 0};
        auto* meteor = Store(new ZeltAssaChaosKaraMeteo());
        // Flag 1 starts the script inside Start; the flag of 3 further down is taken as a delay in
        // steps.
        meteor->Start(&top, &foot, 1);
        EXPECT_EQ(ScriptName(meteor->Script), "ChaosKaraMeteo");
        EXPECT_EQ(StepsToEnd(), 4);
        EXPECT_EQ(Running("FireBigHit1"), 0) << "the meteor strikes with its own hit, not a fall's";
        int hits = 0;
        for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
            hits += e.alive && e.systemName == "ChaosKaraMeteoHit";
        EXPECT_EQ(hits, 1);
        EXPECT_EQ(CameraShake.amplitude, c.shake);
        EXPECT_EQ(CameraShake.active, c.shake ? 1 : 0);
        // Without this the hit of one case would be counted again in the next.
        ClearParticleScripts();
    }
    // Started with any other flag it waits that many steps.
    const smVEC3 top{0, 10000, 0}, foot{0, 0, 0};
    auto* late = Store(new ZeltAssaChaosKaraMeteo());
    late->Start(&top, &foot, 3);
    EXPECT_EQ(late->Script, -1);
    Steps(3);
    EXPECT_EQ(ScriptName(late->Script), "ChaosKaraMeteo");
}

TEST_F(SkyFallTest, WithoutGroundTheFuseStopsTheFallAfter700Steps) {
    PlayStagePair.stage[0] = nullptr;
    const smVEC3 top{0, 130000, 0}, foot{0, 0, 0};
    auto* fall = Store(new AssaSkyParticle());
    fall->Start(&top, &foot, 1, 0);
    const int script = fall->Script;
    // With no ground to meet, the fuse ends the fall long before its Life of 2000 would.
    EXPECT_EQ(StepsToEnd(), SKY_FALL_FUSE);
    EXPECT_EQ(Emitter(script).stopEmitting, 1);
    // The fuse ends the fall without an impact: no hit script, light or shake.
    EXPECT_EQ(Running("FireBigHit1"), 0);
    EXPECT_TRUE(Lights().empty());
    EXPECT_EQ(CameraShake.active, 0);
    // A script that never started never falls: the effect lives out its life.
    auto* unknown = Store(new AssaSkyMeteoParticle());
    unknown->Start(&top, &foot, 0, 9);
    // Type 9 starts its script in the first step, not in Start, so emptying the manager in between
    // leaves it none to start. The fuse does not run for it, and it lasts its whole Life.
    MainParticleScripts = ParticleScriptManager();
    EXPECT_EQ(StepsToEnd(), 2000);
}

TEST_F(SkyFallTest, TheSoundsFadeWithThePlayersDistanceAndStayQuietInTheOpening) {
    // Sound 20 is the fall's and 21 the impact's.
    ScopedEffectSounds sounds(game.dir(), {20, 21});
    const struct Case {
        const char* name;
        int mode;
        int away; // map units between the player and the fall (on the ground)
        // The fall loses 1 from 400 for each whole 100 map units, the impact 1 for each whole 10.
        // At 3990 away that is 400 - 39 = 361 and 400 - 399 = 1.
        int fall; // volume of the fall sound, 0 silent
        int impact;
    } cases[] = {
        {"beside the player", 2, 0, 400, 400}, {"2000 away", 2, 2000, 380, 200},
        {"3990 away", 2, 3990, 361, 1},        {"4000 away: the impact reaches 0", 2, 4000, 360, 0},
        {"39900 away", 2, 39900, 1, 0},        {"40000 away: the fall reaches 0", 2, 40000, 0, 0},
        {"in the opening", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sound left over from the case before would pass for one of this case, above all in the
        // silent ones.
        ScopedEffectSounds::StopAll();
        GameMode = c.mode;
        player->pX = c.away * kMap;
        // One step takes the fall from 1000 to 1000 - 2048 = -1048, so the strike is level with
        // the player and its distance is the case's own.
        player->pY = -1048;
        const smVEC3 top{0, 1000, 0}, foot{0, -1000, 0};
        auto* fall = Store(new AssaSkyParticle());
        fall->Start(&top, &foot, 1, 0);
        EXPECT_EQ(ScopedEffectSounds::Playing(20), c.fall > 0);
        if (c.fall) {
            EXPECT_EQ(ScopedEffectSounds::Volume(20), c.fall);
        }
        EXPECT_EQ(StepsToEnd(), 1);
        EXPECT_EQ(ScopedEffectSounds::Playing(21), c.impact > 0);
        if (c.impact) {
            EXPECT_EQ(ScopedEffectSounds::Volume(21), c.impact);
        }
    }
}

} // namespace
} // namespace live_effect_test
