// The Runic Guardian effects through the live-effect step: the boss's homing shot with its start
// delay, its hit list and the links it asks for, the lightning link's life and tear, the fan
// shot's ribbon tail, the charged skill's two fans and the plain shot.
#include "../engine/image_files.h"
#include "skill_class_fixture.h"
#include "skill_draw_fixture.h"

#include "effects/skill/runic_guardian.h"
#include "engine/camera_state.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace live_effect_test {
namespace {

// Fixture that runs the Runic Guardian effects step by step. A test stores an effect in the live
// table, calls its Start, then counts the steps until it is gone and looks at what it left: links,
// shots, lights and the state of its particle scripts.
class RunicGuardianTest : public SkillClassFixture {
  protected:
    ScopedImages images;
    // CameraShake is a global, so it is guarded here to keep a shake from one test out of the
    // next.
    ScopedBytes<sCAMERA_SHAKE> shake{CameraShake};

    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"IronMonsterRunicGuardianBossWeapon1", "IronMonsterRunicGuardianBossWeapon2",
                    "IronMonsterRunicGuardianBossHit1", "Skill3AtalantaTriumphOfValhalla",
                    "IronMonsterRunicGuardianBossSkill1", "IronMonsterRunicGuardianBossJin1",
                    "IronMonsterRunicGuardianLight3", "IronMonsterRunicGuardianShot1"});
        RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
        // Written before InitLiveEffects, which has to run again whenever a texture is added or
        // removed, as the fan shot's test does.
        for (const char* name : {"R_e001.bmp", "R_e002.bmp", "R_e003.bmp", "shield1.bmp", "flare.bmp"})
            game.dir().write(std::string("effect/assaeffect/") + name, image_files::SolidBmp(2, 2, 0xFFFFFF));
        InitLiveEffects();
    }
    // Counts the lightning links in the live table. It hides the base fixture's Lights(), which
    // returns the fading lights, so a test that wants those has to name SkillClassFixture.
    static int Lights() {
        return Count(
            [](const cASSAEFFECT& e) { return dynamic_cast<const AssaRunicGuardianLight*>(&e) != nullptr; });
    }
};

