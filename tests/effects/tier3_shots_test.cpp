// The tier-three shots and javelins through the live-effect step and the draw: flights and their
// hits, the bomb's pieces, the perforating arrow's fade, the split javelin's fade sequence, the
// short lightning javelin, the cast marks, and the draws that put the colour offsets and depth
// writes back in front of and behind the camera.
#include "../engine/image_files.h"
#include "effect_sound_fixture.h"
#include "skill_class_fixture.h"
#include "skill_draw_fixture.h"

#include "effects/skill/part_shots.h"
#include "effects/skill/tier3_shots.h"

#include <string>
#include <functional>

namespace live_effect_test {
namespace {

// Shared set-up for the flight tests. Every script and image that a test expects to find has to be
// registered here before the effects are initialised, since the tests compare script names and
// read material numbers straight after Start.
class Tier3ShotTest : public SkillClassFixture {
  protected:
    ScopedImages images;

    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"Skill3ArcherBombShot1", "FireJavelinFire", "EnchantWeaponLight",
                    "Skill3ArcherBombShotHit2", "Piece", "twistJavelin1", "Skill3AtalantaSplitJavelin1",
                    "Skill3PriestessResurrection1", "Skill3PriestessResurrection2",
                    "Skill3KnightHolyIncantation1"});
        // Registered before the effect images, so none of them is the first image registered here.
        // The tests below take a material number above 0 as the sign that an image was loaded.
        RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
        for (const char* name : {"light3_01.bmp", "light3_02.bmp", "light3_03.bmp", "light3_04.bmp",
                                 "Shield1.bmp", "light1_01.bmp", "light1_02.bmp", "light1_03.bmp",
                                 "light1_04.bmp", "light1_05.bmp", "light1_06.bmp", "At3_StormJ2.bmp"})
            game.dir().write(std::string("effect/assaeffect/") + name, image_files::SolidBmp(2, 2, 0xFFFFFF));
        // Comes last because the bitmaps written above have to be on disk by then; the split
        // javelin test writes another one and calls this again for the same reason.
        InitLiveEffects();
    }
};