// The delay, the flight and the handing on of the hit list are followed in one run. The number of
// links left behind shows how many characters reached the chain: three give two links, two give
// one, and one gives none.
TEST_F(RunicGuardianTest, TheBossShotWaitsItsDelayThenHomesAndHandsOnItsHitList) {
    auto target = MakeUnit(7, 0, 0, 40 * kMap);
    target->height = 20 * kMap;
    auto second = MakeUnit(8, 100 * kMap, 0, 0);
    auto third = MakeUnit(9, 200 * kMap, 0, 0);
    const smVEC3 from{0, 10 * kMap, 0};
    const float velocity[3] = {2.0f, 0.0f, 0.0f};
    const struct Case {
        const char* name;
        int delay;
        std::vector<smUNIT*> list;
        bool thirdGone;
        int linked; // the count handed to the chain, -1 none asked for
    } cases[] = {
        {"delay 30 and no list", 30, {}, false, -1},
        {"a list of one", 0, {target.get()}, false, 1},
        {"a list of three", 0, {target.get(), second.get(), third.get()}, false, 3},
        {"a list whose third character left the table",
         0,
         {target.get(), second.get(), third.get()},
         true,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share their characters, so the id that a case may change is set back before
        // the next shot starts.
        third->serverId = 9;
        auto* shot = Store(new AssaRunicGuardianBossHit());
        shot->Start(&from, target.get(), velocity, c.delay, c.list.data(), int(c.list.size()));
        EXPECT_EQ(shot->Life, 2000);
        EXPECT_EQ(shot->Frame, -c.delay);
        EXPECT_EQ(ScriptName(shot->Script), "IronMonsterRunicGuardianBossWeapon1");
        EXPECT_EQ(ScriptName(shot->Script2), "IronMonsterRunicGuardianBossWeapon2");
        EXPECT_EQ(shot->HitCount, int(c.list.size()));
        // The list does not hold the player, so there is no entry to follow.
        EXPECT_EQ(shot->PlayerIndex, -1);
        // Kept aside because the shot no longer exists when its second script is checked.
        const int script2 = shot->Script2;
        // Frame reaches 0 in the delay's last step, the first one that moves.
        if (c.delay) {
            // With a delay of 30 the Frame starts at -30; 29 steps bring it to -1 and the shot
            // still stands, and the 30th brings it to 0 and moves it.
            Steps(c.delay - 1);
            EXPECT_FLOAT_EQ(shot->FlightPos[0], 0.0f) << "no move while it waits";
            EXPECT_FLOAT_EQ(shot->FlightVelocity[0], 2.0f);
        }
        Steps(1);
        EXPECT_GT(shot->FlightPos[0], 0.0f);
        // The id changes after the shot has taken its list, so the shot has to notice by itself
        // that the pointer no longer stands for the same character. It hands on two of the three,
        // which makes one link.
        if (c.thirdGone) third->serverId = 99;
        EXPECT_LE(StepsUntilGone(shot), 101);
        EXPECT_EQ(Lights(), c.linked >= 2 ? c.linked - 1 : 0)
            << "a link between each two characters handed on";
        // The links outlive the shot, so the table is run empty before their count is expected to
        // be 0.
        StepsToEnd();
        EXPECT_EQ(Emitter(script2).stopEmitting, 1);
        EXPECT_EQ(Lights(), 0);
    }
}

// One step of the homing: the pull toward the target, the 0.85 damping inside 100 map units, then
// the 0.9 brake on a speed above 10 (its order matters near the limit), and the hit within 15.
TEST_F(RunicGuardianTest, TheBossShotClosesInDampedNearItsTargetAndHitsWithinFifteen) {
    // Each case is one step with its numbers worked out. At 50 map units and speed 20 the pull
    // gives 21, the damping 17.85, and the brake, as that is above 10, 16.065. At speed 10.5 the
    // pull gives 11.5 and the damping 9.775, which is under the limit and is left alone; braking
    // first would have given 8.7975.
    const struct Case {
        const char* name;
        int distance; // map units, straight ahead
        float speed;  // map units per step, toward the target
        float after;  // the speed after the step; 0 for a hit
    } cases[] = {
        {"far, from rest", 1000, 0.0f, 1.0f},
        {"inside 100, from rest", 50, 0.0f, 0.85f},
        {"far and fast: braked", 1000, 20.0f, 21.0f * 0.9f},
        {"inside 100 and fast: damped, then braked", 50, 20.0f, 21.0f * 0.85f * 0.9f},
        {"damped below the limit: not braked", 50, 10.5f, 11.5f * 0.85f},
        {"16 map units: still flying", 16, 0.0f, 0.85f},
        {"14 map units: a hit", 14, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = MakeUnit(7, 0, 0, c.distance * kMap);
        // With no height on the target and the start on the ground, the pull lies along z and one
        // component tells the whole speed.
        target->height = 0;
        const smVEC3 from{0, 0, 0};
        const float velocity[3] = {0.0f, 0.0f, c.speed};
        auto* shot = Store(new AssaRunicGuardianBossHit());
        shot->Start(&from, target.get(), velocity, 0, nullptr, 0);
        Steps(1);
        // A hit removes the shot in the same step, so its pointer must not be read after this.
        if (c.after == 0.0f) {
            EXPECT_EQ(Count(), 0) << "the hit ends the shot in its step";
            continue;
        }
        ASSERT_EQ(Count(), 1);
        EXPECT_NEAR(shot->FlightVelocity[2], c.after, 1e-4f);
        // The position moves by the new speed, not the one before the step: from rest with a pull
        // of 1 it is already 256 units, one map unit, further on.
        EXPECT_NEAR(shot->FlightPos[2], c.after * 256.0f, 0.05f);
        ClearTable();
    }
}

TEST_F(RunicGuardianTest, AHitListLongerThanTheShotHoldsIsCutAndThePlayerIsFollowed) {
    // The list holds bare pointers, so this vector owns the characters and has to outlive the shot
    // and its links.
    std::vector<std::unique_ptr<smUNIT>> units;
    std::vector<smUNIT*> list;
    for (int i = 0; i < 101; ++i) {
        units.push_back(MakeUnit(100 + uint32_t(i)));
        list.push_back(units.back().get());
    }
    // The player takes place 5, well inside the part of the list that is kept.
    list[5] = player.get();
    const smVEC3 from{0, 0, 1000 * kMap};
    auto* shot = Store(new AssaRunicGuardianBossHit());
    shot->Start(&from, units[0].get(), nullptr, 0, list.data(), int(list.size()));
    EXPECT_EQ(shot->HitCount, RUNIC_GUARDIAN_HIT_MAX);
    EXPECT_EQ(shot->PlayerIndex, 5);
    auto replaced = MakeUnit(1);
    // The player's record is replaced while the shot is in flight. The next step has to put the
    // new record in the list at PlayerIndex, or the entry would go on pointing at the old one.
    ScopedValue<smUNIT*> newRecord{PlayerUnit, replaced.get()};
    Steps(1);
    EXPECT_EQ(shot->HitList[5], replaced.get());
    StepsUntilGone(shot);
    // The whole kept list is handed on, the replaced player included, with one link fewer than
    // characters.
    EXPECT_EQ(Lights(), RUNIC_GUARDIAN_HIT_MAX - 1);
    // The links still hold pointers to the characters, so they go before the characters do.
    ClearTable();
}

TEST_F(RunicGuardianTest, ABossShotWhoseTargetLeftTheTableStrikesWhereItIs) {
    auto target = MakeUnit(7, 0, 0, 400 * kMap);
    const smVEC3 from{0, 0, 0};
    auto* shot = Store(new AssaRunicGuardianBossHit());
    shot->Start(&from, target.get(), nullptr, 0, nullptr, 0);
    // From rest the shot covers about 1 + 2 map units in two steps, far from the 15 that make a
    // hit, so the end in the third step can come from the changed id alone.
    Steps(2);
    ASSERT_EQ(Count(), 1);
    target->serverId = 70;
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

// An undisturbed link lasts its whole Life of 100 steps: 60 linked and 40 more. A tear, or a
// character that leaves, ends it in that very step without the last 40.
TEST_F(RunicGuardianTest, ALightningLinkLivesSixtyStepsLinkedAndIsTornAt500MapUnits) {
    const struct Case {
        const char* name;
        int apart; // map units
        bool leaves;
        int steps;
    } cases[] = {
        {"499 apart", 499, false, 100},
        {"500 apart", 500, false, 1},
        {"the second character leaves the table", 100, true, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second character stands along x, so its x is the distance between the two.
        auto a = MakeUnit(7, 0, 0, 0), b = MakeUnit(8, c.apart * kMap, 0, 0);
        auto* link = Store(new AssaRunicGuardianLight());
        link->Start(a.get(), b.get(), false, true, true);
        EXPECT_EQ(link->Life, 100);
        EXPECT_EQ(ScriptName(link->Script), "IronMonsterRunicGuardianLight3");
        // The second script sits on the second character, 10000 high.
        EXPECT_EQ(ScriptPos(link->Script2).x, c.apart * kMap);
        EXPECT_EQ(ScriptPos(link->Script2).y, 10000);
        EXPECT_GT(link->FrameMaterial[2], 0);
        // Copied now, as the link is gone when the emitter is checked.
        const int script = link->Script;
        int n = 0;
        if (c.leaves) {
            Steps(10);
            n = 10;
            b->serverId = 80;
        }
        // The steps before the character left count too: 10 + 1 = 11.
        n += StepsToEnd();
        EXPECT_EQ(n, c.steps);
        EXPECT_EQ(Emitter(script).stopEmitting, 1);
    }
    // Linked for 60 steps: the scripts stop emitting in the 60th, when the last 40 begin.
    auto a = MakeUnit(7), b = MakeUnit(8, 100 * kMap);
    auto* link = Store(new AssaRunicGuardianLight());
    // The last argument asks for the script on the second character; without it Script2 stays -1.
    link->Start(a.get(), b.get(), false, true, false);
    const int script = link->Script;
    EXPECT_EQ(link->Script2, -1);
    Steps(59);
    EXPECT_EQ(Emitter(script).stopEmitting, 0);
    // The three textures take turns, one a step: 59 % 3 = 2.
    EXPECT_EQ(link->FrameIndex, 59 % 3);
    Steps(1);
    // The link lets go of its script by setting it to -1, while the emitter itself stays and has
    // just stopped emitting.
    EXPECT_EQ(link->Script, -1);
    EXPECT_EQ(Emitter(script).stopEmitting, 1);
}

TEST_F(RunicGuardianTest, AFanShotCutsItsScriptWhereItLandsAndItsRibbonFadesForTwentySteps) {
    const struct Case {
        const char* name;
        int kind;
        bool hitFlag;
        bool kept;
    } cases[] = {{"a kind-6 shot without its texture", 6, false, false},
                 {"the marked shot of kind 4", 4, true, true},
                 {"a plain shot of kind 6", 6, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kept)
            game.dir().write("effect/assaeffect/flare.bmp", image_files::SolidBmp(2, 2, 0xFFFFFF));
        else
            std::filesystem::remove(game.dir().file("effect/assaeffect/flare.bmp"));
        // Run again for each case so that the texture just written or removed is taken into
        // account.
        InitLiveEffects();
        const smVEC3 at{0, 0, 0};
        // Start and destination are the same point, so the shot lands in its first step, and this
        // speed then carries it out of the landing zone.
        const float away[3] = {0.0f, 100.0f, 0.0f};
        auto* shot = Store(new AssaRunicGuardianBossShot());
        // Start has no argument for the mark, so it is set before the call, as a caller making a
        // fan would.
        shot->HitFlag = c.hitFlag;
        shot->Start(&at, &at, away, c.kind);
        if (!c.kept) {
            // A shot without its texture is not refused: it starts with a Life of 0 and the next
            // step removes it.
            EXPECT_EQ(shot->Life, 0);
            Steps(1);
            EXPECT_EQ(Count(), 0);
            continue;
        }
        EXPECT_EQ(shot->Life, 2000);
        EXPECT_EQ(shot->Face.width, 8000);
        EXPECT_EQ(ScriptName(shot->Script), "Skill3AtalantaTriumphOfValhalla");
        const int script = shot->Script;
        // The landing step, then 20 more once it has left the landing zone.
        EXPECT_EQ(StepsToEnd(), 21);
        EXPECT_EQ(Emitter(script).stopEmitting, 1);
        // The script is also hidden, so particles already in the air vanish at the landing instead
        // of dying out.
        EXPECT_EQ(Emitter(script).visible, 0);
        // The strike is known by its darkening light, red -150 and blue -255.
        int darkening = 0;
        for (const smFADELIGHT& l : FadingLights)
            darkening += l.active && l.r == -150 && l.b == -255;
        EXPECT_EQ(darkening, c.hitFlag ? 1 : 0) << "only the marked shot strikes";
        ClearFadingLights();
    }
}

TEST_F(RunicGuardianTest, TheChargedSkillRainsItsFansAsItEnds) {
    auto boss = MakeUnit(7, 0, 0, 0);
    Ready(boss.get());
    // A heading other than 0, so that a circle that was not turned with the boss would show.
    boss->angleY = 1000;
    const struct Case {
        const char* name;
        bool dies;
        std::vector<int> kinds;
    } cases[] = {{"charged to the end", false, {6, 4}}, {"the boss dies", true, {6, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case, because a dying case leaves the boss in its dead motion.
        boss->motion = &standing;
        auto* skill = Store(new AssaRunicGuardianBossSkill());
        skill->Start(boss.get(), 120);
        EXPECT_EQ(skill->Life, 260);
        EXPECT_EQ(ScriptName(skill->Script), "IronMonsterRunicGuardianBossSkill1");
        EXPECT_EQ(ScriptPos(skill->Script).y, 30000);
        // Circles of an earlier case may still be alive, so at least one is asked for, and each
        // one found has to be in place. Emitter positions are in map units, hence the 256.
        int circles = 0;
        for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
            if (e.alive && e.systemName == "IronMonsterRunicGuardianBossJin1") {
                ++circles;
                EXPECT_FLOAT_EQ(e.position[1] * 256.0f, 4000.0f);
                EXPECT_FLOAT_EQ(e.rotation[0], 0.0f);
                EXPECT_FLOAT_EQ(e.rotation[1], float(boss->angleY));
                EXPECT_FLOAT_EQ(e.rotation[2], 0.0f);
            }
        EXPECT_GE(circles, 1) << "the circle under the boss, turned to its heading";
        Steps(10);
        if (c.dies) boss->motion = &dead;
        const int steps = StepsUntilGone(skill);
        // The end begins at Frame 121 (or when the boss dies); the second fan 21 steps later.
        EXPECT_EQ(steps, c.dies ? 22 : 132);
        int shots = 0, marked = 0, strikes = 0;
        const int strikeImage = GetEffectImage("shield1.bmp", 4);
        for (const cASSAEFFECT* e : LiveEffectTable) {
            const auto* shot = dynamic_cast<const AssaRunicGuardianBossShot*>(e);
            if (!shot) continue;
            // A landed shot stays in the table while its ribbon fades, so the first fan is still
            // there when the second comes: 5 + 5 = 10.
            ++shots;
            marked += shot->HitFlag;
            // The shots of kind 4 are told from those of kind 6 by their texture.
            strikes += shot->Face.material == strikeImage;
        }
        EXPECT_EQ(shots, 10) << "two fans of five";
        EXPECT_EQ(marked, 2) << "the first shot of each fan";
        EXPECT_EQ(strikes, 5) << "the fan of kind " << c.kinds[1];
        ClearTable();
    }
}

// The near shot has 27600 units to go. After 15 steps 6900 are left, more than 25 map units or
// 6400; after 16 steps 5520 are left and it has arrived. The far one has 276000 to go and is ended
// by its step limit.
TEST_F(RunicGuardianTest, ThePlainShotFlies1380UnitsAStepUntilItArrivesOrSixtyStepsPass) {
    const struct Case {
        const char* name;
        int distance;
        int steps;
    } cases[] = {{"near: 25 map units short after 16 steps", 1380 * 20, 16}, {"far", 1380 * 200, 61}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const smVEC3 from{0, 7680, 0}, to{0, 7680, c.distance};
        auto* shot = Store(new AssaRunicGuardianShot());
        shot->Start(&from, &to);
        EXPECT_EQ(shot->Life, 5000);
        const int script = shot->Script;
        EXPECT_EQ(ScriptName(script), "IronMonsterRunicGuardianShot1");
        Steps(1);
        EXPECT_NEAR(shot->Pos.z, 1380, 2);
        // The first step was taken above, so it is added here.
        EXPECT_EQ(StepsToEnd() + 1, c.steps);
        EXPECT_EQ(Emitter(script).stopEmitting, 1);
        // Named in full because this fixture's own Lights() counts links.
        const std::vector<smFADELIGHT> lights = SkillClassFixture::Lights();
        ASSERT_EQ(lights.size(), 1u) << "one light where it ends";
        EXPECT_EQ(lights[0].r, 255);
        EXPECT_EQ(lights[0].g, 150);
        EXPECT_EQ(lights[0].b, 50);
        EXPECT_EQ(lights[0].a, 255);
        EXPECT_EQ(lights[0].fadeStep, 2);
        ClearFadingLights();
    }
}

using RunicGuardianDrawTest = SkillDrawFixture;

// The link is built by hand and not stored or started, so Frame alone decides whether it counts as
// linked: 59 is the last step that draws and 60 the first that does not.
TEST_F(RunicGuardianDrawTest, TheLinkDrawsItsStripOnlyWhileLinked) {
    const struct Case {
        const char* name;
        int frame;
        int z;
        bool drawn;
    } cases[] = {{"linked, in front", 59, 100 * kMap, true},
                 {"in its last 40 steps", 60, 100 * kMap, false},
                 {"behind the camera", 10, -100 * kMap, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssaRunicGuardianLight link;
        link.Life = 100;
        link.Frame = c.frame;
        // All three textures are set, so the strip has one whichever of them its Frame picks.
        link.FrameMaterial[0] = link.FrameMaterial[1] = link.FrameMaterial[2] = 3;
        // The ends lie 20 map units to each side of the view's middle, so a strip in front of the
        // camera is in sight.
        link.PointA = {-20 * kMap, 0, c.z};
        link.PointB = {20 * kMap, 0, c.z};
        EXPECT_EQ(Draws(link) > 0, c.drawn);
    }
}

TEST_F(RunicGuardianDrawTest, TheFanShotDrawsItsDoubleRibbonOnceItHasATrail) {
    AssaRunicGuardianBossShot shot;
    EXPECT_EQ(Draws(shot), 0u) << "no texture";
    shot.Face = {0, 0, 0, 8000, 0, 0, 1, 0, 1, 3, 200, 255, 150, 50};
    // The trail gets its capacity before points are added. Four points, 10 map units apart in
    // height, are enough for a ribbon.
    shot.TraceList.SetCapacity(17);
    for (int i = 0; i < 4; ++i) {
        const smVEC3 p{0, i * 10 * kMap, 100 * kMap};
        shot.TraceList.AddPoint(&p);
    }
    EXPECT_GT(Draws(shot), 0u);
    // Drawing writes to the shot's own Face: the width given as 8000 is 13000 afterwards, so it no
    // longer tells the starting width.
    EXPECT_EQ(shot.Face.width, 13000);
}

} // namespace
} // namespace live_effect_test