TEST_F(Tier3ShotTest, StraightShotsFlyToTheirTargetOrFor60Steps) {
    const smVEC3 from{0, 0, 0};
    constexpr int kBombSound = 13121, kFireSound = 10275, kLightSound = 10277;
    ScopedEffectSounds sounds(game.dir(), {});
    // All three sounds are loaded for every case, so the check at the end of a case can catch a
    // wrong sound playing as well as a missing one.
    for (int code : {kBombSound, kFireSound, kLightSound})
        sounds.LoadEffect(game.dir(), code);
    const struct Case {
        const char* name;
        // Each case builds its own class and passes its own Start arguments, then hands back the
        // base pointer, so one loop can check them all. Store puts the effect in the live table
        // before Start runs.
        std::function<cAssaSkillEffect*(const smVEC3&)> start;
        smVEC3 to;
        // Counted up to and including the step in which the shot leaves the table. The target
        // 10000 map units away is never reached, so that case gives 61: sixty steps of flight and
        // the one that ends it.
        int steps;
        int pieces; // of the explosion on arrival
        const char* script;
        int sound; // the effect sound of the hit, 0 none
    } cases[] = {
        {"a bomb arrow",
         [&](const smVEC3& to) {
             auto* e = Store(new AssaSkill3BombShot());
             e->Start(&from, &to);
             return e;
         },
         {0, 0, 100 * kMap},
         6,
         3,
         "Skill3ArcherBombShot1",
         kBombSound},
        {"a bomb arrow too far",
         [&](const smVEC3& to) {
             auto* e = Store(new AssaSkill3BombShot());
             e->Start(&from, &to);
             return e;
         },
         {0, 0, 10000 * kMap},
         61,
         3,
         "Skill3ArcherBombShot1",
         kBombSound},
        {"a fire shot",
         [&](const smVEC3& to) {
             auto* e = Store(new AssaSkill3ElementalShot());
             e->Start(&from, &to, 0);
             return e;
         },
         {0, 0, 100 * kMap},
         10,
         0,
         "FireJavelinFire",
         kFireSound},
        {"a lightning shot",
         [&](const smVEC3& to) {
             auto* e = Store(new AssaSkill3ElementalShot());
             e->Start(&from, &to, 1);
             return e;
         },
         {0, 0, 100 * kMap},
         10,
         0,
         "EnchantWeaponLight",
         kLightSound},
        {"an element 2 shot: the lightning script and no hit",
         [&](const smVEC3& to) {
             auto* e = Store(new AssaSkill3ElementalShot());
             e->Start(&from, &to, 2);
             return e;
         },
         {0, 0, 100 * kMap},
         10,
         0,
         "EnchantWeaponLight",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two cases expect the same bomb sound, so a sound left over from the first
        // would let the second pass without playing anything.
        ScopedEffectSounds::StopAll();
        cAssaSkillEffect* e = c.start(c.to);
        EXPECT_EQ(e->Life, 5000);
        EXPECT_EQ(ScriptName(e->Script), c.script);
        EXPECT_EQ(ScriptPos(e->Script).z, 0) << "the script starts at the start point";
        // Kept in a local because the shot has left the table by the time its emitter is checked.
        const int script = e->Script;
        // Waits for this one shot and not for an empty table, because the bomb's three pieces are
        // still live when it goes and are counted on the next line.
        EXPECT_EQ(StepsUntilGone(e), c.steps);
        EXPECT_EQ(CountOf<AssaSkill3BombShotExplision>(), c.pieces);
        // The shot asks its emitter to stop and does not remove it, which is why the emitter can
        // still be read here.
        EXPECT_EQ(Emitter(script).stopEmitting, 1);
        for (int code : {kBombSound, kFireSound, kLightSound})
            EXPECT_EQ(ScopedEffectSounds::PlayingEffect(code), code == c.sound) << code;
        ClearTable();
    }
    // Without its script a bomb arrow flies on to the end of its life.
    MainParticleScripts = ParticleScriptManager();
    // With the manager replaced by an empty one, Start finds no script. The target is the same 100
    // map units away that took 6 steps above, yet the shot does not end there and uses up its
    // whole Life of 5000.
    auto* silent = Store(new AssaSkill3BombShot());
    const smVEC3 to{0, 0, 100 * kMap};
    silent->Start(&from, &to);
    EXPECT_EQ(StepsToEnd(), 5000);
}

TEST_F(Tier3ShotTest, ABombPieceFliesWithItsScriptUntilTheScriptDies) {
    const smVEC3 at{0, 0, 0};
    const float velocity[3] = {10.0f, 20.0f, 0.0f}, drift[3] = {1.0f, 0.0f, 0.0f};
    auto* piece = Store(new AssaSkill3BombShotExplision());
    // This form is given its script by name and lives 200 steps. StartHit further down takes no
    // name, chooses its own script and lives 800.
    piece->Start(&at, velocity, drift, "Piece");
    EXPECT_EQ(piece->Life, 200);
    Steps(3);
    // Over three steps x gains 3 * 10 from the velocity and 3 from the drift, giving 33. The drift
    // has no y part, so y is just 3 * 20 = 60.
    EXPECT_FLOAT_EQ(piece->PiecePos[0], 33.0f);
    EXPECT_FLOAT_EQ(piece->PiecePos[1], 60.0f);
    // Killing the emitter by hand shows that the script decides the end: the piece goes in its
    // fourth step, far short of its 200.
    MainParticleScripts.emitters[size_t(piece->Script)].alive = 0;
    Steps(1);
    EXPECT_EQ(Count(), 0);
    auto* hit = Store(new AssaSkill3BombShotExplision());
    hit->StartHit(&at, velocity, drift);
    EXPECT_EQ(hit->Life, 800);
    EXPECT_EQ(ScriptName(hit->Script), "Skill3ArcherBombShotHit2");
}

TEST_F(Tier3ShotTest, ALightningJavelinAndItsShortFormDrawTheirLinesAndHitOnce) {
    // The start is 1000 high, so lowering it by 1000 gives y = 0. The aim still runs from the full
    // height down to -1024, which is why Pos.y is already below 0 after Start.
    const smVEC3 from{0, 1000, 0}, to{0, -1024, 100 * kMap};
    const struct Case {
        bool isShort;
        int length, width, alpha;
    } cases[] = {{false, 15000, 4000, 230}, {true, 12000, 3500, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isShort ? "short" : "long");
        // Fading lights are kept apart from the effect table, so they are emptied here for the
        // count of one light below to belong to this javelin alone.
        ClearFadingLights();
        auto* j = Store(new AssaSkill3LightingJavelin());
        if (c.isShort)
            j->StartShort(&from, &to);
        else
            j->Start(&from, &to);
        EXPECT_EQ(j->Life, 500);
        EXPECT_EQ(j->Face.width, c.width);
        EXPECT_EQ(j->Face.a, c.alpha);
        EXPECT_NEAR(j->LineDir.z, -c.length, 1) << "the line runs back from the head";
        EXPECT_LT(j->Pos.y, 0) << "lowered by 1000, then aimed from the unlowered point";
        EXPECT_NEAR(j->Pos.z, 3072, 2);
        EXPECT_GT(j->FrameMaterial[3], 0);
        Steps(1);
        EXPECT_EQ(j->FrameIndex, 1);
        EXPECT_EQ(j->Face.material, j->FrameMaterial[1]);
        // One step has already passed, so this makes four: the index runs 1, 2, 3 and back to 0.
        Steps(3);
        EXPECT_EQ(j->FrameIndex, 0) << "wraps after the fourth image";
        // Counted from step 4, so 4 + 7 = 11 steps in all. The sparks of the hit are still in the
        // table afterwards, so waiting for an empty table would give a larger number.
        EXPECT_EQ(StepsUntilGone(j), 7) << "within 15 map units of the target in step 11";
        EXPECT_EQ(CountOf<cASSAPARTSPARK>(), 5) << "the divine lightning's hit, once";
        EXPECT_EQ(Lights().size(), 1u);
        ClearTable();
    }
}

TEST_F(Tier3ShotTest, APerforatingArrowFadesAfterItArrives) {
    const smVEC3 from{0, 0, 0}, to{0, 0, 100 * kMap};
    auto* arrow = Store(new AssaSkill3Perforation());
    arrow->Start(&from, &to);
    EXPECT_EQ(arrow->Life, 300);
    EXPECT_EQ(arrow->TraceList.Capacity(), 15);
    const int script = arrow->Script;
    // The arrow arrives in step 9 and fades by 4 in that step and again in step 10, so alpha is
    // 255 - 8 = 247 here. The script index is dropped on arrival, hence the copy taken above.
    Steps(10);
    EXPECT_EQ(arrow->FlightState, 2);
    EXPECT_EQ(arrow->Script, -1);
    EXPECT_EQ(Emitter(script).stopEmitting, 1);
    EXPECT_EQ(arrow->Face.a, 255 - 8) << "arrived in step 9";
    // 255 / 4 steps to reach below 1, then three more.
    EXPECT_EQ(StepsToEnd(), 63 + 3 - 1);
    EXPECT_EQ(arrow == nullptr, false);
}

TEST_F(Tier3ShotTest, ASplitJavelinFadesInOvershootingThenHangsThenFlies) {
    const smVEC3 from{0, -1024, 0}, to{0, -1024, 200 * kMap};
    // SetUp wrote this name with a capital S. The lower-case file has to exist, and the images
    // have to be loaded again, before the javelin starts; the assertion on its material guards the
    // rest of the test.
    game.dir().write("effect/assaeffect/shield1.bmp", image_files::SolidBmp(2, 2, 0xFFFFFF));
    InitLiveEffects();
    auto* j = Store(new AssaSkill3SplitJavelin());
    j->Start(&from, &to, 10);
    ASSERT_GT(j->Face.material, 0);
    EXPECT_EQ(j->Fade, -255);
    EXPECT_NEAR(j->LineDir.z, -10240, 2);
    std::vector<int> fades;
    // The third Start argument holds the fade at -255 for ten steps. From step 11 it rises by 30 a
    // step: -225 in step 11, -15 in step 18, then 15 in step 19, past zero, before it settles at 0
    // in step 20.
    for (int step = 1; step <= 20; ++step) {
        Steps(1);
        fades.push_back(j->Fade);
    }
    const std::vector<int> expected = {-255, -255, -255, -255, -255, -255, -255, -255, -255, -255,
                                       -225, -195, -165, -135, -105, -75,  -45,  -15,  15,   0};
    EXPECT_EQ(fades, expected);
    Steps(29);
    EXPECT_EQ(j->Pos.z, 0) << "hangs in place until step 50";
    Steps(1);
    EXPECT_NEAR(j->Pos.z, 2560, 2);
    // Steps 20 + 29 + 1 have been taken by now, so the count goes on from 50. The limit of 100
    // keeps the loop finite if the javelin never ends.
    int steps = 50;
    while (Count() && steps < 100) {
        Steps(1);
        ++steps;
    }
    EXPECT_EQ(steps, 66) << "ends at the latest in step 66";
}

TEST_F(Tier3ShotTest, AStormJavelinFliesFiftyStepsFadingItsModel) {
    const smVEC3 from{0, 1000, 0}, to{0, -1024, 1000 * kMap};
    auto* j = Store(new AssaSkill3StormJavelin());
    j->Start(&from, &to);
    EXPECT_EQ(j->Life, 500);
    EXPECT_EQ(j->Fade, -50);
    EXPECT_EQ(j->FrameDelay, 2);
    EXPECT_NEAR(j->LineDir2.z, -17000, 1);
    EXPECT_NEAR(j->Pos.z, 7680, 2);
    const int script = j->Script;
    // The fade starts at -50 and is only 10 lower after 36 steps, so most of the flight is drawn
    // at nearly the starting strength.
    Steps(36);
    EXPECT_EQ(j->Fade, -60);
    Steps(14);
    // FrameDelay 2 gives 50 / 2 = 25 advances, and 25 modulo six images is 1. The javelin is still
    // live here and goes in step 51.
    EXPECT_EQ(j->FrameIndex, 1) << "25 advances of six images";
    Steps(1);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Emitter(script).stopEmitting, 1);
}

TEST_F(Tier3ShotTest, TheCastMarksFollowTheirCharacterAndEndWithTheirScripts) {
    auto* holy = Store(new AssaSkill3HolyIncantationShot());
    holy->Start(player.get());
    EXPECT_EQ(holy->Life, 5000);
    auto replaced = MakeUnit(1, 9 * kMap, 0, 0);
    {
        // The new player record stands at 9 map units while the old one is moved to 3, so the
        // script's x tells which of them the mark follows. Both values are put back when the block
        // closes.
        ScopedValue<smUNIT*> swap{PlayerUnit, replaced.get()};
        ScopedValue<int> moved{player->pX, 3 * kMap};
        Steps(1);
        // The mark keeps the record it was cast on, and follows it, not the player's new record.
        EXPECT_EQ(holy->Owner, player.get());
        EXPECT_EQ(ScriptPos(holy->Script).x, 3 * kMap);
    }
    // The mark has 5000 steps to live, so its going in the very next step can only come from the
    // dead script.
    MainParticleScripts.emitters[size_t(holy->Script)].alive = 0;
    Steps(1);
    EXPECT_EQ(Count(), 0);

    auto* angel = Store(new AssaSkill3ResurrectionShot());
    angel->Start(player.get(), 65);
    EXPECT_EQ(angel->Life, 0) << "without its model it goes at once";
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

using Tier3ShotDrawTest = SkillDrawFixture;

TEST_F(Tier3ShotDrawTest, JavelinLinesDrawInFrontAndLeaveTheRendererAsItWasEitherWay) {
    const struct Case {
        const char* name;
        int z;
        bool drawn;
    } cases[] = {{"in front", 100 * kMap, true}, {"behind", -100 * kMap, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssaSkill3StormJavelin storm;
        storm.Face = {0, 0, c.z, 10000, 0, 0, 1, 0, 1, 3, 255, 200, 200, 255};
        // The entry just past the animation frames holds the texture of the storm javelin's second
        // line. It differs from the material in Face, so the check after the draws can tell that
        // the draw switched to it.
        storm.FrameMaterial[STORM_JAVELIN_FRAMES] = 4;
        storm.LineDir = {0, 1000, 0};
        storm.LineDir2 = {0, 2000, 0};
        storm.Fade = -100;
        AssaSkill3LightingJavelin lightning;
        lightning.Face = storm.Face;
        lightning.LineDir = storm.LineDir;
        for (cASSAEFFECT* e : {static_cast<cASSAEFFECT*>(&storm), static_cast<cASSAEFFECT*>(&lightning)}) {
            // The live effects are drawn with depth writes off; a draw alone may find them on.
            for (DWORD depthWrites : {DWORD(FALSE), DWORD(TRUE)}) {
                // Odd values that differ from zero and from the fade of -100, so a draw that
                // resets the offsets instead of restoring them is noticed. They are set again
                // before every draw.
                MainPipeline.colourOffsetA = -7;
                MainPipeline.colourOffsetR = 3;
                device.dev->SetRenderState(D3DRS_ZWRITEENABLE, depthWrites);
                EXPECT_EQ(Draws(*e) > 0, c.drawn);
                // Starts as neither FALSE nor TRUE, so a state that could not be read back fails
                // the comparison.
                DWORD z = 2;
                device.dev->GetRenderState(D3DRS_ZWRITEENABLE, &z);
                EXPECT_EQ(z, depthWrites);
                EXPECT_EQ(MainPipeline.colourOffsetA, -7);
                EXPECT_EQ(MainPipeline.colourOffsetR, 3);
            }
        }
        EXPECT_EQ(storm.Face.material, 4) << "the second line's texture stays until the next step";
    }
    AssaSkill3StormJavelin bare;
    EXPECT_EQ(Draws(bare), 0u);
}

TEST_F(Tier3ShotDrawTest, ASplitJavelinDrawPutsTheColourOffsetsBack) {
    smMODEL model;
    // Only the restoring of the offset matters here, so the draw count is ignored. The fade of 15
    // is the overshoot value the javelin has for one step while fading in.
    for (int z : {100 * kMap, -100 * kMap}) {
        AssaSkill3SplitJavelin j;
        j.JavelinModel = &model;
        j.Face = {0, 0, z, 2500, 0, 0, 1, 0, 1, 3, 130, 255, 150, 50};
        j.LineDir = {0, 0, -10240};
        j.Fade = 15;
        MainPipeline.colourOffsetA = -7;
        Draws(j);
        EXPECT_EQ(MainPipeline.colourOffsetA, -7) << z;
    }
}

} // namespace
} // namespace live_effect_test
